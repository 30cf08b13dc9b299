#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>

namespace platform {

// What came back from one HTTPS request.
struct HttpResponse {
    bool ok = false;       // the transfer completed and the server answered with a 2xx status
    long status = 0;       // the HTTP status, 0 when no answer arrived
    QByteArray body;       // what arrived (also on a non-2xx status)
    QString error;         // why it failed, in words for the user; empty when ok
};

// An HTTPS client on libcurl. Certificates and host names are always verified: against the CA
// file when one is given, else against the system's trusted certificates. Only https addresses
// are accepted, redirects are not followed, and every request has a connect and a total time-out.
class HttpClient {
public:
    struct Options {
        QString caFile;                  // PEM file of trusted CA certificates; empty = the system's
        int connectTimeoutMs = 15000;    // to reach the server and finish the TLS handshake
        int totalTimeoutMs = 45000;      // the whole request
        qint64 maxBodyBytes = 16 * 1024 * 1024;  // a longer answer is refused
    };

    HttpClient() = default;
    explicit HttpClient(Options options) : m_options(std::move(options)) {}
    const Options& options() const { return m_options; }

    // POSTs the body as an application/x-www-form-urlencoded form and waits for the answer.
    // Safe to call from any thread. When cancel is given and becomes true, the transfer stops soon.
    HttpResponse post(const QString& url, const QByteArray& body, const std::atomic<bool>* cancel = nullptr) const;

private:
    Options m_options;
};

// One POST run off the calling thread; finished() is emitted on the thread that owns this object
// (the main thread) once the answer is in. Destroying the object stops a running transfer and
// waits for its thread, so nothing arrives after that.
class HttpPostJob : public QObject {
    Q_OBJECT
public:
    explicit HttpPostJob(QObject* parent = nullptr);
    ~HttpPostJob() override;

    // Starts the transfer; false (and nothing started) while an earlier one still runs.
    bool start(const HttpClient& client, const QString& url, const QByteArray& body);
    bool running() const { return m_running; }

signals:
    void finished(const platform::HttpResponse& response);

private:
    void stop();

    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    bool m_running = false;
};

}  // namespace platform

Q_DECLARE_METATYPE(platform::HttpResponse)
