#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The e-mail of a listed history: where it goes and what it says.
namespace HistoryMail {

// The mail server's port: 465 with TLS, else 25; a port setting above 25 (its whole part) wins.
int Port(bool secure, const QString& portSetting);
// The addresses of the history's recipient text. A family's pair ("first*|*second") becomes
// "first,second" in the text itself. With a comma, the second and then the first field are taken
// when they hold an "@" (later fields never); without one the whole text is the one address.
// Empty when no field qualified.
QStringList Recipients(QString& recipientText);
QString Subject(const QString& schoolName);
// The plain-text body (lines ended by CR): the head with the caption, the legend, then per row
// its date, kind, amount and balance, with the items of each entry when withItems is set. A
// "Milk" kind is widened by nine blanks in the text (the list itself is left as it is).
QString Body(const QString& caption, const QVector<QStringList>& rows, bool withItems);

}  // namespace HistoryMail
