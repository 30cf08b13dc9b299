#pragma once

#include <QString>
#include <QStringList>
#include <utility>

// The two texts in which a family row keeps its members and its two e-mail addresses.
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

}  // namespace FamilyTexts
