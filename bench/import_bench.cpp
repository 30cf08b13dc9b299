// Importing a 20,000-line roster into a 5,000-account school (school_file.h), as the import wizard
// runs it, on both back ends: "IMPORT" with 20,000 new accounts, and "CHANGE" over the existing
// accounts (each changed four times). Each run on the data file should take well under 2 seconds;
// each roster on the run's test server within 3 times the data file's time for the same file
// (LUNCHROOM_PGTEST_ENV; the server's runs are skipped without one): the paired benchmarks give
// that quotient as their ratio.
#include "app/app.h"
#include "bench_server.h"
#include "bench_size.h"
#include "import/import_run.h"
#include "platform/null_ui.h"
#include "school_file.h"
#include "server_data.h"
#include "store/vrn.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using SchoolFile::kAccounts;
using SchoolFile::kFirstId;
int lines()
{
    return BenchSize::of(20000, 500);
}

enum class Backend { DataFile, Server };

class QuietView : public ImportView {
public:
    void AddLog(const QString&) override {}
    void setRecordNumber(const QString&) override {}
};

void setUpApp(const QString& folder)
{
    App& a = app();
    a.setUi(std::make_unique<platform::NullUi>(true));
    a.setClock(std::make_unique<platform::FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(15, 0))));
    a.setPaths(platform::Paths(folder, folder + QStringLiteral("/Documents")));
    a.RdbDataFile = QStringLiteral("ZRD2011.vrn");
}

// The prepared data file, built once.
SchoolFile::Template& templ()
{
    static SchoolFile::Template t(setUpApp, 0, 5);
    return t;
}

// The same school in a database of its own on the test server, made once and copied for each run
// (a run changes it); empty without a server.
QString serverTemplate()
{
    static const QString name = BenchServer::schoolTemplate(QStringLiteral("import_school"), setUpApp, [](db::Connection& c) {
        QRandomGenerator rng(5);
        SchoolFile::fillAccounts(c, rng);
    });
    return name;
}

QString roster(const QString& folder, bool newIds)
{
    QByteArray text = "ID\tLast\tFirst\tStatus\tTrack\tBalance\tTeacher\n";
    for (int i = 0; i < lines(); ++i) {
        const int id = newIds ? 100000 + i : kFirstId + i % kAccounts;
        text += QByteArray::number(id) + "\tLast" + QByteArray::number(i) + "\tFirst\t" +
                (i % 3 == 0 ? "F" : "P1") + "\t" + QByteArray::number(i % 7) + "\t" + QByteArray::number(i % 50) +
                ".25\tRoom " + QByteArray::number(i % 30) + "\n";
    }
    const QString path = QDir(folder).filePath(QStringLiteral("roster.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// The school's template readied for the back end; false (and the benchmark skipped) without it.
bool haveTemplate(benchmark::State& state, Backend backend)
{
    if (backend == Backend::DataFile) {
        templ();
        return true;
    }
    if (!serverTemplate().isEmpty())
        return true;
    state.SkipWithError("no test server (LUNCHROOM_PGTEST_ENV)");
    return false;
}

// One import of the roster into a fresh copy of the school on the back end. The benchmark's
// timer runs for the import alone, which takes wallMs (the server's own work included). False,
// with the benchmark skipped, when the copy could not be opened or a line was not stored.
bool importOnce(benchmark::State& state, Backend backend, const char* mode, bool newIds, double& wallMs)
{
    state.PauseTiming();
    bool ok = true;
    {
        QTemporaryDir dir;
        std::optional<BenchServer::Copy> copy;
        AppScope scope;
        if (backend == Backend::DataFile) {
            SchoolFile::openCopy(templ(), dir.path(), setUpApp);
        } else {
            copy.emplace(serverTemplate(), QStringLiteral("import"));
            setUpApp(dir.path());
            BenchServer::openCopy(*copy);
        }
        App& a = app();
        if (!a.RDB->isOpen()) {
            state.SkipWithError("the school's copy cannot be opened");
            ok = false;
        } else {
            ImportSetup setup;
            setup.mode = QLatin1String(mode);
            setup.file = roster(dir.path(), newIds);
            setup.pairedNames = {QStringLiteral("ID"),     QStringLiteral("Last"),  QStringLiteral("First"),
                                 QStringLiteral("Status"), QStringLiteral("Track"), QStringLiteral("Balance"),
                                 QStringLiteral("Teacher")};
            QuietView view;
            QElapsedTimer wall;
            state.ResumeTiming();
            wall.start();
            const ImportTotals t = ImportRun(*a.RDB, view).ImportRecords(setup);
            wallMs = wall.nsecsElapsed() / 1e6;
            state.PauseTiming();
            a.RDB.reset();
            if ((newIds ? t.imported : t.changed) != lines()) {
                state.SkipWithError("not every line was stored");
                ok = false;
            }
        }
    }
    // A benchmark skipped with an error has no timer to resume.
    if (ok)
        state.ResumeTiming();
    return ok;
}

void runImport(benchmark::State& state, Backend backend, const char* mode, bool newIds)
{
    if (!haveTemplate(state, backend))
        return;
    double wallMs = 0;
    for (auto _ : state)
        if (!importOnce(state, backend, mode, newIds, wallMs))
            break;
    state.SetItemsProcessed(state.iterations() * lines());
}

void BM_ImportNewRoster(benchmark::State& state, Backend backend)
{
    runImport(state, backend, "IMPORT", true);
}
BENCHMARK_CAPTURE(BM_ImportNewRoster, data_file, Backend::DataFile)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportNewRoster, server, Backend::Server)->Iterations(3)->Unit(benchmark::kMillisecond);

// A roster on the data file and on the server in turn, with the quotient of their wall times
// (the server's own work included) as the counter ratio, which stays put when the machine's load
// comes and goes between separate rows. It should stay below 3.
void runPaired(benchmark::State& state, const char* mode, bool newIds)
{
    if (!haveTemplate(state, Backend::DataFile) || !haveTemplate(state, Backend::Server))
        return;
    double fileMs = 0, serverMs = 0;
    for (auto _ : state) {
        double ms = 0;
        if (!importOnce(state, Backend::DataFile, mode, newIds, ms))
            break;
        fileMs += ms;
        if (!importOnce(state, Backend::Server, mode, newIds, ms))
            break;
        serverMs += ms;
    }
    if (fileMs > 0)
        state.counters["ratio"] = serverMs / fileMs;
    state.SetItemsProcessed(state.iterations() * 2 * lines());
}

void BM_ImportNewRosterPaired(benchmark::State& state)
{
    runPaired(state, "IMPORT", true);
}
BENCHMARK(BM_ImportNewRosterPaired)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ChangeFromRoster(benchmark::State& state, Backend backend)
{
    runImport(state, backend, "CHANGE", false);
}
BENCHMARK_CAPTURE(BM_ChangeFromRoster, data_file, Backend::DataFile)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChangeFromRoster, server, Backend::Server)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ChangeFromRosterPaired(benchmark::State& state)
{
    runPaired(state, "CHANGE", false);
}
BENCHMARK(BM_ChangeFromRosterPaired)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
