#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class VRN;

// The steps of a table restore's last stage that put a record brought back where it stood, run
// inside the restore's change after the record's row is stored.
namespace TableRestoreApply {

// A child brought back stands again in the member list of the household her row names, unless
// another household lists her now. What could not be done, in words ("listed by family 58");
// empty when she stands in her household's list; nothing when a statement failed.
std::optional<QString> childBackInList(VRN& vrn, qint64 account, qint64 household);

// A household brought back (its first row: rowKey) has its listed members linked to it again,
// each one that names no other household now; one that does leaves its list. The members not
// linked, in words ("102 Cole, Di, who names family 58"); nothing when a statement failed.
std::optional<QStringList> membersLinkedAgain(VRN& vrn, qint64 rowKey, qint64 household, const QString& list);

// Of a record brought back from a file whose keys do not count here (nothing tells that what its
// row names is the same record): a child her household's list leaves out, or the members of a
// household that are linked to none, as the two above would have put them back. Nothing when a
// statement failed.
std::optional<bool> childLeftOutOfList(VRN& vrn, qint64 account, qint64 household);
std::optional<QStringList> membersLeftUnlinked(VRN& vrn, const QString& list);

}  // namespace TableRestoreApply
