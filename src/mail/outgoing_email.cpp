/*
 * Turns a filled-in message into the bytes of a MIME e-mail and tells beforehand whether it can be
 * sent. compose() writes the header lines and then a body built from the inside out: the text
 * parts, an alternative block around them when there is HTML, and a mixed block around that when
 * there are attachments. Each block starts with its own Content-Type line, so it can close the
 * message header or sit inside a larger block. problem() has to come back empty first, because
 * compose() writes addresses, names and header lines as they are.
 */
#include "mail/outgoing_email.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// Tab is the one control character let through; DEL (127) counts as not plain.
bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 126 || (c.unicode() < 32 && c != QLatin1Char('\t')))
            return false;
    return true;
}

// A header text, as an encoded word when it is not plain ASCII.
QByteArray headerText(const QString& text)
{
    if (isAscii(text))
        return text.toLatin1();
    // "Zoë" becomes =?UTF-8?B?Wm/Dqw==?=, which keeps the header line itself ASCII.
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QByteArray mailbox(const OutgoingEmail::Address& a)
{
    if (a.name.isEmpty())
        return "<" + a.email.toUtf8() + ">";
    QByteArray name = headerText(a.name);
    // A plain name is quoted so that a comma in it does not split the address list; an encoded
    // word stays outside quotes, where readers would not decode it. Backslashes are doubled before
    // quotes are escaped, or the escapes themselves would be doubled.
    if (isAscii(a.name)) {
        name.replace('\\', "\\\\");
        name.replace('"', "\\\"");
        name = '"' + name + '"';
    }
    return name + " <" + a.email.toUtf8() + ">";
}

// Base64 in lines of 76 characters.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray all = data.toBase64();
    QByteArray out;
    // 100 bytes give 136 Base64 characters, written as lines of 76 and 60; empty data gives no
    // line.
    for (qsizetype i = 0; i < all.size(); i += 76)
        out += all.mid(i, 76) + "\r\n";
    return out;
}

// Line ends of a body text made CR LF.
QByteArray bodyBytes(const QString& text)
{
    QString t = text;
    // The pair is reduced to LF before the single CR is, or one CR LF would end up as two line
    // breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toUtf8();
}

QByteArray textPart(const QByteArray& subtype, const QString& text)
{
    return "Content-Type: text/" + subtype + "; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           base64Lines(bodyBytes(text));
}

QByteArray boundary()
{
    // The underscore is not in the Base64 alphabet, so no line of an encoded part can match the
    // boundary.
    return "=_lunchroom_" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

QByteArray multipart(const QByteArray& kind, const QVector<QByteArray>& parts)
{
    const QByteArray b = boundary();
    QByteArray out = "Content-Type: multipart/" + kind + "; boundary=\"" + b + "\"\r\n\r\n";
    for (const QByteArray& p : parts)
        out += "--" + b + "\r\n" + p + "\r\n";
    out += "--" + b + "--\r\n";
    return out;
}

}  // namespace

QString OutgoingEmail::problem() const
{
    QStringList texts{m_from.email, m_from.name, Subject};
    for (const Address& a : m_to)
        texts << a.email << a.name;
    texts << m_headers;
    for (const QString& t : texts)
        if (hasLineBreak(t))
            return QStringLiteral("A line break inside an address, a name, the subject or a header line.");
    for (const QString& h : m_headers)
        if (!h.contains(QLatin1Char(':')))
            return QStringLiteral("A header line without a name.");
    for (const Attachment& a : m_attachments) {
        if (hasLineBreak(a.name) || hasLineBreak(a.type) || hasLineBreak(a.inlineID))
            return QStringLiteral("A line break inside an attachment's name or type.");
        // This tests whether data was given, not whether it is empty: an empty array passes
        // without a look at the file.
        if (!a.data && !QFileInfo(a.file).isReadable())
            return QStringLiteral("The attachment \"") + a.file + QStringLiteral("\" cannot be read.");
    }
    return {};
}

QByteArray OutgoingEmail::compose(const QDateTime& now) const
{
    QByteArray out;
    out += "Date: " + now.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    out += "From: " + mailbox(m_from) + "\r\n";
    QByteArrayList to;
    for (const Address& a : m_to)
        to << mailbox(a);
    out += "To: " + to.join(", ") + "\r\n";
    out += "Subject: " + headerText(Subject) + "\r\n";
    // The part after the @ of the sender's address completes the Message-ID; an address without
    // one gets localhost.
    const QString domain = m_from.email.section(QLatin1Char('@'), 1).isEmpty()
                               ? QStringLiteral("localhost")
                               : m_from.email.section(QLatin1Char('@'), 1);
    out += "Message-ID: <" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + "." +
           QByteArray::number(now.toSecsSinceEpoch()) + "@" + domain.toUtf8() + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    for (const QString& h : m_headers)
        out += h.toUtf8() + "\r\n";

    // Plain text comes before HTML because readers show the last alternative they can handle.
    QByteArray body = HTMLText.isEmpty()
                          ? textPart("plain", PlainText)
                          : multipart("alternative", {textPart("plain", PlainText), textPart("html", HTMLText)});
    if (!m_attachments.isEmpty()) {
        QVector<QByteArray> parts{body};
        for (const Attachment& a : m_attachments) {
            QByteArray content;
            if (a.data) {
                content = *a.data;
            } else {
                QFile f(a.file);
                if (f.open(QIODevice::ReadOnly))
                    content = f.readAll();
            }
            const QByteArray type = a.type.isEmpty() ? QByteArray("application/octet-stream") : a.type.toUtf8();
            QByteArray part = "Content-Type: " + type + "; name=\"" + headerText(a.name) + "\"\r\n" +
                              "Content-Transfer-Encoding: base64\r\n";
            if (!a.inlineID.isEmpty())
                part += "Content-ID: <" + a.inlineID.toUtf8() + ">\r\nContent-Disposition: inline; filename=\"" +
                        headerText(a.name) + "\"\r\n";
            else
                part += "Content-Disposition: attachment; filename=\"" + headerText(a.name) + "\"\r\n";
            parts << part + "\r\n" + base64Lines(content);
        }
        body = multipart("mixed", parts);
    }
    // No blank line is added here: the body's first lines still belong to the message header, and
    // the blank line after them ends it.
    return out + body;
}
