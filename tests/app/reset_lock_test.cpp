/*
 * Drives ResetLock against the lock flag in the Track column of the Students row with ID -1, where
 * -1 means held and 0 means free. Each test sets the flag by SQL, scripts the operator's answer,
 * calls ResetLock and then reads the row back, so that a message alone never passes for a change
 * in the data.
 */
#include "store/store_fixture.h"

namespace {

class ResetLockTest : public StoreFixture {
protected:
    QString track() { return scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")); }
};

TEST_F(ResetLockTest, AsksFirstSayingAnotherStationMayBePostingThenFreesTheLock)
{
    exec(QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1"));
    ui().answers = {QStringLiteral("Cancel")};
    a().ResetLock();
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_TRUE(ui().questions[0].explanation.contains(QStringLiteral("Another station may be posting")));
    EXPECT_EQ(ui().questions[0].buttons.first(), QStringLiteral("Reset Lock"));
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_EQ(track(), QStringLiteral("-1"));

    ui().answers = {QStringLiteral("Reset Lock")};
    a().ResetLock();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Record Lock Cleared."));
    EXPECT_EQ(track(), QStringLiteral("0"));
}

TEST_F(ResetLockTest, OnlyTheMasterStationAndARefusedWriteIsReported)
{
    exec(QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1"));
    a().ActLike = 2;
    a().ResetLock();
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("master station")));
    EXPECT_EQ(track(), QStringLiteral("-1"));

    a().ActLike = 0;
    // The failure is set up only after the test's own UPDATE of Students above, which it would
    // otherwise hit as well.
    failOn(QStringLiteral("UPDATE"), QStringLiteral("Students"));
    ui().answers = {QStringLiteral("Reset Lock")};
    a().ResetLock();
    ASSERT_GE(ui().messages.size(), 2);
    EXPECT_TRUE(ui().messages[ui().messages.size() - 2].contains(QStringLiteral("refused")));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Unable to clear record lock."));
    EXPECT_EQ(track(), QStringLiteral("-1"));
}

}  // namespace
