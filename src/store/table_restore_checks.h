#pragma once

#include <QString>
#include <QStringList>

// What a table text backup must hold before a restore may put it into a table: the key column
// of each table that has one (a whole number on every row), and the money, count, date, track and
// number columns, each through the program's one check of its kind.
namespace TableRestoreChecks {

// The column that names each row of the table ("ID", "FamilyID", "HistoryID", "PNumber"), or
// empty for a table without one.
QString keyColumn(const QString& table);

// Why the row's values cannot be restored into the table ("the Balance "abc" is not a number"),
// or empty when every checked value passes. header holds the file's column names (any letter
// case), values the row's decoded values in the same order; a value the row lacks is empty.
QString rowProblem(const QString& table, const QStringList& header, const QStringList& values);

}  // namespace TableRestoreChecks
