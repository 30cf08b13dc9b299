#include "meal_report_fixture.h"

#include "platform/db/sqlite_connection.h"
#include "platform/text_lines.h"
#include "reports/meal_report_files.h"
#include "ui/progress.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using MealPostingKill = MealReportFixture;

// Ends the process, as a power cut would, when the posting reaches one entry.
class KillAtEntry : public ProgressHandle::Display {
public:
    explicit KillAtEntry(qint64 at) : m_at(at) {}
    void showState(const ProgressState& state, bool) override
    {
        if (state.title == QLatin1String("Updating Accounts...") && state.value >= m_at)
            ::kill(::getpid(), SIGKILL);
    }

private:
    qint64 m_at;
};

// A large report posted in a child process that is killed part-way: the reopened data file holds
// none of the posting, and balances, history, summaries and pending entries agree.
TEST_F(MealPostingKill, KilledPartWayTheDataFileHoldsNoneOfThePosting)
{
    if (onServer())
        GTEST_SKIP() << "the data file's own recovery; a station killed while posting on the server is tested "
                        "with the stations' processes";
    exec("BEGIN");
    for (int id = 1000; id < 1300; ++id)
        addStudent(id, "Doe", "Jo", {{"Balance", "50.00"}, {"Status", "P1"}});
    for (int i = 0; i < 3000; ++i)
        sale(QString::number(1000 + i % 300), i % 4 == 3 ? "2" : "1");
    exec("COMMIT");
    const QString before = state();
    const QString file = programFile("ZRD2011.vrn");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child posts on a connection of its own and dies at entry 1,500.
        auto own = std::make_unique<db::SqliteConnection>();
        if (!own->open(file, false, {}))
            ::_exit(3);
        a().RDB->RBData = std::move(own);
        ProgressHandle::setDisplayFactory(
            [](ProgressHandle&) -> std::unique_ptr<ProgressHandle::Display> { return std::make_unique<KillAtEntry>(1500); });
        // The real last report file, written before the closing message waits for anyone.
        struct FilingPosting : RecordingPosting {
            QString SaveMeal(qint64 n) override { return MealReportFiles::SaveMeal(*this, n); }
        } p;
        load(p);
        p.ContinueMealReport_Action();
        ::_exit(4);  // the posting ended without reaching the entry: the test fails below
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit code " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    // Reopened as the program starts: the row the killed run left held is freed, since on its own
    // data file no other station can be posting.
    a().RDB->CloseNewData();
    a().RDB->OpenNewData();
    ASSERT_TRUE(a().RDB->isOpen());
    EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(scalar("SELECT Track FROM Students WHERE ID = -1"), "-1");
    a().finishOpen();
    EXPECT_EQ(scalar("SELECT Track FROM Students WHERE ID = -1"), "0");
    EXPECT_EQ(state(), before);
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), "3000");
    EXPECT_EQ(scalar("SELECT count(*) FROM History"), "0");

    // The same report, posted to its end, is whole.
    RecordingPosting p;
    load(p);
    ASSERT_TRUE(p.ContinueMealReport_Action());
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), "0");
    EXPECT_EQ(scalar("SELECT count(*) FROM History"), "3000");
    EXPECT_EQ(scalar("SELECT count(*) FROM Summaries"), "1");
    // 2,250 lunches at 2.50 and 750 milks at .35 came off 300 balances of 50.00.
    EXPECT_EQ(scalar("SELECT sum(Balance) FROM Students WHERE ID > 0"), QString::number(15000 - 5625 - 262.5));
}

// Ends the process at the moment the posting has been committed, before anything else runs.
class KillAfterCommitUi : public ScriptedUi {
public:
    void message(const QString& text) override
    {
        if (text.contains(QLatin1String("posted successfully")))
            ::kill(::getpid(), SIGKILL);
        ScriptedUi::message(text);
    }
};

// The lock's release is part of the posting's commit: a run killed right after it leaves the
// posting in the data file and the lock free, so the next run starts without anyone's help.
TEST_F(MealPostingKill, KilledRightAfterTheCommitTheLockIsFree)
{
    if (onServer())
        GTEST_SKIP() << "the data file's own lock row; the server's lock is a session lock, freed with a station "
                        "that dies (tested with the stations' processes)";
    for (int id = 1000; id < 1010; ++id) {
        addStudent(id, "Doe", "Jo", {{"Balance", "50.00"}, {"Status", "P1"}});
        sale(QString::number(id), "1");
    }
    const QString file = programFile("ZRD2011.vrn");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto own = std::make_unique<db::SqliteConnection>();
        if (!own->open(file, false, {}))
            ::_exit(3);
        a().RDB->RBData = std::move(own);
        a().setUi(std::make_unique<KillAfterCommitUi>());
        // The real last report file, written before the closing message waits for anyone.
        struct FilingPosting : RecordingPosting {
            QString SaveMeal(qint64 n) override { return MealReportFiles::SaveMeal(*this, n); }
        } p;
        load(p);
        p.ContinueMealReport_Action();
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit code " << WEXITSTATUS(status);

    auto reopened = std::make_unique<db::SqliteConnection>();
    ASSERT_TRUE(reopened->open(file, false, {}));
    a().RDB->RBData = std::move(reopened);
    EXPECT_EQ(scalar("SELECT count(*) FROM History"), "10");
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), "0");
    EXPECT_EQ(scalar("SELECT Track FROM Students WHERE ID = -1"), "0");
    // The posted report left its file for a printout later.
    const QStringList reports = QDir(a().ExternalsLocation + "Lunch").entryList(QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(TextLines::read(a().ExternalsLocation + "Lunch/" + reports[0])->value(3), "Lunch Report");
}

}  // namespace
