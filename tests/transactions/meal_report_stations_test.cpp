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
    exec("INSERT INTO Prefs (PNumber, PValue) VALUES ('104', '2.50')");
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
    // In this one program the second station's refusal is said once the first has let go.
    EXPECT_TRUE(secondMessages.isEmpty()) << secondMessages.join('|').toStdString();
    ASSERT_FALSE(ui().messages.isEmpty());
    // One refusal, in one text, on either back end.
    EXPECT_TRUE(ui().shown("The data file is locked at this time.")) << ui().messages.join('|').toStdString();
    EXPECT_FALSE(ui().shown("unable to lock")) << ui().messages.join('|').toStdString();
    EXPECT_TRUE(ui().shown("The Meal Report was posted successfully."));
    EXPECT_EQ(count("SELECT count(*) FROM History"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM Meal"), 0);
    EXPECT_EQ(students(102, "Balance"), "7.5");
    EXPECT_EQ(scalar("SELECT Track FROM Students WHERE ID = -1"), "0");
}

// One meal kind as its report is opened.
struct MealKind {
    const char* code;   // MealReport.Trans
    const char* type;   // MealReport.reportType
    const char* which;  // App.Which
    qint64 last;        // App.WhichLastReport
};

bool post(VectorRowTable& list, const MealKind& k)
{
    App& s = app();
    s.Which = QString::fromLatin1(k.which);
    s.WhichLastReport = k.last;
    MealPosting p;
    p.reportType = QString::fromLatin1(k.type);
    p.Trans = QString::fromLatin1(k.code);
    p.cTable = &list;
    return p.ContinueMealReport_Action();
}

// Station two opens its report, station one posts part of the same entries, station two presses
// CONTINUE: it charges only the entries still pending, says which it left, and what is pending
// now. A list of nothing but entries posted elsewhere posts nothing at all.
TEST_F(MealReportStations, AListLoadedBeforeAnotherStationPostedChargesOnlyWhatIsStillPending)
{
    App& s = a();
    s.ExternalsLocation = documentsFolder() + QStringLiteral("/ZRExternals/");
    QDir().mkpath(s.ExternalsLocation);
    s.RatesLunch[3] = "2.50";
    s.RatesBreak[3] = "1.25";
    s.RatesSnack[3] = "0.75";
    exec("INSERT INTO Prefs (PNumber, PValue) VALUES ('104', '2.50'), ('114', '1.25'), ('134', '0.75')");
    const MealKind kinds[] = {{"L", "Lunch", "Lunch Report", 1},
                              {"B", "BreakFast", "Breakfast Report", 2},
                              {"S", "Snack", "Snack Report", 3}};
    qint64 base = 100;
    for (const MealKind& k : kinds) {
        SCOPED_TRACE(k.which);
        base += 100;
        for (qint64 id = base; id < base + 3; ++id) {
            addStudent(id, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
            addEntry(k.code, QString::number(id), "Meal", QStringLiteral("2026/12/16 %1").arg(id), id, "Doe, Jo", 1);
        }
        const auto balance = [&](qint64 id) { return CentsValue(students(id, "Balance")); };
        const QString price = k.code == QLatin1String("L") ? "2.50" : k.code == QLatin1String("B") ? "1.25" : "0.75";
        const qint64 charged = 1000 - CentsValue(price);

        VectorRowTable stale;  // station two's list
        rdb().MealLoadReport(k.code, 0, stale);
        ASSERT_EQ(stale.rowCount(), 3);
        VectorRowTable first;  // station one posts the first entry only
        rdb().MealLoadReport(k.code, 0, first);
        ASSERT_TRUE(first.takeRow(2) && first.takeRow(1));
        ASSERT_TRUE(post(first, k));
        EXPECT_EQ(balance(base), charged);
        // A till adds an entry after both lists were loaded: neither report's.
        addEntry(k.code, QString::number(base + 1), "Meal", "2026/12/16 late", 9, "Doe, Jo", 1);
        ui().messages.clear();

        ASSERT_TRUE(post(stale, k));
        EXPECT_EQ(ui().messages.size(), 1);
        const QString closing = ui().lastMessage();
        EXPECT_TRUE(closing.startsWith("The Meal Report was posted successfully.\r1 entry had been posted at another "
                                       "station and was not charged again: # " + QString::number(base) + " Doe, Jo.\r1 entry of "
                                       "this kind is still pending."))
            << closing.toStdString();
        for (qint64 id = base; id < base + 3; ++id)
            EXPECT_EQ(balance(id), charged) << id;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID >= %1 AND HistoryID < %2")
                            .arg(base).arg(base + 3)),
                  3);
        EXPECT_EQ(scalar("SELECT MealDate FROM Meal WHERE MealType = ?", {k.code}), "2026/12/16 late");

        // Both stations list the late entry; one posts it, the other finds nothing left to post.
        VectorRowTable late, lateToo;
        rdb().MealLoadReport(k.code, 0, late);
        rdb().MealLoadReport(k.code, 0, lateToo);
        ASSERT_TRUE(post(late, k));
        const QString before = dump("Students") + dump("History") + dump("Summaries") + dump("Meal");
        ui().messages.clear();
        ASSERT_TRUE(post(lateToo, k));
        EXPECT_EQ(ui().messages, QStringList{"1 entry had been posted at another station and was not charged again: # " +
                                             QString::number(base + 1) +
                                             " Doe, Jo.\rNo entry of this report was still pending, so nothing was posted."});
        EXPECT_EQ(dump("Students") + dump("History") + dump("Summaries") + dump("Meal"), before);
        EXPECT_EQ(scalar("SELECT Track FROM Students WHERE ID = -1"), "0");
    }
}

// An entry posted at another station whose account the office renumbered since (after that
// posting, or before it): its history is under the account's number now, and the stale list's
// closing message tells it as posted there, not as voided, deleted or cleared.
TEST_F(MealReportStations, AnEntryPostedElsewhereIsToldSoAfterItsAccountWasRenumbered)
{
    App& s = a();
    s.ExternalsLocation = documentsFolder() + QStringLiteral("/ZRExternals/");
    QDir().mkpath(s.ExternalsLocation);
    s.RatesLunch[3] = "2.50";
    exec("INSERT INTO Prefs (PNumber, PValue) VALUES ('104', '2.50')");
    const MealKind lunch{"L", "Lunch", "Lunch Report", 1};
    for (const bool renumberFirst : {false, true}) {
        SCOPED_TRACE(renumberFirst ? "renumbered before the posting" : "renumbered after the posting");
        exec("DELETE FROM Meal");
        exec("DELETE FROM History");
        exec("DELETE FROM Students WHERE ID > 0");
        addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
        addStudent(102, "Roe", "Al", {{"Balance", "10.00"}, {"Status", "P1"}});
        addEntry("L", "101", "Meal", "2026/12/16 1", 1, "Doe, Jo", 1);
        addEntry("L", "102", "Meal", "2026/12/16 2", 2, "Roe, Al", 1);
        VectorRowTable stale;  // station two's list
        rdb().MealLoadReport("L", 0, stale);
        VectorRowTable first;  // station one posts Jo Doe's entry only
        rdb().MealLoadReport("L", 0, first);
        ASSERT_TRUE(first.takeRow(1));
        if (renumberFirst) {
            ASSERT_TRUE(rdb().ChangeAccountID("101", "191"));
        }
        ASSERT_TRUE(post(first, lunch));
        if (!renumberFirst) {
            ASSERT_TRUE(rdb().ChangeAccountID("101", "191"));
        }
        ASSERT_EQ(count("SELECT count(*) FROM History WHERE HistoryID = 191"), 1);
        ui().messages.clear();

        ASSERT_TRUE(post(stale, lunch));
        EXPECT_TRUE(ui().lastMessage().startsWith(
            "The Meal Report was posted successfully.\r1 entry had been posted at another station and was not charged "
            "again: # 101 Doe, Jo."))
            << ui().lastMessage().toStdString();
        EXPECT_EQ(CentsValue(students(191, "Balance")), 750);
        EXPECT_EQ(CentsValue(students(102, "Balance")), 750);
    }
}

// A charge the database refuses (on the server: a wait for the row given up) never leaves a
// history row without its charge: the whole posting is undone and not called a success.
TEST_F(MealReportStations, AChargeTheDatabaseRefusesUndoesTheWholePosting)
{
    App& s = a();
    s.ExternalsLocation = documentsFolder() + QStringLiteral("/ZRExternals/");
    QDir().mkpath(s.ExternalsLocation);
    s.RatesLunch[3] = "2.50";
    exec("INSERT INTO Prefs (PNumber, PValue) VALUES ('104', '2.50')");
    for (int id = 101; id <= 103; ++id) {
        addStudent(id, "Doe", "Jo", {{"Balance", 10.0}, {"Status", "P1"}});
        addEntry("L", QString::number(id), "Meal", "2026/12/16", id, "Doe, Jo", 1);
    }
    if (onServer()) {
        exec("CREATE FUNCTION refuse_charge() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
             "LANGUAGE plpgsql");
        exec("CREATE TRIGGER refuse BEFORE UPDATE ON Students FOR EACH ROW WHEN (NEW.ID = 102 AND NEW.Lunches IS "
             "DISTINCT FROM OLD.Lunches) EXECUTE FUNCTION refuse_charge()");
    } else {
        exec("CREATE TRIGGER refuse BEFORE UPDATE ON Students WHEN NEW.ID = 102 AND NEW.Lunches IS NOT OLD.Lunches "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    const QString before = dump("Students") + dump("History") + dump("Summaries") + dump("Meal");
    VectorRowTable list;
    rdb().MealLoadReport("L", 0, list);

    ASSERT_TRUE(post(list, {"L", "Lunch", "Lunch Report", 1}));

    EXPECT_FALSE(ui().shown("The Meal Report was posted successfully."));
    EXPECT_TRUE(ui().shown("Error happened in PostMeal."));
    EXPECT_EQ(dump("Students") + dump("History") + dump("Summaries") + dump("Meal"), before);
    EXPECT_EQ(scalar("SELECT Track FROM Students WHERE ID = -1"), "0");
}

}  // namespace
