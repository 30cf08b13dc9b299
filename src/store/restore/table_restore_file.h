#pragma once

#include "store/restore/table_restore_plan.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class VRN;
namespace db {
class Connection;
}

// The first step of a table restore: the file read and checked before anything of the table is
// read or changed. A table backup's first line names its columns; the program's own backups of
// the accounts, the families and the pending entries name first the key column ("rowid", followed
// by "@" and the name of the data file that wrote it) and, last, beside each number that names
// another record, a column of that record's key ("FamilyID.rowid").
namespace TableRestoreFile {

using File = TableRestorePlan::File;

// The file, or why it cannot be restored, in words ending in a full stop ("The file cannot be
// restored: on line 3, ..."). declared: the table's columns (lower case) and their declared types.
struct Read {
    std::optional<File> file;
    QString refusal;
};
Read read(const QString& table, const QStringList& lines, const QHash<QString, QString>& declared);

// The name of the data file (or server database) that this store is: what its table backups say
// they come from. Made once (make: when there is none yet), kept in the lock row. Empty when the
// store has no lock row; nothing when the read or write failed.
std::optional<QString> origin(VRN& vrn, bool make);

// A copy of the data whose rows took keys of their own (a copy made row by row) is another data
// file: its lock row keeps no name. False when the statement failed.
bool forgetOrigin(db::Connection& copy);

// What every account and household is now: its key, number, names and identity, each account's
// link and each household's list. Nothing when a read failed.
std::optional<TableRestorePlan::Named> namedNow(VRN& vrn);

}  // namespace TableRestoreFile
