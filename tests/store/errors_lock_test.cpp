#include "store/account_support.h"
#include "store/store_fixture.h"

namespace {

class ErrorsAndLockTest : public StoreFixture {
protected:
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

TEST_F(ErrorsAndLockTest, AStationOnItsOwnFileIsNeverRefusedAndFreesALeftLockAtStartUp)
{
    if (onServer())
        GTEST_SKIP() << "a station on its own data file";
    // A posting that died left the row held.
    exec(QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1"));
    EXPECT_FALSE(vrn().LockCheck());
    EXPECT_TRUE(vrn().LockSet());
    EXPECT_TRUE(vrn().LockReset());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("0"));

    exec(QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1"));
    vrn().FreeLeftLock();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("0"));
    // Where the row is all there is to ask (no server session), a held row reads as held.
    a().postgres = true;
    exec(QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1"));
    EXPECT_TRUE(vrn().LockCheck());
    vrn().FreeLeftLock();  // never on the shared server
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("-1"));
    a().postgres = false;
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(ErrorsAndLockTest, LockSetReportsARefusedStatementInTheDatabasesWords)
{
    failOn(QStringLiteral("UPDATE"), QStringLiteral("Students"));
    EXPECT_FALSE(vrn().LockSet());
    EXPECT_TRUE(vrn().lockFailed());
    EXPECT_FALSE(vrn().holdsLock());
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("refused"))) << ui().lastMessage().toStdString();
    stopFailing(QStringLiteral("UPDATE"), QStringLiteral("Students"));

    // Once the statement goes through, the lock is taken; one posting at a time on a station too.
    EXPECT_TRUE(vrn().LockSet());
    EXPECT_TRUE(vrn().holdsLock());
    EXPECT_FALSE(vrn().LockSet());
    EXPECT_FALSE(vrn().lockFailed());
    EXPECT_TRUE(vrn().LockReset());
    EXPECT_FALSE(vrn().holdsLock());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("0"));
}

TEST_F(ErrorsAndLockTest, TheLocksReleaseInsideThePostingCommitsOrRollsBackWithIt)
{
    ASSERT_TRUE(vrn().LockSet());
    vrn().SectionBeginPostMeal();
    ASSERT_TRUE(vrn().LockReset());
    EXPECT_TRUE(vrn().holdsLock());  // kept until the posting has ended
    vrn().SectionRollBackPostMeal();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("-1"));

    vrn().SectionBeginPostMeal();
    ASSERT_TRUE(vrn().LockReset());
    vrn().SectionEndPostMeal();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("0"));
    vrn().LockRelease();
    EXPECT_FALSE(vrn().holdsLock());
}

TEST_F(ErrorsAndLockTest, AMissingLockRowIsNoErrorAndIsNeverMadeFromTheAccountBuffer)
{
    exec(QStringLiteral("DELETE FROM Students WHERE ID = -1"));
    a().ID = QStringLiteral("77");
    a().Last = QStringLiteral("Buffer");
    EXPECT_FALSE(vrn().LockCheck());
    EXPECT_TRUE(vrn().LockSet());
    EXPECT_TRUE(vrn().LockReset());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Students")), QStringLiteral("0"));
    EXPECT_EQ(a().ID, QStringLiteral("77"));
    // The schema step brings it back, free.
    vrn().UpdateTables();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("0"));
    EXPECT_TRUE(ui().messages.isEmpty());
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

namespace {

// A writer of several accounts holds the posting lock around its own change. Inside a change that
// is already open it can only count on a lock that change's owner took: taken here, the lock would
// be given back while that change still holds its rows.
TEST_F(ErrorsAndLockTest, APostingLockHoldInsideAnOpenChangeNeedsTheOwnersLock)
{
    const QString track = QStringLiteral("SELECT Track FROM Students WHERE ID = -1");
    {
        const AccountSupport::PostingLockHold hold(vrn());
        EXPECT_TRUE(hold.taken());
        EXPECT_TRUE(vrn().holdsLock());
        EXPECT_EQ(scalar(track), QStringLiteral("-1"));
    }
    EXPECT_FALSE(vrn().holdsLock());
    EXPECT_EQ(scalar(track), QStringLiteral("0"));

    {
        // The owner took the lock before opening its change: the hold inside is the owner's.
        const AccountSupport::PostingLockHold owner(vrn());
        AccountSupport::AtomicChange change(vrn(), QStringLiteral("Owner"));
        const AccountSupport::PostingLockHold inner(vrn());
        EXPECT_TRUE(inner.taken());
        EXPECT_TRUE(change.commit());
    }
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();

    {
        AccountSupport::AtomicChange change(vrn(), QStringLiteral("NoLock"));
        const AccountSupport::PostingLockHold inner(vrn());
        EXPECT_FALSE(inner.taken());
        EXPECT_FALSE(vrn().holdsLock());
    }
    // Said once the change has ended: no box waits for a person while it is open.
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The data file is locked at this time.")))
        << ui().lastMessage().toStdString();
    EXPECT_FALSE(vrn().holdsLock());
    EXPECT_EQ(scalar(track), QStringLiteral("0"));
}

}  // namespace
