#include "transactions_fixture.h"

#include "platform/db/sqlite_connection.h"
#include "reports/meal_posting.h"
#include "ui/progress.h"

#include <QDir>
#include <functional>

namespace {

using MealReportStations = TransactionsFixture;

// Runs a step when the posting reaches an entry, from inside the posting run.
class AtEntry : public ProgressHandle::Display {
public:
    AtEntry(qint64 at, std::function<void()> step) : m_at(at), m_step(std::move(step)) {}
    void showState(const ProgressState& state, bool) override
    {
        if (!m_done && state.title == QLatin1String("Updating Accounts...") && state.value >= m_at) {
            m_done = true;
            m_step();
        }
    }

private:
    qint64 m_at;
    std::function<void()> m_step;
    bool m_done = false;
};

// Two stations press CONTINUE at once: the second is refused while the first posts, and the
// first posting is whole.
TEST_F(MealReportStations, ASecondStationPostingAtOnceIsRefused)
{
    App& s = a();
    s.ExternalsLocation = documentsFolder() + QStringLiteral("/ZRExternals/");
    QDir().mkpath(s.ExternalsLocation);
    s.RatesLunch[3] = "2.50";
    s.Which = "Lunch Report";
    s.WhichLastReport = 1;
    for (int id = 101; id <= 103; ++id) {
        addStudent(id, "Doe", "Jo", {{"Balance", 10.0}, {"Status", "P1"}});
        addEntry("L", QString::number(id), "Meal", "2026/12/16", id, "Doe, Jo", 1);
    }
    // The second station's own connection to the same data.
    std::unique_ptr<db::Connection> second;
    if (onServer()) {
        auto pg = std::make_unique<db::PgConnection>();
        ASSERT_TRUE(pg->connect(testServerParameters(s.RdbDataFile)));
        second = std::move(pg);
    } else {
        auto file = std::make_unique<db::SqliteConnection>();
        ASSERT_TRUE(file->open(programFile("ZRD2011.vrn")));
        second = std::move(file);
    }

    VectorRowTable firstList, secondList;
    rdb().MealLoadReport("L", 0, firstList);
    rdb().MealLoadReport("L", 0, secondList);
    bool refused = false;
    QStringList secondMessages;
    ProgressHandle::setDisplayFactory([&](ProgressHandle&) -> std::unique_ptr<ProgressHandle::Display> {
        return std::make_unique<AtEntry>(1, [&] {
            std::swap(rdb().RBData, second);
            const int shown = ui().messages.size();
            MealPosting other;
            other.reportType = "Lunch";
            other.Trans = "L";
            other.cTable = &secondList;
            refused = !other.ContinueMealReport_Action();
            secondMessages = ui().messages.mid(shown);
            std::swap(rdb().RBData, second);
        });
    });
    MealPosting first;
    first.reportType = "Lunch";
    first.Trans = "L";
    first.cTable = &firstList;
    EXPECT_TRUE(first.ContinueMealReport_Action());
    ProgressHandle::setDisplayFactory({});

    EXPECT_TRUE(refused);
    ASSERT_FALSE(secondMessages.isEmpty());
    if (onServer())
        EXPECT_TRUE(secondMessages.last().startsWith("The data file is locked at this time.")) << secondMessages.last().toStdString();
    else
        EXPECT_TRUE(secondMessages.last().startsWith("I'm unable to lock the data file")) << secondMessages.last().toStdString();
    EXPECT_TRUE(ui().shown("The Meal Report was posted successfully."));
    EXPECT_EQ(count("SELECT count(*) FROM History"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM Meal"), 0);
    EXPECT_EQ(students(102, "Balance"), "7.5");
    EXPECT_EQ(scalar("SELECT Track FROM Students WHERE ID = -1"), "0");
}

}  // namespace
