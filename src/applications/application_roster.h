#pragma once

#include "store/row_sink.h"
#include "store/row_table.h"

#include <QString>

class VRN;

// The monthly roster of free and reduced-price students, built from the rows of the application
// analysis grid (column 0 the name, 1..12 July..June, the account ID in column 13).
namespace MonthlyRoster {

// One month of a school year: the text of the roster's title and the two bounds as
// "yyyy-mm-00" texts (the start names the month, the end the month after it).
struct Month {
    QString text;
    QString start;
    QString end;
};
// The month of menu index 0 ("JUL") to 11 ("JUN") of a school-year text such as "2019-2020".
Month month(int index, const QString& schoolYear);

// What the analysis window's choices say.
struct Choice {
    int statusIndex = 0;        // 0 "Free and Reduced", 1 "Free", 2 "Reduced"
    QString statusText;         // the shown text of that entry
    int monthIndex = 0;         // 0 "JUL" .. 11 "JUN"
    QString schoolYear;
    bool currentOnly = false;   // "Current Month" rather than "Current and Preceeding Month"
};

// The roster's titles and month.
struct Result {
    QString title;       // of the roster window
    QString reportName;  // the shared report title
    QString when;        // the month's start bound, kept with the roster for the information sheet
};

// Empties the roster and fills it with one row per qualifying status: Name, Teacher, Grade,
// Status, Method, Cert Date, Change/Exit, Select. A student whose account is missing keeps its
// name and gets empty Teacher and Grade cells.
Result build(VRN& rdb, const Choice& choice, const RowTable& grid, RowSink& roster);

}  // namespace MonthlyRoster
