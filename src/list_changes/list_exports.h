#pragma once

#include "list_reports/list_rows.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>


// The list wizard's exports of its current list: the ID-and-balance file, the contact file of
// the notification service, and the field-selection export of the fields the user ticks.
namespace ListExports {

using ListRows::Rows;

// The texts of the two fixed exports: one line per row, fields joined by a TAB, LF line ends.
QString IDBalanceText(const Rows& rows);
QString BlackboardText(const Rows& rows);

// Each offers the save dialog ("BalanceExport." / "Blackboard List." + today + ".txt") and writes
// the file. A cancelled dialog writes nothing; a file that cannot be written says "The export
// did not happen." True when written.
bool ExportIDBalance(const Rows& rows);
bool ExportBlackBoard(const Rows& rows);

// ---- Field selection ----
// The captions of the 24 boxes of the export window, by index (box 23 is the family balance
// option).
const QStringList& FieldCaptions();
// The indexes of the boxes a family list offers.
const QVector<int>& FamilyFields();
inline const QString IncludeFamilyBalance = QStringLiteral("Include Family Balance");

// A listed record: its number as listed and its lasting key.
struct ListedRecord {
    QString id;
    qint64 key = 0;
};
// The listed records of the rows, in order.
QVector<ListedRecord> ListedRecords(const Rows& rows);

// What the export writes, for the boxes' checked states and captions (24 each).
struct FieldExport {
    QString text;        // the heading line, then one line per listed record
    int missing = 0;     // listed records (or students' families) that are no longer stored
    QStringList leftOut;  // why each listed record left empty is
};
// Loads each listed record (a student, or a family when families) by its lasting key, as it is
// now, and writes the checked fields, each followed by a TAB. A record that is gone (its number
// given to another record since, or to none) gives a line of empty fields, never the values of
// another record.
FieldExport FieldExportText(bool families, const QVector<bool>& checked, const QStringList& captions,
                            const QVector<ListedRecord>& listed, const std::function<void(int)>& onRow = {});

enum class ExportOutcome { Written, Cancelled, Failed };
// The whole export: the save dialog ("Student Export " / "Family Export " + today + ".txt"),
// the file, and the messages: "The export did not happen." when it cannot be written, and how
// many records were missing, and why, when some were.
ExportOutcome ExportFields(bool families, const QVector<bool>& checked, const QStringList& captions,
                           const QVector<ListedRecord>& listed, const std::function<void(int)>& onRow = {});

// Writes the text (UTF-8) as a whole to the file: an existing file is replaced only once every
// byte is written. True when written.
bool WriteWholeFile(const QString& path, const QString& text);

}  // namespace ListExports
