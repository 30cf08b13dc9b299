#pragma once

#include "list_reports/list_rows.h"

#include <QString>
#include <QStringList>

// The rows of a list as their records stand now. A number does not stay with one record (Change
// ID renumbers an account, two accounts swap numbers through a spare one, a deleted account's
// number is given again), so a printout or export that carries a record's number reads the record
// each row listed by its lasting key and carries the number it holds now; a row whose record is
// gone is left out. Both are named to the user, so that nothing is charged or sent to another
// record because it was listed under that record's number.
namespace ListedNow {

struct Taken {
    // The rows whose records are there, in list order, each with the number its record holds now
    // in its ID cell; every other cell as listed.
    ListRows::Rows rows;
    // Why each row left out was left out ("account 12 is no longer in the data file").
    QStringList leftOut;
    // Each row carried under another number than the one listed ("the account listed as 105 is
    // now numbered 106, and 105 is another student's account now").
    QStringList renumbered;
};

Taken Current(const ListRows::Rows& rows);

// What the user is told of the rows left out and renumbered, empty when none was: what names the
// printout or export ("barcode", "label", "line").
QString Report(const Taken& taken, const QString& what);

}  // namespace ListedNow
