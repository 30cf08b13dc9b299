#pragma once

#include "email/letter_merge.h"
#include "mail/outgoing_email.h"
#include "platform/smtp_sender.h"

#include <QString>

class App;

// The e-mail of one merged letter.
namespace LetterMail {

// The letter e-mail: the mail settings of App, the sender address, the subject as typed, the
// plain part (style tags removed) and the HTML body (merged values escaped), the one recipient
// with blanks and line ends taken out, and the attachment that every letter of a run carries (read
// once for the run), when there is one.
OutgoingEmail letterEmail(const App& a, const QString& subject, const LetterMerge::Merged& letter,
                          const QString& address, const platform::MailAttachment* attachment);

// The same settings and the plain body for the single-account window: one recipient per address
// of the account's e-mail field.
OutgoingEmail singleEmail(const App& a, const QString& addressField, const QString& subject, const QString& body);

}  // namespace LetterMail
