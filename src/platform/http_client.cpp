/*
 * Sends one POST over HTTPS with libcurl, either blocking the caller or on a worker thread. The
 * blocking call gives libcurl two callbacks that share one Transfer on the stack: one gathers the
 * answer up to a limit, the other polls the cancel flag. The threaded job runs that same call,
 * then queues the response to its own thread, which joins the worker and emits the signal, so that
 * thread needs a running event loop.
 */
#include "platform/http_client.h"

#include <QMetaObject>
#include <curl/curl.h>
#include <mutex>

namespace platform {

namespace {

void globalInit()
{
    // libcurl's global setup has to be done before transfers run side by side; call_once makes
    // simultaneous first posts wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    QByteArray body;
    qint64 limit = 0;
    bool tooLong = false;
    const std::atomic<bool>* cancel = nullptr;
};

// The body arrives piece by piece, and a piece that would pass the limit is dropped whole: with a
// limit of 100 and 90 bytes held, 10 more fit but 11 end the transfer.
size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body.size() + static_cast<qint64>(n) > t->limit) {
        t->tooLong = true;
        return 0;  // makes libcurl stop with a write error
    }
    t->body.append(data, static_cast<qsizetype>(n));
    return n;
}

// A nonzero return makes libcurl give up with CURLE_ABORTED_BY_CALLBACK; with no cancel flag this
// lets the transfer run on.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    return t->cancel && t->cancel->load() ? 1 : 0;
}

QString describe(CURLcode code, const char* detail)
{
    QString text;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        text = QStringLiteral("The server's name could not be found.");
        break;
    case CURLE_COULDNT_CONNECT:
        text = QStringLiteral("The server could not be reached.");
        break;
    case CURLE_OPERATION_TIMEDOUT:
        text = QStringLiteral("The server did not answer in time.");
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
        text = QStringLiteral("The server's certificate could not be verified, so no data was sent.");
        break;
    case CURLE_SSL_CACERT_BADFILE:
        text = QStringLiteral("The file of trusted certificates could not be read.");
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        text = QStringLiteral("The address is not a valid https address.");
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        text = QStringLiteral("The transfer was stopped.");
        break;
    default:
        text = QStringLiteral("The transfer failed.");
        break;
    }
    const QString more = detail && *detail ? QString::fromUtf8(detail) : QString::fromUtf8(curl_easy_strerror(code));
    return text + QStringLiteral(" (") + more.trimmed() + QLatin1Char(')');
}

}  // namespace

HttpResponse HttpClient::post(const QString& url, const QByteArray& body, const std::atomic<bool>* cancel) const
{
    globalInit();
    HttpResponse r;
    CURL* c = curl_easy_init();
    if (!c) {
        r.error = QStringLiteral("The transfer could not be prepared.");
        return r;
    }
    Transfer t;
    t.limit = m_options.maxBodyBytes;
    t.cancel = cancel;
    char detail[CURL_ERROR_SIZE] = {0};
    const QByteArray address = url.toUtf8();
    const QByteArray caFile = m_options.caFile.toLocal8Bit();

    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl keeps only the pointer, so body must live until the transfer returns; the explicit
    // size lets it hold zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_HEADER, 0L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    // Progress reports are off by default, and the callback that watches the cancel flag would
    // then not be called.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_options.connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(m_options.totalTimeoutMs));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);

    const CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_cleanup(c);

    r.body = t.body;
    // Tested first, because the refused piece also leaves a write error in code, which would read
    // as a general failure.
    if (t.tooLong) {
        r.error = QStringLiteral("The server's answer was too long.");
    } else if (code != CURLE_OK) {
        r.error = describe(code, detail);
    } else if (r.status < 200 || r.status > 299) {
        // Redirects end here too: a 302 is not followed, so it is reported as an error with its
        // body kept.
        r.error = QStringLiteral("The server answered with HTTP status %1.").arg(r.status);
    } else {
        r.ok = true;
    }
    return r;
}

HttpPostJob::HttpPostJob(QObject* parent) : QObject(parent)
{
    static const int registered = qRegisterMetaType<platform::HttpResponse>();
    Q_UNUSED(registered);
}

HttpPostJob::~HttpPostJob()
{
    stop();
}

void HttpPostJob::stop()
{
    // The flag goes up before the join, which would otherwise wait for the transfer to finish or
    // time out.
    if (m_cancel)
        m_cancel->store(true);
    if (m_thread.joinable())
        m_thread.join();
}

bool HttpPostJob::start(const HttpClient& client, const QString& url, const QByteArray& body)
{
    if (m_running)
        return false;
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    // The worker holds copies of client, url and body, so the caller's may go away; the object
    // itself outlives the worker because the destructor joins it.
    m_thread = std::thread([this, client, url, body, cancel = m_cancel] {
        HttpResponse response = client.post(url, body, cancel.get());
        if (cancel->load())
            return;
        // Hand the answer to the owner's thread; a destroyed owner drops it with its events.
        QMetaObject::invokeMethod(
            this,
            [this, response] {
                if (m_thread.joinable())
                    m_thread.join();
                // Cleared before the signal, so that a slot can start the next transfer at once.
                m_running = false;
                emit finished(response);
            },
            Qt::QueuedConnection);
    });
    return true;
}

}  // namespace platform
