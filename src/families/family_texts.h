#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The two texts in which a family row keeps its members and its two e-mail addresses, and the
// money texts of the family windows.
namespace FamilyTexts {

// The member list "n:id:...:" as the family form stores it: the count, then each ID as given,
// every field followed by ":"; "0:" when there is none.
QString memberList(const QStringList& ids);
// The member IDs a stored list names: fields 2 to count + 1 (the count read as a number with
// its fraction dropped, 0 when the text does not begin with one). A field past the end of the
// text is an empty ID. "0", "0:" and "" name nobody.
QStringList listedMembers(const QString& list);

// The e-mail pair: the first address, "*|*", the second; the separator is always written.
QString emailPair(const QString& first, const QString& second);
// The two addresses of a pair; a text without the separator is a first address alone.
std::pair<QString, QString> emailAddresses(const QString& pair);

// A balance typed into the balance editor, in cents: a decimal amount with at most two decimals
// (an optional sign, blanks around it allowed). Anything else is no amount.
std::optional<qint64> typedBalance(const QString& text);
// A balance in the editor's form "-#0.00": at least one digit before the point, two after it.
QString balanceText(qint64 cents);

}  // namespace FamilyTexts
