/*
 * Sends one e-mail over SMTP with libcurl, on the calling thread or on a worker thread.
 * SetupEmail() must succeed first: it fixes the envelope and the composed bytes, which Perform()
 * then hands to libcurl. During the transfer libcurl calls the static callbacks, which pass
 * reading, rewinding, progress and log lines to the transfer's Event_ methods. UploadCURL has its
 * own versions of these, adding a log file, a progress function and an optional stream as the
 * source. MailJob runs Perform() on a thread and brings the result code back to its own thread as
 * the finished signal.
 */
#include "mail/upload_curl.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QUrl>
#include <curl/curl.h>
#include <mutex>

namespace {

void globalInit()
{
    // libcurl's global setup must precede the first handle; the once flag also covers transfers
    // created on several threads at the same time.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// In seconds, used when OptionConnectionTimeout is zero or negative.
constexpr long DefaultConnectTimeout = 30;
// A transfer that moves less than one byte a second for a minute has stalled.
constexpr long StallSeconds = 60;

}  // namespace

// libcurl does not copy the recipient list or the error buffer, so both live here beside the
// handle and must outlast the transfer that uses them.
struct CurlTransfer::Curl {
    CURL* handle = nullptr;
    curl_slist* recipients = nullptr;
    QByteArray url, user, password, from, caFile;
    QList<QByteArray> rcpt;
    char error[CURL_ERROR_SIZE] = {};
    ~Curl()
    {
        if (recipients)
            curl_slist_free_all(recipients);
        if (handle)
            curl_easy_cleanup(handle);
    }
};

// libcurl takes plain function pointers, so these are static and get the transfer back through the
// self pointer set in Perform(). They run on the thread that called Perform().
struct CurlCallbacks {
    static size_t read(char* buffer, size_t size, size_t count, void* self)
    {
        auto* t = static_cast<CurlTransfer*>(self);
        // Event_Read must return at most size * count bytes, the room in the buffer. An empty
        // result tells libcurl that the data has ended.
        const QByteArray bytes = t->Event_Read(static_cast<qint64>(size * count));
        memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
        return static_cast<size_t>(bytes.size());
    }
    static int seek(void* self, curl_off_t offset, int origin)
    {
        auto* t = static_cast<CurlTransfer*>(self);
        // Only a rewind to the start is supported, which libcurl asks for when it has to send the
        // data again. Event_RestartRead returns true for failure.
        if (offset != 0 || origin != SEEK_SET)
            return CURL_SEEKFUNC_CANTSEEK;
        return t->Event_RestartRead() ? CURL_SEEKFUNC_FAIL : CURL_SEEKFUNC_OK;
    }
    static size_t write(char* data, size_t size, size_t count, void* self)
    {
        auto* t = static_cast<CurlTransfer*>(self);
        if (t->CollectOutputData)
            t->m_output.append(data, static_cast<qsizetype>(size * count));
        // The full count is returned even when the output is dropped, since any other number makes
        // libcurl abort with a write error.
        return size * count;
    }
    static int progress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
    {
        auto* t = static_cast<CurlTransfer*>(self);
        // A result other than 0 makes libcurl abort the transfer, so a cancel takes effect at the
        // next progress call.
        if (t->m_cancel)
            return 1;
        const double total = static_cast<double>(ulTotal + dlTotal);
        // Both directions count together: 500 of 2000 bytes sent and nothing to receive gives 25.
        // Unknown totals are 0 and give 0 percent instead of a division by zero.
        const double percent = total > 0 ? 100.0 * static_cast<double>(ulNow + dlNow) / total : 0;
        return t->Event_Progress(dlTotal, dlNow, ulTotal, ulNow, percent) ? 1 : 0;
    }
    static int debug(CURL*, curl_infotype kind, char* data, size_t size, void* self)
    {
        auto* t = static_cast<CurlTransfer*>(self);
        // The message itself and the encrypted stream are never logged.
        if (kind != CURLINFO_TEXT && kind != CURLINFO_HEADER_IN && kind != CURLINFO_HEADER_OUT)
            return 0;
        QString text = QString::fromUtf8(data, static_cast<qsizetype>(size));
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        // Masking comes before the line is stored or passed on, so both places get the masked
        // text. It remembers the login state between lines, so it must see them once each and in
        // order.
        const QString line = t->maskedDebugLine(kind, text);
        if (t->CollectDebugData)
            t->m_debug += line + QLatin1Char('\n');
        t->Event_DebugMessage(kind, line, line.size());
        return 0;
    }
};

CurlTransfer::CurlTransfer() : m_curl(std::make_unique<Curl>())
{
    globalInit();
}

// Defined here because the unique_ptr needs the complete Curl struct to delete it.
CurlTransfer::~CurlTransfer() = default;

QString CurlTransfer::smtpAddress(const QString& server)
{
    QString s = server.trimmed();
    const bool implicitScheme = s.startsWith(QLatin1String("smtps://"), Qt::CaseInsensitive);
    const bool plainScheme = s.startsWith(QLatin1String("smtp://"), Qt::CaseInsensitive);
    if (implicitScheme || plainScheme)
        s = s.mid(s.indexOf(QLatin1String("//")) + 2);
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    QString host = s;
    QString port;
    const int colon = static_cast<int>(s.lastIndexOf(QLatin1Char(':')));
    // A text ending in ] is a bracketed IPv6 address without a port, so its last colon is part of
    // the address.
    if (colon > 0 && !s.endsWith(QLatin1Char(']'))) {
        host = s.left(colon);
        port = s.mid(colon + 1);
    }
    // A bare host gets port 465 and smtps. With host:587 the result is smtp on 587, and an smtp
    // prefix without a port also means 587.
    if (port.isEmpty())
        port = plainScheme ? QStringLiteral("587") : QStringLiteral("465");
    // A written prefix wins over the port: smtp with port 465 stays smtp, and smtps stays smtps on
    // whatever port is given.
    const bool implicitTls = implicitScheme || (!plainScheme && port == QLatin1String("465"));
    return (implicitTls ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + host + QLatin1Char(':') + port;
}

bool CurlTransfer::SetupEmail(const OutgoingEmail& email)
{
    // The setup counts as failed until the last step, so after an early return Perform() gives
    // back this error without contacting a server.
    m_setupOk = false;
    m_setupError = CURLE_BAD_FUNCTION_ARGUMENT;
    if (!email.problem().isEmpty()) {
        m_errorText = email.problem();
        return false;
    }
    Curl& c = *m_curl;
    c.url = smtpAddress(email.SMTPServer).toUtf8();
    c.user = email.SMTPUsername.toUtf8();
    c.password = email.SMTPPassword.toUtf8();
    c.from = "<" + email.from().email.toUtf8() + ">";
    c.rcpt.clear();
    for (const OutgoingEmail::Address& a : email.to())
        c.rcpt << "<" + a.email.toUtf8() + ">";
    // The message is composed once, so a repeated Perform() sends the same Date and Message-ID,
    // and later changes to the email object have no effect.
    m_upload = email.compose(QDateTime::currentDateTime());
    m_uploadPos = 0;
    m_setupOk = true;
    m_setupError = 0;
    return true;
}

// Blocks until the transfer ends and returns the libcurl code, 0 for success. It may be called
// again after one setup, as the handle, the recipient list and the read position are renewed each
// time.
int CurlTransfer::Perform()
{
    m_output.clear();
    m_debug.clear();
    m_inAuth = false;
    if (!m_setupOk) {
        m_lastError = m_setupError ? m_setupError : CURLE_BAD_FUNCTION_ARGUMENT;
        if (m_errorText.isEmpty())
            m_errorText = QStringLiteral("The message was not set up.");
        return m_lastError;
    }
    Curl& c = *m_curl;
    if (c.handle)
        curl_easy_cleanup(c.handle);
    if (c.recipients) {
        curl_slist_free_all(c.recipients);
        c.recipients = nullptr;
    }
    c.handle = curl_easy_init();
    if (!c.handle) {
        m_lastError = CURLE_FAILED_INIT;
        return m_lastError;
    }
    CURL* h = c.handle;
    c.caFile = OptionCAInfo.toLocal8Bit();
    for (const QByteArray& r : std::as_const(c.rcpt))
        c.recipients = curl_slist_append(c.recipients, r.constData());
    c.error[0] = 0;
    curl_easy_setopt(h, CURLOPT_URL, c.url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // For an smtp address this demands the upgrade to TLS; if the server does not offer it, the
    // transfer fails before login or message are sent.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!c.caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, c.caFile.constData());
    // TLS 1.2 is the floor: a lower setting, including libcurl's default of 0, is raised to it,
    // and a higher one is kept.
    const long version = OptionSSLVersion > CURL_SSLVERSION_TLSv1_2 ? static_cast<long>(OptionSSLVersion)
                                                                     : static_cast<long>(CURL_SSLVERSION_TLSv1_2);
    curl_easy_setopt(h, CURLOPT_SSLVERSION, version);
    // Without a user name no login is attempted and the password is not used.
    if (!c.user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, c.user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, c.password.constData());
    }
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, c.from.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, c.recipients);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(m_upload.size()));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &CurlCallbacks::read);
    curl_easy_setopt(h, CURLOPT_READDATA, this);
    curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, &CurlCallbacks::seek);
    curl_easy_setopt(h, CURLOPT_SEEKDATA, this);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlCallbacks::write);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CurlCallbacks::progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    // Keeps libcurl from using signals, which act on the whole process and do not suit a transfer
    // on a worker thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, OptionConnectionTimeout > 0 ? static_cast<long>(OptionConnectionTimeout)
                                                                             : DefaultConnectTimeout);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, StallSeconds);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, c.error);
    if (OptionVerbose || CollectDebugData) {
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &CurlCallbacks::debug);
        curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
    }
    m_uploadPos = 0;
    const CURLcode result = curl_easy_perform(h);
    m_lastError = static_cast<int>(result);
    // The error buffer holds the detailed reason when libcurl wrote one; otherwise the general
    // text for the code is used.
    m_errorText = result == CURLE_OK ? QString()
                                     : QString::fromUtf8(c.error[0] ? c.error : curl_easy_strerror(result));
    return m_lastError;
}

QString CurlTransfer::failureMessage(int code)
{
    // Code 28 reads "Email failed to send: Timeout was reached (error 28)."
    return QStringLiteral("Email failed to send: ") +
           QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(code))) + QStringLiteral(" (error ") +
           QString::number(code) + QStringLiteral(").");
}

QString CurlTransfer::maskedDebugLine(int kind, const QString& text)
{
    // The login is a small dialogue: an outgoing AUTH line starts it, and 334 replies and the
    // answers to them are hidden while it lasts. The first other reply, such as 235, ends it and
    // is shown in full.
    if (kind == CURLINFO_HEADER_OUT) {
        if (text.startsWith(QLatin1String("AUTH"), Qt::CaseInsensitive)) {
            m_inAuth = true;
            return QStringLiteral("AUTH [login hidden]");
        }
        if (m_inAuth)
            return QStringLiteral("[login hidden]");
        return text;
    }
    if (kind == CURLINFO_HEADER_IN && m_inAuth) {
        if (text.startsWith(QLatin1String("334")))
            return QStringLiteral("334 [login hidden]");
        m_inAuth = false;
    }
    return text;
}

bool CurlTransfer::Event_Progress(qint64, qint64, qint64, qint64, double)
{
    return false;
}

void CurlTransfer::Event_DebugMessage(int, const QString&, qint64) {}

QByteArray CurlTransfer::Event_Read(qint64 size)
{
    // mid() shortens the last piece: 100 bytes read 64 at a time give 64, 36 and then nothing,
    // which ends the upload.
    const QByteArray part = m_upload.mid(m_uploadPos, size);
    m_uploadPos += part.size();
    return part;
}

bool CurlTransfer::Event_RestartRead()
{
    m_uploadPos = 0;
    return false;
}

// ---------------------------------------------------------------------------------------------

UploadCURL::UploadCURL(const QString& logPath)
{
    // The file is kept in t only when both opening and setting the permissions worked; otherwise t
    // stays empty and each verbose line ends in onLogFailure.
    auto log = std::make_unique<QFile>(logPath);
    // The log is the latest transfer's only: emptied, and private to its owner.
    if (log->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) &&
        log->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        t = std::move(log);
}

UploadCURL::~UploadCURL() = default;

bool UploadCURL::Event_Progress(qint64, qint64, qint64 ulTotal, qint64 ulNow, double)
{
    YieldTime = true;
    // Called on the thread that runs Perform(), which under MailJob is the worker and not the
    // window's thread.
    if (onProgress)
        onProgress(ulTotal, ulTotal == 0 ? 0 : ulNow);
    return false;
}

void UploadCURL::Event_DebugMessage(int, const QString& text, qint64)
{
    // Debug lines also arrive when only CollectDebugData is on; those are collected but not
    // written to the file.
    if (!OptionVerbose)
        return;
    const QByteArray line = text.toUtf8() + '\n';
    if (!t || t->write(line) != line.size() || !t->flush()) {
        if (onLogFailure)
            onLogFailure();
    }
}

QByteArray UploadCURL::Event_Read(qint64 size)
{
    // A stream, when set, takes the place of the composed bytes, here and in the rewind below.
    if (!stream)
        return CurlTransfer::Event_Read(size);
    return stream->read(size);
}

bool UploadCURL::Event_RestartRead()
{
    if (!stream)
        return CurlTransfer::Event_RestartRead();
    stream->seek(0);
    return false;
}

// ---------------------------------------------------------------------------------------------

MailJob::MailJob(QObject* parent) : QObject(parent) {}

MailJob::~MailJob()
{
    // Cancel comes before join, so the wait ends at the next progress call instead of lasting for
    // the whole transfer. A result still queued is dropped with the object, and finished is then
    // not emitted.
    if (m_transfer)
        m_transfer->cancel();
    if (m_thread.joinable())
        m_thread.join();
}

bool MailJob::start(std::shared_ptr<CurlTransfer> transfer)
{
    if (m_running)
        return false;
    // The previous thread may have ended but still counts as joinable, and assigning a new thread
    // over it would terminate the program.
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_transfer = std::move(transfer);
    // The worker holds its own share of the transfer, which keeps it alive until Perform()
    // returns.
    std::shared_ptr<CurlTransfer> job = m_transfer;
    m_thread = std::thread([job, this] {
        const int result = job->Perform();
        // The result is queued to the thread this object lives in, so that thread needs a running
        // event loop for finished to arrive.
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                // Cleared before the signal, so a slot connected to finished can start the next
                // message at once.
                m_running = false;
                emit finished(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}
