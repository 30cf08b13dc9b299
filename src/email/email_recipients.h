#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The recipients that the letter writer and the bulk e-mail window take from the list wizard's
// rows (the cells of each row: 0 ID, 1 last, 2 first, 3 balance, 15 e-mail text, 16 PIN, 22 the
// lasting key of the record listed).
namespace EmailRecipients {

// The addresses of one e-mail text, as the list's e-mail hand-off reads it: a text with "," is
// cut at every comma (empty pieces kept, every blank removed); otherwise a text with "@" gives
// its first "*|*" half whole and its second half when that holds "@"; any other text none.
QStringList addressesOf(const QString& emailText);

// Letter-writer rows (ID, "First Last", address, key), one per address of each listed row; the
// key is the lasting key of the record the row listed, by which its letter is filled.
QVector<QStringList> letterEmailRows(const QVector<QStringList>& listRows);
// Letter-writer rows for printed letters: one per listed row, (ID, "First Last", "", key).
QVector<QStringList> letterPeopleRows(const QVector<QStringList>& listRows);
// Bulk e-mail rows (Last, First, Balance, Email, Account ID, PIN), one per address.
QVector<QStringList> bulkRows(const QVector<QStringList>& listRows);

// The separate addresses of an account's e-mail field ("a@x, b@y"): cut at ",", each trimmed,
// empty ones dropped.
QStringList splitAddresses(const QString& field);

}  // namespace EmailRecipients
