#pragma once

#include "email/letter_merge.h"
#include "mail/outgoing_email.h"

#include <QByteArray>
#include <QString>
#include <optional>

class App;

// The e-mail of one merged letter, and the attachment that every letter of a run carries.
namespace LetterMail {

struct AttachmentFile {
    QString name;  // the file's own name
    QString type;  // its real content type
    QByteArray data;
};

// The file at the path, read once for a run; nothing (and why, in *problem) when it cannot be read.
std::optional<AttachmentFile> readAttachment(const QString& path, QString* problem);

// The letter e-mail: the mail settings of App, the sender address, the subject as typed, the
// plain part (style tags removed) and the HTML body (merged values escaped), the one recipient
// with blanks and line ends taken out, and the attachment when there is one.
OutgoingEmail letterEmail(const App& a, const QString& subject, const LetterMerge::Merged& letter,
                          const QString& address, const AttachmentFile* attachment);

// The same settings and the plain body for the single-account window: one recipient per address
// of the account's e-mail field.
OutgoingEmail singleEmail(const App& a, const QString& addressField, const QString& subject, const QString& body);

}  // namespace LetterMail
