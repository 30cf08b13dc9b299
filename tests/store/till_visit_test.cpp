// The till's entry tells the row it stored and the ID it stored it under, as the till lists them.
#include "store/till_visit.h"
#include "store_fixture.h"

namespace {

class TillVisitEntry : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        addStudent(35, "Renn", "Ada", {{"Status", "P1"}, {"Balance", "20"}});
    }

    // The account called up as the till calls it up, its day count held for the entry to commit.
    TillVisit::Account callUp(const QString& id)
    {
        EXPECT_GE(rdb().GetSingleLunch(id, QStringLiteral("Lunch"), nullptr, true), 1);
        return {rdb().lunchRowKey(), a().Last, a().First};
    }

    TillVisit::Written lunch(const TillVisit::Account& account)
    {
        return TillVisit::addEntry(rdb(), account, QStringLiteral("L"), QStringLiteral("Meal"),
                                   QStringLiteral("Renn, Ada"), 1, QStringLiteral("2026-12-16 11:00:00"), 7, QString());
    }
};

// The entry and the day count of its call-up are stored together; the till is told the entry's row
// and the ID it is stored under.
TEST_F(TillVisitEntry, AnEntryTellsItsRowAndTheIDItIsStoredUnder)
{
    const TillVisit::Written w = lunch(callUp(QStringLiteral("35")));
    EXPECT_FALSE(w.otherAccount);
    EXPECT_EQ(w.accountID, "35");
    EXPECT_EQ(QString::number(w.rowId), scalar("SELECT rowid FROM Meal WHERE MealID = '35' AND TransNumber = 7"));
    EXPECT_FALSE(rdb().holdsDayCounter());
    EXPECT_EQ(students(35, "Extra"), QString::number(a().clock().today().day()) + "::1:");
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
}

// The office renumbers the account between its call-up and the entry. On the server the row id
// outlives the change: the entry is stored under the new ID and says so. In the data file the ID
// is the row: nothing is stored, and the till is told that the row holds no account of the visit.
TEST_F(TillVisitEntry, AnAccountRenumberedSinceItsCallUp)
{
    const TillVisit::Account account = callUp(QStringLiteral("35"));
    ASSERT_TRUE(rdb().EndDayCounter());
    VRN office;
    office.setConnection(otherStation());
    ASSERT_TRUE(office.ChangeAccountID(QStringLiteral("35"), QStringLiteral("1035")));

    // The account's lasting key outlives the change: the entry goes under its new ID.
    const TillVisit::Written w = lunch(account);
    EXPECT_FALSE(w.otherAccount);
    EXPECT_EQ(w.accountID, "1035");
    EXPECT_EQ(QString::number(w.rowId), scalar("SELECT rowid FROM Meal WHERE MealID = '1035'"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Meal"), 1);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
}

}  // namespace
