/*
 * Recognises plain SQLite files and copies one through SQLite's backup interface, so that a source
 * in use by other connections is still copied in one consistent state. Both handles are opened for
 * this call only and get no key, so the source has to be unencrypted. Errors come back as text
 * through why.
 */
#include "platform/db/sqlite_file_copy.h"

#include <QFile>
#include <QFileInfo>
#include <sqlcipher/sqlite3.h>

namespace db {

bool isSqliteFile(const QString& path)
{
    // The length is given because the 16 bytes include the closing NUL. A shorter or empty file
    // fails the comparison.
    static const QByteArray magic("SQLite format 3\0", 16);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(magic.size()) == magic;
}

bool copySqliteFile(const QString& source, const QString& target, QString* why, int busyMilliseconds)
{
    auto failed = [&](const QString& text) {
        if (why)
            *why = text;
        QFile::remove(target);
        return false;
    };
    if (QFileInfo::exists(target))
        return failed(QStringLiteral("a file of that name is already there"));
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    // Runs before failed() once a handle may exist, since Windows does not remove an open file.
    // SQLite ignores a null handle.
    auto closeBoth = [&] {
        sqlite3_close_v2(from);
        sqlite3_close_v2(to);
    };
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString text = from ? QString::fromUtf8(sqlite3_errmsg(from)) : QStringLiteral("it could not be opened");
        closeBoth();
        return failed(text);
    }
    sqlite3_busy_timeout(from, busyMilliseconds);
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        const QString text = to ? QString::fromUtf8(sqlite3_errmsg(to)) : QStringLiteral("the copy could not be made");
        closeBoth();
        return failed(text);
    }
    sqlite3_backup* copy = sqlite3_backup_init(to, "main", from, "main");
    if (!copy) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(to));
        closeBoth();
        return failed(text);
    }
    // All pages in one step: the source stays read-locked for the whole copy, so the copy is one
    // state of it.
    int rc = sqlite3_backup_step(copy, -1);
    // Frees the backup and leaves its outcome as the error code of the target handle, which is
    // checked below.
    sqlite3_backup_finish(copy);
    QString text;
    if (rc != SQLITE_DONE) {
        text = QString::fromUtf8(sqlite3_errstr(rc));
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            text = QStringLiteral("another program was writing it and did not finish in time");
    } else if (sqlite3_errcode(to) != SQLITE_OK && sqlite3_errcode(to) != SQLITE_DONE) {
        text = QString::fromUtf8(sqlite3_errmsg(to));
    }
    closeBoth();
    if (!text.isEmpty())
        return failed(text);
    return true;
}

}  // namespace db
