// A table restore of the accounts from their table text backup, on both back ends (the data file,
// and the run's test server, LUNCHROOM_PGTEST_ENV; skipped without one), 20,000 accounts:
//  - BM_RestoreChanged: "Clear Table First" over the same accounts, every balance changed since
//    the backup, so that every account is written back in place under its key;
//  - BM_RestoreIntoEmpty: into an emptied table (as into a newly made data file), every account
//    stored anew under its key.
// Each run, the restore's question answered as the office would, stays under 1 s on the data file
// and under 3 s on the server.
#include "app/app.h"
#include "bench_server.h"
#include "bench_size.h"
#include "platform/null_ui.h"
#include "server_data.h"
#include "store/vrn.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

enum class Backend { DataFile, Server };

int accounts()
{
    return BenchSize::of(20000, 300);
}

void setUpApp(const QString& folder)
{
    App& a = app();
    a.setUi(std::make_unique<platform::NullUi>(true));
    a.setClock(std::make_unique<platform::FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(15, 0))));
    QDir(folder).mkpath(QStringLiteral("Documents"));
    a.setPaths(platform::Paths(folder, folder + QStringLiteral("/Documents")));
    a.RdbDataFile = QStringLiteral("ZRD2011.vrn");
}

// A school of accounts on one back end, and its Students backup; ok() false without the back end.
struct Restorable {
    QTemporaryDir dir;
    AppScope scope;
    QString backup;

    bool open(Backend backend, const QString& purpose)
    {
        setUpApp(dir.path());
        App& a = app();
        if (backend == Backend::Server) {
            if (BenchServer::openNewData(purpose).isEmpty())
                return false;
        } else {
            a.RDB = std::make_unique<VRN>();
            a.RDB->CreateDataFile(QStringLiteral("CREATE"));
            a.RDB->OpenNewData();
            a.RDB->UpdateTables();
        }
        db::Connection& c = *a.RDB->RBData;
        if (!c.begin())
            return false;
        for (int i = 0; i < accounts(); ++i)
            c.execute(QStringLiteral("INSERT INTO Students (ID, Last, First, Balance, Status, Teacher, Track) "
                                     "VALUES (?, ?, ?, ?, 'P1', 'Room 4', 1)"),
                      {100000 + i, QStringLiteral("Last%1").arg(i), QStringLiteral("First"), 12.5});
        if (!c.commit())
            return false;
        const QString folder = dir.filePath(QStringLiteral("tables"));
        QDir().mkpath(folder);
        if (!a.RDB->BackupTablesToText(QStringLiteral("Students"), folder))
            return false;
        backup = QDir(folder).filePath(QDir(folder).entryList(QDir::Files).value(0));
        return true;
    }
};

void runRestore(benchmark::State& state, Backend backend, bool intoEmpty)
{
    Restorable school;
    if (!school.open(backend, intoEmpty ? QStringLiteral("restore_empty") : QStringLiteral("restore_changed"))) {
        state.SkipWithError("the back end cannot be had");
        return;
    }
    VRN& vrn = *app().RDB;
    for (auto _ : state) {
        state.PauseTiming();
        vrn.RBData->execute(intoEmpty ? QStringLiteral("DELETE FROM Students WHERE ID > 0")
                                      : QStringLiteral("UPDATE Students SET Balance = Balance + 1 WHERE ID > 0"));
        state.ResumeTiming();
        if (vrn.RestoreTablesFromText(QStringLiteral("Students"), school.backup, true) != VRN::TableRestore::Restored) {
            state.SkipWithError("the restore failed");
            return;
        }
    }
}

void BM_RestoreChanged(benchmark::State& state, Backend backend)
{
    runRestore(state, backend, false);
}
void BM_RestoreIntoEmpty(benchmark::State& state, Backend backend)
{
    runRestore(state, backend, true);
}

}  // namespace

BENCHMARK_CAPTURE(BM_RestoreChanged, data_file, Backend::DataFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_RestoreChanged, server, Backend::Server)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_RestoreIntoEmpty, data_file, Backend::DataFile)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_RestoreIntoEmpty, server, Backend::Server)->Unit(benchmark::kMillisecond)->Iterations(1);
