// The whole-database backup: every table of the data copied into a separate, plain SQLite file,
// made under a working name and given the chosen name only when whole.
#include "store/vrn.h"

#include "app/app.h"
#include "app/support_contact.h"
#include "platform/db/sqlite_connection.h"
#include "platform/db/sqlite_file_copy.h"
#include "store/restore/table_restore_file.h"
#include "ui/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString problemMessage(const QString& column)
{
    return QStringLiteral("A problem happened trying to make a backup. I think ") + column +
           QStringLiteral(" is the problem. Please report this to Norvex. ") + QLatin1String(SupportContact::Phone) +
           QLatin1Char('.');
}

// The tables and columns of the backup file are the program's own: plain names, which go into the
// copy's statements as they are (the server folds them as it folds the program's other SQL).
bool plainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// Makes what was written to the file (or the entries of a folder) durable before it is relied on.
bool syncFile(const QString& path, QString* why)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}

const QString WorkingSuffix = QStringLiteral(".part");

// Whether the data's tables are exactly the backup's: the same tables, each with the same columns
// in the same order and with the same declared types, and the backup has no other objects than
// tables and indexes.
bool sameTables(db::Connection& backup, db::Connection& data)
{
    auto others = backup.select(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type NOT IN ('table', 'index')"));
    if (!others || db::RecordSet::asInteger(others->value(0)) != 0)
        return false;
    auto backupTables = backup.tableList();
    auto dataTables = data.tableList();
    if (!backupTables || !dataTables || backupTables->rowCount() != dataTables->rowCount())
        return false;
    for (int t = 0; t < backupTables->rowCount(); ++t) {
        const QString table = backupTables->at(t, 0).toString();
        if (table.compare(dataTables->at(t, 0).toString(), Qt::CaseInsensitive) != 0)
            return false;
        auto a = backup.columnList(table);
        auto b = data.columnList(table);
        if (!a || !b || a->rowCount() != b->rowCount())
            return false;
        for (int c = 0; c < a->rowCount(); ++c) {
            if (a->at(c, 0).toString().compare(b->at(c, 0).toString(), Qt::CaseInsensitive) != 0 ||
                a->at(c, 1).toString().compare(b->at(c, 1).toString(), Qt::CaseInsensitive) != 0)
                return false;
        }
    }
    return true;
}

}  // namespace

bool VRN::OpenBackupData(const QString& file)
{
    auto connection = std::make_unique<db::SqliteConnection>();
    const bool opened = connection->open(file);
    BD = std::move(connection);
    if (!opened) {
        app().ui().message(QStringLiteral("Database not created"));
        return false;
    }
    return true;
}

QString VRN::backupWorkingPath(const QString& finalFile)
{
    return finalFile + WorkingSuffix;
}

QString VRN::backupFinalPath(const QString& workingFile)
{
    if (workingFile.endsWith(WorkingSuffix))
        return workingFile.left(workingFile.size() - WorkingSuffix.size());
    return workingFile;
}

bool VRN::CreateBACKUPFile(const QString& file)
{
    if (file.isEmpty())
        return false;
    App& a = app();
    ProgressHandle& progress = ProgressHandle::shared();
    if (!isOpen()) {
        a.ui().message(QStringLiteral("Database not created"));
        return false;
    }
    const QString target = backupFinalPath(file);
    progress.show();
    if (!OpenBackupData(file)) {
        QFile::remove(file);
        progress.close();
        return false;
    }

    // A failed copy must not leave a file that looks like a backup: the transactions are undone,
    // the working file removed, and the user told what failed.
    QString lastColumn;
    QString detail;
    bool snapshot = false;   // a transaction of ours is open on the data
    bool attached = false;   // the backup file is attached to the data file's connection
    auto endData = [&]() {
        if (snapshot)
            RBData->rollback();
        snapshot = false;
        if (attached)
            RBData->execute(QStringLiteral("DETACH DATABASE lr_backup"));
        attached = false;
    };
    auto fail = [&]() {
        endData();
        if (BD) {
            BD->rollback();
            BD->close();
        }
        QFile::remove(file);
        progress.close();
        // Before any column was looked at, the fault is a file's: the one whose statement failed
        // (another program may hold the data file), named rather than left blank.
        QString culprit = lastColumn;
        if (culprit.isEmpty()) {
            const bool dataFailed = RBData && RBData->error();
            const QString path = dataFailed ? (a.postgres ? QString() : a.paths().programFile(a.RdbDataFile)) : target;
            culprit = path.isEmpty() ? QStringLiteral("the database on the server")
                                     : (dataFailed ? QStringLiteral("the data file \"") : QStringLiteral("the backup file \"")) +
                                           QDir::toNativeSeparators(path) + QLatin1Char('"');
        }
        QString text = problemMessage(culprit);
        if (!detail.isEmpty())
            text += QLatin1Char('\r') + detail;
        text += QLatin1Char('\r') + QStringLiteral("No backup file was kept.");
        a.ui().message(text);
        return false;
    };
    auto failWith = [&](const QString& what) {
        detail = what;
        return fail();
    };

    // What is copied: every table of the backup with the backup's own columns, each of which the
    // data must have. The columns are named, so columns that the data has and the backup lacks
    // stay out, and a column that the data lacks is found before anything is copied.
    struct Copy {
        QString table;
        QStringList columns;
    };
    QVector<Copy> copies;
    auto tables = BD->tableList();
    if (!tables)
        return failWith(BD->errorMessage());
    for (tables->moveFirst(); !tables->eof(); tables->moveNext()) {
        Copy copy{tables->text(0), {}};
        if (!plainName(copy.table))
            return failWith(copy.table + QStringLiteral(": not a table the program made."));
        auto columns = BD->columnList(copy.table);
        if (!columns)
            return failWith(copy.table + QStringLiteral(": ") + BD->errorMessage());
        auto dataColumns = RBData->columnList(copy.table);
        if (!dataColumns)
            return failWith(copy.table + QStringLiteral(": ") + RBData->errorMessage());
        for (columns->moveFirst(); !columns->eof(); columns->moveNext()) {
            lastColumn = columns->text(0);
            if (!plainName(lastColumn))
                return failWith(copy.table + QStringLiteral(": the backup's column ") + lastColumn +
                                QStringLiteral(" is not one the program made."));
            bool found = false;
            for (int r = 0; r < dataColumns->rowCount() && !found; ++r)
                found = dataColumns->at(r, 0).toString().compare(lastColumn, Qt::CaseInsensitive) == 0;
            if (!found)
                return failWith(copy.table + QStringLiteral(": the data has no column ") + lastColumn + QLatin1Char('.'));
            copy.columns << lastColumn;
        }
        copies << copy;
    }

    // Otherwise the rows are copied.
    auto copyRows = [&]() -> bool {
        // The backup's indexes are made again once the rows are in: one sort each, far less work than
        // keeping them in order through a million inserts.
        auto indexes = BD->select(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
        if (!indexes || !BD->begin())
            return failWith(BD->errorMessage());
        for (indexes->moveFirst(); !indexes->eof(); indexes->moveNext()) {
            if (!plainName(indexes->text(0)) || !BD->execute(QStringLiteral("DROP INDEX ") + indexes->text(0)))
                return failWith(indexes->text(0) + QStringLiteral(": ") + BD->errorMessage());
        }

        auto showTable = [&](const QString& table) {
            progress.setStage(QStringLiteral("Backing up Table ") + table + QStringLiteral("...."));
            auto count = RBData->select(QStringLiteral("SELECT COUNT(*) FROM ") + table);
            if (!count)
                return false;
            progress.setMaximum(std::min<qint64>(db::RecordSet::asInteger(count->value(0)), INT_MAX));
            progress.refresh();
            return true;
        };

        // Every table is read from one snapshot of the data, so history and balances that a posting
        // elsewhere changes together are copied together. A transaction already open on the data is
        // that snapshot itself.
        if (dynamic_cast<db::SqliteConnection*>(RBData.get()) && !RBData->inTransaction()) {
            // The data file: SQLite copies each table into the attached backup itself, row by row
            // inside the library, within one transaction of the data's connection.
            if (!BD->commit())
                return failWith(BD->errorMessage());
            if (!RBData->execute(QStringLiteral("ATTACH DATABASE ? AS lr_backup"), {file}))
                return failWith(RBData->errorMessage());
            attached = true;
            if (!RBData->begin())
                return failWith(RBData->errorMessage());
            snapshot = true;
            for (const Copy& copy : std::as_const(copies)) {
                if (!showTable(copy.table))
                    return failWith(copy.table + QStringLiteral(": ") + RBData->errorMessage());
                if (copy.columns.isEmpty())
                    continue;
                const QString list = copy.columns.join(QStringLiteral(", "));
                if (!RBData->execute(QStringLiteral("INSERT INTO lr_backup.") + copy.table + QStringLiteral(" (") + list +
                                     QStringLiteral(") SELECT ") + list + QStringLiteral(" FROM main.") + copy.table))
                    return failWith(copy.table + QStringLiteral(": ") + RBData->errorMessage());
                progress.setValue(progress.state().maximum);
                progress.refresh();
            }
            if (!RBData->commit())
                return failWith(RBData->errorMessage());
            snapshot = false;
            endData();
            if (!BD->begin())
                return failWith(BD->errorMessage());
        } else {
            // The server (or a data file inside a transaction): each row read is written at once
            // into the backup, so no table is ever held in memory.
            if (!RBData->inTransaction()) {
                if (!RBData->beginSnapshot())
                    return failWith(RBData->errorMessage());
                snapshot = true;
            }
            for (const Copy& copy : std::as_const(copies)) {
                if (!showTable(copy.table))
                    return failWith(copy.table + QStringLiteral(": ") + RBData->errorMessage());
                if (copy.columns.isEmpty())
                    continue;
                const QString list = copy.columns.join(QStringLiteral(", "));
                QStringList marks;
                for (int i = 0; i < copy.columns.size(); ++i)
                    marks << QStringLiteral("?");
                const QString insert = QStringLiteral("INSERT INTO ") + copy.table + QStringLiteral(" (") + list +
                                       QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
                qint64 counter = 0;
                bool written = true;
                const bool read = RBData->selectEach(QStringLiteral("SELECT ") + list + QStringLiteral(" FROM ") + copy.table, {},
                                                     [&](const QVector<QVariant>& values) {
                                                         ++counter;
                                                         if (counter % 10 == 0) {
                                                             progress.setValue(counter);
                                                             progress.refresh();
                                                         }
                                                         written = BD->execute(insert, values);
                                                         return written;
                                                     });
                if (!written)
                    return failWith(copy.table + QStringLiteral(", row ") + QString::number(counter) + QStringLiteral(": ") +
                                    BD->errorMessage());
                if (!read)
                    return failWith(copy.table + QStringLiteral(": ") + RBData->errorMessage());
            }
            endData();
        }
        // A copy made row by row gives its rows keys of its own: the table backups of a data file
        // made from it must not pass for this one's.
        if (!TableRestoreFile::forgetOrigin(*BD))
            return failWith(QStringLiteral("Students: ") + BD->errorMessage());

        for (indexes->moveFirst(); !indexes->eof(); indexes->moveNext()) {
            if (!BD->execute(indexes->text(1)))
                return failWith(indexes->text(0) + QStringLiteral(": ") + BD->errorMessage());
        }
        return true;
    };

    // A data file whose tables are the backup's, column for column with the same declared types,
    // is copied whole through SQLite's own online copy: page by page, as one consistent state,
    // the result holding exactly the rows and values a row copy would give. Only indexes of its
    // own that the backup does not have are dropped from the copy afterwards.
    if (auto* dataFile = dynamic_cast<db::SqliteConnection*>(RBData.get());
        dataFile && !RBData->inTransaction() && sameTables(*BD, *RBData)) {
        auto backupIndexes = BD->select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
        if (!backupIndexes)
            return failWith(BD->errorMessage());
        QStringList keep;
        for (backupIndexes->moveFirst(); !backupIndexes->eof(); backupIndexes->moveNext())
            keep << backupIndexes->text(0);
        BD->close();
        QFile::remove(file);
        for (const Copy& copy : std::as_const(copies))
            progress.setStage(QStringLiteral("Backing up Table ") + copy.table + QStringLiteral("...."));
        progress.refresh();
        QString why;
        if (!db::copySqliteFile(dataFile->path(), file, &why))
            return failWith(why);
        if (!OpenBackupData(file))
            return failWith(QString());
        auto own = BD->select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
        if (!own || !BD->begin())
            return failWith(BD->errorMessage());
        for (own->moveFirst(); !own->eof(); own->moveNext()) {
            const QString index = own->text(0);
            if (!keep.contains(index, Qt::CaseInsensitive) &&
                (!plainName(index) || !BD->execute(QStringLiteral("DROP INDEX ") + index)))
                return failWith(index + QStringLiteral(": ") + BD->errorMessage());
        }
    } else {
        if (!copyRows())
            return false;
    }
    if (!BD->commit())
        return failWith(BD->errorMessage());
    BD->close();

    // Whole and on disk: only now does the copy take the chosen name. A file that appeared under
    // that name meanwhile is never replaced.
    QString why;
    if (!syncFile(file, &why) || !QFile::rename(file, target)) {
        if (why.isEmpty())
            why = QFileInfo::exists(target) ? QStringLiteral("a file of that name appeared meanwhile.")
                                            : QStringLiteral("the copy could not be renamed.");
        return failWith(QFileInfo(target).fileName() + QStringLiteral(": ") + why);
    }
    syncFile(QFileInfo(target).absolutePath(), nullptr);
    return true;
}
