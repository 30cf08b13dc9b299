#pragma once

#include "list_reports/list_rows.h"

#include <QString>
#include <QStringList>
#include <functional>

// The list wizard's commands that change or delete the listed accounts, apart from the window:
// the Special menu with its backup-first questions, Change All and the Delete button. The window
// hands over its rows and what it does to itself afterwards.
namespace ListCommands {

using ListRows::Rows;

// The Special button's menu, in order; "-" stands for the separator.
const QStringList& SpecialItems();
// Names, in one message, the listed accounts a change left because they changed since the list
// was made; says nothing when there are none.
void ReportChangedSince(const QStringList& names);
// Tells, in one message, the listed accounts a run left because their number names another
// account now, or none (one sentence each); says nothing when there are none.
void ReportOtherRecords(const QStringList& sentences);

// What the Special menu does to the window.
struct SpecialWindow {
    Rows rows;
    std::function<void()> setupTeacherChange;
    std::function<void()> setupTrackChange;
    std::function<void()> emptyTable;
    std::function<void(const QString& caption)> setCaption;
    std::function<void()> showPinGenerator;  // modal; nothing when the PIN window is not there
};
// Runs a choice of the Special menu: the warning question (or the PIN window), then the change,
// the preparation or the backup. Leaves the caption as the choice requires.
void RunSpecial(const QString& item, const SpecialWindow& window);

// Change All for the prepared kind ("Class" or "Track") and the pick list's caption. True when
// accounts were run over (the table is to be emptied); false when the caption names no valid
// choice, in which case nothing is changed.
bool RunChangeAll(const QString& changeWhich, const QString& caption, const Rows& rows);

// The Delete button: the warning question, then the deletion or the backup. True when the
// deletion ran (the table is to be emptied).
bool RunDelete(const QString& searchType, const Rows& rows);

}  // namespace ListCommands
