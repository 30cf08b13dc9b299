/*
 * Turns App's mail settings and a letter or a typed body into an OutgoingEmail; nothing is sent
 * here. Both builders share settings() for the server, login and SSL, and differ in how they fill
 * the recipients and the body.
 */
#include "email/letter_mail.h"

#include "app/app.h"
#include "email/email_recipients.h"

namespace LetterMail {

namespace {

void settings(OutgoingEmail& m, const App& a)
{
    m.SMTPServer = a.smptServer;
    m.SMTPUsername = a.UserName;
    m.SMTPPassword = a.Password;
    m.UseSSL = true;
}

}  // namespace

OutgoingEmail letterEmail(const App& a, const QString& subject, const LetterMerge::Merged& letter,
                          const QString& address, const platform::MailAttachment* attachment)
{
    OutgoingEmail m(QStringLiteral("UTF-8"));
    settings(m, a);
    // Both bodies come from the same merged letter, but only the HTML one has its values escaped,
    // so a name with an ampersand reads right in either part.
    m.PlainText = LetterMerge::StripSpecial(letter.text());
    m.HTMLText = LetterMerge::MakeHTML(letter.htmlText());
    m.AddHeader(QStringLiteral("X-Mailer: Norvex Cantora Email"));
    m.SetFrom(a.ReturnAddress, QString());
    m.Subject = subject;
    m.AddTo(LetterMerge::filterEmail(address), QString());
    if (attachment)
        m.AddAttachmentData(attachment->data, attachment->fileName, attachment->mimeType);
    return m;
}

OutgoingEmail singleEmail(const App& a, const QString& addressField, const QString& subject, const QString& body)
{
    OutgoingEmail m(QStringLiteral("UTF-8"));
    m.SetFrom(a.ReturnAddress, QStringLiteral("Admin"));
    // A field that splits into no addresses leaves the message without a recipient.
    for (const QString& address : EmailRecipients::splitAddresses(addressField))
        m.AddTo(address, QStringLiteral("Parent"));
    settings(m, a);
    m.Subject = subject;
    m.PlainText = body;
    return m;
}

}  // namespace LetterMail
