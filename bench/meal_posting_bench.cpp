// Posting a lunch report of 1,500 and of 10,000 entries on the data file of a large school (see
// school_file.h: balances with cents, family accounts, 500,000 history rows), as the meal report
// window posts it: the list backup file and the last meal report file written, the shared progress
// handle driven. Beside it in the same run: a baseline that does the same reads and writes with
// bare SQLite statements in one transaction, and the posting with the progress window drawn
// (offscreen), whose time over the plain posting is what the window costs; and the two postings
// paired, for a ratio that a changing machine load cannot tilt.
//
// Each run works on a fresh copy of one prepared data file, with its own application object, so
// the benchmarks of this file leave nothing behind for the others.
#include "app/app.h"
#include "bench_size.h"
#include "file_posting.h"
#include "school_file.h"
#include "store/vrn.h"
#include "ui/progress.h"
#include "ui/progress_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>
#include <cstdio>
#include <ctime>

namespace {

using SchoolFile::kAccounts;
using SchoolFile::kFirstId;
int historyRows()
{
    return BenchSize::of(500000, 2000);
}

void setUpApp(const QString& folder)
{
    SchoolFile::plainApp(folder);
    App& a = app();
    QDir(folder).mkpath(QStringLiteral("Documents/ZRExternals"));
    a.ExternalsLocation = folder + QStringLiteral("/Documents/ZRExternals/");
    a.RatesLunch[0] = QStringLiteral("0");
    a.RatesLunch[1] = QStringLiteral(".40");
    a.RatesLunch[3] = QStringLiteral("2.50");
    a.RatesMilk[3] = QStringLiteral(".50");
    a.FamilyBalance = true;
    a.Which = QStringLiteral("Lunch Report");
    a.WhichLastReport = 1;
}

// The prepared data file, built once.
SchoolFile::Template& templ()
{
    static SchoolFile::Template t(setUpApp, historyRows(), 7);
    return t;
}

// One run's data file: a copy of the template with n pending entries (three lunches to a milk).
struct Run {
    QTemporaryDir dir;
    AppScope scope;
    VectorRowTable list;

    explicit Run(int n)
    {
        SchoolFile::openCopy(templ(), dir.path(), setUpApp);
        App& a = app();
        db::Connection& c = *a.RDB->RBData;
        QRandomGenerator rng(11);
        c.begin();
        for (int i = 0; i < n; ++i) {
            const bool milk = i % 4 == 3;
            c.execute(QStringLiteral("INSERT INTO Meal (MealType, MealAmt, MealID, MealName, MealTrans, MealDate, "
                                     "TransNumber, AlaCarte) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("L"), milk ? QStringLiteral("Milk") : QStringLiteral("Meal"),
                       QString::number(kFirstId + int(rng.bounded(kAccounts))), QStringLiteral("Name"), milk ? 2 : 1,
                       QStringLiteral("2026/12/16"), i, QString()});
        }
        c.commit();
        a.RDB->MealLoadReport(QStringLiteral("L"), 0, list);
    }
};

// After a posting (file_posting.h: as the meal report window runs it): every entry gone from the
// pending table and the report file written.
bool posted()
{
    return app().RDB->RBData->select(QStringLiteral("SELECT count(*) FROM Meal"))->integer(0) == 0 &&
           !QDir(app().ExternalsLocation + QStringLiteral("Lunch")).isEmpty();
}

void postReport(benchmark::State& state, bool window)
{
    const int n = BenchSize::of(static_cast<int>(state.range(0)), 200);
    templ();
    if (window)
        Progress::install();
    for (auto _ : state) {
        state.PauseTiming();
        {
            Run run(n);
            FilePosting posting(run.list);
            if (window) {
                // The posting draws into the window it finds open, once the platform has shown it.
                ProgressHandle::shared().show();
                if (Progress* shown = Progress::of(ProgressHandle::shared())) {
                    for (int i = 0; i < 200 && !(shown->windowHandle() && shown->windowHandle()->isExposed()); ++i)
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                    QCoreApplication::processEvents();
                }
            }
            state.ResumeTiming();
            posting.ContinueMealReport_Action();
            state.PauseTiming();
            if (!posted()) {
                state.SkipWithError("the report did not post");
                break;
            }
        }
        state.ResumeTiming();
    }
    if (window)
        ProgressHandle::setDisplayFactory({});
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_PostMealReportOfLargeSchool(benchmark::State& state)
{
    postReport(state, false);
}
BENCHMARK(BM_PostMealReportOfLargeSchool)->Arg(1500)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same posting with the progress window drawn on every entry's refresh.
void BM_PostMealReportProgressWindow(benchmark::State& state)
{
    postReport(state, true);
}
BENCHMARK(BM_PostMealReportProgressWindow)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

QByteArray cents(qint64 c)
{
    return PostingMoney::text(c).toUtf8();
}

// The same reads and writes, bare: the list written to a file; per entry the account read, the
// account write and its history row (and for a family account the family's read, write and
// history row); the listed pending rows deleted by row id; one summary row; one transaction.
// The statements are prepared before and finalized after the timed part.
class BarePosting {
public:
    explicit BarePosting(Run& run) : m_run(run)
    {
        const QByteArray path = run.dir.filePath(QStringLiteral("ZRD2011.vrn")).toUtf8();
        m_listPath = run.dir.filePath(QStringLiteral("list.txt")).toUtf8();
        app().RDB->RBData.reset();
        sqlite3_open(path.constData(), &m_db);
        sqlite3_prepare_v2(m_db, "SELECT Balance, Lunches, Milks, Status, FamilyID FROM Students WHERE ID = ?", -1,
                           &m_read, nullptr);
        sqlite3_prepare_v2(m_db, "UPDATE Students SET Balance = ?, Lunches = ?, Milks = ?, Last_Transaction_Date = ? "
                                 "WHERE ID = ?", -1, &m_write, nullptr);
        sqlite3_prepare_v2(m_db, "SELECT Family_Amt FROM Families WHERE FamilyID = ?", -1, &m_readFamily, nullptr);
        sqlite3_prepare_v2(m_db, "UPDATE Families SET Family_Amt = ? WHERE FamilyID = ?", -1, &m_writeFamily, nullptr);
        sqlite3_prepare_v2(m_db, "INSERT INTO History (HistoryID, Trans, Amount, Balance, TransDate, MealDate, AlaCarte, "
                                 "TransNumber, Eligibility) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &m_hist, nullptr);
        sqlite3_prepare_v2(m_db, "DELETE FROM Meal WHERE rowid = ?", -1, &m_del, nullptr);
    }
    ~BarePosting()
    {
        for (sqlite3_stmt* s : {m_read, m_write, m_readFamily, m_writeFamily, m_hist, m_del})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }

    void post()
    {
        const RowTable& list = m_run.list;
        if (FILE* f = std::fopen(m_listPath.constData(), "w")) {
            for (int r = 0; r < list.rowCount(); ++r) {
                QByteArray line;
                for (int k = 0; k < 7; ++k)
                    line += list.cell(r, k).toUtf8() + (k < 6 ? '\t' : '\n');
                std::fwrite(line.constData(), 1, line.size(), f);
            }
            std::fclose(f);
        }
        sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
        for (int r = 0; r < list.rowCount(); ++r) {
            const qint64 id = list.cell(r, 0).toLongLong();
            const bool milk = list.cell(r, 4) == QLatin1String("2");
            const qint64 price = milk ? 50 : 250;
            sqlite3_bind_int64(m_read, 1, id);
            sqlite3_step(m_read);
            const qint64 balance = qRound64(sqlite3_column_double(m_read, 0) * 100);
            const qint64 lunches = sqlite3_column_int64(m_read, 1) + (milk ? 0 : 1);
            const qint64 milks = sqlite3_column_int64(m_read, 2) + (milk ? 1 : 0);
            const qint64 family = sqlite3_column_int64(m_read, 4);
            sqlite3_reset(m_read);
            const QByteArray own = cents(family > 0 ? balance : balance - price);
            sqlite3_bind_text(m_write, 1, own.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(m_write, 2, lunches);
            sqlite3_bind_int64(m_write, 3, milks);
            sqlite3_bind_text(m_write, 4, "2026-12-16", -1, SQLITE_STATIC);
            sqlite3_bind_int64(m_write, 5, id);
            sqlite3_step(m_write);
            sqlite3_reset(m_write);
            history(id, milk ? "M" : "L", milk, family > 0 ? QByteArray() : own, r + 1);
            if (family > 0) {
                sqlite3_bind_int64(m_readFamily, 1, family);
                sqlite3_step(m_readFamily);
                const QByteArray amount = cents(qRound64(sqlite3_column_double(m_readFamily, 0) * 100) - price);
                sqlite3_reset(m_readFamily);
                sqlite3_bind_text(m_writeFamily, 1, amount.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(m_writeFamily, 2, family);
                sqlite3_step(m_writeFamily);
                sqlite3_reset(m_writeFamily);
                history(family, milk ? "M--First" : "L--First", milk, amount, r + 1);
            }
            sqlite3_bind_int64(m_del, 1, list.cell(r, VRN::MealReportRowIdColumn).toLongLong());
            sqlite3_step(m_del);
            sqlite3_reset(m_del);
        }
        sqlite3_exec(m_db, "INSERT INTO Summaries (Type, Date) VALUES ('L', '2026-12-16 13:00:00')", nullptr, nullptr,
                     nullptr);
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    void history(qint64 id, const char* trans, bool milk, const QByteArray& balance, qint64 number)
    {
        sqlite3_bind_int64(m_hist, 1, id);
        sqlite3_bind_text(m_hist, 2, trans, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_hist, 3, milk ? ".50" : "2.50", -1, SQLITE_STATIC);
        sqlite3_bind_text(m_hist, 4, balance.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(m_hist, 5, "2026-12-16 13:00:00", -1, SQLITE_STATIC);
        sqlite3_bind_text(m_hist, 6, "2026/12/16", -1, SQLITE_STATIC);
        sqlite3_bind_text(m_hist, 7, "", -1, SQLITE_STATIC);
        sqlite3_bind_int64(m_hist, 8, number);
        sqlite3_bind_text(m_hist, 9, "P", -1, SQLITE_STATIC);
        sqlite3_step(m_hist);
        sqlite3_reset(m_hist);
    }

    Run& m_run;
    QByteArray m_listPath;
    sqlite3* m_db = nullptr;
    sqlite3_stmt *m_read = nullptr, *m_write = nullptr, *m_readFamily = nullptr, *m_writeFamily = nullptr,
                 *m_hist = nullptr, *m_del = nullptr;
};

void BM_PostMealReportBaseline(benchmark::State& state)
{
    const int n = BenchSize::of(static_cast<int>(state.range(0)), 200);
    templ();
    for (auto _ : state) {
        state.PauseTiming();
        {
            Run run(n);
            BarePosting bare(run);
            state.ResumeTiming();
            bare.post();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PostMealReportBaseline)->Arg(1500)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The posting and its bare baseline in turn, each on its own copy of the same file and timed in
// CPU time; the counter "ratio" is their quotient. On a machine whose load comes and goes, the
// separate rows above may catch the two in different moments; these pairs share each moment.
void BM_PostMealReportPaired(benchmark::State& state)
{
    const int n = BenchSize::of(static_cast<int>(state.range(0)), 200);
    templ();
    double program = 0;
    double bare = 0;
    int turn = 0;
    for (auto _ : state) {
        const auto runBare = [&] {
            Run run(n);
            BarePosting posting(run);
            const double start = cpuSeconds();
            posting.post();
            bare += cpuSeconds() - start;
        };
        const auto runProgram = [&] {
            Run run(n);
            FilePosting posting(run.list);
            const double start = cpuSeconds();
            posting.ContinueMealReport_Action();
            program += cpuSeconds() - start;
            if (!posted())
                state.SkipWithError("the report did not post");
        };
        // Each goes first in every other pair.
        if (turn++ % 2 == 0) {
            runBare();
            runProgram();
        } else {
            runProgram();
            runBare();
        }
    }
    state.counters["ratio"] = bare > 0 ? program / bare : 0;
    state.counters["program_ms"] = 1000 * program / static_cast<double>(state.iterations());
    state.counters["bare_ms"] = 1000 * bare / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PostMealReportPaired)->Arg(1500)->Arg(10000)->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace
