#pragma once

#include "store/restore/table_restore_plan.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class VRN;

// The last step of a table restore: the plan made and agreed to is applied inside the restore's
// change, through the store's event functions. It never begins, commits or rolls back the
// change: the restore that opened it does.
namespace TableRestoreApply {

// What the restore read and planned, for the step that applies it.
struct Planned {
    QString table;
    const TableRestorePlan::File& file;
    const QStringList& lines;              // the file's lines, for the message on a bad record
    const QHash<QString, QString>& declared;  // the table's columns (lower case) and their declared types
    const QStringList& tableColumns;       // the table's columns as it names them
    const TableRestorePlan::Stored& now;
    const TableRestorePlan::Plan& plan;
    bool clearFirst = false;
    std::function<void(const QString&)> working;  // what the window shows the restore working on
};

// What applying did.
struct Applied {
    // Done: every row of the plan went in and the restore is counted; the change may commit.
    // Refused: the change must be undone and refusal said. Failed: a failure was reported; the
    // change must be undone, and then afterUndo said when it is not empty.
    enum Result { Done, Refused, Failed };
    Result result = Failed;
    QString refusal;
    QString afterUndo;
    QStringList placesNotBack;  // a record brought back that could not stand where it stood
    QStringList placesUnknown;  // one whose places a file matched by number cannot tell
    QStringList removedWith;    // what went or was set apart with the records taken away, in words
};
Applied apply(VRN& vrn, const Planned& planned);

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
