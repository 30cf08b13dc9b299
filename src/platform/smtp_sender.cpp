/*
 * Sends queued mail with libcurl on a worker thread and reports each result back on the thread
 * that owns the sender. send() starts run(), which takes messages one at a time from the shared
 * queue and hands each to transfer(); the outcome decides whether the run goes on, ends and
 * empties the queue, or stops silently. One curl handle and one Exchange serve the whole run, so
 * the connection can be reused and the callbacks have a place to leave what they saw. The queue is
 * guarded by a mutex, while m_running and m_thread are handled only on the owner's thread.
 */
#include "platform/smtp_sender.h"

#include <QDateTime>
#include <QMetaObject>
#include <curl/curl.h>

#include <algorithm>

namespace platform {

namespace {

// Workers of several senders may get here at the same time; call_once lets one of them initialise
// libcurl while the others wait.
void smtpGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A header value on one line: a line break in a subject or an address must never start a header
// of its own.
QByteArray oneLine(const QString& text)
{
    // Each CR and each LF becomes a space, so "Hi\r\nBcc: x" turns into "Hi  Bcc: x" and stays
    // part of the same header.
    QString t = text;
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.toUtf8();
}

// A header text as it may travel: as is when it is plain ASCII, else as one encoded word.
QByteArray headerText(const QString& text)
{
    // Line breaks are gone before the ASCII test, so neither form can carry one. The cast below
    // matters where char is signed: the byte C3 would otherwise count as negative and pass as
    // ASCII. "é" is C3 A9 in UTF-8 and travels as "=?UTF-8?B?w6k=?=".
    const QByteArray bytes = oneLine(text);
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) > 126)
            ascii = false;
    if (ascii)
        return bytes;
    return "=?UTF-8?B?" + bytes.toBase64() + "?=";
}

// What one message transfer saw of the server.
struct Exchange {
    QByteArray lastRefusal;  // the server's last reply line with a 4xx or 5xx code (never a client line)
    bool connected = false;
    const std::atomic<bool>* cancel = nullptr;
    std::function<void()> onConnected;
};

// Only the server's replies are looked at, and only its last refusal is kept in memory, for the
// error message: what the client sends (the login among it) is never read or kept.
int watchReplies(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    if (type != CURLINFO_HEADER_IN)
        return 0;
    auto* x = static_cast<Exchange*>(user);
    QByteArray line(data, static_cast<qsizetype>(size));
    line = line.trimmed();
    if (!line.isEmpty() && (line.startsWith('4') || line.startsWith('5')))
        x->lastRefusal = line;
    return 0;
}

// libcurl calls this once the connection is ready and before the message's own commands. The
// connected flag lives as long as the Exchange, so later messages of the same run do not announce
// the connection again.
int ready(void* user, char*, char*, int, int)
{
    auto* x = static_cast<Exchange*>(user);
    if (!x->connected) {
        x->connected = true;
        if (x->onConnected)
            x->onConnected();
    }
    return CURL_PREREQFUNC_OK;
}

// A result other than 0 makes libcurl abort the transfer, which is how the destructor's cancel
// flag reaches a message under way.
int smtpProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* x = static_cast<Exchange*>(user);
    return x->cancel && x->cancel->load() ? 1 : 0;
}

// The envelope addresses from all three lists. Empty ones are skipped and duplicates kept; the
// result may be empty, which transfer() reports as a refusal.
QStringList recipients(const MailMessage& m)
{
    QStringList out;
    for (const QStringList* list : {&m.to, &m.cc, &m.bcc})
        for (const QString& a : *list)
            if (!a.isEmpty())
                out << a;
    return out;
}

// Sent and Refused concern one message and the run goes on. AuthRefused and LinkFailed end the run
// and drop the rest of the queue. Stopped ends it without any signal.
enum class Outcome { Sent, Refused, AuthRefused, LinkFailed, Stopped };

struct Result {
    Outcome outcome = Outcome::Sent;
    int code = 0;       // the server's reply code (refusals) or the libcurl result (link failures)
    QString text;
};

// Builds, sends and tears down one message on the run's handle. Each path frees what it had
// allocated by then, and the caller keeps ownership of the handle.
Result transfer(CURL* c, const MailMessage& m, const SmtpSettings& s, Exchange& x)
{
    Result r;
    // Clears the options of the previous message but keeps the open connection, so the next
    // message can go out over it.
    curl_easy_reset(c);

    CURLU* url = curl_url();
    // With Auto, port 465 gives smtps and port 587 gives smtp, which the USE_SSL option below then
    // forces up to TLS.
    const bool implicitTls =
        s.tls == SmtpSettings::Tls::Implicit || (s.tls == SmtpSettings::Tls::Auto && s.port == 465);
    curl_url_set(url, CURLUPART_SCHEME, implicitTls ? "smtps" : "smtp", 0);
    const QByteArray host = s.server.trimmed().toUtf8();
    if (host.isEmpty() || curl_url_set(url, CURLUPART_HOST, host.constData(), 0) != CURLUE_OK) {
        curl_url_cleanup(url);
        r.outcome = Outcome::LinkFailed;
        r.code = CURLE_URL_MALFORMAT;
        r.text = SmtpSender::describe(r.code);
        return r;
    }
    const QByteArray port = QByteArray::number(s.port);
    // The range is tested before libcurl sees the number. A bad port counts as a failed link, not
    // a refusal, since it would stop the other messages too.
    if (s.port <= 0 || s.port > 65535 || curl_url_set(url, CURLUPART_PORT, port.constData(), 0) != CURLUE_OK) {
        curl_url_cleanup(url);
        r.outcome = Outcome::LinkFailed;
        r.code = CURLE_URL_MALFORMAT;
        r.text = SmtpSender::describe(r.code);
        return r;
    }

    const QByteArray user = s.userName.toUtf8(), password = s.password.toUtf8();
    const QByteArray caFile = s.caFile.toLocal8Bit();
    const QByteArray from = oneLine(m.from);
    curl_slist* rcpt = nullptr;
    // libcurl's lists copy each string, so the temporary byte arrays may go at the end of the
    // statement.
    for (const QString& a : recipients(m))
        rcpt = curl_slist_append(rcpt, oneLine(a).constData());

    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toUtf8()).constData());
    headers = curl_slist_append(headers, ("From: " + from).constData());
    if (!m.to.isEmpty())
        headers = curl_slist_append(headers, ("To: " + oneLine(m.to.join(QStringLiteral(", ")))).constData());
    if (!m.cc.isEmpty())
        headers = curl_slist_append(headers, ("Cc: " + oneLine(m.cc.join(QStringLiteral(", ")))).constData());
    // There is no Bcc header on purpose: those addresses are in the envelope list only, so the
    // other recipients do not see them.
    headers = curl_slist_append(headers, ("Subject: " + headerText(m.subject)).constData());

    curl_mime* mime = curl_mime_init(c);
    curl_mimepart* text = curl_mime_addpart(mime);
    const QByteArray body = SmtpSender::crlf(m.body);
    curl_mime_data(text, body.constData(), static_cast<size_t>(body.size()));
    curl_mime_type(text, "text/plain; charset=utf-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const MailAttachment& f : m.attachments) {
        curl_mimepart* part = curl_mime_addpart(mime);
        curl_mime_data(part, f.data.constData(), static_cast<size_t>(f.data.size()));
        curl_mime_filename(part, oneLine(f.fileName).constData());
        curl_mime_type(part, oneLine(f.mimeType).constData());
        curl_mime_encoder(part, "base64");
    }

    curl_easy_setopt(c, CURLOPT_CURLU, url);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Never a word in clear: TLS from the start on 465, STARTTLS required on every other port.
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    // Without a user name no login is set up, and a password on its own is ignored.
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    // One refused address among several does not stop the others.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime);
    // Keeps libcurl from using signals for its time-outs, which must not happen in a worker
    // thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeoutMs));
    // This option counts whole seconds: 20000 ms gives 20, while 500 ms would divide to 0 and is
    // raised to 1.
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(std::max(1, s.connectTimeoutMs / 1000)));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(s.transferTimeoutMs));
    // The progress callback is called only with NOPROGRESS off; without this line a cancel would
    // go unnoticed during a transfer.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, smtpProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &x);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, ready);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &x);
    // The debug callback sees the server's replies only (see watchReplies); nothing is printed.
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, watchReplies);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &x);
    // The debug callback is called only in verbose mode, so without it no server text would reach
    // the error messages.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    // The Exchange is shared by the whole run, so a refusal of the previous message must not be
    // reported for this one.
    x.lastRefusal.clear();
    if (rcpt == nullptr) {
        // Nowhere to send: the server would refuse the message anyway.
        r.outcome = Outcome::Refused;
        r.code = 0;
        r.text = QStringLiteral("The message has no recipient.");
    } else {
        const CURLcode code = curl_easy_perform(c);
        long reply = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
        const QString serverText = QString::fromUtf8(x.lastRefusal);
        // The order of these tests matters. Success comes first, so a message that did go out
        // counts as sent even if cancel was set meanwhile. Cancel comes next, as the aborted
        // transfer would otherwise look like a failed link. A reply of 550 with CURLE_SEND_ERROR
        // then becomes Refused with code 550, while a time-out becomes LinkFailed with the libcurl
        // code.
        if (code == CURLE_OK) {
            r.outcome = Outcome::Sent;
        } else if (x.cancel && x.cancel->load()) {
            r.outcome = Outcome::Stopped;
        } else if (code == CURLE_LOGIN_DENIED || reply == 530 || reply == 535) {
            r.outcome = Outcome::AuthRefused;
            r.code = static_cast<int>(reply);
            r.text = serverText.isEmpty() ? SmtpSender::describe(code) : serverText;
        } else if (reply >= 400 && (code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_WEIRD_SERVER_REPLY ||
                                    code == CURLE_QUOTE_ERROR)) {
            r.outcome = Outcome::Refused;
            r.code = static_cast<int>(reply);
            r.text = serverText.isEmpty() ? SmtpSender::describe(code) : serverText;
        } else {
            r.outcome = Outcome::LinkFailed;
            r.code = static_cast<int>(code);
            r.text = SmtpSender::describe(code);
        }
    }

    // The handle outlives this call, so the MIME tree and the URL are taken out of it before they
    // are freed.
    curl_easy_setopt(c, CURLOPT_MIMEPOST, static_cast<curl_mime*>(nullptr));
    curl_mime_free(mime);
    curl_slist_free_all(headers);
    curl_slist_free_all(rcpt);
    curl_easy_setopt(c, CURLOPT_CURLU, static_cast<CURLU*>(nullptr));
    curl_url_cleanup(url);
    return r;
}

}  // namespace

// Held by both the sender and its worker. The lock guards the queue; cancel is atomic because the
// progress callback reads it without the lock. Once set it is not cleared again.
struct SmtpSender::Shared {
    std::mutex lock;
    std::deque<MailMessage> queue;
    std::atomic<bool> cancel{false};
};

SmtpSender::SmtpSender(QObject* parent) : QObject(parent), m_shared(std::make_shared<Shared>())
{
    // Registers the type once per process, so that signals carrying a MailMessage can also pass
    // through queued connections.
    static const int registered = qRegisterMetaType<platform::MailMessage>();
    Q_UNUSED(registered);
}

SmtpSender::~SmtpSender()
{
    // Cancel must be set before the join, or the join would wait for the whole queue to go out.
    // The join is needed because the worker uses this object, and because destroying a joinable
    // std::thread ends the program.
    m_shared->cancel.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

void SmtpSender::setSettings(const SmtpSettings& settings)
{
    m_settings = settings;
}

void SmtpSender::append(const MailMessage& message)
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->queue.push_back(message);
}

int SmtpSender::queued() const
{
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return static_cast<int>(m_shared->queue.size());
}

// Call it on the owner's thread, since m_running has no lock. With an empty queue a run still
// starts and ends with mailSent and finished.
void SmtpSender::send()
{
    if (m_running)
        return;
    // Assigning to a std::thread that is still joinable would end the program.
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_thread = std::thread([this, shared = m_shared, settings = m_settings] { run(shared, settings); });
}

// The worker reports through here so that the signals are emitted on the owner's thread, in the
// order they were posted. That thread needs a running event loop to see them.
void SmtpSender::post(std::function<void()> event)
{
    // Queued to the owner's thread; a sender destroyed meanwhile drops it with its other events.
    QMetaObject::invokeMethod(this, std::move(event), Qt::QueuedConnection);
}

void SmtpSender::run(std::shared_ptr<Shared> shared, SmtpSettings settings)
{
    smtpGlobalInit();
    CURL* c = curl_easy_init();
    Exchange x;
    x.cancel = &shared->cancel;
    x.onConnected = [this] { post([this] { emit connectionEstablished(); }); };
    bool allSent = true;
    while (c) {
        MailMessage m;
        {
            // The lock covers only the taking of a message, not its transfer, so append() and
            // queued() do not wait for the network.
            std::lock_guard<std::mutex> guard(shared->lock);
            if (shared->cancel.load() || shared->queue.empty())
                break;
            m = shared->queue.front();
            shared->queue.pop_front();
        }
        const Result r = transfer(c, m, settings, x);
        if (r.outcome == Outcome::Stopped)
            return curl_easy_cleanup(c);
        if (r.outcome == Outcome::Sent) {
            // The message is captured by value, because the event runs after this loop has moved
            // on.
            post([this, m] { emit messageSent(m); });
            continue;
        }
        allSent = false;
        if (r.outcome == Outcome::Refused) {
            post([this, r, m] { emit serverError(r.code, r.text, m); });
            continue;
        }
        // The link or the login failed: nothing more can go out in this run.
        int dropped = 0;
        {
            // With three messages still waiting, a failed link reports four dropped, counting the
            // one under way. A refused login reports that one through serverError and the other
            // three through error.
            std::lock_guard<std::mutex> guard(shared->lock);
            dropped = static_cast<int>(shared->queue.size());
            shared->queue.clear();
        }
        if (r.outcome == Outcome::AuthRefused) {
            post([this, r, m] { emit serverError(r.code, r.text, m); });
            if (dropped > 0)
                post([this, r, dropped] { emit error(CURLE_LOGIN_DENIED, describe(CURLE_LOGIN_DENIED), dropped); });
        } else {
            post([this, r, dropped] { emit error(r.code, r.text, dropped + 1); });
        }
        break;
    }
    if (!c) {
        allSent = false;
        post([this] { emit error(CURLE_FAILED_INIT, describe(CURLE_FAILED_INIT), queued()); });
    }
    if (c)
        curl_easy_cleanup(c);
    // Only the destructor sets cancel, and it is waiting in its join, so no closing event is
    // posted.
    if (shared->cancel.load())
        return;
    // Posted last, so it runs after the events of the single messages. m_running is cleared before
    // the signals, so a slot that calls send() starts a new run instead of being ignored.
    post([this, allSent] {
        if (m_thread.joinable())
            m_thread.join();
        m_running = false;
        if (allSent)
            emit mailSent();
        emit finished();
        // Messages appended after the worker had emptied the queue go out in a run of their own.
        if (queued() > 0)
            send();
    });
}

// Takes libcurl result codes, not SMTP reply codes. Codes with the same meaning for the user share
// a sentence, and the rest fall back on libcurl's own words in parentheses.
QString SmtpSender::describe(int code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("The mail server's name could not be found.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("The mail server could not be reached.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("The mail server did not answer in time.");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("The mail server does not offer an encrypted connection (STARTTLS), so nothing was sent.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("The mail server's certificate could not be verified, so nothing was sent.");
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("The file of trusted certificates could not be read.");
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("The mail server refused the login.");
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("The mail server's name or port is missing or not valid.");
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return QStringLiteral("The connection to the mail server was lost.");
    default:
        return QStringLiteral("The mail could not be sent (") + QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(code))) +
               QStringLiteral(").");
    }
}

// All line ends are first brought to LF, then LF to CR LF: "a\rb\r\nc" becomes "a\r\nb\r\nc".
// Without the first step an existing CR LF would come out as two line ends.
QByteArray SmtpSender::crlf(const QString& body)
{
    QString t = body;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return t.toUtf8();
}

}  // namespace platform
