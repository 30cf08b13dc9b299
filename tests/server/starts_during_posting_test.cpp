// A busy morning on the shared server: while the office posts the day's lunch report and the tills
// scan, stations start (a station switched on late, a program started again). A start on a
// database that lacks nothing takes no lock and waits for no one: the posting goes on, no till
// waits, and nobody is shown a word of the server's.
#include "platform/printer.h"
#include "reports/meal_posting.h"
#include "store/row_table.h"
#include "store/vrn.h"
#include "support/app_fixture.h"
#include "support/child_process.h"
#include "support/server_log.h"
#include "support/station_child.h"
#include "till/till_engine.h"
#include "ui/progress.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace {

using Stations::hear;
using Stations::say;

constexpr int kAccounts = 2000;
constexpr int kLunches = 20000;
constexpr qint64 kFirstAccount = 1001;

// Where the test tells the tills to stop: beside the run's temporary files, named by the database.
QString stopFile(const QString& database)
{
    return QDir::temp().filePath(database + QStringLiteral(".tills-stop"));
}

// Stops the posting once, in the middle of its accounts, until the test says "on": the stations
// start while it holds what it holds.
class PauseInTheMiddle : public ProgressHandle::Display {
public:
    void showState(const ProgressState& state, bool) override
    {
        static bool paused = false;
        if (paused || state.title != QLatin1String("Updating Accounts...") || state.value < 200)
            return;
        paused = true;
        say(QStringLiteral("posting\tin the middle"));
        hear();
    }
};

// The office: posts the lunch report of everything pending when it loaded its list.
class PostingOffice : public Stations::Child {
public:
    int run(const QStringList& args)
    {
        if (!openDatabase(args))
            return 2;
        App& s = a();
        QDir().mkpath(s.ExternalsLocation + QStringLiteral("RptBackup"));
        QDir().mkpath(documentsFolder() + QStringLiteral("/print"));
        s.setPrinter(std::make_unique<platform::PdfPrinter>(documentsFolder() + QStringLiteral("/print")));
        s.RatesLunch[3] = QStringLiteral("2.50");
        s.SchoolName = QStringLiteral("Hill School");
        VectorRowTable list;
        s.RDB->MealLoadReport(QStringLiteral("L"), 0, list);
        ProgressHandle::setDisplayFactory(
            [](ProgressHandle&) -> std::unique_ptr<ProgressHandle::Display> { return std::make_unique<PauseInTheMiddle>(); });
        say(QStringLiteral("ready"));
        hear();
        Stations::sayBackend(s);
        s.Which = QStringLiteral("Lunch Report");
        s.WhichLastReport = 1;
        MealPosting posting;
        posting.reportType = QStringLiteral("Lunch");
        posting.Trans = QStringLiteral("L");
        posting.cTable = &list;
        const bool ran = posting.ContinueMealReport_Action();
        for (QString m : std::as_const(ui().messages))
            say(QStringLiteral("message\t") + m.replace(QLatin1Char('\r'), QStringLiteral(" | ")));
        say(ran ? QStringLiteral("result\tposted") : QStringLiteral("result\tnot posted"));
        say(QStringLiteral("done"));
        return 0;
    }
};

// A till: scans one account after another and writes its visit until the test stops it; a scan
// that took longer than a held row is waited for anywhere in the program is told.
class ScanningTill : public Stations::Child {
public:
    int run(const QStringList& args)
    {
        if (!openDatabase(args))
            return 2;
        App& s = a();
        s.RatesLunch[3] = QStringLiteral("2.50");
        TillEngine till;
        till.Open(TillKind::of(QStringLiteral("L")));
        const QString stop = stopFile(args.value(1));
        const int first = args.value(2).toInt();
        say(QStringLiteral("ready"));
        hear();
        Stations::sayBackend(s);
        qint64 scans = 0;
        for (int k = first; !QFile::exists(stop); k += 7) {
            till.EnterID = QString::number(kFirstAccount + k % kAccounts);
            QElapsedTimer t;
            t.start();
            till.EnterKey();
            till.Flush();
            if (t.elapsed() > VRN::SaveLockWaitMs)
                say(QStringLiteral("slow\ta scan waited %1 ms").arg(t.elapsed()));
            ++scans;
        }
        for (QString m : std::as_const(ui().messages))
            say(QStringLiteral("message\t") + m.replace(QLatin1Char('\r'), QStringLiteral(" | ")));
        say(QStringLiteral("scans\t%1").arg(scans > 0 ? QStringLiteral("some") : QStringLiteral("none")));
        say(QStringLiteral("done"));
        return 0;
    }
};

[[maybe_unused]] const bool registered =
    ChildProcess::add("posting office", [](const QStringList& args) {
        PostingOffice office;
        return office.run(args);
    }) &&
    ChildProcess::add("scanning till", [](const QStringList& args) {
        ScanningTill till;
        return till.run(args);
    });

class StartsDuringPosting : public AppFixture {
protected:
    void SetUp() override
    {
        openNewDataFile();
        ASSERT_TRUE(onServer());
        db::Connection& c = *a().RDB->RBData;
        QVector<db::Params> accounts, lunches;
        for (int i = 0; i < kAccounts; ++i)
            accounts.push_back({kFirstAccount + i, QStringLiteral("Last%1").arg(i)});
        for (int k = 0; k < kLunches; ++k)
            lunches.push_back({QString::number(kFirstAccount + k % kAccounts),
                               QDateTime(QDate(2026, 12, 16), QTime(9, 0)).addSecs(k).toString(
                                   QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                               k});
        ASSERT_TRUE(c.begin());
        ASSERT_TRUE(c.executeEach(QStringLiteral("INSERT INTO Students (ID, Last, First, Balance, Status) VALUES "
                                                 "(?, ?, 'Amy', '100.00', 'P1')"),
                                  accounts));
        ASSERT_TRUE(c.executeEach(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate, TransNumber, "
                                                 "MealName, MealTrans) VALUES ('L', ?, '2.50', ?, ?, 'Amy', 1)"),
                                  lunches));
        ASSERT_TRUE(c.commit());
        // The Pay-1 lunch price, stored as the posting reads it.
        exec(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES ('104', '2.50')"));
        QFile::remove(stopFile(a().RdbDataFile));
    }
    void TearDown() override { QFile::remove(stopFile(a().RdbDataFile)); }
};

TEST_F(StartsDuringPosting, StationsStartingWhileALunchReportPostsAndTillsScanWaitForNoOneAndSayNothing)
{
    const QString database = a().RdbDataFile;
    const QString log = ServerLog::path();
    ASSERT_FALSE(log.isEmpty()) << "the test server's log is not named";
    const qint64 logFrom = ServerLog::end(log);
    Stations::Station office;
    ASSERT_TRUE(office.launch("posting office", true, database));
    Stations::Station tills[2];
    for (int t = 0; t < 2; ++t)
        ASSERT_TRUE(tills[t].launch("scanning till", true, database, {QString::number(t)}));
    office.write(QStringLiteral("go"));
    for (Stations::Station& till : tills)
        till.write(QStringLiteral("go"));
    QSet<QString> backends;
    // The posting stops in the middle of its accounts, holding what it holds.
    for (QString line = office.waitLine(); !line.startsWith(QLatin1String("posting\t")); line = office.waitLine()) {
        ASSERT_FALSE(line.isEmpty()) << "the posting did not begin";
        if (line.startsWith(QLatin1String("backend\t")))
            backends << line.section(QLatin1Char('\t'), 1);
    }

    // Stations start meanwhile, several at the same moment.
    constexpr int kStarting = 4;
    Stations::Station starting[kStarting];
    for (Stations::Station& station : starting)
        ASSERT_TRUE(station.launch("starting station", true, database));
    for (Stations::Station& station : starting)
        station.write(QStringLiteral("go"));
    for (Stations::Station& station : starting) {
        EXPECT_EQ(station.told(), QStringList{QStringLiteral("started")});
        backends << station.backend;
    }

    office.write(QStringLiteral("on"));
    const QStringList posted = office.told();
    QFile stop(stopFile(database));
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    EXPECT_TRUE(posted.contains(QStringLiteral("posted"))) << posted.join('\n').toStdString();
    for (const QString& line : posted)
        EXPECT_TRUE(line == QLatin1String("posted") ||
                    line == QLatin1String("The Meal Report was posted successfully."))
            << line.toStdString();
    for (Stations::Station& till : tills) {
        EXPECT_EQ(till.told(), QStringList{QStringLiteral("some")});
        backends << till.backend;
    }
    backends << office.backend;
    backends.remove(QString());
    EXPECT_EQ(backends.size(), 1 + 2 + kStarting);
    EXPECT_EQ(ServerLog::deadlocks(log, logFrom, backends), std::optional<int>(0));
    // Every lunch of the list was charged once; the tills' visits wait for the next report.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM History WHERE Trans = 'L' AND HistoryID >= ?"), {kFirstAccount}),
              QString::number(kLunches));
}

}  // namespace
