// Two stations on one server database, each with a connection of its own, posting at once.
#include "platform/db/pg_connection.h"
#include "store/vrn.h"
#include "support/app_fixture.h"
#include "support/wait.h"

#include <atomic>
#include <barrier>
#include <functional>
#include <ostream>
#include <thread>

// Readable values in failure reports.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

class MultiStation : public AppFixture {
protected:
    void SetUp() override
    {
        openNewDataFile();  // the server database; station one is the program's own store
        ASSERT_TRUE(onServer());
        second = std::make_unique<VRN>();
        second->setConnection(otherStation());
        ASSERT_TRUE(second->isOpen());
    }
    VRN& one() { return *a().RDB; }
    VRN& two() { return *second; }

    // The server process that serves a station's connection.
    static qint64 backendOf(VRN& station)
    {
        auto rows = station.RBData->select(QStringLiteral("SELECT pg_backend_pid()"));
        return rows ? rows->value(0).toLongLong() : 0;
    }

    // Runs a step of one station on a thread of its own, since it has to wait for a row the other
    // station holds; returns once the server shows it waiting (or once it has finished).
    std::thread startWaitingStep(VRN& station, std::function<void()> step, std::atomic<bool>& done)
    {
        const qint64 backend = backendOf(station);
        std::thread t([step = std::move(step), &done] {
            step();
            done = true;
        });
        db::PgConnection watcher;
        EXPECT_TRUE(watcher.connect(testServerParameters(a().RdbDataFile)));
        EXPECT_TRUE(waitUntil([&] {
            auto rows = watcher.select(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ? AND "
                                                      "wait_event_type = 'Lock'"),
                                       {backend});
            return done || (rows && rows->value(0).toLongLong() == 1);
        }));
        return t;
    }

    std::unique_ptr<VRN> second;
};

VRN::MealCharge lunchAt(const char* price)
{
    VRN::MealCharge c;
    c.price = QString::fromLatin1(price);
    c.lunches = 1;
    c.lastTransactionDate = QStringLiteral("2026-12-16");
    return c;
}

TEST_F(MultiStation, BothSeeTheLockFreeButOnlyOneTakesIt)
{
    // Each checks before setting, as the meal report posting does; both find it free.
    EXPECT_FALSE(one().LockCheck());
    EXPECT_FALSE(two().LockCheck());
    EXPECT_TRUE(one().LockSet());
    EXPECT_FALSE(two().LockSet());  // the second is refused
    EXPECT_TRUE(two().LockCheck());
    EXPECT_TRUE(one().LockCheck());

    ASSERT_TRUE(one().LockReset());
    EXPECT_FALSE(two().LockCheck());
    EXPECT_TRUE(two().LockSet());
    EXPECT_FALSE(one().LockSet());
    EXPECT_FALSE(one().lockFailed());  // a refusal, not a database failure
    ASSERT_TRUE(two().LockReset());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("0"));
    EXPECT_TRUE(ui().messages.isEmpty());
}

// A station that dies while it posts (power cut, forced quit) leaves the row held; the server
// ends its session and with it the session lock, and the next station that checks frees the row.
TEST_F(MultiStation, ALockLeftByAStationThatDiedIsFreedByTheNextStation)
{
    ASSERT_TRUE(two().LockSet());
    EXPECT_TRUE(one().LockCheck());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("-1"));
    second->RBData->close();  // station two is gone, its posting unfinished
    EXPECT_TRUE(waitUntil([&] { return !one().LockCheck(); }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("0"));
    EXPECT_TRUE(one().LockSet());
    EXPECT_TRUE(one().LockReset());
    EXPECT_TRUE(ui().messages.isEmpty());
}

// "Reset Lock" at another station while the holder still posts frees the row, but the holder's
// session lock still keeps a second posting out.
TEST_F(MultiStation, AResetWhileTheHolderLivesLetsNoSecondPostingIn)
{
    ASSERT_TRUE(two().LockSet());
    ASSERT_TRUE(one().LockReset());
    EXPECT_FALSE(one().LockCheck());
    EXPECT_FALSE(one().LockSet());
    EXPECT_FALSE(one().lockFailed());
    ASSERT_TRUE(two().LockReset());
    EXPECT_TRUE(one().LockSet());
    EXPECT_TRUE(one().LockReset());
}

TEST_F(MultiStation, AtTheSameMomentExactlyOneTakesTheLock)
{
    constexpr int rounds = 40;
    std::barrier start(2);
    bool won[2][rounds] = {};
    auto station = [&](VRN& vrn, bool* results) {
        for (int r = 0; r < rounds; ++r) {
            start.arrive_and_wait();  // both stations set the lock together
            results[r] = vrn.LockSet();
            start.arrive_and_wait();  // the round is over
            if (results[r])
                vrn.LockReset();      // the winner's posting ends
            start.arrive_and_wait();  // the lock has been freed for the next round
        }
    };
    std::thread t1(station, std::ref(one()), won[0]);
    std::thread t2([&] {
        for (int r = 0; r < rounds; ++r) {
            start.arrive_and_wait();
            won[1][r] = two().LockSet();
            start.arrive_and_wait();
            if (won[1][r])
                two().LockReset();
            start.arrive_and_wait();
        }
    });
    t1.join();
    t2.join();
    for (int r = 0; r < rounds; ++r)
        EXPECT_NE(won[0][r], won[1][r]) << "round " << r;
    EXPECT_TRUE(ui().messages.isEmpty());
}

// A deposit report posts to an account while a meal report's posting holds the same account: the
// deposit waits for the meal posting to end and then adds to what it left.
TEST_F(MultiStation, DepositDuringAMealPostingLosesNeitherChange)
{
    exec(QStringLiteral("INSERT INTO Students (ID, Last, First, Balance, Lunches, Deposit_Total) VALUES "
                        "(101, 'Doe', 'Jo', 10, 3, 30)"));
    one().SectionBeginPostMeal();
    ASSERT_EQ(one().PostStudentMeal(QStringLiteral("101"), lunchAt("2.50")), VRN::PostResult::Posted);

    two().SectionBeginPostDeposit();
    std::atomic<bool> done{false};
    qint64 deposited = -1;
    std::thread deposit = startWaitingStep(
        two(), [&] { deposited = two().PostStudentDeposit(QStringLiteral("101"), QStringLiteral("5.00")); }, done);
    EXPECT_FALSE(done) << "the deposit did not wait for the account the meal posting holds";
    one().SectionEnd();  // the meal report's posting ends
    deposit.join();
    EXPECT_EQ(deposited, 1);
    two().SectionEndPostDeposit();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The deposit report was posted successfully."));

    EXPECT_EQ(scalar(QStringLiteral("SELECT Balance FROM Students WHERE ID = 101")), QStringLiteral("12.5"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Lunches FROM Students WHERE ID = 101")), QStringLiteral("4"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Deposit_Total FROM Students WHERE ID = 101")), QStringLiteral("35"));
    EXPECT_EQ(a().Balance, QStringLiteral("12.50"));  // the deposit's history row gets the balance it left
}

// The other way round, on a family account: the deposit posting holds it, the meal posting waits.
TEST_F(MultiStation, MealPostingDuringADepositPostingLosesNeitherChange)
{
    exec(QStringLiteral("INSERT INTO Families (FamilyID, Last, Students, Family_Amt, Dep_Total) VALUES "
                        "(12, 'Doe', '0', 50, 100)"));
    two().SectionBeginPostDeposit();
    ASSERT_EQ(two().PostFamilyDeposit(QStringLiteral("12"), QStringLiteral("20.00")), 1);

    ASSERT_TRUE(one().LockSet());
    one().SectionBeginPostMeal();
    std::atomic<bool> done{false};
    VRN::PostResult posted = VRN::PostResult::Failed;
    std::thread meal = startWaitingStep(
        one(), [&] { posted = one().PostFamilyMeal(QStringLiteral("12"), QStringLiteral("2.50")); }, done);
    EXPECT_FALSE(done) << "the meal posting did not wait for the family the deposit posting holds";
    two().SectionEnd();
    meal.join();
    EXPECT_EQ(posted, VRN::PostResult::Posted);
    one().SectionEndPostMeal();
    // Said once the lock is given back: no box waits for a person while it is held.
    ASSERT_TRUE(one().LockReset());
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The Meal Report was posted successfully."));

    EXPECT_EQ(scalar(QStringLiteral("SELECT Family_Amt FROM Families WHERE FamilyID = 12")), QStringLiteral("67.5"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Dep_Total FROM Families WHERE FamilyID = 12")), QStringLiteral("120.00"));
    EXPECT_EQ(a().FamBalance, QStringLiteral("67.50"));
}

// Move Money reads balances and writes them as pending entries: while another station posts, it
// is refused with the lock message and moves nothing.
TEST_F(MultiStation, MoveMoneyWaitsForTheLock)
{
    exec(QStringLiteral("INSERT INTO Families (FamilyID, Last, Students, Family_Amt) VALUES (12, 'Doe', '1:101', 0)"));
    exec(QStringLiteral("INSERT INTO Students (ID, Last, First, Balance, FamilyID) VALUES (101, 'Doe', 'Jo', 10, 12)"));
    ASSERT_TRUE(two().LockSet());
    one().MoveMoney();
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The data file is locked at this time."))) << ui().lastMessage().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
    ASSERT_TRUE(two().LockReset());

    one().MoveMoney();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("0"));
    EXPECT_FALSE(one().LockCheck());
}

}  // namespace
