#pragma once

#include "store/restore/table_restore_plan.h"

#include <QString>
#include <QStringList>
#include <functional>

class VRN;

// The last step of a table restore: the plan made and agreed to is applied inside the restore's
// change, through the store's event functions. It never begins, commits or rolls back the
// change: the restore that opened it does.
namespace TableRestoreApply {

// What the restore read and planned, for the step that applies it.
struct Planned {
    QString table;
    const TableRestorePlan::File& file;
    const QStringList& lines;  // the file's lines, for the message on a bad record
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
    QStringList removedWith;  // what went or was set apart with the records taken away, in words
};
// Takes away what the plan removes (RecordGoes), gives back the numbers it moves (NumberMoves),
// stores each row that differs from what is stored, has back for a record brought back what its
// delete kept apart (NumberGiven), and puts each child the plan places where the restored table
// says (ListOnlyIn).
Applied apply(VRN& vrn, const Planned& planned);

}  // namespace TableRestoreApply
