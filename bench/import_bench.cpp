// Importing a roster into a 5,000-account school (school_file.h), as the import wizard runs it, on
// both back ends: "IMPORT" with 20,000 new accounts; "CHANGE" over the existing accounts (each
// changed four times), also with two lines of three naming a status that is no status code (each
// such line logged); and "MESH" of 100,000 lines over the existing accounts. Each run on the data
// file should take well under 2 seconds; each roster on the run's test server within 3 times the
// data file's time for the same file (LUNCHROOM_PGTEST_ENV; the server's runs are skipped without
// one): the paired benchmarks give that quotient as their ratio.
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
// The rosters: new accounts, changes of the existing accounts (with a status word that names no
// status, and so a log line, on two lines of three), and a mesh over the existing accounts.
enum class Roster { NewAccounts, Changes, LoggedChanges, MeshOverExisting };

int lines(Roster roster)
{
    return roster == Roster::MeshOverExisting ? BenchSize::of(100000, 500) : BenchSize::of(20000, 500);
}

const char* modeOf(Roster roster)
{
    switch (roster) {
    case Roster::NewAccounts: return "IMPORT";
    case Roster::MeshOverExisting: return "MESH";
    default: return "CHANGE";
    }
}

// The lines a run of the roster counts as done when every line went as it should.
qint64 done(Roster roster, const ImportTotals& t)
{
    switch (roster) {
    case Roster::NewAccounts: return t.imported;
    case Roster::MeshOverExisting: return t.ignored;
    default: return t.changed;
    }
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

QString roster(const QString& folder, Roster kind)
{
    QByteArray text = "ID\tLast\tFirst\tStatus\tTrack\tBalance\tTeacher\n";
    const char* other = kind == Roster::LoggedChanges ? "P" : "P1";
    for (int i = 0; i < lines(kind); ++i) {
        const int id = kind == Roster::NewAccounts ? 100000 + i : kFirstId + i % kAccounts;
        text += QByteArray::number(id) + "\tLast" + QByteArray::number(i) + "\tFirst\t" + (i % 3 == 0 ? "F" : other) +
                "\t" + QByteArray::number(i % 7) + "\t" + QByteArray::number(i % 50) + ".25\tRoom " +
                QByteArray::number(i % 30) + "\n";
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
bool importOnce(benchmark::State& state, Backend backend, Roster kind, double& wallMs)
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
            setup.mode = QLatin1String(modeOf(kind));
            setup.file = roster(dir.path(), kind);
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
            if (done(kind, t) != lines(kind)) {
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

void runImport(benchmark::State& state, Backend backend, Roster kind)
{
    if (!haveTemplate(state, backend))
        return;
    double wallMs = 0;
    for (auto _ : state)
        if (!importOnce(state, backend, kind, wallMs))
            break;
    state.SetItemsProcessed(state.iterations() * lines(kind));
}

void BM_ImportNewRoster(benchmark::State& state, Backend backend)
{
    runImport(state, backend, Roster::NewAccounts);
}
BENCHMARK_CAPTURE(BM_ImportNewRoster, data_file, Backend::DataFile)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ImportNewRoster, server, Backend::Server)->Iterations(3)->Unit(benchmark::kMillisecond);

// A roster on the data file and on the server in turn, with the quotient of their wall times
// (the server's own work included) as the counter ratio, which stays put when the machine's load
// comes and goes between separate rows. It should stay below 3.
void runPaired(benchmark::State& state, Roster kind)
{
    if (!haveTemplate(state, Backend::DataFile) || !haveTemplate(state, Backend::Server))
        return;
    double fileMs = 0, serverMs = 0;
    for (auto _ : state) {
        double ms = 0;
        if (!importOnce(state, Backend::DataFile, kind, ms))
            break;
        fileMs += ms;
        if (!importOnce(state, Backend::Server, kind, ms))
            break;
        serverMs += ms;
    }
    if (fileMs > 0)
        state.counters["ratio"] = serverMs / fileMs;
    // Each side's wall time of one import, for figures side by side.
    if (state.iterations() > 0) {
        state.counters["data_file_ms"] = fileMs / double(state.iterations());
        state.counters["server_ms"] = serverMs / double(state.iterations());
    }
    state.SetItemsProcessed(state.iterations() * 2 * lines(kind));
}

void BM_ImportNewRosterPaired(benchmark::State& state)
{
    runPaired(state, Roster::NewAccounts);
}
BENCHMARK(BM_ImportNewRosterPaired)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ChangeFromRoster(benchmark::State& state, Backend backend)
{
    runImport(state, backend, Roster::Changes);
}
BENCHMARK_CAPTURE(BM_ChangeFromRoster, data_file, Backend::DataFile)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChangeFromRoster, server, Backend::Server)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ChangeFromRosterPaired(benchmark::State& state)
{
    runPaired(state, Roster::Changes);
}
BENCHMARK(BM_ChangeFromRosterPaired)->Iterations(3)->Unit(benchmark::kMillisecond);

// A change where two lines of three are logged: the log keeps the file's order while the changes
// go together.
void BM_ChangeFromLoggedRosterPaired(benchmark::State& state)
{
    runPaired(state, Roster::LoggedChanges);
}
BENCHMARK(BM_ChangeFromLoggedRosterPaired)->Iterations(3)->Unit(benchmark::kMillisecond);

// A mesh whose every line names an account that exists, and so adds nothing.
void BM_MeshOverExistingPaired(benchmark::State& state)
{
    runPaired(state, Roster::MeshOverExisting);
}
BENCHMARK(BM_MeshOverExistingPaired)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
