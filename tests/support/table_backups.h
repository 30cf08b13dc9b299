#pragma once

// A table backed up and restored as the office does it: through the buttons of the Backup and
// Restore Tables window, the folder and the file given through the scripted dialogs.
#include "backups/backup_restore_window.h"
#include "support/scripted_ui.h"

#include <QDir>
#include <QHash>
#include <QPushButton>
#include <QScopeGuard>
#include <QString>
#include <gtest/gtest.h>

namespace TableBackups {

// Deletes the window when the test ends, so that the next test opens one of its own.
[[nodiscard]] inline auto windowClosedAtEnd()
{
    return qScopeGuard([] {
        if (BackupRestore::exists())
            delete &BackupRestore::instance();
    });
}

// Writes the table (as the data file names it: "Students", "Prefs") into the folder, emptied
// first; the file written, or an empty text (the test has failed) when the window wrote none.
inline QString backUp(ScriptedUi& ui, const QString& table, const QString& folder)
{
    QDir(folder).removeRecursively();
    EXPECT_TRUE(QDir().mkpath(folder));
    BackupRestore& tables = BackupRestore::instance();
    QPushButton* button = nullptr;
    for (int i = 1; i <= 7; ++i)
        if (BackupRestore::TableName(i) == table)
            button = tables.BackupBtn.value(i);
    EXPECT_TRUE(button) << table.toStdString();
    if (!button)
        return {};
    ui.fileAnswers.push_back(folder);
    button->click();
    const QStringList made = QDir(folder).entryList(QDir::Files);
    EXPECT_EQ(made.size(), 1);
    return made.size() == 1 ? QDir(folder).filePath(made.first()) : QString();
}

// Restores the table from the file with "Clear Table First", and clears what the window said.
// The restore's second question, which shows whatever it changes, is answered yes. removes names
// the records the file does not hold ("103 Cole, Cy"), whose removal that question must name;
// asks: what else it must say ("The balance of 1 account goes back"). With either, the question
// must be asked.
inline void restore(ScriptedUi& ui, const QString& table, const QString& file, const QString& removes = {},
                    const QString& asks = {})
{
    BackupRestore& tables = BackupRestore::instance();
    const QHash<QString, QPushButton*> buttons{
        {QStringLiteral("Students"), tables.StudentsRestore}, {QStringLiteral("Families"), tables.FamiliesRestore},
        {QStringLiteral("Summaries"), tables.SummariesRestore}, {QStringLiteral("Message"), tables.MessageRestore},
        {QStringLiteral("History"), tables.HistoryRestore},   {QStringLiteral("Meal"), tables.MealRestore},
        {QStringLiteral("Prefs"), tables.PrefsRestore}};
    QPushButton* button = buttons.value(table);
    ASSERT_TRUE(button) << table.toStdString();
    ASSERT_TRUE(tables.ClearFirst->isChecked());
    // Asked again, as often as what the plan shows changed while the question was open (a till
    // that sells meanwhile).
    constexpr int kAskedMost = 10;
    ui.answers.push_back(QStringLiteral("Restore Table"));
    for (int i = 0; i < kAskedMost; ++i)
        ui.answers.push_back(QStringLiteral("Remove and Restore"));
    ui.fileAnswers.push_back(file);
    const qsizetype asked = ui.questions.size();
    button->click();
    while (!ui.answers.empty() && ui.answers.front() == QLatin1String("Remove and Restore"))
        ui.answers.pop_front();
    ASSERT_LT(ui.questions.size(), asked + 1 + kAskedMost);
    if (!removes.isEmpty() || !asks.isEmpty()) {
        ASSERT_GE(ui.questions.size(), asked + 2);
        EXPECT_TRUE(removes.isEmpty() ||
                    ui.questions.last().message.contains(QStringLiteral(" that the backup does not hold: ") + removes))
            << ui.questions.last().message.toStdString();
        EXPECT_TRUE(ui.questions.last().message.contains(asks)) << ui.questions.last().message.toStdString();
    }
    ASSERT_TRUE(ui.lastMessage().startsWith(QStringLiteral("Your Tables have been restored")))
        << ui.lastMessage().toStdString();
    ui.messages.clear();
    ui.questions.clear();
}

}  // namespace TableBackups
