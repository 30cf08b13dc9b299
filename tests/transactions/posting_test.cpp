/*
 * Posts meal charges and deposits to student and family accounts and checks the result in two
 * places: the stored rows and the shared buffer that a() returns. Most tests add rows, begin a
 * meal or deposit section, post, end the section and only then compare the rows. The two places
 * write money differently: after a posting the buffer holds two decimals, such as 5.00, while the
 * row reads back as 5. Posting calls report a missing account through their result, so a test can
 * go on posting in the same section.
 */
#include "transactions_fixture.h"


namespace {

using MealPosting = TransactionsFixture;
using DepositPosting = TransactionsFixture;

// Builds a charge for exactly one lunch. With an empty price the lunch is still counted but
// nothing is taken from the student, which is how the tests post a meal that the family pays.
VRN::MealCharge lunchAt(const char* price)
{
    VRN::MealCharge c;
    c.price = QString::fromLatin1(price);
    c.lunches = 1;
    c.lastTransactionDate = QStringLiteral("2026-12-16");
    return c;
}

TEST_F(MealPosting, StudentRowIsChargedAndCountedInOneUpdate)
{
    // Extra and Deposit_Total are filled only to show that the charge leaves columns it does not
    // own as they were.
    addStudent(101, "Doe", "Jo", {{"Balance", 10.0}, {"Lunches", 4}, {"Extra", "16::1:"}, {"Deposit_Total", 30.0}});
    rdb().SectionBeginPostMeal();
    VRN::MealCharge charge = lunchAt("2.35");
    charge.milks = 1;
    charge.alaCarte = "0.75";
    EXPECT_EQ(rdb().PostStudentMeal("101", charge), VRN::PostResult::Posted);
    rdb().SectionEnd();
    // The à la carte amount does not come out of Balance: 10.00 - 2.35 = 7.65, while the 0.75 is
    // added to its own column.
    EXPECT_EQ(students(101, "Balance"), "7.65");
    EXPECT_EQ(students(101, "Lunches"), "5");
    EXPECT_EQ(students(101, "Milks"), "1");
    EXPECT_EQ(students(101, "Ala_Carte"), "0.75");
    EXPECT_EQ(students(101, "Last_Transaction_Date"), "2026-12-16");
    EXPECT_EQ(students(101, "Extra"), "16::1:");
    EXPECT_EQ(students(101, "Deposit_Total"), "30");
    // The values written are in the buffer for the history row.
    EXPECT_EQ(a().Balance, "7.65");
    EXPECT_EQ(a().Lunches, "5");
}

// Another station charges the same account between this report's load and its posting: both
// charges stay.
TEST_F(MealPosting, AChangeMadeMeanwhileByAnotherStationIsKept)
{
    addStudent(101, "Doe", "Jo", {{"Balance", 10.0}, {"Lunches", 0}});
    addFamily(12, "Doe", "1:101:", {{"Family_Amt", 50.0}});
    // Fills the buffer with the balance of 10.00 and no lunches, which is out of date as soon as
    // the other station writes.
    ASSERT_TRUE(rdb().GetSingleRecord("101"));
    {
        auto other = otherStation();
        ASSERT_TRUE(other);
        ASSERT_TRUE(other->execute("UPDATE Students SET Balance = 7.5, Lunches = 1 WHERE ID = 101"));
        ASSERT_TRUE(other->execute("UPDATE Families SET Family_Amt = 40 WHERE FamilyID = 12"));
    }
    rdb().SectionBeginPostMeal();
    EXPECT_EQ(rdb().PostStudentMeal("101", lunchAt("2.50")), VRN::PostResult::Posted);
    EXPECT_EQ(rdb().PostFamilyMeal("12", "2.50"), VRN::PostResult::Posted);
    rdb().SectionEnd();
    // 7.50 - 2.50 = 5.00, and 1 + 1 = 2 lunches. A charge worked out from the earlier load would
    // store 7.50 and 1, losing the other station's meal.
    EXPECT_EQ(students(101, "Balance"), "5");
    EXPECT_EQ(students(101, "Lunches"), "2");
    EXPECT_EQ(a().Balance, "5.00");
    EXPECT_EQ(scalar("SELECT Family_Amt FROM Families WHERE FamilyID = 12"), "37.5");
    EXPECT_EQ(a().FamBalance, "37.50");
}

// Stored money keeps no trailing zeros: the look-up reads each value as the program moves it, and
// the charge starts from those texts.
TEST_F(MealPosting, TheLookUpReadsMoneyAndCountsAsTheProgramsText)
{
    // The first two fields are stored in the row, loaded is the balance text expected after the
    // look-up, and charged is the text after a 2.50 lunch. The cases cover a dropped trailing
    // zero, a balance already below zero and one that the charge takes below zero.
    struct Case {
        const char* balance;
        const char* lunches;
        const char* loaded;
        const char* charged;
    };
    const Case cases[] = {
        {"40.50", "12", "40.5", "38.00"},
        {"-0.05", "3", "-0.05", "-2.55"},
        {"12.00", "0", "12", "9.50"},
        {"0.10", "7", "0.1", "-2.40"},
    };
    rdb().SectionBeginPostMeal();
    // The condition matches no row, so this runs a write statement inside the section without
    // changing any data.
    exec("DELETE FROM Meal WHERE 1 = 0");  // the posting's first write
    qint64 id = 200;
    for (const Case& c : cases) {
        // Counts up before use, so the cases get accounts 201 to 204 and each one starts from a
        // row of its own.
        ++id;
        addStudent(id, "Doe", "Jo", {{"Balance", QString::fromLatin1(c.balance)}, {"Lunches", QString::fromLatin1(c.lunches)}});
        ASSERT_TRUE(rdb().GetSingleRecordNoPicture(QString::number(id)));
        EXPECT_EQ(a().Balance.toStdString(), c.loaded) << c.balance;
        EXPECT_EQ(a().Lunches.toStdString(), c.lunches);
        EXPECT_EQ(rdb().PostStudentMeal(QString::number(id), lunchAt("2.50")), VRN::PostResult::Posted);
        EXPECT_EQ(a().Balance.toStdString(), c.charged) << c.balance;
        EXPECT_EQ(a().Lunches.toLongLong(), QByteArray(c.lunches).toLongLong() + 1);
    }
    rdb().SectionEnd();
    // Account 202 is the second case: -0.05 - 2.50 = -2.55.
    EXPECT_EQ(students(202, "Balance"), "-2.55");
}

// Inside the posting the look-up just before the charge may stand in for a second read of the row,
// but never once the row may have changed since, nor for another account.
TEST_F(MealPosting, TheChargeStartsFromTheStoredRowAfterTheLookUp)
{
    addStudent(101, "Doe", "Jo", {{"Balance", 10.35}, {"Lunches", 3}, {"Ala_Carte", -0.5}});
    addStudent(102, "Roe", "Al", {{"Balance", -1.05}, {"Lunches", 0}});
    addFamily(12, "Doe", "1:101:", {{"Family_Amt", 20.1}});
    rdb().SectionBeginPostMeal();
    exec("DELETE FROM Meal WHERE 1 = 0");  // the posting's first write, as the report's removal of its entries

    ASSERT_TRUE(rdb().GetSingleRecordNoPicture("101"));
    VRN::MealCharge charge = lunchAt("2.50");
    charge.alaCarte = "0.20";
    EXPECT_EQ(rdb().PostStudentMeal("101", charge), VRN::PostResult::Posted);
    EXPECT_EQ(a().Balance, "7.85");
    // The buffer drops the zero before the point for this amount, -0.50 + 0.20 giving -.30,
    // whereas the stored column reads -0.3 at the end of the test.
    EXPECT_EQ(a().Ala_Carte, "-.30");

    // Changed in between by this very connection.
    ASSERT_TRUE(rdb().GetSingleRecordNoPicture("101"));
    // Makes the look-up stale: the charge must give 5.10 - 1.00 = 4.10 and 9 + 1 = 10 lunches.
    // Starting from the looked-up 7.85 and 4 would give 6.85 and 5.
    exec("UPDATE Students SET Balance = 5.1, Lunches = 9 WHERE ID = 101");
    EXPECT_EQ(rdb().PostStudentMeal("101", lunchAt("1.00")), VRN::PostResult::Posted);
    EXPECT_EQ(a().Balance, "4.10");
    EXPECT_EQ(a().Lunches, "10");

    // The look-up was of another account.
    ASSERT_TRUE(rdb().GetSingleRecordNoPicture("101"));
    // The buffer still describes account 101 with 4.10 and 10 lunches. Account 102 must start from
    // its own row instead: -1.05 - 1.00 = -2.05, with its first lunch.
    EXPECT_EQ(rdb().PostStudentMeal("102", lunchAt("1.00")), VRN::PostResult::Posted);
    EXPECT_EQ(a().Balance, "-2.05");
    EXPECT_EQ(a().Lunches, "1");

    // The family, looked up and then changed, and looked up and charged twice.
    ASSERT_TRUE(rdb().FamilyGet("12"));
    // The same check for a family: 19.00 - 2.50 = 16.50, where the looked-up 20.10 would have led
    // to 17.60.
    exec("UPDATE Families SET Family_Amt = 19 WHERE FamilyID = 12");
    EXPECT_EQ(rdb().PostFamilyMeal("12", "2.50"), VRN::PostResult::Posted);
    EXPECT_EQ(a().FamBalance, "16.50");
    ASSERT_TRUE(rdb().FamilyGet("12"));
    EXPECT_EQ(rdb().PostFamilyMeal("12", "0.25"), VRN::PostResult::Posted);
    // One look-up may serve one charge at most. The first takes 16.50 to 16.25, and the second
    // must start from there to reach 16.00; using the look-up again would end at 16.25 and lose a
    // charge.
    EXPECT_EQ(rdb().PostFamilyMeal("12", "0.25"), VRN::PostResult::Posted);
    EXPECT_EQ(a().FamBalance, "16.00");
    rdb().SectionEnd();

    EXPECT_EQ(students(101, "Balance"), "4.1");
    EXPECT_EQ(students(101, "Lunches"), "10");
    EXPECT_EQ(students(101, "Ala_Carte"), "-0.3");
    EXPECT_EQ(students(102, "Balance"), "-2.05");
    EXPECT_EQ(scalar("SELECT Family_Amt FROM Families WHERE FamilyID = 12"), "16");
}

TEST_F(MealPosting, FamilyPaysTheMealTheStudentKeepsTheCount)
{
    addStudent(101, "Doe", "Jo", {{"Balance", 10.0}, {"Lunches", 1}, {"FamilyID", 12}});
    addFamily(12, "Doe", "1:101:", {{"Family_Amt", 20.0}});
    rdb().SectionBeginPostMeal();
    // The student call does not touch the family, so a family meal takes two calls: this one
    // raises the lunch count and leaves the balance at 10, the next takes 2.50 from the family.
    EXPECT_EQ(rdb().PostStudentMeal("101", lunchAt("")), VRN::PostResult::Posted);
    EXPECT_EQ(rdb().PostFamilyMeal("12", "2.50"), VRN::PostResult::Posted);
    rdb().SectionEnd();
    EXPECT_EQ(students(101, "Balance"), "10");
    EXPECT_EQ(students(101, "Lunches"), "2");
    EXPECT_EQ(scalar("SELECT Family_Amt FROM Families WHERE FamilyID = 12"), "17.5");
}

// A missing account or family is charged nothing; the store asks nothing inside the posting, and
// names what the posting asks about it once it holds nothing any more.
TEST_F(MealPosting, MissingAccountOrFamilyIsNotChargedAndNamedForTheQuestion)
{
    addStudent(101, "Doe", "Jo", {{"Balance", 10.0}, {"Lunches", 1}});
    addStudent(102, "Roe", "Al", {{"Balance", 10.0}, {"Lunches", 1}});
    rdb().SectionBeginPostMeal();
    // A good charge made before the failures, to show at the end that they do not undo it: 10.00 -
    // 1.00 = 9.
    EXPECT_EQ(rdb().PostStudentMeal("102", lunchAt("1.00")), VRN::PostResult::Posted);

    EXPECT_EQ(rdb().PostStudentMeal("555", lunchAt("1.00")), VRN::PostResult::Missing);
    EXPECT_EQ(rdb().unposted().message, "Error happened while posting to student account 555. This student may not exist.");
    EXPECT_EQ(rdb().PostStudentMeal("-1", lunchAt("1.00")), VRN::PostResult::Missing);  // the lock row

    // The student row is written first; the family is missing.
    a().ID = "101";
    // This lunch stays counted even though the family charge after it fails, so the caller is left
    // with a half-posted meal to ask about.
    EXPECT_EQ(rdb().PostStudentMeal("101", lunchAt("")), VRN::PostResult::Posted);
    EXPECT_EQ(rdb().PostFamilyMeal("77", "2.50"), VRN::PostResult::Missing);
    EXPECT_EQ(rdb().unposted().message, "Error happened while posting to family number 77 and the family seems not to exist.");
    EXPECT_TRUE(rdb().unposted().explanation.contains("The student with the family problem is: 101."));
    // A family stored twice cannot be charged: which row would hold the money?
    addFamily(13, "Twice", "0", {{"Family_Amt", 9.0}});
    addFamily(13, "Twice", "0", {{"Family_Amt", 9.0}});
    EXPECT_EQ(rdb().PostFamilyMeal("13", "2.50"), VRN::PostResult::Missing);
    EXPECT_TRUE(rdb().unposted().message.contains("stored more than once"));
    // A deposit refuses the doubled family as well, but reports it as 0 because deposits return a
    // number and not a PostResult.
    EXPECT_EQ(rdb().PostFamilyDeposit("13", "5.00"), 0);
    EXPECT_TRUE(ui().questions.isEmpty());
    // A Missing result neither rolls back nor closes the section; the transaction stays open until
    // SectionEnd, which keeps the charges that succeeded.
    EXPECT_TRUE(a().RDB->RBData->inTransaction());
    rdb().SectionEnd();
    EXPECT_EQ(count("SELECT count(*) FROM Families WHERE FamilyID = 13 AND Family_Amt = 9"), 2);
    EXPECT_EQ(students(101, "Lunches"), "2");
    EXPECT_EQ(students(102, "Balance"), "9");
}

TEST_F(DepositPosting, StudentAndFamilyDeposits)
{
    // One row per call: family and real choose which of the four deposit methods runs. A result of
    // 1 means the account was found, 0 that it was not. The stored fields are what the rows must
    // hold afterwards, with an empty text for a column that was never filled.
    struct Case {
        const char* what;
        bool family;
        bool real;
        const char* id;
        const char* amount;
        qint64 result;
        const char* balance;  // buffer after the call
        const char* total;
        const char* storedBalance;
        const char* storedTotal;
        const char* lastDeposit;
    };
    // A deposit is added to both the balance and the total, so -5.00 turns 3 and 20 into -2 and
    // 15. Text that is no number counts as zero yet still posts: the amounts stay, but the last
    // deposit becomes 0 and the date is set.
    const Case cases[] = {
        {"3 + 12.5", false, true, "101", "12.5", 1, "15.50", "32.50", "15.5", "32.5", "12.5"},
        {"trial changes nothing", false, false, "101", "12.5", 1, "15.50", "32.50", "3", "20", ""},
        {"negative amount", false, true, "101", "-5.00", 1, "-2.00", "15.00", "-2", "15", "-5"},
        {"amount that is no number", false, true, "101", "abc", 1, "3.00", "20.00", "3", "20", "0"},
        {"no such account", false, true, "555", "5.00", 0, "kept", "kept", "3", "20", ""},
        {"no such account, trial", false, false, "555", "5.00", 0, "kept", "kept", "3", "20", ""},
        {"family", true, true, "12", "7.25", 1, "47.25", "7.25", "47.25", "7.25", ""},
        {"family trial", true, false, "12", "7.25", 1, "47.25", "7.25", "40", "", ""},
        {"no such family", true, true, "13", "7.25", 0, "kept", "kept", "40", "", ""},
    };
    for (const Case& c : cases) {
        // Both tables are emptied for each case, so amounts from one case cannot carry into the
        // next.
        exec("DELETE FROM Students");
        exec("DELETE FROM Families");
        addStudent(101, "Doe", "Jo", {{"Balance", 3.0}, {"Deposit_Total", 20.0}, {"Status", "r"}});
        addFamily(12, "Doe", "1:101:", {{"Family_Amt", 40.0}, {"Status", "F"}});
        // A marker that no posting would produce; finding it afterwards proves that a call for a
        // missing account left the buffer alone.
        a().Balance = a().Deposit_Total = a().FamBalance = a().FamDepTotal = "kept";
        rdb().SectionBeginPostDeposit();
        const QString id = QString::fromLatin1(c.id);
        const QString amount = QString::fromLatin1(c.amount);
        qint64 result;
        // The trial methods fill the buffer with the same new amounts as the real ones, 15.50 and
        // 32.50 in the first two cases, but write nothing to the row.
        if (c.family)
            result = c.real ? rdb().PostFamilyDeposit(id, amount) : rdb().PostFamilyDepositTrial(id, amount);
        else
            result = c.real ? rdb().PostStudentDeposit(id, amount) : rdb().PostStudentDepositTrial(id, amount);
        rdb().SectionEnd();
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(c.family ? a().FamBalance : a().Balance, c.balance) << c.what;
        EXPECT_EQ(c.family ? a().FamDepTotal : a().Deposit_Total, c.total) << c.what;
        if (c.family) {
            // Needs no WHERE, since each case stores a single family. For the missing family 13 it
            // therefore checks that family 12 was left alone.
            EXPECT_EQ(scalar("SELECT Family_Amt FROM Families"), c.storedBalance) << c.what;
            EXPECT_EQ(scalar("SELECT Dep_Total FROM Families"), c.storedTotal) << c.what;
            if (c.result == 1) {
                EXPECT_EQ(a().FamStatus, "F") << c.what;
            }
        } else {
            EXPECT_EQ(students(101, "Balance"), c.storedBalance) << c.what;
            EXPECT_EQ(students(101, "Deposit_Total"), c.storedTotal) << c.what;
            EXPECT_EQ(students(101, "Last_Deposit"), c.lastDeposit) << c.what;
            // Only a real deposit to an existing account sets the date; a trial and a missing
            // account leave it empty.
            const bool dated = c.real && c.result == 1;
            EXPECT_EQ(students(101, "Last_Deposit_Date"), dated ? "2026-12-16" : "") << c.what;
            if (c.result == 1) {
                EXPECT_EQ(a().Status, "r") << c.what;
            }
        }
    }
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(DepositPosting, BulkAccountsPostWithoutTouchingAnything)
{
    a().Balance = "1.00";
    a().Status = "P1";
    // No row is added for -4 and no section is begun, yet both calls report success. The values
    // put in the buffer beforehand must survive them.
    EXPECT_EQ(rdb().PostStudentDeposit("-4", "10.00"), 1);
    EXPECT_EQ(rdb().PostStudentDepositTrial("-4", "10.00"), 1);
    EXPECT_EQ(a().Balance, "1.00");
    EXPECT_EQ(a().Status, "P1");
    // The lock row is no account to post to.
    EXPECT_EQ(scalar("SELECT Balance FROM Students WHERE ID = -1"), "");
}

}  // namespace
