// The Utilities commands that change the data in place: compaction, moving balances into family
// accounts and the family re-index behind a fresh backup.
#include "store_fixture.h"

#include <QDir>
#include <QFile>

namespace {

class UtilityCommands : public StoreFixture {
protected:
    void TearDown() override { App::backupCopy() = m_copy; }
    const std::function<bool(const QString&)> m_copy = App::backupCopy();

    QString backupName() const
    {
        return QDir(documentsFolder()).filePath(QStringLiteral("Backup-2026-12-16.sqlite"));
    }
};

TEST_F(UtilityCommands, VacuumSaysCompleteOnlyWhenItWas)
{
    a()._UtilitiesVacuum_Action();
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral("Vacuum complete!")});

    // A compaction the database refuses (one cannot run inside a transaction) is reported by the
    // data store and never called complete.
    ui().messages.clear();
    ASSERT_TRUE(rdb().RBData->begin());
    a()._UtilitiesVacuum_Action();
    rdb().RBData->rollback();
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().messages[0].contains(QStringLiteral("Error on Vacuum")));
}

TEST_F(UtilityCommands, MoveMoneyAsksAndRecountsWhateverTheAnswer)
{
    addStudent(101, QStringLiteral("Doe"), QStringLiteral("Ann"), {{QStringLiteral("Balance"), 12.5}, {QStringLiteral("FamilyID"), 7}});
    addFamily(7, QStringLiteral("Doe"), QStringLiteral("1:101:"));
    exec(QStringLiteral("INSERT INTO Meal (MealID, MealType) VALUES ('101', 'L')"));
    a().L = 40;
    a().D = 40;

    ui().answers = {QStringLiteral("Cancel")};
    a()._UtilitiesMoveMoney_Action();
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions[0].buttons.first(), QStringLiteral("Move Money"));
    EXPECT_TRUE(ui().questions[0].message.startsWith(QStringLiteral("By pressing the MOVE MONEY button")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealType = 'D'")), 0);
    EXPECT_EQ(a().L, 1);
    EXPECT_EQ(a().D, 0);

    ui().answers = {QStringLiteral("Move Money")};
    a()._UtilitiesMoveMoney_Action();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealType = 'D'")), 2);
    EXPECT_EQ(a().D, 2);
    EXPECT_EQ(shell().menuOnCalls, 2) << "the deposit report button follows the new deposits";
}

TEST_F(UtilityCommands, FamilyReindexRunsOnlyBehindABackupMadeJustNow)
{
    addStudent(101, QStringLiteral("Doe"), QStringLiteral("Ann"), {{QStringLiteral("FamilyID"), 0}});
    addFamily(7, QStringLiteral("Doe"), QStringLiteral("2:101:999:"));
    const auto unchanged = [this] {
        EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("0"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 7")), QStringLiteral("2:101:999:"));
    };
    const QString refused =
        QStringLiteral("A backup was not created. Please make a backup before prefoming a family number re-index.");

    // Cancel: no save dialog.
    ui().answers = {QStringLiteral("Cancel")};
    a()._UtilitiesUpdateFamilyAccounts_Action();
    EXPECT_TRUE(ui().fileDialogs.isEmpty());
    EXPECT_TRUE(ui().messages.isEmpty());

    // The save dialog cancelled.
    int copies = 0;
    App::backupCopy() = [&copies](const QString& file) {
        ++copies;
        return QFile::exists(file);
    };
    ui().answers = {QStringLiteral("RE-INDEX")};
    ui().fileAnswers = {QString()};
    a()._UtilitiesUpdateFamilyAccounts_Action();
    EXPECT_EQ(ui().lastMessage(), refused);
    EXPECT_EQ(copies, 0);
    unchanged();

    // The copy failing: the file it left is no backup and goes.
    App::backupCopy() = [](const QString&) { return false; };
    ui().answers = {QStringLiteral("RE-INDEX")};
    ui().fileAnswers = {backupName()};
    a()._UtilitiesUpdateFamilyAccounts_Action();
    EXPECT_EQ(ui().lastMessage(), refused);
    EXPECT_FALSE(QFile::exists(backupName()));
    unchanged();

    // Backed up: the accounts are linked and the list loses the account that does not exist.
    App::backupCopy() = [&copies](const QString& file) {
        ++copies;
        // A whole copy takes the chosen name.
        return QFile::rename(file, VRN::backupFinalPath(file));
    };
    ui().messages.clear();
    ui().answers = {QStringLiteral("RE-INDEX")};
    ui().fileAnswers = {backupName()};
    a()._UtilitiesUpdateFamilyAccounts_Action();
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(QFile::exists(backupName()));
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("7"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 7")), QStringLiteral("1:101:"));
}

TEST_F(UtilityCommands, FamilyReindexMakesARealBackupFirst)
{
    addStudent(101, QStringLiteral("Doe"), QStringLiteral("Ann"), {{QStringLiteral("FamilyID"), 0}});
    addFamily(7, QStringLiteral("Doe"), QStringLiteral("1:101:"));
    ui().answers = {QStringLiteral("RE-INDEX")};
    ui().fileAnswers = {backupName()};
    a()._UtilitiesUpdateFamilyAccounts_Action();
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("7"));
    // The backup holds the accounts as they were before the re-index.
    EXPECT_EQ(runSqlite3(backupName(), QStringLiteral("SELECT FamilyID FROM Students WHERE ID = 101;")).trimmed(),
              QStringLiteral("0"));
}

}  // namespace
