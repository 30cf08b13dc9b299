#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The rows of the list wizard's table as the list actions read them: one row per listed account
// or family, 23 text cells each (the last five hidden), in the order the user sees them.
namespace ListRows {

using Rows = QVector<QStringList>;

// The columns of a row. A family row leaves the student-only columns empty.
enum Column {
    ID = 0,
    Last = 1,
    First = 2,
    Balance = 3,
    Teacher = 4,
    Status = 5,
    Track = 6,
    LastTransactionDate = 7,
    Phone = 8,
    Address = 9,
    City = 10,
    State = 11,
    Zip = 12,
    Marked = 13,
    Type = 14,
    Email = 15,
    PIN = 16,
    FamilyID = 17,
    // Hidden: the balance as stored when the row was listed (the Balance cell shows it as money,
    // or the family's balance), so that a delete can tell an account that changed since.
    StoredBalance = 18,
    // Hidden: the grade as stored when the row was listed (empty for a family), which Move Grades
    // Forward compares with.
    StoredGrade = 19,
    // Hidden: the account's or family's Last and First as stored when it was listed.
    StoredLast = 20,
    StoredFirst = 21,
    // Hidden: the lasting key of the account or family row listed. A number can be given to
    // another account after the list was made (renumbered, or deleted and enrolled again), and a
    // name corrected; a change or delete of the row acts only on the record listed.
    StoredKey = 22,
    Count = 23,  // the cells of a row
};

// The text of a cell; "" for a cell the row does not hold.
inline QString cell(const Rows& rows, int row, int column)
{
    if (row < 0 || row >= rows.size() || column < 0)
        return {};
    return rows.at(row).value(column);
}

// True for a student row (type "S", letter case ignored).
inline bool isStudentRow(const QStringList& row)
{
    return row.value(Type).trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
}

}  // namespace ListRows
