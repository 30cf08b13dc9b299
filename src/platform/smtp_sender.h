#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {

// One file sent with a message.
struct MailAttachment {
    QString fileName;                                       // the name the recipient sees
    QByteArray data;
    QString mimeType = QStringLiteral("application/octet-stream");
};

// One plain-text message. Line ends of the body may be CR, LF or CRLF: they go out as CRLF.
struct MailMessage {
    QString from;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString body;
    QList<MailAttachment> attachments;
    // The sender's own mark for the message (which list row it serves); never sent.
    quint64 tag = 0;
};

// Where and how the mail goes. Either way no mail (and no login) goes out before the link is
// encrypted, and the server's certificate and name are always verified.
struct SmtpSettings {
    // Auto: TLS from the first byte on port 465, STARTTLS required on every other port.
    enum class Tls { Auto, Implicit, StartTls };
    QString server;
    int port = 25;
    Tls tls = Tls::Auto;
    QString userName;
    QString password;
    QString caFile;                  // PEM file of trusted CA certificates; empty = the system's
    int connectTimeoutMs = 20000;    // reaching the server, the TLS handshake and the login
    int transferTimeoutMs = 120000;  // one whole message, from connecting to the server's answer
};

// The mail sender: a queue of messages that a worker thread sends over one SMTP connection with
// libcurl. Every outcome comes back as a signal on the thread that owns the sender (the main
// thread). A send takes every queued message, and messages appended while it runs go out in the
// same run. A message leaves the queue when it has been sent or refused; when the link fails
// (no connection, TLS, login refused, time-out) the run ends and the messages not yet sent are
// dropped and counted, so that a later send never repeats an old message. Nothing is logged: the
// login and the password are never written anywhere.
class SmtpSender : public QObject {
    Q_OBJECT
public:
    explicit SmtpSender(QObject* parent = nullptr);
    ~SmtpSender() override;

    // Taken by the next send; a run under way keeps the settings it started with.
    void setSettings(const SmtpSettings& settings);
    const SmtpSettings& settings() const { return m_settings; }
    void append(const MailMessage& message);
    // Messages waiting (not yet taken by the worker).
    int queued() const;
    bool sending() const { return m_running; }
    // Starts sending the queue; returns at once. While a run is under way it does nothing more:
    // the run picks up the new messages itself.
    void send();

    // The number of the libcurl result of a failure, as Error reports it, and its words.
    static QString describe(int code);
    // The body with every line end as CRLF.
    static QByteArray crlf(const QString& body);

signals:
    // The server took the connection (encrypted) and the login, once per run.
    void connectionEstablished();
    // One message was accepted by the server.
    void messageSent(const platform::MailMessage& message);
    // The server refused a command: its reply code, its reply text, the message concerned.
    void serverError(int code, const QString& text, const platform::MailMessage& message);
    // The link failed: the libcurl result code and its words for the user; dropped = messages not
    // sent because of it (the one under way included).
    void error(int code, const QString& text, int dropped);
    // The run ended with every message sent.
    void mailSent();
    // The run ended, whatever its outcome (after the signals above).
    void finished();

private:
    struct Shared;
    void run(std::shared_ptr<Shared> shared, SmtpSettings settings);
    void post(std::function<void()> event);

    SmtpSettings m_settings;
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    bool m_running = false;
};

}  // namespace platform

Q_DECLARE_METATYPE(platform::MailMessage)
