// Importing a 20,000-line roster into the data file of a 5,000-account school (school_file.h), as
// the import wizard runs it: "IMPORT" with 20,000 new accounts, and "CHANGE" over the existing
// accounts (each changed four times). Each run should take well under 2 seconds.
#include "app/app.h"
#include "import/import_run.h"
#include "platform/null_ui.h"
#include "bench_size.h"
#include "school_file.h"
#include "store/vrn.h"

#include <QDir>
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

void runImport(benchmark::State& state, const char* mode, bool newIds)
{
    templ();
    for (auto _ : state) {
        state.PauseTiming();
        {
            QTemporaryDir dir;
            AppScope scope;
            SchoolFile::openCopy(templ(), dir.path(), setUpApp);
            App& a = app();
            ImportSetup setup;
            setup.mode = QLatin1String(mode);
            setup.file = roster(dir.path(), newIds);
            setup.pairedNames = {QStringLiteral("ID"),   QStringLiteral("Last"),    QStringLiteral("First"),
                                 QStringLiteral("Status"), QStringLiteral("Track"), QStringLiteral("Balance"),
                                 QStringLiteral("Teacher")};
            QuietView view;
            state.ResumeTiming();
            const ImportTotals t = ImportRun(*a.RDB, view).ImportRecords(setup);
            state.PauseTiming();
            if ((newIds ? t.imported : t.changed) != lines()) {
                state.SkipWithError("not every line was stored");
                break;
            }
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines());
}

void BM_ImportNewRoster(benchmark::State& state)
{
    runImport(state, "IMPORT", true);
}
BENCHMARK(BM_ImportNewRoster)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ChangeFromRoster(benchmark::State& state)
{
    runImport(state, "CHANGE", false);
}
BENCHMARK(BM_ChangeFromRoster)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
