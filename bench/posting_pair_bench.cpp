// The daily postings on the shared server beside the data file, in one run: a lunch report and a
// deposit report of a 1,500-account school (one account in ten in a family of two that pays from
// the family balance), for a school day of 1,500 entries (each child once, second lunches and
// milks among them), for a busy day of 10,000 entries over the same accounts, and for 4,100 entries
// of one account. Each posting runs as its report window runs it (the list backup file and the
// last report file written) on a fresh copy of the same school on each back end; the counter
// "ratio" is the server's wall time (its own work included) over the data file's, which should
// stay within 2. The server's runs need the run's test server (LUNCHROOM_PGTEST_ENV); without one
// the benchmarks are skipped.
#include "app/app.h"
#include "bench_server.h"
#include "bench_size.h"
#include "posting_school.h"
#include "reports/deposit_posting.h"
#include "school_file.h"
#include "server_data.h"
#include "store/vrn.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>

namespace {

using PostingSchool::kSchool;
using PostingSchool::kSeed;
using SchoolFile::kFirstId;

enum class Backend { DataFile, Server };
enum class Report { Meal, Deposit };

// A shape of a day: how many entries over how many accounts.
struct Shape {
    int entries = 0;
    int accounts = 0;
};

Shape shapeOf(const benchmark::State& state)
{
    return {BenchSize::of(static_cast<int>(state.range(0)), 200), static_cast<int>(state.range(1))};
}

// The pending entries of the day, as the tills or the deposit window store them: for a school day
// each child once in a shuffled order, every 25th entry a second lunch of a child served before
// and every sixth a milk; for a busy day the accounts drawn at random; a deposit to one account in
// twenty goes to its family's account.
QVector<db::Params> pendingEntries(Report report, const Shape& shape)
{
    QRandomGenerator rng(kSeed + 1);
    QVector<int> order(shape.accounts);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
    QVector<int> accounts;
    for (int i = 0; i < shape.entries; ++i) {
        int account = shape.entries <= shape.accounts ? order[i] : int(rng.bounded(shape.accounts));
        if (shape.accounts > 1 && i % 25 == 24)
            account = accounts[i - 12];
        accounts << account;
    }
    QVector<db::Params> rows;
    rows.reserve(shape.entries);
    for (int i = 0; i < shape.entries; ++i) {
        const int account = accounts[i];
        const QString name = QStringLiteral("Last%1, First%1").arg(account);
        if (report == Report::Meal) {
            const bool milk = i % 6 == 5;
            rows.push_back({QStringLiteral("L"), milk ? QStringLiteral("Milk") : QStringLiteral("Meal"),
                            QString::number(kFirstId + account), name, milk ? 2 : 1, QStringLiteral("2026/12/16"), i,
                            QString()});
        } else {
            const int family = SchoolFile::familyOf(account);
            const QString id = family > 0 && i % 20 == 0 ? QStringLiteral("F%1").arg(family)
                                                         : QString::number(kFirstId + account);
            rows.push_back({QStringLiteral("D"), PostingMoney::text(500 + 5 * rng.bounded(800)), id, name, 0,
                            QStringLiteral("2026-12-16 09:00:00"), i, QString()});
        }
    }
    return rows;
}

// One posting of the report on a fresh copy of the school on the back end, timed alone on the
// benchmark's timer; its wall time in milliseconds (the server's own work included). Nothing, with
// the benchmark skipped, when the copy could not be opened or the report did not post whole.
std::optional<double> postOnce(benchmark::State& state, Backend backend, Report report, const Shape& shape)
{
    state.PauseTiming();
    std::optional<double> ms;
    QString failure;
    {
        QTemporaryDir dir;
        std::optional<BenchServer::Copy> copy;
        AppScope scope;
        App& a = app();
        if (backend == Backend::DataFile) {
            SchoolFile::openCopy(PostingSchool::fileTemplate(), dir.path(), PostingSchool::setUpApp);
        } else {
            copy.emplace(PostingSchool::serverTemplate(), QStringLiteral("posting"));
            PostingSchool::setUpApp(dir.path());
            BenchServer::openCopy(*copy);
        }
        // The report's run alone on the benchmark's timer, and its wall time.
        const auto timed = [&](const std::function<void()>& run) {
            QElapsedTimer wall;
            state.ResumeTiming();
            wall.start();
            run();
            ms = wall.nsecsElapsed() / 1e6;
            state.PauseTiming();
        };
        db::Connection* c = a.RDB->RBData.get();
        const QString insert = QStringLiteral("INSERT INTO Meal (MealType, MealAmt, MealID, MealName, MealTrans, "
                                              "MealDate, TransNumber, AlaCarte) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        if (!c || !c->begin() || !c->executeEach(insert, pendingEntries(report, shape)) || !c->commit()) {
            failure = QStringLiteral("the school's copy cannot be opened");
        } else if (report == Report::Meal) {
            a.Which = QStringLiteral("Lunch Report");
            a.WhichLastReport = 1;
            VectorRowTable list;
            a.RDB->MealLoadReport(QStringLiteral("L"), 0, list);
            FilePosting posting(list);
            timed([&] { posting.ContinueMealReport_Action(); });
            if (posting.left() || a.MealPostError != 0)
                failure = QStringLiteral("the lunch report did not post");
        } else {
            a.Which = QStringLiteral("Deposit");
            VectorRowTable list;
            a.RDB->DepLoadReport(list);
            DepositPosting posting;
            posting.Dtable = &list;
            posting.reportDateText = QStringLiteral("2026-12-16");
            timed([&] { posting.Continue1_Action(); });
            if (!posting.committed())
                failure = QStringLiteral("the deposit report did not post");
        }
        // Every entry posted: none is pending any more.
        if (failure.isEmpty() &&
            a.RDB->RBData->select(QStringLiteral("SELECT count(*) FROM Meal"))->integer(0) != 0)
            failure = QStringLiteral("entries were left pending");
        a.RDB.reset();
    }
    if (!failure.isEmpty()) {
        // A benchmark skipped with an error has no timer to resume.
        state.SkipWithError(failure.toUtf8().constData());
        return std::nullopt;
    }
    state.ResumeTiming();
    return ms;
}

void postPaired(benchmark::State& state, Report report)
{
    const Shape shape = shapeOf(state);
    PostingSchool::fileTemplate();
    if (PostingSchool::serverTemplate().isEmpty()) {
        state.SkipWithError("no test server (LUNCHROOM_PGTEST_ENV)");
        return;
    }
    double fileMs = 0, serverMs = 0;
    for (auto _ : state) {
        const auto onFile = postOnce(state, Backend::DataFile, report, shape);
        if (!onFile)
            break;
        const auto onServer = postOnce(state, Backend::Server, report, shape);
        if (!onServer)
            break;
        fileMs += *onFile;
        serverMs += *onServer;
    }
    const double n = std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["file_ms"] = fileMs / n;
    state.counters["server_ms"] = serverMs / n;
    if (fileMs > 0)
        state.counters["ratio"] = serverMs / fileMs;
    state.SetItemsProcessed(state.iterations() * 2 * shape.entries);
}

// Arguments: entries, accounts: a school day, a busy day, and many entries of one account.
void dayShapes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"entries", "accounts"})
        ->Args({1500, kSchool})
        ->Args({10000, kSchool})
        ->Args({4100, 1})
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
}

void BM_PostMealReport(benchmark::State& state)
{
    postPaired(state, Report::Meal);
}
BENCHMARK(BM_PostMealReport)->Apply(dayShapes);

void BM_PostDepositReport(benchmark::State& state)
{
    postPaired(state, Report::Deposit);
}
BENCHMARK(BM_PostDepositReport)->Apply(dayShapes);

}  // namespace
