#pragma once

#include "platform/db/connection.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

// How the rows of a table text backup meet the rows a table holds: which stored record each row
// of the file is (by the lasting key the program's own backups carry, or, for a file without
// keys, by the number and the names that agree), which stored records the file does not hold, and
// which rows of the file are stored already value for value. Widget-free and free of the database
// object, so that the restore reads the table once and decides before it changes anything.
namespace TableRestorePlan {

// A row of the table as it is stored now, or of the file.
struct Row {
    qint64 key = 0;          // the lasting key (0: none, a file without keys, or a table without them)
    QString number;          // the account ID or family number as the program writes it (empty: none)
    QStringList names;       // Last and First, where the table has them
    QStringList values;      // every value of the row, in the file's column order
    qsizetype line = -1;     // the file's line (index), for a row of the file
};

// The number of an account row ("101", "-2"; the ID as the program writes it), of a family row
// ("57"), or empty when the text names none.
QString accountNumberText(const QString& text);
QString familyNumberText(const QString& text);
// A pending entry's account as the program writes it: "101", "F57", "-2"; the text unchanged when
// it is none of these (the row check refuses such a file before).
QString entryAccountText(const QString& text);

// What becomes of each row of the file and of each stored row.
struct Matched {
    // For each file row (same order): the stored row it is (index into stored), or -1 for a new one.
    QVector<qsizetype> storedOf;
    // For each file row: its key is another stored record's (a file of another data file), so it
    // is stored under a key of its own.
    QVector<bool> keyTaken;
    // The stored rows the file does not hold (indexes into stored).
    QVector<qsizetype> unmatched;
};

// Keyed tables: with keys, a file row is the stored row of its key, when it is plainly the same
// record (sameRecord: the number or the names agree, or the entry's moment and amount); without
// keys, the stored row with its number and names (each stored row taken once, in key order).
// byValues: a file row without a key is the stored row with all its values (pending entries).
Matched match(const QVector<Row>& file, const QVector<Row>& stored, bool fileHasKeys, bool byValues,
              const std::function<bool(const Row& file, const Row& stored)>& sameRecord);

// The rows of the file that are stored already value for value, each stored row standing for one
// file row only (indexes into file).
QVector<qsizetype> storedAlready(const QVector<Row>& file, const QVector<Row>& stored);

}  // namespace TableRestorePlan
