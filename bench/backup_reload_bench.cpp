// Reloading a lunch report backup of 600 entries against a school's year of history, on both back
// ends: before a reloaded backup charges anything, the posting looks for each entry's posting in
// the History (by its moment and kind, under any number) and among the pending entries, under the
// posting lock while every station's posting waits. Half the listed lunches were posted already,
// so the look-up finds real matches as well as misses.
//  - BM_ReloadMealBackup/datafile: the whole CONTINUE of the reloaded backup on a copy of a data
//    file with 1,000,000 history rows (the list checked, the rest charged, the report written).
//  - BM_ReloadMealBackupCheck/datafile and /server: the check alone, inside a transaction that is
//    rolled back, on the data file and on the run's test server holding 200,000 history rows
//    (LUNCHROOM_PGTEST_ENV; skipped without one).
#include "app/app.h"
#include "bench_server.h"
#include "server_data.h"
#include "bench_size.h"
#include "file_posting.h"
#include "school_file.h"
#include "store/server_schema.h"
#include "store/vrn.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using SchoolFile::kAccounts;
using SchoolFile::kFirstId;

int fileHistoryRows()
{
    return BenchSize::of(1000000, 2000);
}
int serverHistoryRows()
{
    return BenchSize::of(200000, 2000);
}
int listed()
{
    return BenchSize::of(600, 60);
}

// A silent Ui that keeps the last message, for the error of a run that went wrong.
class NotedUi : public platform::NullUi {
public:
    NotedUi() : NullUi(true) {}
    void message(const QString& text) override { last = text; }
    QString last;
};

NotedUi*& noted()
{
    static NotedUi* ui = nullptr;
    return ui;
}

void setUpReload(const QString& folder)
{
    SchoolFile::plainApp(folder);
    App& a = app();
    auto ui = std::make_unique<NotedUi>();
    noted() = ui.get();
    a.setUi(std::move(ui));
    QDir(folder).mkpath(QStringLiteral("Documents/ZRExternals"));
    a.ExternalsLocation = folder + QStringLiteral("/Documents/ZRExternals/");
    a.RatesLunch[3] = QStringLiteral("2.50");
    a.RatesMilk[3] = QStringLiteral(".50");
    a.Which = QStringLiteral("Lunch Report");
    a.WhichLastReport = 1;
    a.loadingBackup = true;
    a.BackupPath = folder + QStringLiteral("/Documents/ZRExternals/RptBackup/reloaded");
}

// The moment of listed entry i on the report day: one second apart.
QString entryMoment(int i)
{
    return QDateTime(QDate(2026, 12, 15), QTime(11, 0)).addSecs(i).toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}
int entryAccount(int i)
{
    return kFirstId + (i * 7) % kAccounts;
}

// The lunches of the report day that a posting charged before the backup is reloaded: every
// second listed entry, in the open transaction of c.
void postHalf(db::Connection& c)
{
    for (int i = 0; i < listed(); i += 2)
        c.execute(QStringLiteral("INSERT INTO History (Amount, Balance, HistoryID, Trans, MealDate, TransNumber, "
                                 "AlaCarte, TransDate, Eligibility) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("2.50"), QStringLiteral("7.50"), entryAccount(i), QStringLiteral("L"), entryMoment(i),
                   i + 1, QString(), QStringLiteral("2026-12-15 13:00:00"), QStringLiteral("P")});
}

// The list of the backup file as the meal report shows it: no row ids.
void fillList(VectorRowTable& list)
{
    list.rows.clear();
    for (int i = 0; i < listed(); ++i) {
        QStringList row(VRN::MealReportRowIdColumn + 1);
        row[0] = QString::number(entryAccount(i));
        row[1] = QStringLiteral("Last%1, First%1").arg(entryAccount(i) - kFirstId);
        row[2] = QStringLiteral("Meal");
        row[3] = entryMoment(i);
        row[4] = QStringLiteral("1");
        row[5] = QString::number(i + 1);
        row[7] = QStringLiteral("L");
        list.rows << row;
    }
}

// The data file of the school with the report day's first half posted, built once.
struct FileSchool {
    QTemporaryDir dir;
    QString file;
    FileSchool()
    {
        AppScope scope;
        setUpReload(dir.path());
        App& a = app();
        a.RDB = std::make_unique<VRN>();
        a.RDB->CreateDataFile(QStringLiteral("CREATE"));
        a.RDB->OpenNewData();
        a.RDB->UpdateTables();
        db::Connection& c = *a.RDB->RBData;
        QRandomGenerator rng(23);
        c.begin();
        SchoolFile::fillAccounts(c, rng);
        SchoolFile::fillHistory(c, fileHistoryRows(), rng);
        postHalf(c);
        c.commit();
        SchoolFile::storePrices(*a.RDB);
        a.RDB->RBData.reset();
        file = dir.filePath(QStringLiteral("ZRD2011.vrn"));
    }
};

FileSchool& fileSchool()
{
    static FileSchool s;
    return s;
}

// A copy of that file in folder, opened as the data file with its prices taken up.
void openFileCopy(const QString& folder)
{
    QFile::copy(fileSchool().file, folder + QStringLiteral("/ZRD2011.vrn"));
    setUpReload(folder);
    App& a = app();
    a.RDB = std::make_unique<VRN>();
    a.RDB->OpenNewData();
    a.RDB->PerfsMassLoad();
    a.RDB->PrefsReadRates();
}

// The same school on the test server, made once; empty without a server.
struct ServerSchool {
    QString database;
    ServerSchool()
    {
        AppScope scope;
        const QString name = BenchServer::openNewData(QStringLiteral("reload"));
        if (name.isEmpty())
            return;
        App& a = app();
        db::Connection& c = *a.RDB->RBData;
        QRandomGenerator rng(23);
        c.begin();
        SchoolFile::fillAccounts(c, rng);
        SchoolFile::fillHistory(c, serverHistoryRows(), rng);
        postHalf(c);
        if (!c.commit())
            return;
        c.execute(QStringLiteral("ANALYZE"));
        database = name;
    }
};

ServerSchool& serverSchool()
{
    static ServerSchool s;
    return s;
}

void BM_ReloadMealBackup(benchmark::State& state)
{
    fileSchool();
    VectorRowTable list;
    for (auto _ : state) {
        state.PauseTiming();
        {
            QTemporaryDir dir;
            AppScope scope;
            openFileCopy(dir.path());
            fillList(list);
            // A reloaded backup writes no list backup of its own.
            FilePosting posting(list, false);
            state.ResumeTiming();
            posting.ContinueMealReport_Action();
            state.PauseTiming();
            // The posted half is passed over and the other half charged.
            auto charged = app().RDB->RBData->select(
                QStringLiteral("SELECT count(*) FROM History WHERE MealDate >= '2026/12/15' AND MealDate < '2026/12/16' AND "
                               "Trans = 'L'"));
            if (posting.alreadyPosted.size() != (listed() + 1) / 2 || !charged ||
                charged->value(0).toLongLong() != listed()) {
                const QString said = noted() ? noted()->last : QString();
                static std::string why;
                why = ("the reloaded backup did not post as listed: " + said).toStdString();
                state.SkipWithError(why.c_str());
                break;
            }
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * listed());
}
BENCHMARK(BM_ReloadMealBackup)->Name("BM_ReloadMealBackup/datafile")->Iterations(3)->Unit(benchmark::kMillisecond);

void reloadCheck(benchmark::State& state, bool server)
{
    const QString database = server ? serverSchool().database : QString();
    if (!server)
        fileSchool();
    QTemporaryDir dir;
    AppScope scope;
    if (server) {
        if (database.isEmpty()) {
            state.SkipWithError("no test server (LUNCHROOM_PGTEST_ENV)");
            return;
        }
        setUpReload(dir.path());
        app().postgres = true;
        app().RDB = std::make_unique<VRN>();
        app().RDB->setConnection(BenchServer::connectTo(database));
    } else {
        openFileCopy(dir.path());
    }
    VRN& vrn = *app().RDB;
    VectorRowTable list;
    fillList(list);
    for (auto _ : state) {
        vrn.RBData->begin();
        QVector<VRN::BackupEntryFound> found;
        const bool ran = vrn.BackupEntriesPosted(list, QStringLiteral("L"), &found);
        vrn.RBData->rollback();
        // The check also names the entries found nowhere, which CONTINUE charges.
        const auto posted = std::count_if(found.cbegin(), found.cend(), [](const VRN::BackupEntryFound& f) {
            return f.where == VRN::BackupEntryFound::Where::History;
        });
        if (!ran || posted != (listed() + 1) / 2) {
            state.SkipWithError("the check did not find the posted half");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * listed());
}

void BM_ReloadMealBackupCheck(benchmark::State& state, bool server)
{
    reloadCheck(state, server);
}
BENCHMARK_CAPTURE(BM_ReloadMealBackupCheck, datafile, false)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReloadMealBackupCheck, server, true)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
