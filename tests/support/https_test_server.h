#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Certificates made with the openssl client for one test program: a CA with a server certificate
// for 127.0.0.1 and localhost, and a second CA that did not sign it.
struct TestPki {
    QString caFile;       // the CA that signed the server certificate
    QString otherCaFile;  // a CA that did not
    QString certFile;
    QString keyFile;
    // Signed by the same CA for another host name only (elsewhere.example).
    QString otherNameCertFile;
    QString otherNameKeyFile;
    bool ok = false;
    QString error;
};
const TestPki& testPki();

// Starts a test server script and waits for the port it prints on its first line. The port, or 0
// with error set when it did not start or report one; `what` names the server in the error.
quint16 startServerScript(QProcess& process, const QString& python, const QStringList& arguments, const QString& what,
                          QString& error);
// Stops a started script.
void stopServerScript(QProcess& process);

// One request the server received.
struct ReceivedRequest {
    QString method;
    QString path;
    QString contentType;
    QByteArray body;
};

// A real HTTPS server on 127.0.0.1, on a free port: python3's http.server wrapped in TLS with the
// test certificate. It answers every POST with the reply and status last set, and records each
// request. In silent mode it accepts connections and never answers (for time-outs).
class HttpsTestServer {
public:
    enum class Mode { Https, Silent, OtherName /* serves the certificate of another host name */ };
    explicit HttpsTestServer(Mode mode = Mode::Https);
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    // True once the server listens; error() says why not.
    bool started() const { return m_port != 0; }
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    // "127.0.0.1:port"
    QString host() const;

    void setReply(const QByteArray& body, int status = 200);
    QList<ReceivedRequest> requests() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
