/*
 * Checks what deleting an account and the year-end clearing remove from the data file, what they
 * must leave, and that a failure leaves everything as it was. The tests call the store through
 * rdb(), with a() holding the loaded account and the settings it works by, and then read the
 * tables directly. Steps of a clearing are passed as a string with one character for each step,
 * and a recording sink stands in for the progress window. The last test walks the accounts with
 * MoveAccounts.
 */
#include "store_fixture.h"

#include <QDir>
#include <QFile>

namespace {

// What a progress window was told.
struct RecordingProgress : ProgressSink {
    QStringList titles;
    // Counted instead of flagged, so a test can demand that the window is closed exactly once.
    int closed = 0;
    // Starts at -1 so that a maximum of 0 proves setMaximum was called.
    int maximum = -1;
    void setTitle(const QString& title) override { titles << title; }
    void setMaximum(int m) override { maximum = m; }
    void setValue(int) override {}
    void close() override { ++closed; }
};

// Separates what goes with an account (its student row, picture and pending meals) from its
// history, which stays behind.
class AccountDeletion : public StoreFixture {
protected:
    // Account 5 with a row in every table that belongs to it, in family 9.
    void addAccountWithRows(qint64 id, const QString& familyList)
    {
        // The student names family 9 and, depending on familyList, the family names the student.
        // The tests vary the second link to cover lists that disagree with the account.
        addStudent(id, QStringLiteral("Gone"), QStringLiteral("Soon"), {{"FamilyID", 9}});
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans) VALUES (?, 'L')"), {id});
        exec(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (?, ?)"), {id, QByteArray(1, '\0')});
        exec(QStringLiteral("INSERT INTO Meal (MealID, MealType) VALUES (?, 'L')"), {QString::number(id)});
        addFamily(9, QStringLiteral("Nine"), familyList);
    }
    // The account's own rows; its history outlives it and is counted apart.
    int rowsOf(qint64 id)
    {
        // The sum is 3 for a complete account, 0 after a deletion and 1 when only the student row
        // exists. The meal ID is bound as text, as it was inserted.
        return count(QStringLiteral("SELECT (SELECT count(*) FROM Students WHERE ID = ?) + (SELECT count(*) FROM "
                                    "Pictures WHERE PictureID = ?) + (SELECT count(*) FROM Meal WHERE MealID = ?)"),
                     {id, id, QString::number(id)});
    }
    int historyOf(qint64 id) { return count(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = ?"), {id}); }
};

// A member list is a count followed by the IDs, each closed by a colon, and a list without members
// is "0". Deleting 102 from "3:101:102:103:" gives "2:101:103:". Entries are compared whole, and
// the count is worked out anew: "7:101:0::102:" without 101 also loses the 0 and the empty entry
// and becomes "1:102:".
TEST_F(AccountDeletion, MemberListRewrites)
{
    struct Case {
        qint64 id;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {102, "3:101:102:103:", "2:101:103:"},
        {101, "2:101:102:", "1:102:"},
        {101, "1:101:", "0"},
        {5, "3:5:5:5:", "0"},          // repeated and adjacent entries all go
        {5, "4:5:6:5:7:", "2:6:7:"},
        {1, "2:101:1:", "1:101:"},     // 101 is not 1
        {1, "1:101:", "1:101:"},       // not a member: the list stays as it was
        {101, "7:101:0::102:", "1:102:"}, // a false count is made true
        {5, "0", "0"},
        {5, "0:", "0:"},
    };
    for (const Case& c : cases) {
        // Cases share IDs and family 9, so each one starts by clearing the last one's rows. The
        // condition ID > 0 spares the lock row with ID -1.
        exec(QStringLiteral("DELETE FROM Families"));
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        addAccountWithRows(c.id, QLatin1String(c.before));
        // Loads the account before it is deleted; the next test covers the case where a().FamID is
        // empty or "0".
        ASSERT_TRUE(rdb().GetSingleRecord(QString::number(c.id)));
        EXPECT_TRUE(rdb().DeleteRecord(QString::number(c.id))) << c.before;
        EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 9")).toStdString(), c.after)
            << c.before;
        EXPECT_EQ(rowsOf(c.id), 0) << c.before;
        EXPECT_EQ(historyOf(c.id), 1) << c.before;
        // The history outlives the account, so it is emptied by hand to let the next case count
        // exactly one row again.
        exec(QStringLiteral("DELETE FROM History"));
    }
}

TEST_F(AccountDeletion, AccountWithoutFamilyLeavesNoListNamingIt)
{
    addAccountWithRows(5, QStringLiteral("1:5:"));
    // Account 6 is the neighbour that must come through the deletion with its row and its history
    // intact.
    addStudent(6, QStringLiteral("Stays"), QStringLiteral("Here"));
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans) VALUES (6, 'L')"));
    // On the second pass the account is already gone, and deleting it again still counts as
    // success.
    for (const char* famID : {"", "0"}) {
        a().FamID = QString::fromUtf8(famID);
        EXPECT_TRUE(rdb().DeleteRecord(QStringLiteral("5")));
    }
    EXPECT_EQ(rowsOf(5), 0);
    EXPECT_EQ(historyOf(5), 1);
    // A list that names the account without the account naming the family loses it too: it would
    // list the next child given the number.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 9")), QStringLiteral("0"));
    EXPECT_EQ(rowsOf(6), 1);
    EXPECT_EQ(historyOf(6), 1);
    // The lock row is no account.
    EXPECT_FALSE(rdb().DeleteRecord(QStringLiteral("-1")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = -1")), 1);

    // A new account with the ID of a deleted one starts with no photo or pending entry; the old
    // history is still there (the account manager says so before adding it).
    a().ClearVariables();
    a().ID = QStringLiteral("5");
    ASSERT_TRUE(rdb().AddRecord());
    // Only the new student row is counted; a picture or a meal left over from the old account
    // would raise the sum to 2 or 3.
    EXPECT_EQ(rowsOf(5), 1);
    EXPECT_EQ(rdb().CountHistoryCursor(QStringLiteral("5"), QStringLiteral("5")), 1);
}

TEST_F(AccountDeletion, AFailureMidwayLeavesEverythingAsItWas)
{
    addAccountWithRows(5, QStringLiteral("2:5:6:"));
    ASSERT_TRUE(rdb().GetSingleRecord(QStringLiteral("5")));
    // Makes the deletion fail at the Meal table, so whatever was done before that point has to be
    // taken back, the family's member list included.
    failOn(QStringLiteral("DELETE"), QStringLiteral("Meal"));
    EXPECT_FALSE(rdb().DeleteRecord(QStringLiteral("5")));
    EXPECT_TRUE(ui().shown(QStringLiteral("there is an error in :DeleteRecord")));
    EXPECT_EQ(rowsOf(5), 3);
    EXPECT_EQ(historyOf(5), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 9")), QStringLiteral("2:5:6:"));
    // A transaction left open would take in the changes of whatever is saved next.
    EXPECT_FALSE(a().RDB->RBData->inTransaction());
}

// Two accounts, one family and rows dated around June 30, 2020 give each clearing step something
// to change and something to spare.
class YearEnd : public StoreFixture {
protected:
    void SetUp() override
    {
        // The base class has to set up the store first, since the rows below are inserted into its
        // tables.
        StoreFixture::SetUp();
        addStudent(1, QStringLiteral("A"), QStringLiteral("a"),
                   {{"Balance", 12.5}, {"Lunches", 30}, {"Milks", 3}, {"Deposit_Total", 80}, {"Status", "r2"},
                    {"Last_Deposit_Date", "2026-11-01"}});
        addStudent(2, QStringLiteral("B"), QStringLiteral("b"), {{"Balance", -3.2}, {"Status", ""}});
        // The family amount of 40 differs from its member's balance of 12.5, so a carry-over row
        // shows which of the two it was taken from.
        addFamily(9, QStringLiteral("F"), QStringLiteral("1:1:"), {{"Family_Amt", 40}, {"Dep_Total", "55"}});
        // The last second before the cut-off day, that day without and with a time, and the day
        // after: together they show on which side of the limit each form falls.
        for (const char* when : {"2020-06-29 23:59:59", "2020-06-30", "2020-06-30 09:15:00", "2020-07-01 08:00:00"})
            exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, TransDate) VALUES (1, 'L', ?)"),
                 {QString::fromUtf8(when)});
        for (const char* when : {"2020-06-29", "2020-06-30", "2020-07-01"})
            exec(QStringLiteral("INSERT INTO Summaries (Type, Date) VALUES ('L', ?)"), {QString::fromUtf8(when)});
    }
    // Gives the first column of every row as text in the order of the query, so the SQL needs an
    // ORDER BY where the order counts.
    QStringList column(const QString& sql)
    {
        QStringList out;
        auto rows = a().RDB->RBData->select(sql);
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            out << rows->text(0);
        return out;
    }
};

// Steps 5 and 6 clear the history and the summaries. Both get June 30 as cut-off, but they treat
// that day differently.
TEST_F(YearEnd, HistoryAndSummaryCutOffs)
{
    RecordingProgress progress;
    ASSERT_TRUE(rdb().YearClear(QStringLiteral("56"), QStringLiteral("2020-06-30"), QStringLiteral("2020-06-30"), &progress));
    // The history of the days before the cut-off day goes; every row of that day stays, with a
    // time or without one.
    EXPECT_EQ(column(QStringLiteral("SELECT TransDate FROM History ORDER BY TransDate")),
              (QStringList{"2020-06-30", "2020-06-30 09:15:00", "2020-07-01 08:00:00"}));
    // Here the cut-off day itself goes too: the summaries of June 29 and June 30 are deleted and
    // only July 1 stays, while the history keeps its rows of June 30.
    EXPECT_EQ(column(QStringLiteral("SELECT Date FROM Summaries")), (QStringList{"2020-07-01"}));
    EXPECT_EQ(progress.titles, (QStringList{"Clearing History Data...", "Clearing Summary Data..."}));
    EXPECT_EQ(progress.maximum, 0);
    EXPECT_EQ(progress.closed, 1);
    EXPECT_EQ(shell().menuOnCalls, 1);
    // Step 2, which clears balances, is not in the list.
    EXPECT_EQ(students(1, QStringLiteral("Balance")), QStringLiteral("12.5"));
}

// Step 7 writes one 'Year End Balance' row for each account and, with family balances on, for each
// family. Amounts get two decimals, so -3.2 is written as "-3.20"; the status "r2" is reduced to
// "R", and an empty status stays empty. The early cut-off dates play no part because steps 5 and 6
// are not asked for.
TEST_F(YearEnd, CountersBalancesAndCarryOverRows)
{
    a().FamilyBalance = true;
    ASSERT_TRUE(rdb().YearClear(QStringLiteral("1347"), QStringLiteral("2020-01-01"), QStringLiteral("2020-01-01")));
    for (const char* column : {"Lunches", "Milks", "Deposit_Total"})
        EXPECT_EQ(students(1, QLatin1String(column)), QStringLiteral("0")) << column;
    // The date is cleared to a single space, neither empty nor null, so code that looks for a
    // missing deposit date has to allow for it.
    EXPECT_EQ(students(1, QStringLiteral("Last_Deposit_Date")), QStringLiteral(" "));
    EXPECT_EQ(students(1, QStringLiteral("Balance")), QStringLiteral("12.5"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Dep_Total FROM Families")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Family_Amt FROM Families")), QStringLiteral("0"));
    // Carry-over rows: the balances as they stood before the clearing (family 9's too, although
    // the same run cleared it).
    EXPECT_EQ(column(QStringLiteral("SELECT HistoryID || '|' || Amount || '|' || Balance || '|' || Eligibility || '|' || "
                                    "MealDate || '|' || TransDate FROM History WHERE Trans = 'Year End Balance' "
                                    "ORDER BY HistoryID")),
              (QStringList{"1|12.50|12.50|R|2026-12-16|2026-12-16 10:30:00", "2|-3.20|-3.20||2026-12-16|2026-12-16 10:30:00",
                           "9|40.00|40.00||2026-12-16|2026-12-16 10:30:00"}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = -1")), 0);
    // The lock row is no account: its state is left alone.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = -1 AND Lunches IS NULL AND Track = 0")), 1);
}

TEST_F(YearEnd, CarryOverRowsKeepTheBalanceClearedInTheSameRun)
{
    // Step 2 sets the balances to 0 before step 7 runs, yet the rows must show 12.50, the figure
    // from before the clearing. The 7 is given twice and runs twice, and the x names no step and
    // is passed over.
    ASSERT_TRUE(rdb().YearClear(QStringLiteral("277x"), {}, {}));
    EXPECT_EQ(students(1, QStringLiteral("Balance")), QStringLiteral("0"));
    EXPECT_EQ(column(QStringLiteral("SELECT Amount FROM History WHERE Trans = 'Year End Balance' AND HistoryID = 1")),
              (QStringList{"12.50", "12.50"}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 9")), 0);  // family balances off
    // What the year-end window finds before a second clearing: this run's rows, from a day on.
    const auto found = rdb().CarryOverRowsSince(QStringLiteral("2026-01-01"));
    ASSERT_TRUE(found.has_value());
    // Two accounts with two rows each. The latest day is given without its time, although the rows
    // are stamped 10:30:00.
    EXPECT_EQ(found->count, 4);
    EXPECT_EQ(found->latestDay, QStringLiteral("2026-12-16"));
    EXPECT_EQ(rdb().CarryOverRowsSince(QStringLiteral("2026-12-17"))->count, 0);
}

// Even with no step to run, the progress window has to be closed and the menu switched on again,
// or the user would be left without either.
TEST_F(YearEnd, EmptyStepsChangeNothingButFinish)
{
    RecordingProgress progress;
    ASSERT_TRUE(rdb().YearClear(QString(), {}, {}, &progress));
    EXPECT_EQ(progress.closed, 1);
    EXPECT_EQ(shell().menuOnCalls, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), 4);
}

TEST_F(YearEnd, AFailingStepUndoesTheWholeClearingAndKeepsTheFolder)
{
    QDir(documentsFolder()).mkpath(QStringLiteral("ZRExternals/Lunch"));
    // Step 6 fails after steps 1, 2 and 5 have made their changes, so all three must be undone. A
    // deleted folder could not be brought back that way, which is why step 8 has to wait until the
    // data is settled.
    failOn(QStringLiteral("DELETE"), QStringLiteral("Summaries"));
    EXPECT_FALSE(rdb().YearClear(QStringLiteral("125678"), QStringLiteral("2020-06-30"), QStringLiteral("2020-06-30")));
    EXPECT_TRUE(ui().shown(QStringLiteral("there is an error in :Year Clear")));
    EXPECT_TRUE(ui().shown(QStringLiteral("Nothing was changed.")));
    EXPECT_EQ(students(1, QStringLiteral("Lunches")), QStringLiteral("30"));
    EXPECT_EQ(students(1, QStringLiteral("Balance")), QStringLiteral("12.5"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), 4);
    EXPECT_TRUE(QDir(documentsFolder()).exists(QStringLiteral("ZRExternals/Lunch")));
    EXPECT_FALSE(a().ending());
}

TEST_F(YearEnd, BadCutOffDateClearsNothing)
{
    // Step 1 comes first in the list and needs no date, but the bad date of step 5 keeps it from
    // taking effect as well.
    EXPECT_FALSE(rdb().YearClear(QStringLiteral("15"), QStringLiteral("06/30/2020"), QStringLiteral("2020-06-30")));
    EXPECT_TRUE(ui().shown(QStringLiteral("is not a valid date")));
    EXPECT_EQ(students(1, QStringLiteral("Lunches")), QStringLiteral("30"));
}

TEST_F(YearEnd, ExternalsFolderGoesAfterTheDataAndEndsTheProgram)
{
    QDir(documentsFolder()).mkpath(QStringLiteral("ZRExternals/Lunch"));
    QFile f(documentsFolder() + QStringLiteral("/ZRExternals/Lunch/report.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is closed before the clearing because some platforms refuse to delete a file that
    // is still open. It lies in a subfolder, so the deletion has to work through the whole tree.
    f.close();
    ASSERT_TRUE(rdb().YearClear(QStringLiteral("18"), {}, {}));
    EXPECT_FALSE(QDir(documentsFolder()).exists(QStringLiteral("ZRExternals")));
    EXPECT_TRUE(ui().shown(QStringLiteral("The ZRExternals folder was deleted successfully!")));
    EXPECT_TRUE(a().ending());
    // The program is ending by now, but the changes of step 1 must have been saved.
    EXPECT_EQ(students(1, QStringLiteral("Lunches")), QStringLiteral("0"));
}

TEST_F(YearEnd, MissingExternalsFolderIsNothingToDelete)
{
    ASSERT_TRUE(rdb().YearClear(QStringLiteral("8"), {}, {}));
    // Comparing the whole list shows that this is the only message. The clearing still succeeds,
    // and the program goes on because nothing was deleted.
    EXPECT_EQ(ui().messages,
              QStringList{"There is no ZRExternals folder in the documents folder: there was nothing to delete."});
    EXPECT_FALSE(a().ending());
}

// YearClear5 takes no cut-off dates and empties both tables, including the rows of July 1, 2020
// that the dated clearing keeps. The titles follow the order of the string, 2, 1, 5, 6, with the x
// passed over.
TEST_F(YearEnd, WholeTableClearingEmptiesHistoryAndSummaries)
{
    RecordingProgress progress;
    ASSERT_TRUE(rdb().YearClear5(QStringLiteral("21x56"), &progress));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Summaries")), 0);
    EXPECT_EQ(students(2, QStringLiteral("Balance")), QStringLiteral("0"));
    EXPECT_EQ(students(2, QStringLiteral("Milks")), QStringLiteral("0"));
    EXPECT_EQ(progress.titles, (QStringList{"Clearing Account Balances...", "Clearing Accounts Data...",
                                            "Clearing History Data...", "Clearing Summary Data..."}));
    EXPECT_EQ(shell().menuOnCalls, 1);
    // "7" and "8" name nothing here.
    ASSERT_TRUE(rdb().YearClear8(QStringLiteral("78"), nullptr));
    // In YearClear a 7 would add carry-over rows and an 8 would go for the folder; here the
    // history stays empty and the program keeps running.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), 0);
    EXPECT_FALSE(a().ending());
}

TEST_F(StoreFixture, MoveAccountsWalksEveryAccountWithoutDoublingAny)
{
    // Account 4 is inserted before account 2. That "Four" is still the last one loaded shows that
    // the walk goes by ID and not by insertion or by name.
    addStudent(4, QStringLiteral("Four"), QStringLiteral("x"));
    addStudent(2, QStringLiteral("Two"), QStringLiteral("y"));
    RecordingProgress progress;
    rdb().MoveAccounts(&progress);
    EXPECT_EQ(progress.titles, (QStringList{"Getting ID Numbers...", "Moving Records..."}));
    EXPECT_EQ(a().dataFile, QStringLiteral("Accounts.vdb"));
    EXPECT_EQ(a().Last, QStringLiteral("Four"));
    // The two accounts and the lock row; a record that was added again instead of updated would
    // raise the count.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students")), 3);
    EXPECT_TRUE(ui().messages.isEmpty());
}

}  // namespace
