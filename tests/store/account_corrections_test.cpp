/*
 * Checks that corrections to an account's running figures are saved together with a history row
 * for each, or not at all. Each test passes a list of corrections to
 * RecordCorrections::saveAccount through the fixture's helpers, then reads Students and History
 * directly. The result tells a saved correction from a failed one and from an account that no
 * longer exists.
 */
#include "store_fixture.h"

#include "store/record_corrections.h"

namespace {

class AccountCorrectionsStore : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        addStudent(12, QStringLiteral("Lee"), QStringLiteral("Ann"),
                   {{"Balance", 12.5}, {"Lunches", 40}, {"Deposit_Total", 80}, {"Last_Deposit_Date", "2026-12-01"},
                    {"Status", "F"}});
    }
    using C = VRN::AccountCorrection;
    VRN::FormSaved::Result save(qint64 id, const QVector<C>& corrections)
    {
        return corrections_(id, corrections).result;
    }
    // An account that is not found is passed on with key 0 instead of stopping here, so that
    // saveAccount itself has to report it as missing.
    VRN::FormSaved corrections_(qint64 id, const QVector<C>& corrections)
    {
        return RecordCorrections::saveAccount(rdb(), rdb().AccountKey(id).value_or(0), id, corrections,
                                              VRN::OnChangedElsewhere::Ask);
    }
};

TEST_F(AccountCorrectionsStore, WritesOnlyTheListedColumnsWithTheirRowsTogether)
{
    // Another station posts to the account after the window loaded it: the untouched columns keep
    // what it wrote.
    exec(QStringLiteral("UPDATE Students SET Balance = 9.75, Deposit_Total = 95 WHERE ID = 12"));
    // Each correction gives the column, the history code, the new value, the amount text for the
    // history and the value held before. The other station changed neither of these two columns.
    ASSERT_EQ(corrections_(12, {C{"Lunches", "CL", qint64(38), "38", "40"},
                                C{"Last_Deposit_Date", "CLD", QStringLiteral(""), QStringLiteral(""), "2026-12-01"}})
                  .result,
              VRN::FormSaved::Saved);
    EXPECT_EQ(students(12, QStringLiteral("Lunches")), QStringLiteral("38"));
    EXPECT_EQ(students(12, QStringLiteral("Last_Deposit_Date")), QString());
    EXPECT_EQ(students(12, QStringLiteral("Balance")), QStringLiteral("9.75"));
    EXPECT_EQ(students(12, QStringLiteral("Deposit_Total")), QStringLiteral("95"));
    // The four fields must hold empty text: a null would not match = '' and the count would fall
    // below 2.
    const QString rows = scalar(
        QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 12 AND TransNumber = 0 AND Balance = '' AND "
                       "MealDate = '' AND AlaCarte = '' AND Eligibility = '' AND TransDate = '2026-12-16 10:30:00'"));
    EXPECT_EQ(rows, QStringLiteral("2"));
    // Only the first row is looked at, so the two sort directions read the first and the last of
    // the two rows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Trans || '=' || Amount FROM History ORDER BY rowid")), QStringLiteral("CL=38"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Trans || '=' || Amount FROM History ORDER BY rowid DESC")), QStringLiteral("CLD="));
}

TEST_F(AccountCorrectionsStore, AFailureOrAMissingAccountChangesNothing)
{
    // The history row cannot be written, so the new balance must be taken back too.
    failOn(QStringLiteral("INSERT"), QStringLiteral("History"));
    EXPECT_EQ(save(12, {C{"Balance", "CBA", QStringLiteral("20.00"), "20.00", "12.5"}}), VRN::FormSaved::Failed);
    EXPECT_TRUE(ui().shown(QStringLiteral("AddMealDepositHistoryRecord")));
    EXPECT_EQ(students(12, QStringLiteral("Balance")), QStringLiteral("12.5"));
    EXPECT_FALSE(a().RDB->RBData->inTransaction());
    // Lifted so that the refusals below come from the store's own checks and not from the forced
    // failure.
    stopFailing(QStringLiteral("INSERT"), QStringLiteral("History"));

    exec(QStringLiteral("DELETE FROM Students WHERE ID = 12"));
    EXPECT_EQ(save(12, {C{"Balance", "CBA", QStringLiteral("20.00"), "20.00", "12.5"}}), VRN::FormSaved::Missing);
    EXPECT_TRUE(ui().shown(QStringLiteral("There is no account with the ID 12 any more.")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), 0);

    // Only the running figures can be corrected here.
    addStudent(13, QStringLiteral("Kim"), QStringLiteral("Bo"));
    EXPECT_EQ(save(13, {C{"Status", "CS", QStringLiteral("P"), "P", {}}}), VRN::FormSaved::Failed);
    // The column has to match a permitted name as a whole; a text that merely contains one is
    // refused.
    EXPECT_EQ(save(13, {C{"Lunches = 1, Balance", "CL", qint64(1), "1", {}}}), VRN::FormSaved::Failed);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), 0);
}

}  // namespace
