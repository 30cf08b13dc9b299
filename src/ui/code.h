#pragma once

#include "ui/list_table.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// Shared operations of the windows: centring, list export, text, money and date forms, backup.
// The widget forms (Code::CenterStage on a window, Code::ListExport on a list box) are in
// code_gui.h.
namespace Code {

// Where a window of the given rectangle stands when centred in an available area of the given
// size: horizontally only when it is narrower than the area (area/2 - width/2, fraction dropped),
// vertically only when its height plus 22 is less than the area's (area/2 - height/2 + 20).
// A direction that fails its test keeps the window's own position.
QPoint CenterStagePosition(const QSize& available, const QRect& window);

// Saves the list's rows as a tab-separated text file that the user names (proposed name: the
// list's control name, "_", today as yyyy-mm-dd, ".txt"). An empty list only beeps.
void ListExport(const ListTable& list);
// The text of the export file: the heading line when the list shows headings, then one line per
// row, columns joined by a tab, each line ending with a line feed.
QString ListExportText(const ListTable& list);

// The text without double quotation marks and apostrophes.
QString CleanStr(const QString& text);
// A money text in its display form ("-#####.00": a minus only for negative amounts, no digit
// before the point below one, two decimals).
QString Dollars(const QString& text);
// A date text year-month-day with its month and day zero-padded to two digits.
QString padDate(const QString& text);

// Makes a whole-database backup file that the user names, and reports the outcome.
void CreateBackup();

}  // namespace Code
