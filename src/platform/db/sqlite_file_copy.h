#pragma once

#include <QString>

namespace db {

// True when the file begins as every unencrypted SQLite database file does.
bool isSqliteFile(const QString& path);

// Copies an SQLite database file through the library's own online copy: the copy is one
// consistent state of the database, whatever another program or station writes meanwhile (a
// plain file copy taken mid-write is torn). The target must not exist. A source held locked for
// writing longer than busyMilliseconds is not copied. False (with *why) when it was not copied;
// no target is then left.
bool copySqliteFile(const QString& source, const QString& target, QString* why, int busyMilliseconds = 3000);

}  // namespace db
