// The whole-database backup ("Create Backup File") of a large school's data file (see
// school_file.h: 5,000 accounts and 1,000,000 history rows), beside a bare SQLite online copy of
// the same file. The backup is copied row by row without holding a table; the target is under 3
// seconds and under 100 MB resident for the million history rows.
//
// Each run works on a fresh copy of one prepared data file, with its own application object.
// Resident memory is sampled while the copy runs (peak_rss_MB) and read from the process's peak
// (maxrss_MB, which includes building the prepared file; run this benchmark alone for it).
#include "app/app.h"
#include "platform/null_ui.h"
#include "bench_size.h"
#include "school_file.h"
#include "store/vrn.h"
#include "ui/progress.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int historyRows()
{
    return BenchSize::of(1000000, 2000);
}

// Answers the backup's save dialog with one file.
class SaveTo : public platform::NullUi {
public:
    explicit SaveTo(QString file) : platform::NullUi(true), m_file(std::move(file)) {}
    QString saveFile(const QString&, const QString&, const QString&) override { return m_file; }

private:
    QString m_file;
};

SchoolFile::Template& yearFile()
{
    static SchoolFile::Template f(SchoolFile::plainApp, historyRows(), 7);
    return f;
}

double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

double peakResidentMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1e3;
}

// Samples the resident memory as the copy moves its bar.
class RssSampler : public ProgressHandle::Display {
public:
    static double peak;
    void showState(const ProgressState& state, bool) override
    {
        if (state.value % 20000 == 0)
            peak = std::max(peak, residentMB());
    }
};
double RssSampler::peak = 0;

void BM_WholeBackupCopy(benchmark::State& state)
{
    yearFile();
    qint64 rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            QTemporaryDir dir;
            AppScope scope;
            SchoolFile::openCopy(yearFile(), dir.path(), SchoolFile::plainApp);
            App& a = app();
            const QString target = dir.filePath(QStringLiteral("Documents/Backup-2026-12-16.sqlite"));
            a.setUi(std::make_unique<SaveTo>(target));
            ProgressHandle::setDisplayFactory(
                [](ProgressHandle&) -> std::unique_ptr<ProgressHandle::Display> { return std::make_unique<RssSampler>(); });
            RssSampler::peak = residentMB();
            state.ResumeTiming();

            const QString working = a.RDB->CreateDataFile(QStringLiteral("BACKUP"));
            const bool made = !working.isEmpty() && a.RDB->CreateBACKUPFile(working);

            state.PauseTiming();
            ProgressHandle::shared().close();
            ProgressHandle::setDisplayFactory({});
            RssSampler::peak = std::max(RssSampler::peak, residentMB());
            sqlite3* copy = nullptr;
            sqlite3_stmt* count = nullptr;
            rows = 0;
            if (made && sqlite3_open_v2(target.toUtf8().constData(), &copy, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(copy, "SELECT count(*) FROM History", -1, &count, nullptr) == SQLITE_OK &&
                sqlite3_step(count) == SQLITE_ROW)
                rows = sqlite3_column_int64(count, 0);
            sqlite3_finalize(count);
            sqlite3_close_v2(copy);
            if (rows != historyRows()) {
                state.SkipWithError("the backup is not complete");
                break;
            }
        }
        state.ResumeTiming();
    }
    state.counters["history_rows"] = double(rows);
    state.counters["peak_rss_MB"] = RssSampler::peak;
    state.counters["maxrss_MB"] = peakResidentMB();
}
BENCHMARK(BM_WholeBackupCopy)->Unit(benchmark::kMillisecond)->Iterations(2);

// The reference: SQLite's own online copy of the same data file, page by page.
void BM_BareSqliteCopy(benchmark::State& state)
{
    yearFile();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("bare.sqlite"));
        state.ResumeTiming();

        sqlite3* from = nullptr;
        sqlite3* to = nullptr;
        bool done = sqlite3_open_v2(yearFile().file.toUtf8().constData(), &from, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                    sqlite3_open_v2(target.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                    nullptr) == SQLITE_OK;
        if (done) {
            sqlite3_backup* copy = sqlite3_backup_init(to, "main", from, "main");
            done = copy && sqlite3_backup_step(copy, -1) == SQLITE_DONE;
            sqlite3_backup_finish(copy);
        }
        sqlite3_close_v2(from);
        sqlite3_close_v2(to);

        state.PauseTiming();
        if (!done) {
            state.SkipWithError("the bare copy failed");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareSqliteCopy)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
