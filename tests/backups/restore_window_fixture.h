#pragma once

// A data file with the Backup and Restore Tables window: a table backed up through its button,
// a file written as given, and a restore clicked with the box and the answers as an office gives
// them.
#include "backups/backup_restore_window.h"
#include "store/store_fixture.h"
#include "support/table_backups.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>

class RestoreWindowFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        folder = documentsFolder() + QStringLiteral("/tables");
    }
    void TearDown() override
    {
        if (BackupRestore::exists())
            delete &BackupRestore::instance();
    }
    QString backUp(const QString& table) { return TableBackups::backUp(ui(), table, folder + QLatin1Char('/') + table); }
    qint64 key(qint64 id) { return rdb().AccountKey(id).value_or(0); }
    QString write(const QString& table, const QByteArray& text)
    {
        const QString path = documentsFolder() + QLatin1Char('/') + table + QStringLiteral("_given.txt");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // Clicks the table's restore button with the box as given and the answers queued; what the
    // window said last.
    QString click(const QString& table, const QString& file, bool clearFirst, const QStringList& answers = {})
    {
        BackupRestore& w = BackupRestore::instance();
        w.ClearFirst->setChecked(clearFirst);
        ui().messages.clear();
        ui().answers.push_back(QStringLiteral("Restore Table"));
        for (const QString& answer : answers)
            ui().answers.push_back(answer);
        ui().fileAnswers.push_back(file);
        QPushButton* button = table == QLatin1String("Students")    ? w.StudentsRestore
                              : table == QLatin1String("Families")  ? w.FamiliesRestore
                              : table == QLatin1String("Meal")      ? w.MealRestore
                              : table == QLatin1String("History")   ? w.HistoryRestore
                                                                    : w.SummariesRestore;
        button->click();
        if (ui().messages.size() > 1)
            ADD_FAILURE() << ui().messages.join(QStringLiteral(" | ")).toStdString();
        return ui().lastMessage();
    }
    QString folder;
};
