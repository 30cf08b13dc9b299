#include "store/vrn.h"
#include "support/app_fixture.h"

namespace {

class ErrorsAndLockTest : public AppFixture {
protected:
    void SetUp() override { openNewDataFile(); }
    VRN& vrn() { return *a().RDB; }
};

TEST(ErrorReport, Texts)
{
    EXPECT_EQ(VRN::routineReport(QStringLiteral("DeleteMeal"), 1, 1, QStringLiteral("M")),
              QStringLiteral("there is an error in :DeleteMeal\rerror number: 1\rlocation: 1\rMessage: M"));
    EXPECT_EQ(VRN::routineReport(QString(), -1, -7, QString()),
              QStringLiteral("there is an error in :\rerror number: -1\rlocation: -7\rMessage: "));
    EXPECT_EQ(VRN::stepReport(QStringLiteral("Restoring records."), 19, QString()),
              QStringLiteral("Error: Restoring records.\rError: 19\r"));
}

TEST_F(ErrorsAndLockTest, ReportsShowTheLastFailureUntilTheNextStatement)
{
    EXPECT_FALSE(vrn().CheckError1(QStringLiteral("x"), 1));
    EXPECT_FALSE(vrn().CheckDatabaseError(QStringLiteral("Truncating records.")));
    EXPECT_TRUE(ui().messages.isEmpty());

    vrn().RBData->execute(QStringLiteral("DELETE FROM NoSuchTable"));
    vrn().CheckError(QStringLiteral("DeleteMeal"), 4);
    vrn().CheckError(QStringLiteral("DeleteMeal"), 4);
    ASSERT_EQ(ui().messages.size(), 2);
    EXPECT_EQ(ui().messages[0], ui().messages[1]);
    EXPECT_TRUE(ui().messages[0].startsWith(QStringLiteral("there is an error in :DeleteMeal\rerror number: 1\rlocation: 4\rMessage: ")));
    EXPECT_TRUE(vrn().CheckError1(QStringLiteral("r"), 2));
    EXPECT_TRUE(vrn().CheckDatabaseError(QStringLiteral("Restoring records.")));
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("Error: Restoring records.\rError: 1\r")));

    vrn().RBData->execute(QStringLiteral("DELETE FROM Meal"));
    const int shown = ui().messages.size();
    vrn().CheckError(QStringLiteral("ok"), 1);
    EXPECT_EQ(ui().messages.size(), shown);
}

TEST_F(ErrorsAndLockTest, LockIsTestedOnlyOnTheServerAndTakenInOneStep)
{
    // Local mode: never held, no statement needed.
    exec(QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1"));
    const bool server = a().postgres;
    a().postgres = false;
    EXPECT_FALSE(vrn().LockCheck());

    a().postgres = true;  // the lock is tested on the shared server
    EXPECT_TRUE(vrn().LockCheck());
    EXPECT_FALSE(vrn().LockSet());  // already held: another station's posting
    ASSERT_TRUE(vrn().LockReset());
    EXPECT_FALSE(vrn().LockCheck());
    exec(QStringLiteral("UPDATE Students SET Track = 5 WHERE ID = -1"));
    EXPECT_FALSE(vrn().LockCheck());
    exec(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1"));
    EXPECT_TRUE(vrn().LockSet());
    EXPECT_TRUE(vrn().LockCheck());
    EXPECT_TRUE(vrn().LockReset());

    // A missing lock row reads as free and is never made from the account buffer.
    exec(QStringLiteral("DELETE FROM Students WHERE ID = -1"));
    a().ID = QStringLiteral("77");
    a().Last = QStringLiteral("Buffer");
    EXPECT_FALSE(vrn().LockCheck());
    EXPECT_FALSE(vrn().LockSet());
    EXPECT_TRUE(vrn().LockReset());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Students")), QStringLiteral("0"));
    EXPECT_EQ(a().ID, QStringLiteral("77"));
    // The schema step brings it back, free.
    vrn().UpdateTables();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("0"));
    EXPECT_TRUE(ui().messages.isEmpty());
    a().postgres = server;
}

TEST_F(ErrorsAndLockTest, PostingTransactionsHaveOneOwner)
{
    vrn().SectionBeginPostMeal();
    exec(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('1')"));
    vrn().SectionRollBackPostDeposit();  // either set's rollback undoes the open posting
    vrn().SectionRollBackPostMeal();     // nothing open any more: no error, no message
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
    EXPECT_TRUE(ui().messages.isEmpty());

    vrn().SectionBeginPostDeposit();
    exec(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('2')"));
    vrn().SectionEndPostDeposit();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The deposit report was posted successfully."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("1"));

    vrn().SectionBeginPostMeal();
    vrn().SectionEndPostMeal();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The Meal Report was posted successfully."));

    // An end with nothing open says the report may not have been posted.
    vrn().SectionEndPostMeal();
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The Meal Report may not have been posted corectly.")));
    const int shown = ui().messages.size();
    vrn().SectionEnd();  // silent either way
    EXPECT_EQ(ui().messages.size(), shown);
}

}  // namespace
