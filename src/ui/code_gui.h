#pragma once

#include "ui/list_table.h"

class QTreeWidget;
class QWidget;

// Shared helpers for windows.
namespace Code {

// Places a window in the middle of the available area of the main screen: horizontally only when
// it is narrower than the area, vertically only when its height plus 22 is less than the area's
// (then 20 points lower than the exact middle). A direction that does not fit keeps its place.
void CenterStage(QWidget* window);

// The texts of a list box: its control name, heading row, headings and every cell.
ListTable ListTableOf(const QTreeWidget* list);
// Saves the rows of a list box as a tab-separated text file the user names.
void ListExport(const QTreeWidget* list);

}  // namespace Code

namespace ZRM {
// Saves a list box as the meal statistics file; true when written or cancelled.
bool WriteTabTextFile(const QTreeWidget* list);
}  // namespace ZRM
