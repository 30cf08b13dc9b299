// The whole-database backup: every table of the data copied into a separate, plain SQLite file.
#include "store/vrn.h"

#include "app/app.h"
#include "app/support_contact.h"
#include "platform/db/sqlite_connection.h"
#include "ui/progress.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString problemMessage(const QString& column)
{
    return QStringLiteral("A problem happened trying to make a backup. I think ") + column +
           QStringLiteral(" is the problem. Please report this to Norvex. ") + QLatin1String(SupportContact::Phone) +
           QLatin1Char('.');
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
    progress.show();
    if (!OpenBackupData(file)) {
        progress.close();
        return false;
    }

    // A failed copy must not leave a file that looks like a backup: the transaction is undone,
    // the file removed, and the user told what failed.
    QString lastColumn;
    QString detail;
    auto fail = [&]() {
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
    auto tables = BD->tableList();
    if (!tables) {
        detail = BD->errorMessage();
        return fail();
    }
    for (tables->moveFirst(); !tables->eof(); tables->moveNext()) {
        const QString table = tables->text(0);
        auto columns = BD->columnList(table);
        if (!columns) {
            detail = table + QStringLiteral(": ") + BD->errorMessage();
            return fail();
        }
        // The backup's columns are read by name, so columns that the data has and the backup lacks
        // stay out and a column that the data lacks is found before anything is copied.
        auto rows = RBData->select(QStringLiteral("SELECT * FROM ") + table);
        progress.setStage(QStringLiteral("Backing up Table ") + table + QStringLiteral("...."));
        if (!rows) {
            detail = table + QStringLiteral(": ") + RBData->errorMessage();
            return fail();
        }
        progress.setMaximum(rows->rowCount());
        progress.refresh();
        QVector<int> sourceIndex;
        QStringList names;
        for (columns->moveFirst(); !columns->eof(); columns->moveNext()) {
            lastColumn = columns->text(0);
            const int index = rows->columnIndex(lastColumn);
            if (index < 0) {
                detail = table + QStringLiteral(": the data has no column ") + lastColumn + QLatin1Char('.');
                return fail();
            }
            sourceIndex << index;
            names << lastColumn;
        }
        int counter = 0;
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            ++counter;
            if (counter % 10 == 0) {
                progress.setValue(counter);
                progress.refresh();
            }
            db::Record record;
            record.reserve(names.size());
            for (int i = 0; i < names.size(); ++i)
                record.push_back({names[i], rows->value(sourceIndex[i])});
            if (!BD->insert(table, record)) {
                detail = table + QStringLiteral(", row ") + QString::number(counter) + QStringLiteral(": ") +
                         BD->errorMessage();
                return fail();
            }
        }
    }
    if (!BD->commit()) {
        detail = BD->errorMessage();
        return fail();
    }
    BD->close();
    return true;
}
