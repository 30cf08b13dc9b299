#pragma once

#include "store/row_table.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

class MealPosting;

// The files a meal report run leaves behind and their readers: the list backup file (a header line
// and one TAB-separated line per entry), the last meal report file (one value per line), the
// reload and the rebuild of a report list from a backup file, and the listing of saved files by
// kind and month.
namespace MealReportFiles {

// The nine field names of a list backup file, in their order: the eighth, AlaCarte, was the last of
// files written before entries carried their identity ("Guid", the ninth).
QStringList listBackupHeader();
// The field (counted from 1) of the entry's identity in a list backup file of this header line; 0
// for a file written before identities.
int identityField(const QString& headerLine);

// A date-time as file names carry it: "2026-03-04 09_05_03".
QString stamp(const QDateTime& when);
// The name stem + ext in the folder, or, when that name is taken, stem + "_2" + ext, "_3", ... so
// that two files written within one second do not replace each other. The day stays readable at
// the place the listing reads it.
QString freeFileName(const QString& folder, const QString& stem, const QString& ext);

// The kind code of a list backup file: the report kind's first letter, followed by the station
// number on a secondary station ("L", "B2").
QString kindCode(const QString& which, qint64 actLike);
// Writes a list backup file of rows (cells 0..6 of the meal report list) with the kind code in
// the fifth field. A TAB or line end inside a cell, which the format cannot carry, becomes a
// blank. False with the file error's number and text when the file could not be written.
bool writeListBackup(const QString& path, const RowTable& rows, const QString& kind, int* errorNumber = nullptr);
// The meal report's list backup, in the report backup folder, named after the first word of
// App.Which and the present moment (App.TodaysDate renewed). On failure the user is told, the
// program quits and the result is false; on success the path written.
// which is the report's own copy of the report kind; nullptr reads App.Which.
bool BackupMeal(const RowTable& rows, QString* writtenPath = nullptr, const QString* which = nullptr);

// The text without single quotes and backslashes.
QString Strip(const QString& text);

// The rows of a report list reloaded from a list backup file: the first line is dropped, every
// further line gives one row of twelve cells (list column order, columns 8 and 9 empty, 10 the
// entry's identity when the file carries one, 11 the number the file lists it by), each cell
// stripped; an entry the file lists twice (the same line, or one identity) gives one row. failed
// is set when the file could not be opened or read.
struct BackupRows {
    QVector<QStringList> rows;
    bool failed = false;
    // Why the file is refused, naming its first bad line; no rows are given then.
    QString refused;
};
// What is wrong with one list row (list column order), or an empty text: the kind must be 1 (meal,
// amount "Meal"), 2 (milk, amount "Milk") or 3 (a la carte, an amount of at most two decimals,
// not negative, within the money bound), the entry number a count, the item list's count no
// more than the items it holds, and the entry's date and number there (a day and time as the till
// writes them, or an older file's "yyyy/m/d" with a time or not).
QString rowProblem(const QStringList& row);
// The refusal of a file for the problem of its line (counted from 1, the header being line 1).
QString refusedLine(const QString& path, int line, const QString& problem);
BackupRows readListBackup(const QString& path);

// The rebuild: whether a file's first line is a list backup header (fields 1, 2, 3, 5 and 6,
// ignoring case), and the list row (twelve cells, as a reload gives them; identity: the field of the
// entry's identity, identityField) of one of its lines, with an empty
// mealtrans worked out from mealamt ("Meal" 1, "Milk" 2, a positive amount 3).
bool rebuildHeaderAccepted(const QString& line);
QStringList rebuildRow(const QString& line, int identity);
// Whether a row stands on the list already: the same identity where both have one, else the same
// ID, meal date, entry number and amount.
bool sameEntry(const QStringList& row, const RowTable& list, int listRow);
bool sameEntry(const QStringList& row, const QStringList& other);

// The lines of the last meal report file of a run of n entries (rows 1..n of App.Work). Empty
// enrolment counts of the first six statuses become "0" on the posting.
QStringList lastMealReportLines(MealPosting& p, qint64 n);
// Writes that file in the folder of App.WhichLastReport, named after the present moment
// (App.TodaysDate renewed). The path written, or an empty text when it could not be written.
QString SaveMeal(MealPosting& p, qint64 n);
// A participation ratio as the report shows it: two decimals, no digit before the point below 1;
// a quotient that is not a number (0 / 0, or a count over no enrolment) shows as ".00".
QString ratioText(double value);

// The value of field n (from 1) of a file name split at "-": the number its leading digits write,
// 0 when it starts with no digit or does not exist.
qint64 nameField(const QString& name, int n);
// The names of the folder's entries, in the folder's order, that belong to the kind and to today
// (monthIndex 0) or to the month (1..12, any year). backup: names "<kind>-<date-time>" of the
// report backup folder; otherwise names "<date-time>" of a kind's own folder. reachable is false
// when the folder does not exist.
QStringList listReports(const QString& folder, const QString& kind, int monthIndex, const QDate& today, bool backup,
                        bool* reachable = nullptr);

}  // namespace MealReportFiles
