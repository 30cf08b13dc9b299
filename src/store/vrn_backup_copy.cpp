// The whole-database backup: every table of the data copied into a separate, plain SQLite file,
// made under a working name and given the chosen name only when whole.
#include "store/vrn.h"

#include "app/app.h"
#include "app/support_contact.h"
#include "platform/db/sqlite_connection.h"
#include "ui/progress.h"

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

    // A failed copy must not leave a file that looks like a backup: the transaction is undone,
    // the working file removed, and the user told what failed.
    QString lastColumn;
    QString detail;
    bool snapshot = false;
    auto endSnapshot = [&]() {
        if (snapshot)
            RBData->rollback();
        snapshot = false;
    };
    auto fail = [&]() {
        endSnapshot();
        if (BD) {
            BD->rollback();
            BD->close();
        }
        QFile::remove(file);
        progress.close();
        QString text = problemMessage(lastColumn);
        if (!detail.isEmpty())
            text += QLatin1Char('\r') + detail;
        text += QLatin1Char('\r') + QStringLiteral("No backup file was kept.");
        a.ui().message(text);
        return false;
    };

    if (!BD->begin()) {
        detail = BD->errorMessage();
        return fail();
    }
    // Every table is read from one snapshot of the data, so history and balances that a posting
    // elsewhere changes together are copied together. A transaction already open on the data is
    // that snapshot itself.
    if (!RBData->inTransaction()) {
        if (!RBData->beginSnapshot()) {
            detail = RBData->errorMessage();
            return fail();
        }
        snapshot = true;
    }
    auto tables = BD->tableList();
    if (!tables) {
        detail = BD->errorMessage();
        return fail();
    }
    for (tables->moveFirst(); !tables->eof(); tables->moveNext()) {
        const QString table = tables->text(0);
        if (!plainName(table)) {
            detail = table + QStringLiteral(": not a table the program made.");
            return fail();
        }
        auto columns = BD->columnList(table);
        if (!columns) {
            detail = table + QStringLiteral(": ") + BD->errorMessage();
            return fail();
        }
        auto dataColumns = RBData->columnList(table);
        if (!dataColumns) {
            detail = table + QStringLiteral(": ") + RBData->errorMessage();
            return fail();
        }
        // The backup's columns are read by name, so columns that the data has and the backup lacks
        // stay out and a column that the data lacks is found before anything is copied.
        QStringList names;
        for (columns->moveFirst(); !columns->eof(); columns->moveNext()) {
            lastColumn = columns->text(0);
            if (!plainName(lastColumn)) {
                detail = table + QStringLiteral(": the backup's column ") + lastColumn +
                         QStringLiteral(" is not one the program made.");
                return fail();
            }
            bool found = false;
            for (int r = 0; r < dataColumns->rowCount() && !found; ++r)
                found = dataColumns->at(r, 0).toString().compare(lastColumn, Qt::CaseInsensitive) == 0;
            if (!found) {
                detail = table + QStringLiteral(": the data has no column ") + lastColumn + QLatin1Char('.');
                return fail();
            }
            names << lastColumn;
        }
        progress.setStage(QStringLiteral("Backing up Table ") + table + QStringLiteral("...."));
        auto count = RBData->select(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        if (!count) {
            detail = table + QStringLiteral(": ") + RBData->errorMessage();
            return fail();
        }
        progress.setMaximum(static_cast<int>(std::min<qint64>(db::RecordSet::asInteger(count->value(0)), INT_MAX)));
        progress.refresh();
        if (names.isEmpty())
            continue;

        // Row by row: each row read is written at once, so no table is ever held in memory.
        const QString list = names.join(QStringLiteral(", "));
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << QStringLiteral("?");
        const QString insert = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + list +
                               QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        qint64 counter = 0;
        bool written = true;
        const bool read = RBData->selectEach(QStringLiteral("SELECT ") + list + QStringLiteral(" FROM ") + table, {},
                                             [&](const QVector<QVariant>& values) {
                                                 ++counter;
                                                 if (counter % 10 == 0) {
                                                     progress.setValue(static_cast<int>(std::min<qint64>(counter, INT_MAX)));
                                                     progress.refresh();
                                                 }
                                                 written = BD->execute(insert, values);
                                                 return written;
                                             });
        if (!written) {
            detail = table + QStringLiteral(", row ") + QString::number(counter) + QStringLiteral(": ") +
                     BD->errorMessage();
            return fail();
        }
        if (!read) {
            detail = table + QStringLiteral(": ") + RBData->errorMessage();
            return fail();
        }
    }
    endSnapshot();
    if (!BD->commit()) {
        detail = BD->errorMessage();
        return fail();
    }
    BD->close();

    // Whole and on disk: only now does the copy take the chosen name. A file that appeared under
    // that name meanwhile is never replaced.
    QString why;
    if (!syncFile(file, &why) || !QFile::rename(file, target)) {
        if (why.isEmpty())
            why = QFileInfo::exists(target) ? QStringLiteral("a file of that name appeared meanwhile.")
                                            : QStringLiteral("the copy could not be renamed.");
        detail = QFileInfo(target).fileName() + QStringLiteral(": ") + why;
        return fail();
    }
    syncFile(QFileInfo(target).absolutePath(), nullptr);
    return true;
}
