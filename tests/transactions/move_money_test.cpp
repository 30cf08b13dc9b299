#include "transactions_fixture.h"

namespace {

struct RecordingProgress : ProgressSink {
    QString title;
    int maximum = -1;
    QVector<int> values;
    bool closed = false;
    void setTitle(const QString& t) override { title = t; }
    void setMaximum(int m) override { maximum = m; }
    void setValue(int v) override { values << v; }
    void close() override { closed = true; }
};

class MoveMoney : public TransactionsFixture {
protected:
    struct Entry {
        QString id, amount, name, alaCarte;
        qint64 number;
    };
    QVector<Entry> entries()
    {
        QVector<Entry> out;
        auto r = a().RDB->RBData->select("SELECT MealID, MealAmt, MealName, AlaCarte, TransNumber, MealType, MealTrans "
                                         "FROM Meal ORDER BY rowid");
        for (r->moveFirst(); !r->eof(); r->moveNext()) {
            EXPECT_EQ(r->text("MealType"), "D");
            // The move's own kind: a deposit typed with the move's reference is kind 0.
            EXPECT_EQ(r->text("MealTrans"), QString::number(VRN::MovedBalanceKind));
            out.push_back({r->text("MealID"), r->text("MealAmt"), r->text("MealName"), r->text("AlaCarte"),
                           r->integer("TransNumber")});
        }
        return out;
    }
};

TEST_F(MoveMoney, MembersBalancesBecomeFamilyDeposits)
{
    addStudent(101, "Averyveryverylonglastname", "Jonathan", {{"Balance", 12.5}, {"FamilyID", 12}});
    addStudent(102, "Doe", "Al", {{"Balance", -2.25}, {"FamilyID", 12}});
    addStudent(103, "Doe", "Zero", {{"Balance", 0.0}, {"FamilyID", 12}});
    addStudent(201, "Pair", "One", {{"Balance", 5.0}, {"FamilyID", 13}});
    addStudent(202, "Pair", "Two", {{"Balance", -5.0}, {"FamilyID", 13}});
    addFamily(12, "Doe", "4:101:102:103:555:", {{"First", "Pat"}});
    addFamily(13, "Pair", "2:201:202:", {{"First", "Kim"}});
    addFamily(14, "Empty", "0");
    addFamily(15, "Short", "3:103:");  // count past its IDs; the one member has 0
    addFamily(0, "NotAFamily", "1:101:");
    RecordingProgress progress;
    rdb().MoveMoney(&progress);

    const QVector<Entry> got = entries();
    ASSERT_EQ(got.size(), 5);
    EXPECT_EQ(got[0].id, "101");
    EXPECT_EQ(got[0].amount, "-12.50");
    EXPECT_EQ(got[0].name, "Averyveryverylonglastname, Jo");  // the first 29 characters
    EXPECT_EQ(got[1].id, "102");
    EXPECT_EQ(got[1].amount, "2.25");
    EXPECT_EQ(got[2].id, "F12");
    EXPECT_EQ(got[2].amount, "10.25");
    EXPECT_EQ(got[2].name, "Doe, Pat");
    EXPECT_EQ(got[3].amount, "-5.00");
    EXPECT_EQ(got[4].amount, "5.00");  // 5 and -5: no family entry
    EXPECT_EQ(got[0].number, 1);
    EXPECT_EQ(got[2].number, 1);
    EXPECT_EQ(got[3].number, 2);
    EXPECT_EQ(a().Work.at(3, 3), "Empty");
    EXPECT_EQ(progress.title, "Moving Money to Families...");
    EXPECT_EQ(progress.maximum, 4);
    EXPECT_EQ(progress.values, (QVector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(progress.closed);
    EXPECT_TRUE(ui().lastMessage().startsWith("Money has been moved to family accounts"));
    // Nothing changed a balance yet.
    EXPECT_EQ(students(101, "Balance"), "12.5");
}

// A listed member whose account names no family, or another family that does not list it, keeps
// its balance; the message after the move names each such member with money, once. A member with
// nothing to move is not named.
TEST_F(MoveMoney, MembersWhoseAccountsNameNoOrAnotherFamilyAreNamed)
{
    addStudent(101, "Doe", "Jo", {{"Balance", 4.0}, {"FamilyID", 12}});
    addStudent(102, "Roe", "Al", {{"Balance", 3.0}, {"FamilyID", 0}});
    addStudent(103, "Poe", "Cy", {{"Balance", 2.0}, {"FamilyID", 13}});
    addStudent(104, "Low", "Di", {{"Balance", 0.0}, {"FamilyID", 14}});
    addFamily(12, "Doe", "4:101:102:103:104:");
    addFamily(13, "Poe", "1:103:");
    addFamily(15, "Roe", "1:102:");
    ui().answers = {"Move Money"};
    a()._UtilitiesMoveMoney_Action();

    QStringList moved;
    for (const Entry& e : entries())
        moved << e.id + ' ' + e.amount;
    EXPECT_EQ(moved, (QStringList{"101 -4.00", "F12 4.00", "103 -2.00", "F13 2.00"}));
    EXPECT_EQ(ui().lastMessage(),
              "Money has been moved to family accounts from students accounts. To complete this process, it is "
              "important to print a deposit report at this time.\r\rThe balances of these students were not moved: "
              "a family lists them, but their accounts do not name that family. Resyncronize the families in the "
              "Family Manager, then move their money after the deposit report is posted.\r"
              "102 Roe, Al (balance 3.00), listed in family 12, its account names no family");
}

TEST_F(MoveMoney, WhenOnlyMembersWithNothingToMoveStayedNoneIsNamed)
{
    addStudent(101, "Doe", "Jo", {{"Balance", 4.0}, {"FamilyID", 12}});
    addStudent(104, "Low", "Di", {{"Balance", 0.0}, {"FamilyID", 0}});
    addFamily(12, "Doe", "2:101:104:");
    rdb().MoveMoney();
    EXPECT_EQ(count("SELECT count(*) FROM Meal"), 2);
    EXPECT_EQ(ui().lastMessage(), "Money has been moved to family accounts from students accounts. To complete this "
                                  "process, it is important to print a deposit report at this time.");
}

// A second move before the deposit report would move the same balances again.
TEST_F(MoveMoney, SecondMoveIsRefusedUntilTheDepositsArePosted)
{
    addStudent(101, "Doe", "Jo", {{"Balance", 4.0}, {"FamilyID", 12}});
    addFamily(12, "Doe", "1:101:");
    rdb().MoveMoney();
    ASSERT_EQ(count("SELECT count(*) FROM Meal"), 2);
    rdb().MoveMoney();
    EXPECT_EQ(count("SELECT count(*) FROM Meal"), 2);
    EXPECT_TRUE(ui().lastMessage().contains("already been moved"));

    // The deposit report posts them: the member is at 0, the family holds the money.
    VectorRowTable listed;
    rdb().DepLoadReport(listed);
    QVector<qint64> posted;
    rdb().SectionBeginPostDeposit();
    for (int r = 0; r < listed.rowCount(); ++r) {
        const QString id = listed.cell(r, 0);
        if (id.startsWith('F'))
            EXPECT_EQ(rdb().PostFamilyDeposit(id.mid(1), listed.cell(r, 2)), 1);
        else
            EXPECT_EQ(rdb().PostStudentDeposit(id, listed.cell(r, 2)), 1);
        posted << listed.cell(r, VRN::DepositRowIdColumn).toLongLong();
    }
    rdb().DepDelete(posted);
    rdb().SectionEnd();
    EXPECT_EQ(students(101, "Balance"), "0");
    EXPECT_EQ(scalar("SELECT Family_Amt FROM Families"), "4");
    ui().messages.clear();
    rdb().MoveMoney();
    EXPECT_EQ(count("SELECT count(*) FROM Meal"), 0);  // nothing left to move
    EXPECT_TRUE(ui().lastMessage().startsWith("Money has been moved"));
}

// The stored lists can name an account twice in one family, or in two families: each account
// moves once, into the family its own FamilyID names.
TEST_F(MoveMoney, EachAccountMovesOnceIntoTheFamilyItsFamilyIdNames)
{
    addStudent(101, "Doe", "Jo", {{"Balance", 10.0}, {"FamilyID", 13}});
    addStudent(102, "Doe", "Al", {{"Balance", 3.0}, {"FamilyID", 12}});
    addStudent(103, "Lone", "Ed", {{"Balance", 7.0}, {"FamilyID", 0}});
    addFamily(12, "Doe", "4:101:102:102:103:");
    addFamily(13, "Doe", "2:101:101:");
    rdb().MoveMoney();

    QStringList got;
    for (const Entry& e : entries())
        got << e.id + "=" + e.amount;
    EXPECT_EQ(got, (QStringList{"102=-3.00", "F12=3.00", "101=-10.00", "F13=10.00"}));
}

// A data file from an earlier version may still hold that version's move unposted: plain
// deposits (kind 0) carrying the move's reference. They stop a second move as well.
TEST_F(MoveMoney, AnEarlierVersionsUnpostedMoveStopsASecondMove)
{
    addStudent(101, "Doe", "Jo", {{"Balance", 4.0}, {"FamilyID", 12}});
    addFamily(12, "Doe", "1:101:");
    addEntry("D", "101", "-4.00", "2026-12-16 10:00:00", qint64(1), "Doe, Jo", 0, VRN::MovedBalanceReference());
    addEntry("D", "F12", "4.00", "2026-12-16 10:00:00", qint64(1), "Doe, Pat", 0, VRN::MovedBalanceReference());
    rdb().MoveMoney();
    EXPECT_EQ(count("SELECT count(*) FROM Meal"), 2);
    EXPECT_TRUE(ui().lastMessage().contains("already been moved"));
}

TEST_F(MoveMoney, NoFamiliesNothingShown)
{
    addStudent(101, "Doe", "Jo", {{"Balance", 4.0}});
    RecordingProgress progress;
    rdb().MoveMoney(&progress);
    EXPECT_EQ(count("SELECT count(*) FROM Meal"), 0);
    EXPECT_EQ(progress.maximum, -1);
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(MoveMoney, AFailedWriteMovesNothing)
{
    addStudent(101, "Doe", "Jo", {{"Balance", 4.0}, {"FamilyID", 12}});
    addStudent(102, "Doe", "Al", {{"Balance", 1.0}, {"FamilyID", 12}});
    addFamily(12, "Doe", "2:101:102:");
    refuseInserts("Meal", "MealID", "F12");
    rdb().MoveMoney();
    EXPECT_EQ(count("SELECT count(*) FROM Meal"), 0);
    EXPECT_TRUE(ui().shown("No money was moved"));
}

}  // namespace
