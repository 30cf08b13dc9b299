#include "transactions_fixture.h"
#include "store/schema.h"
#include "support/long_text.h"

namespace {

using HistoryRows = TransactionsFixture;
using HistoryQueries = TransactionsFixture;

TEST_F(HistoryRows, PostingRowStoresWhatTheReportPasses)
{
    EXPECT_EQ(rdb().AddMealDepositHistoryRecord("101", "Doe, Jo", "L", "2.50", "7.50", "", "2026-12-16", "", 4, ""), 1);
    auto r = a().RDB->RBData->select("SELECT * FROM History");
    ASSERT_EQ(r->rowCount(), 1);
    EXPECT_EQ(r->text("HistoryID"), "101");
    EXPECT_EQ(r->text("Trans"), "L");
    EXPECT_EQ(r->text("Amount"), "2.50");
    EXPECT_EQ(r->text("Balance"), "7.50");
    EXPECT_EQ(r->text("TransDate"), "");
    EXPECT_EQ(r->text("TransNumber"), "4");
    for (const QString& c : r->columns())
        EXPECT_NE(r->text(c), "Doe, Jo") << c.toStdString();
}

// An error left by an earlier statement was reported where it happened; it must not make the
// history insert fail, or "Try Again" could never succeed.
TEST_F(HistoryRows, StaleErrorThenTryAgainSucceeds)
{
    leaveStaleError();
    EXPECT_EQ(rdb().AddMealDepositHistoryRecord("101", "", "D", "5.00", "5.00", "2026-12-16 10:30:00", "", "ref", 0, ""), 1);
    EXPECT_EQ(count("SELECT count(*) FROM History"), 1);

    // An insert that fails itself is reported and gives 0; once the cause is gone it succeeds.
    failOn("INSERT", "History");
    EXPECT_EQ(rdb().AddMealDepositHistoryRecord("101", "", "D", "5.00", "5.00", "x", "", "ref2", 0, ""), 0);
    EXPECT_TRUE(ui().shown("AddMealDepositHistoryRecord"));
    stopFailing("INSERT", "History");
    EXPECT_EQ(rdb().AddMealDepositHistoryRecord("101", "", "D", "5.00", "5.00", "x", "", "ref2", 0, ""), 1);
    EXPECT_EQ(count("SELECT count(*) FROM History"), 2);
}

TEST_F(HistoryRows, ManualRowTakesTheTimeAndTheStatusLetter)
{
    clock().set(QDateTime(QDate(2024, 3, 7), QTime(13, 5, 9)));
    const char* statuses[][2] = {{"p2", "P"}, {"R2", "R"}, {"", ""}};
    for (const auto& s : statuses)
        rdb().AddHistoryRecord("101", "Doe", "Change Status", "P2", "", "2024-03-07", "", "", 0, QString::fromLatin1(s[0]));
    auto r = a().RDB->RBData->select("SELECT Eligibility, TransDate FROM History ORDER BY rowid");
    ASSERT_EQ(r->rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r->at(i, 0).toString(), statuses[i][1]);
        EXPECT_EQ(r->at(i, 1).toString(), "2024-03-07 13:05:09");
    }
}

TEST_F(HistoryRows, YearEndCarryOver)
{
    clock().set(QDateTime(QDate(2026, 6, 30), QTime(16, 0)));
    addStudent(101, "A", "A", {{"Balance", 0.0}, {"Status", "R2"}});
    addStudent(102, "B", "B", {{"Balance", -3.2}, {"Status", "p1"}});
    addStudent(103, "C", "C", {{"Balance", 1234.5}});
    addFamily(12, "Fam", "0", {{"Family_Amt", 12.5}});
    rdb().PostHistoryStudentBalance();
    auto r = a().RDB->RBData->select("SELECT HistoryID, Amount, Balance, Eligibility, MealDate, Trans, TransNumber FROM History "
                                     "ORDER BY HistoryID");
    // The lock row is a row of Students too.
    ASSERT_EQ(r->rowCount(), 4);
    const QStringList amounts = {".00", ".00", "-3.20", "1234.50"};
    const QStringList letters = {"", "R", "P", ""};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r->at(i, "Amount").toString(), amounts[i]);
        EXPECT_EQ(r->at(i, "Balance").toString(), amounts[i]);
        EXPECT_EQ(r->at(i, "Eligibility").toString(), letters[i]);
        EXPECT_EQ(r->at(i, "MealDate").toString(), "2026-06-30");
        EXPECT_EQ(r->at(i, "Trans").toString(), "Year End Balance");
    }
    rdb().PostHistoryFamBalance();
    EXPECT_EQ(scalar("SELECT Amount FROM History WHERE HistoryID = 12"), "12.50");
    EXPECT_EQ(count("SELECT count(*) FROM History"), 5);
}

TEST_F(HistoryQueries, CheckdupHist)
{
    addHistory(101, "L", "2026-12-01 10:00:00");  // a meal row has an empty reference
    exec("INSERT INTO History (HistoryID, Trans, AlaCarte) VALUES (102, 'CL', NULL)");
    addHistory(101, "D", "2026-12-01 10:00:00", "PAY-7781");
    struct Case {
        const char* reference;
        bool duplicate;
    };
    const Case cases[] = {{"PAY-7781", true}, {"pay-7781", false}, {"PAY-7781 ", false}, {"", false}, {"  ", false},
                          {"PAY-7782", false}};
    for (const Case& c : cases)
        EXPECT_EQ(rdb().CheckdupHist(QString::fromLatin1(c.reference)), c.duplicate) << "'" << c.reference << "'";
    // The test finds the reference through its index, not by reading every row.
    const QString plan = queryPlan(QStringLiteral("SELECT rowid FROM History WHERE ") +
                                   QString::fromLatin1(Schema::HistoryReferenceIs).replace("?", "'x'") +
                                   QStringLiteral(" LIMIT 1"));
    EXPECT_TRUE(plan.contains("history_reference_index")) << plan.toStdString();
    // A reference of any length is stored and found whole, on the server too; one that differs
    // only after the indexed start is another.
    const QString longReference = QStringLiteral("PAY-") + incompressibleText(10000);
    addHistory(103, "D", "2026-12-02 10:00:00", longReference);
    EXPECT_TRUE(rdb().CheckdupHist(longReference));
    EXPECT_FALSE(rdb().CheckdupHist(longReference.chopped(1) + QLatin1Char('y')));
    EXPECT_EQ(scalar("SELECT AlaCarte FROM History WHERE HistoryID = 103"), longReference);
}

// A reloaded report backup looks for the postings of each listed moment and kind under the posting
// lock: through an index, never by reading a year of history once per listed second.
TEST_F(HistoryQueries, ThePostingsOfAMomentAreFoundThroughTheirIndex)
{
    const QString plan = queryPlan("SELECT HistoryID FROM History WHERE MealDate = '2026/12/16 11:00:01' AND Trans = 'L'");
    EXPECT_TRUE(plan.contains("history_mealdate_trans_index")) << plan.toStdString();
}

TEST_F(HistoryQueries, GetPOSHistoryIncludesTheEndDay)
{
    addHistory(101, "L", "2026-11-30 23:59:59");
    addHistory(101, "L", "2026-12-01 00:00:00");
    addHistory(101, "B", "2026-12-10 08:00:00");
    addHistory(101, "M", "2026-12-15 23:59:59");  // the end day
    addHistory(101, "A", "2026-12-05 12:00:00");
    addHistory(101, "D", "2026-12-05 12:00:00");
    addHistory(101, "CL", "2026-12-05 12:00:00");
    addHistory(101, "L", "2026-12-16 00:00:00");
    addHistory(1010, "L", "2026-12-05 12:00:00");
    auto r = rdb().GetPOSHistory("101", "2026-12-01", "2026-12-15");
    ASSERT_TRUE(r);
    QStringList got;
    for (r->moveFirst(); !r->eof(); r->moveNext())
        got << r->text("Trans") + " " + r->text("TransDate");
    got.sort();
    EXPECT_EQ(got, (QStringList{"B 2026-12-10 08:00:00", "L 2026-12-01 00:00:00", "M 2026-12-15 23:59:59"}));
    auto none = rdb().GetPOSHistory("555", "2026-12-01", "2026-12-15");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->rowCount(), 0);
}

TEST_F(HistoryQueries, CountsAndMonthRows)
{
    addHistory(1234, "L", "2013-05-02 10:00:00");
    addHistory(1234, "D", "2013-05-30 10:00:00");
    addHistory(77, "L", "2013-05-03 10:00:00");
    addHistory(1234, "L", "2013-06-01 10:00:00");
    EXPECT_EQ(rdb().CountHistoryCursor("x", "2013-05"), 3);
    EXPECT_EQ(rdb().CountHistoryCursor("1234", "1234"), 3);
    EXPECT_EQ(rdb().CountHistoryCursor("1234", "12-34"), 0);  // a text with "-" is never an ID
    auto month = rdb().HistGetCounts("1234", "2013-05");
    ASSERT_TRUE(month);
    EXPECT_EQ(month->rowCount(), 2);
    auto bad = rdb().DisplayHistory("SELECT * FROM NoTable");
    EXPECT_FALSE(bad);
    EXPECT_EQ(ui().messages.size(), 1);
    EXPECT_FALSE(ui().lastMessage().contains("there is an error in"));
}

TEST_F(HistoryQueries, HistoryAccountList)
{
    addStudent(5, "Zed", "Ann");
    VectorRowTable list;
    list.rows.push_back({"old"});
    rdb().DisplayHistoryList("SELECT ID, Last, First FROM Students WHERE ID > ? ORDER BY Last", {0}, list);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.rows[0], (QStringList{"5", "Zed", "Ann"}));
    rdb().DisplayHistoryList("SELECT ID, Last, First FROM Students WHERE ID > ?", {100}, list);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_FALSE(list.filling);
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(HistoryQueries, FixHistoryTurnsSlashesIntoDashes)
{
    addHistory(1, "L", "2012/09/14 10:00:00", "", "2012/09/14");
    addHistory(2, "L", "2012-09-14 10:00:00", "", "9/14/2012");
    addHistory(3, "L", "2012-09-14 10:00:00", "", "2012-09-14");
    rdb().FixHistory();
    EXPECT_EQ(scalar("SELECT MealDate || ' ' || TransDate FROM History WHERE HistoryID = 1"), "2012-09-14 2012-09-14 10:00:00");
    EXPECT_EQ(scalar("SELECT MealDate FROM History WHERE HistoryID = 2"), "9-14-2012");
    EXPECT_EQ(count("SELECT count(*) FROM History WHERE MealDate LIKE '%/%' OR TransDate LIKE '%/%'"), 0);
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(HistoryQueries, AlaCarteTally)
{
    auto sale = [&](const char* items, const char* mealDate = "2013-05-02 10:00:00") {
        addHistory(1, "A", "2013-05-02 11:00:00", QString::fromLatin1(items), QString::fromLatin1(mealDate));
    };
    sale("2:::A:*:Apple:*:.50:::b:*:Bun:*:.75:::");
    sale("2:::A:*:Apple:*:.50:::A:*:Apple:*:.50:::");
    sale("0:::C:*:Cake:*:1.00:::");              // counts no item, still a row
    sale("5:::Z:*:Zest:*:1.00:::");              // a count past the items
    sale("1:::9:*:Odd:*:1.00:::");               // no slot for it
    sale("1:::A:*:Apple:*:.50:::", "2013/05/02");  // another date form: not in the month
    VectorRowTable list;
    for (int i = 0; i < 26; ++i)
        list.rows.push_back({QString(QChar('A' + i)), "", "", i == 1 ? "4" : "", ""});
    EXPECT_EQ(rdb().AlaCarteSearch(list, "05", "2013"), "5");
    EXPECT_EQ(list.cell(0, 3), "3");
    EXPECT_EQ(list.cell(1, 3), "5");
    EXPECT_EQ(list.cell(2, 3), "");
    EXPECT_EQ(list.cell(25, 3), "1");
    VectorRowTable other;
    for (int i = 0; i < 26; ++i)
        other.rows.push_back({QString(QChar('A' + i)), "", "", "", ""});
    EXPECT_EQ(rdb().AlaCarteSearch(other, "06", "2013"), "0");
    EXPECT_EQ(other.cell(0, 3), "");
}

// A rebuilt entry is marked as posted by a posting of its own time and kind (a deposit or a
// correction of the same moment is none), and so is a pending entry of the list; no mark is taken
// away.
TEST_F(HistoryQueries, MealCompareMarksEntriesAlreadyPosted)
{
    VectorRowTable list;
    EXPECT_TRUE(rdb().mealCompare(list, "L", nullptr));
    EXPECT_EQ(ui().lastMessage(), "There is nothing to compare.");
    addHistory(101, "D", "2026-12-16 12:00:00", "", "2026-12-16 10:00:00");
    addHistory(101, "L", "2026-12-16 12:00:00", "", "2026-12-16 10:00:02");
    addHistory(102, "M", "2026-12-16 12:00:00", "", "2026-12-16 10:00:03");
    list.rows = {{"101", "", "Meal", "2026-12-16 10:00:00", "1", "1", "", "L", ""},
                 {"101", "", "Meal", "2026-12-16 10:00:01", "1", "2", "", "L", "X"},
                 {"101", "", "Meal", "2026-12-16 10:00:02", "1", "3", "", "L", ""},
                 {"102", "", "Milk", "2026-12-16 10:00:03", "2", "4", "", "L", ""},
                 {"101", "", "Meal", "2026-12-16 10:00:04", "1", "5", "", "L", "", "5"},
                 {"101", "", "Meal", "2026-12-16 10:00:02", "1", "3", "", "L", "", "6"}};
    QVector<VRN::BackupEntryFound> found;
    EXPECT_TRUE(rdb().mealCompare(list, "L", &found));
    EXPECT_EQ(column(list, 8), (QStringList{"", "X", "X", "X", "", "X"}));
    QVector<int> rows;
    for (const auto& f : found)
        rows << f.row;
    EXPECT_EQ(rows, (QVector<int>{2, 3, 5}));
}

}  // namespace

namespace {

TEST_F(TransactionsFixture, UpgradeAddsTheLookupIndexesToAnOlderFile)
{
    for (const char* index : {"meal_mealid_index", "history_reference_index", "pictures_pictureid_index",
                              "history_mealdate_trans_index"})
        exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index)));
    // An earlier version indexed the whole reference, which a long one made too large for the server.
    exec(QStringLiteral("CREATE INDEX history_alacarte_index ON History (AlaCarte)"));
    rdb().UpdateTables();
    rdb().UpdateTables();  // a second start finds them in place
    for (const char* index : {"meal_mealid_index", "history_reference_index", "pictures_pictureid_index",
                              "history_id_transdate_index", "history_mealdate_trans_index"})
        EXPECT_TRUE(hasIndex(QLatin1String(index))) << index;
    EXPECT_FALSE(hasIndex(QStringLiteral("history_alacarte_index")));
    EXPECT_TRUE(ui().messages.isEmpty());
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, AlaCarte) VALUES (101, 'D', ?)"),
         {incompressibleText(10000)});
}

}  // namespace
