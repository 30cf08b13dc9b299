#pragma once

#include "platform/smtp_sender.h"

#include <QString>
#include <QStringList>
#include <optional>

// What the bulk e-mail window sends: the subjects, the bodies and the batch of rows a send button
// takes. Lines of a body are joined by carriage returns.
namespace BulkMail {

// The school's name, "-", the typed subject.
QString subject(const QString& schoolName, const QString& typed);

// One account's body. row: Last, First, Balance, Email, Account ID, PIN. A delinquent body never
// carries the PIN.
QString accountBody(const QStringList& row, bool delinquent, bool includePin, const QString& msg1, const QString& msg2);
// The notice copy for the test address.
QString noticeBody(bool delinquent, const QString& message);

// The mail server's port. No login ever goes out in clear: a port setting above 25 (its whole
// part) is used as it stands, a setting of exactly 25 with the TLS switch off keeps 25 (where
// STARTTLS is then required); anything else is 465 with TLS from the first byte.
int port(bool useSSL, const QString& portSetting);

// How many rows from the top a send button takes: "All" (letter case ignored) every row, 10 or 20
// at most that many, never more than the list holds; any other choice none.
int batchSize(const QString& selection, int rowCount);

// The attachment file read once for a run, with its own content type. Nothing, with the reason,
// when the file cannot be read.
std::optional<platform::MailAttachment> readAttachment(const QString& path, QString* problem);

}  // namespace BulkMail
