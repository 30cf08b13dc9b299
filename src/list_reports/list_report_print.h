#pragma once

#include "list_reports/list_rows.h"

#include <QString>
#include <QStringList>

// The list wizard's Print Report menu and the work-table reports it prints: the columnar list
// reports with the list's total balance and the master family list.
namespace ListReports {

using ListRows::Rows;

// What a choice of the Print Report menu needs of the list wizard.
struct ReportContext {
    Rows rows;
    QString otherListName;  // the "Report Name" field
    QString reportType;     // the report-type pop-up's text
    QString display;        // the label naming the list on show
};

// The menu items for a student list and for a family list, in order; "-" stands for a separator.
const QStringList& StudentItems();
const QStringList& FamilyItems();

// True when the menu item prints a report; the menu shows the others ("Email Message") disabled.
bool PrintsReport(const QString& item);

// The report a menu item prints; false for a text that names none ("Email Message", a separator).
// trackFlag is the list wizard's TrackFlag, set by the two master family list items.
bool RunPrintReport(const QString& item, const ReportContext& context, bool* trackFlag = nullptr);

// The title of a columnar report: the report name when it is longer than one character, else
// the report type, " -- " and the list's name.
QString ReportTitle(const QString& otherListName, const QString& reportType, const QString& display);

// Sets every column of a work row: columns 1 to 4 to the texts, the others empty, so nothing an
// earlier report left there shows.
void SetWorkRow(int row, const QString& c1, const QString& c2 = {}, const QString& c3 = {}, const QString& c4 = {});

// Fills App.Work with the columnar report of the rows: third and fourth are one-based table
// columns (0 for none), (5, 5) the numeric balance list. Returns the last work row to print
// (the total line's row when there is a total).
int StuffWork(const Rows& rows, int thirdColumn, int fourthColumn);
// The total line for a sum in cents: "TOTAL LIST BALANCE = $12.50", "-$0.40".
QString TotalLine(qint64 cents);
// StuffWork under the title, then the printer dialog and the page body. False when the user
// cancelled the dialog.
bool StuffReport(const Rows& rows, int thirdColumn, int fourthColumn, const QString& title);

// Fills App.Work with the master family list of the listed families, each read by its row's
// lasting key as it is now: the family's row (its number and names now), then a row for every
// member account that still exists (with its track name when withTracks). A family that is gone
// is left out, why added to leftOut. Returns the number of rows written.
int StuffMasterFamilyWork(const Rows& rows, bool withTracks, QStringList* leftOut = nullptr);
// The same, printed under "Master Family List", then the families left out named. False when
// the user cancelled the dialog.
bool StuffMasterFamilyList(const Rows& rows, bool withTracks);

}  // namespace ListReports
