// The state agency's meals-served file for a whole school year on the data file of a large school
// (see school_file.h): 5,000 exported students and 1,000,000 history rows, about two thirds of
// them meals. The file is written line by line as each student's meals are read; the target is
// well under 5 seconds for the year.
//
// Each run works on a fresh copy of one prepared data file, with its own application object.
#include "app/app.h"
#include "platform/null_ui.h"
#include "bench_size.h"
#include "school_file.h"
#include "snacs/snacs_export.h"
#include "store/vrn.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

int historyRows()
{
    return BenchSize::of(1000000, 2000);
}

// The prepared data file, built once.
SchoolFile::Template& yearFile()
{
    static SchoolFile::Template f(SchoolFile::plainApp, historyRows(), 5);
    return f;
}

void BM_SnacsMealsServedYear(benchmark::State& state)
{
    yearFile();
    qint64 bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            QTemporaryDir dir;
            AppScope scope;
            SchoolFile::openCopy(yearFile(), dir.path(), SchoolFile::plainApp);
            App& a = app();
            a.Tracks[1] = QStringLiteral("North");
            QFile out(dir.filePath(QStringLiteral("POS.csv")));
            out.open(QIODevice::WriteOnly);
            Snacs::PosRequest request;
            request.begin = QDate(2026, 1, 1);
            request.end = QDate(2026, 12, 31);
            request.headers = true;
            state.ResumeTiming();

            const auto students = a.RDB->LoadTracksDictionary();
            QString problem;
            const bool written = students && Snacs::writePos(*a.RDB, *students, request, a.Tracks, out, &problem);

            state.PauseTiming();
            out.close();
            bytes = out.size();
            // About 27 bytes to a history row.
            if (!written || !students || students->size() != SchoolFile::kAccounts || bytes < 10 * historyRows()) {
                state.SkipWithError("the meals-served file is not complete");
                break;
            }
        }
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_SnacsMealsServedYear)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
