#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// One e-mail message as a sending window fills it: the server and login it goes out through,
// the sender, the one recipient, the subject, the bodies, extra header lines and attachments.
// The transfer (UploadCURL) takes it over with SetupEmail.
class OutgoingEmail {
public:
    struct Address {
        QString email;
        QString name;
    };
    struct Attachment {
        QString file;      // path of the file whose content is attached
        QString name;      // file name shown to the reader
        QString type;      // content type, e.g. "application/pdf"
        QString inlineID;  // content id for an inline picture of the HTML body; empty for none
        std::optional<QByteArray> data;  // the content already read (then `file` is not read)
    };

    explicit OutgoingEmail(const QString& charset = QStringLiteral("UTF-8")) : m_charset(charset) {}

    QString SMTPServer;
    QString SMTPUsername;
    QString SMTPPassword;
    bool UseSSL = false;
    QString Subject;
    QString PlainText;
    QString HTMLText;

    void SetFrom(const QString& email, const QString& name) { m_from = {email, name}; }
    void AddTo(const QString& email, const QString& name) { m_to.push_back({email, name}); }
    // One whole header line: name, colon, blank and value.
    void AddHeader(const QString& header) { m_headers << header; }
    void AddAttachment(const QString& file, const QString& name, const QString& type, const QString& inlineID)
    {
        m_attachments.push_back({file, name, type, inlineID, std::nullopt});
    }
    // Attaches content read beforehand (a run that sends one file to many reads it once).
    void AddAttachmentData(const QByteArray& data, const QString& name, const QString& type)
    {
        m_attachments.push_back({QString(), name, type, QString(), data});
    }

    QString charset() const { return m_charset; }
    const Address& from() const { return m_from; }
    const QVector<Address>& to() const { return m_to; }
    const QStringList& headers() const { return m_headers; }
    const QVector<Attachment>& attachments() const { return m_attachments; }

    // Why the message cannot be sent as it stands (a line break inside an address, a name, the
    // subject or a header line would let the text write header lines of its own; an attachment
    // that cannot be read), or empty when it can.
    QString problem() const;

    // The message as it goes over the wire: header lines, then the body as UTF-8 text in Base64
    // (plain, plain and HTML as alternatives, attachments after them), lines ended by CR LF.
    QByteArray compose(const QDateTime& now) const;

private:
    QString m_charset;
    Address m_from;
    QVector<Address> m_to;
    QStringList m_headers;
    QVector<Attachment> m_attachments;
};
