#include "transactions_fixture.h"

#include <cmath>

namespace {

class TillLookup : public TransactionsFixture {
protected:
    void SetUp() override
    {
        TransactionsFixture::SetUp();
        a().RatesLunch[3] = "2.50";  // P1
        a().RatesBreak[3] = "1.25";
        a().RatesMilk[3] = "0.50";
        a().RatesLunch[0] = "0";     // F
        a().RatesLunch[1] = "0.40";  // R
    }
};

TEST_F(TillLookup, MealsInWaitingPricesPendingEntries)
{
    struct Entry {
        const char* kind;
        const char* amount;
    };
    struct Case {
        const char* what;
        const char* status;
        std::vector<Entry> entries;
        double expected;
    };
    const Case cases[] = {
        {"nothing pending", "P1", {}, 0},
        {"meals, milk and a deposit", "P1", {{"L", "Meal"}, {"L", "Meal"}, {"L", "Milk"}, {"D", "10.00"}}, 4.50},
        {"a la carte on another station", "P1", {{"L3", "1.75"}}, -1.75},
        {"breakfast milk at the milk rate", "P1", {{"B", "Milk"}, {"b", "meal"}}, -1.75},
        {"moved balance lowers it", "P1", {{"D", "-5.00"}}, -5.00},
        {"category outside the ten", "X", {{"L", "Meal"}, {"L", "Milk"}, {"L", "0.60"}, {"D", "2"}}, 1.40},
        {"a Meal row of kind D", "P1", {{"D", "Meal"}}, 0},
        {"exact cents", "R", {{"L", "Meal"}, {"L", "0.10"}, {"L", "0.20"}, {"D", "0.70"}}, 0},
    };
    for (const Case& c : cases) {
        exec("DELETE FROM Meal");
        exec("DELETE FROM Students");
        addStudent(101, "Doe", "Jo", {{"Status", QString::fromLatin1(c.status)}});
        for (const Entry& e : c.entries)
            addEntry(QString::fromLatin1(e.kind), "101", QString::fromLatin1(e.amount));
        addEntry("L", "1010", "Meal");  // another account's entry never counts
        const double got = rdb().MealsInWaiting("101");
        EXPECT_NEAR(got, c.expected, 1e-9) << c.what;
        EXPECT_EQ(a().ID, "101") << c.what;
    }
    EXPECT_EQ(rdb().MealsInWaiting(""), 0);
    EXPECT_EQ(rdb().MealsInWaiting("10a"), 0);
}

TEST_F(TillLookup, MealsInWaitingFamily)
{
    addStudent(101, "Kid", "One", {{"Status", "P1"}, {"FamilyID", 12}});
    addStudent(102, "Kid", "Two", {{"Status", "P1"}, {"FamilyID", 12}});
    a().RatesLunch[3] = "2.00";
    a().FamID = "12";
    addEntry("D", "F12", "20.00");
    addEntry("L", "101", "Meal");
    struct Case {
        const char* members;
        double expected;
    };
    const Case cases[] = {{"2:101:102:", 18.00}, {"0", 20.00}, {"4:101:", 18.00}, {"", 20.00}};
    for (const Case& c : cases)
        EXPECT_NEAR(rdb().MealsInWaitingFamily(QString::fromLatin1(c.members)), c.expected, 1e-9) << c.members;
}

TEST_F(TillLookup, MissingMemberIsNotPricedAtAnotherAccountsRate)
{
    addStudent(101, "Kid", "One", {{"Status", "P1"}});
    addEntry("L", "555", "Meal");
    a().FamID = "12";
    // 101 is loaded first (P1); 555 has no account, so its meal has no rate to count at.
    EXPECT_NEAR(rdb().MealsInWaitingFamily("2:101:555:"), 0, 1e-9);
    // The last look-up missed: nothing of 101 is left in the buffer for a caller to use.
    EXPECT_TRUE(a().ID.isEmpty());
    EXPECT_TRUE(a().Status.isEmpty());
}

TEST_F(TillLookup, PerDayCounters)
{
    struct Case {
        const char* extraBefore;
        int day;
        const char* transaction;
        const char* extraAfter;
        qint64 result;
    };
    const Case cases[] = {
        {"", 7, "Lunch", "7::1:", 1},
        {"7::1:", 7, "Lunch", "7::2:", 2},
        {"7::2:", 7, "lunch", "7::3:", 3},
        {"", 7, "Breakfast", "7:1::", 1},
        {"7:1::", 7, "Lunch", "7:1:1:", 1},
        {"7:2:3:", 8, "Snack", "8:::1", 1},
        {"7::2:", 7, "Lunch", "7::3:", 3},  // the same day of another month continues
        {"7::2:", 9, "", "9:::", 0},
        {"7::abc:", 7, "Lunch", "7::1:", 1},
        {"7", 7, "Snack", "7:::1", 1},
        {"7:1:2:0", 7, "SNACK", "7:1:2:1", 1},
        {"6:4:4:4", 7, "Lunch", "7::1:", 1},
        {"6:1:2:0", 7, "Dinner", "7:::", 0},
    };
    for (const Case& c : cases) {
        exec("DELETE FROM Students");
        addStudent(101, "Doe", "Jo", {{"Extra", QString::fromLatin1(c.extraBefore)}, {"Balance", 3.5}, {"Status", "p1"}});
        clock().set(QDateTime(QDate(2026, 11, c.day), QTime(11, 0)));
        a().Transaction = QString::fromLatin1(c.transaction);
        EXPECT_EQ(rdb().GetSingleLunch("101", QString::fromLatin1(c.transaction)), c.result) << c.extraBefore << " " << c.transaction;
        EXPECT_EQ(a().Extra, c.extraAfter) << c.extraBefore << " " << c.transaction;
        EXPECT_EQ(students(101, "Extra"), c.extraAfter) << c.extraBefore << " " << c.transaction;
    }
    EXPECT_EQ(a().Balance, "3.5");
    EXPECT_EQ(a().Status, "p1");
    EXPECT_TRUE(ui().messages.isEmpty());
}

// The store's own count of one more meal today, without loading the account: the kind comes from
// the shared selector, and the row is held while it is counted, so a count stored meanwhile by
// another station is added to.
TEST_F(TillLookup, CheckDupCountsOneMoreMealOfTheSelectedKind)
{
    struct Case {
        const char* extraBefore;
        const char* transaction;
        const char* extraAfter;
        qint64 result;
    };
    // The clock stands on the 14th.
    const Case cases[] = {
        {"14:1:2:0", "Lunch", "14:1:3:0", 3},       // the same day goes on
        {"14:1:2:0", "breakfast", "14:2:2:0", 2},
        {"14:1:2:", "SNACK", "14:1:2:1", 1},        // an empty count is 0
        {"13:1:2:0", "Breakfast", "14:1::", 1},     // a new day starts the counts again
        {"", "Lunch", "14::1:", 1},                 // an empty counter
        {"14", "Snack", "14:::1", 1},
        {"14:1:2:0", "", "14:1:2:0", 0},            // no meal kind: the day rewritten, nothing counted
        {"13:1:2:0", "Dinner", "14:::", 0},
    };
    clock().set(QDateTime(QDate(2026, 12, 14), QTime(11, 0)));
    addStudent(101, "Doe", "Jo", {{"Balance", 3.5}, {"Status", "P1"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.extraBefore) + " " + c.transaction);
        exec("UPDATE Students SET Extra = ? WHERE ID = 101", {QString::fromLatin1(c.extraBefore)});
        a().Transaction = QString::fromLatin1(c.transaction);
        a().Extra.clear();
        EXPECT_EQ(rdb().CheckDup("101"), c.result);
        EXPECT_EQ(students(101, "Extra"), c.extraAfter);
        EXPECT_EQ(a().Extra, c.extraAfter);
    }
    EXPECT_EQ(students(101, "Balance"), "3.5");

    // No account: nothing counted, nothing written, not even the lock row's.
    exec("UPDATE Students SET Extra = '14::1:' WHERE ID = 101");
    a().Transaction = "Lunch";
    for (const char* id : {"404", "-1", "", "10a"})
        EXPECT_EQ(rdb().CheckDup(QString::fromLatin1(id)), 0) << id;
    EXPECT_EQ(count("SELECT count(*) FROM Students WHERE Extra LIKE '14:%'"), 1);

    // Another station's count stored between two of these is counted on, never written over.
    auto other = otherStation();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->execute("UPDATE Students SET Extra = '14::5:' WHERE ID = 101"));
    EXPECT_EQ(rdb().CheckDup("101"), 6);
    EXPECT_EQ(students(101, "Extra"), "14::6:");

    // While another station holds the account, the wait is bounded and said; nothing is counted.
    const int wait = VRN::SaveLockWaitMs;
    VRN::SaveLockWaitMs = 300;
    ASSERT_TRUE(other->begin());
    ASSERT_TRUE(other->execute("UPDATE Students SET Extra = '14::7:' WHERE ID = 101"));
    EXPECT_EQ(rdb().CheckDup("101"), 0);
    VRN::SaveLockWaitMs = wait;
    ASSERT_TRUE(other->rollback());
    EXPECT_EQ(ui().messages, QStringList({onServer() ? db::Connection::heldText() : db::Connection::busyText()}));
    EXPECT_EQ(students(101, "Extra"), "14::6:");
    EXPECT_FALSE(rdb().RBData->inTransaction());
}

// The till holds the raised count open so that the scan's first entry commits both; whatever
// follows, the count ends up in the file and no transaction is left open.
TEST_F(TillLookup, HeldDayCounterGoesOutWithTheScansEntry)
{
    addStudent(101, "Doe", "Jo", {{"Status", "P1"}});
    addStudent(102, "Roe", "Al", {{"Status", "P1"}});
    addStudent(103, "Poe", "Ed", {{"Status", "P1"}});
    clock().set(QDateTime(QDate(2026, 11, 7), QTime(11, 0)));
    a().Transaction = "Lunch";
    db::Connection& c = *rdb().RBData;

    // Held, then written with the entry in one commit.
    EXPECT_EQ(rdb().GetSingleLunch("101", "Lunch", nullptr, true), 1);
    EXPECT_TRUE(c.inTransaction());
    EXPECT_GT(rdb().AddMealRecord("L", "Meal", "102", "Roe", 1, "2026-11-07 11:00:00", 1, ""), 0);
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(students(101, "Extra"), "7::1:");
    EXPECT_EQ(count("SELECT count(*) FROM Meal WHERE MealID = '102'"), 1);

    // No entry follows: the end of the scan writes it; a second look-up before that end writes
    // the first count before holding its own.
    EXPECT_EQ(rdb().GetSingleLunch("101", "Lunch", nullptr, true), 2);
    // (103: 102 already has today's lunch pending, which makes any call-up of it a repeat.)
    EXPECT_EQ(rdb().GetSingleLunch("103", "Lunch", nullptr, true), 1);
    EXPECT_TRUE(rdb().EndDayCounter());
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(students(101, "Extra"), "7::2:");
    EXPECT_EQ(students(103, "Extra"), "7::1:");
    EXPECT_TRUE(rdb().EndDayCounter());  // none held

    // An entry the file refuses is not stored; the count is, and the refusal is shown once the
    // file is free again.
    failOn("INSERT", "Meal");
    EXPECT_EQ(rdb().GetSingleLunch("101", "Lunch", nullptr, true), 3);
    EXPECT_EQ(rdb().AddMealRecord("L", "Meal", "102", "Roe", 1, "2026-11-07 11:01:00", 2, ""), 0);
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(students(101, "Extra"), "7::3:");
    EXPECT_EQ(count("SELECT count(*) FROM Meal"), 1);
    EXPECT_EQ(ui().messages.size(), 1);
    EXPECT_FALSE(rdb().holdsDayCounter());
}

TEST_F(TillLookup, MissingOrClosedAccount)
{
    a().Teacher = "Kept";
    a().ID = "5";
    for (const char* id : {"", "999", "-1", "abc"})
        EXPECT_EQ(rdb().GetSingleLunch(QString::fromLatin1(id), "Lunch"), -1) << id;
    EXPECT_EQ(a().ID, "5");
    EXPECT_TRUE(ui().messages.isEmpty());

    addStudent(101, "Shut", "Al", {{"Status", "x"}, {"Extra", "1::1:"}});
    a().Transaction = "Lunch";
    bool closed = false;
    EXPECT_EQ(rdb().GetSingleLunch("101", "Lunch", &closed), -1);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_EQ(rdb().GetSingleLunch("999", "Lunch", &closed), -1);
    EXPECT_FALSE(closed);
    EXPECT_EQ(a().Last, "Shut");
    EXPECT_EQ(a().Teacher, "Kept");  // not a column the till reads
    EXPECT_EQ(students(101, "Extra"), "1::1:");
}

}  // namespace
