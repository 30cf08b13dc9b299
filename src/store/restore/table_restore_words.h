#pragma once

#include "store/restore/table_restore_plan.h"

#include <QString>
#include <QStringList>

// What a table restore says, in the plan's words: the question asked before anything changes,
// and the closing message's note. Free of the database and of windows, as the plan is.
namespace TableRestoreWords {

// The second question: the plan's whole difference from what is stored now (what it removes or
// deletes with their money, the records and entries it writes back and how, the balances that go
// up and those that go down, the changes of number it undoes, the children whose household
// changes, what it adds); empty when the plan changes nothing. Paragraphs are parted by an empty
// line, long lists name their first few and count the rest.
QString question(const QString& table, const TableRestorePlan::Plan& plan);
// The line below it, which asks for the answer.
QString explanation(const TableRestorePlan::Plan& plan);

// Why the restore stops: records it would take away have pending entries.
QString pendingRefusal(const QString& table, const QStringList& pending);

// What the closing message adds: rows stored already, entries posted since or left out and why,
// links unlinked, records removed and what went with them (removedWith, as the store's event
// told it); empty when there is nothing to add.
QString closingNote(const QString& table, const TableRestorePlan::Plan& plan, const QStringList& removedWith);

// The first few of a list and how many more ("a; b; and 3 more").
QString someRecords(const QStringList& records);
QString someRecords(const TableRestorePlan::Listed& records);

}  // namespace TableRestoreWords
