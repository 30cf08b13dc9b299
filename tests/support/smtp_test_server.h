#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One message the server accepted: the envelope and the raw message as sent after DATA.
struct ReceivedMail {
    QString from;
    QStringList to;
    QByteArray data;

    // The first text/plain part of the message, its quoted-printable transfer encoding undone.
    QByteArray textPart() const;
};

// A real SMTP server on 127.0.0.1, on a free port: aiosmtpd run by the system's python3, with the
// test certificate of testPki() (issued for 127.0.0.1 and localhost). It keeps each accepted
// message in a folder of its own; messages() reads them back.
//  - StartTls: STARTTLS required before AUTH; AUTH LOGIN/PLAIN required with user() / password().
//  - ImplicitTls: TLS from the first byte (smtps); AUTH required.
//  - Plain: no TLS, no login.
//  - RejectRecipients: like StartTls, but every RCPT TO is refused with 550.
// In every mode a recipient whose address begins with "refused" is refused with 550.
class SmtpTestServer {
public:
    enum class Mode { StartTls, ImplicitTls, Plain, RejectRecipients };
    explicit SmtpTestServer(Mode mode = Mode::StartTls, const QString& user = QStringLiteral("office"),
                            const QString& password = QStringLiteral("lunch-secret"));
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    bool started() const { return m_port != 0; }
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    // The CA file that signed the server's certificate.
    QString caFile() const;

    QList<ReceivedMail> messages() const;
    // Runs the event loop until at least count messages arrived (a safety net, not a speed check).
    bool waitForMessages(int count, int deadlineMs = 30000) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_user;
    QString m_password;
    QString m_error;
};
