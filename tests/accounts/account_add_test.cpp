// The Account Manager's Add: one account to an ID whoever gives it meanwhile, told in words, and a
// question that says truly what stands under an ID that no account holds.
#include "data_window_fixture.h"

#include <QScopeGuard>

namespace {

class AccountAdd : public DataWindowFixture {};

// Another station's Add (or a restore) gives the ID while this Add's question is open: one
// account is stored, and this one is told in words, never in the database's.
// A household given the number is told too: accounts and households share one number space.
TEST_F(AccountAdd, AnIdGivenElsewhereMeanwhileIsToldInWords)
{
    auto other = otherStation();
    ASSERT_TRUE(other && other->isOpen());
    struct Case {
        const char* name;
        const char* elsewhere;
        const char* givenTo;
    };
    const Case cases[] = {
        {"an account", "INSERT INTO Students (ID, Last, First, Status) VALUES (101, 'Other', 'Bo', 'P1')",
         "another account"},
        {"a household", "INSERT INTO Families (FamilyID, Last, Students) VALUES (101, 'Other', '0:')", "a family"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM Students WHERE ID = 101");
        exec("DELETE FROM Families");
        exec("DELETE FROM History");
        exec("INSERT INTO History (HistoryID, Trans, Amount) VALUES (101, 'L', '2.50')");
        Data& w = open();
        ui().messages.clear();
        ui().questions.clear();
        type(w, "101", "Mine", "Ann");
        ui().answers = {"Add Record"};
        ui().whileAsking = [&](const platform::Question&) {
            ASSERT_TRUE(other->execute(QLatin1String(c.elsewhere))) << other->errorMessage().toStdString();
        };
        w.SaveNew->click();
        ui().whileAsking = nullptr;
        ASSERT_EQ(ui().questions.size(), 1);
        EXPECT_EQ(ui().messages,
                  QStringList{VRN::NumberJustGiven("ID 101", QLatin1String(c.givenTo), "this account")});
        EXPECT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID = 101 AND Last = 'Mine'"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID = 101") +
                      count("SELECT COUNT(*) FROM Families WHERE FamilyID = 101"),
                  1);
        EXPECT_EQ(w.Last->text(), "Mine") << "the form keeps what was typed";
        offscreen::deleteWorkingWindows();
        settle();
    }
}

// A pending entry under an ID that no account holds is no history: the question names it as what
// it is and says which report posts it to the new account; Cancel adds nothing.
TEST_F(AccountAdd, APendingEntryUnderAFreeIdIsAskedAboutAsWhatItIs)
{
    exec("INSERT INTO Meal (MealID, MealName, MealAmt, MealTrans, MealType, MealDate) "
         "VALUES ('8', 'Doe, Jo', '2.50', 1, 'L', '2026-12-16 10:30:00')");
    exec("INSERT INTO Meal (MealID, MealName, MealAmt, MealTrans, MealType, MealDate) "
         "VALUES ('8', 'Doe, Jo', '10', 0, 'D', '2026-12-16 10:31:00')");
    exec("INSERT INTO History (HistoryID, Trans, Amount) VALUES (8, 'L', '2.50')");
    Data& w = open();
    for (const char* answer : {"Cancel", "Add Record"}) {
        SCOPED_TRACE(answer);
        ui().questions.clear();
        type(w, "8", "New", "Nina");
        ui().answers = {QString::fromLatin1(answer)};
        w.SaveNew->click();
        ASSERT_EQ(ui().questions.size(), 1);
        EXPECT_EQ(ui().questions[0].message,
                  "The ID 8 still has 1 history row from an account that was deleted.\r"
                  "The ID 8 has 2 pending entries that no account holds, which the next reports post to the account "
                  "given the ID: a lunch of 2.50 for Doe, Jo, entered 2026-12-16 10:30:00 (charged by the lunch "
                  "report); a deposit of 10.00 for Doe, Jo, entered 2026-12-16 10:31:00 (credited by the deposit "
                  "report).");
        EXPECT_EQ(ui().questions[0].explanation,
                  "If you add this account with this ID, that history will be shown as its own. Choose another ID to "
                  "keep the two apart. If you add this account with this ID, those entries will be posted to it. "
                  "Choose another ID to keep them apart.");
        EXPECT_FALSE(ui().questions[0].message.contains("shows as this account's history"));
        EXPECT_EQ(count("SELECT COUNT(*) FROM Students WHERE ID = 8"), QLatin1String(answer) == "Cancel" ? 0 : 1);
    }
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
}

// Another station holds the families for adding (an import running, a restore): the Add waits a
// bounded time, stores nothing and says so in words, the form keeping what was typed; the next
// Add after the other station ended stores the account.
TEST_F(AccountAdd, AnAddWhileAnotherStationHoldsTheNumbersWaitsABoundedTime)
{
    const int usualWait = VRN::SaveLockWaitMs;
    VRN::SaveLockWaitMs = 300;
    const auto restore = qScopeGuard([&] { VRN::SaveLockWaitMs = usualWait; });
    auto other = otherStation();
    ASSERT_TRUE(other && other->begin());
    ASSERT_TRUE(other->holdForAdding(QStringLiteral("Families")));
    Data& w = open();
    ui().messages.clear();
    type(w, "101", "Mine", "Ann");
    w.SaveNew->click();
    // Told who holds the numbers and what to do, as the data is kept.
    EXPECT_EQ(ui().messages,
              QStringList{(onServer() ? QStringLiteral("Another station is adding, importing or restoring accounts or "
                                                       "families at the moment")
                                      : QStringLiteral("Another program is using the data file")) +
                          QStringLiteral(", so the account 101 could not be added now. The form still holds what you "
                                         "entered: press Add New Record again in a moment.")});
    EXPECT_EQ(count("SELECT count(*) FROM Students WHERE ID = 101"), 0);
    EXPECT_EQ(w.Last->text(), QStringLiteral("Mine"));
    ASSERT_TRUE(other->rollback());
    ui().messages.clear();
    w.SaveNew->click();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM Students WHERE ID = 101"), 1);
}

}  // namespace
