// The till on the shared server while another station posts a 3,000-entry report: a scan of a
// student the report lists (the call-up with its day count, and the storing of its entry), with
// the posting holding every listed account, against the same scan with no posting. Also the
// posting's hold of its 3,000 accounts itself. Runs against the test server that
// scripts/test-postgres starts (LUNCHROOM_PGTEST_ENV names its facts); skipped without one.
#include "app/app.h"
#include "bench_server.h"
#include "server_data.h"
#include "bench_size.h"
#include "platform/null_ui.h"
#include "store/server_schema.h"
#include "store/vrn.h"
#include "till/till_engine.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

int listed()
{
    return BenchSize::of(3000, 300);
}
constexpr qint64 kFirstId = 100001;

// A database of its own with 3,000 accounts, each with a pending lunch, made once.
QString schoolDatabase()
{
    static const QString name = [] {
        AppScope scope;
        const QString db = BenchServer::openNewData(QStringLiteral("till"));
        if (db.isEmpty())
            return QString();
        App& a = app();
        db::Connection& c = *a.RDB->RBData;
        c.begin();
        for (int k = 0; k < listed(); ++k) {
            c.execute(QStringLiteral("INSERT INTO Students (ID, Last, First, Balance, Status) VALUES (?, 'Doe', 'Jo', 100, "
                                     "'P1')"),
                      {kFirstId + k});
            c.execute(QStringLiteral("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate, TransNumber, MealTrans) "
                                     "VALUES ('B', ?, 'Meal', '2026-12-16 08:00:00', ?, 1)"),
                      {QString::number(kFirstId + k), k});
        }
        c.commit();
        return db;
    }();
    return name;
}

QStringList listedIds()
{
    QStringList ids;
    for (int k = 0; k < listed(); ++k)
        ids << QString::number(kFirstId + k);
    return ids;
}

// One till scan through the till's engine, as the window's Return hands it over: the call-up of a
// listed student and the storing of the lunch of the one called up before. Argument 1: a posting
// at another station holds every listed account meanwhile.
void BM_TillScanOfAListedStudent(benchmark::State& state)
{
    const QString db = schoolDatabase();
    if (db.isEmpty()) {
        state.SkipWithError("no test server (LUNCHROOM_PGTEST_ENV)");
        return;
    }
    QTemporaryDir folder;
    AppScope scope;
    App& a = app();
    a.setUi(std::make_unique<platform::NullUi>(true));
    a.setClock(std::make_unique<platform::FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(11, 0))));
    a.setPaths(platform::Paths(folder.path(), folder.path()));
    a.SetExternals();
    a.postgres = true;
    a.RDB = std::make_unique<VRN>();
    a.RDB->setConnection(BenchServer::connectTo(db));
    VRN posting;
    posting.setConnection(BenchServer::connectTo(db));
    if (state.range(0) == 1) {
        posting.SectionBeginPostMeal();
        if (!posting.HoldForPosting(listedIds(), false)) {
            state.SkipWithError("the posting's hold failed");
            return;
        }
    }
    {
        TillEngine till;
        till.Open(TillKind::of(QStringLiteral("L")));
        qint64 k = 0;
        for (auto _ : state) {
            const QString id = QString::number(kFirstId + (k++ % listed()));
            till.EnterID = id;
            till.EnterKey();
            // Every scan after the first has stored the lunch of the one before.
            if (till.ID != id || till.TransNumber != k - 1) {
                state.SkipWithError(("the scan was not taken: " + till.Warning).toUtf8().constData());
                break;
            }
        }
    }
    posting.SectionRollBackPostMeal();
    a.RDB->RBData->execute(QStringLiteral("DELETE FROM Meal WHERE MealType = 'L'"));
}
BENCHMARK(BM_TillScanOfAListedStudent)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);

// The posting's hold of the 3,000 accounts it lists (one statement).
void BM_PostingHoldOf3000Accounts(benchmark::State& state)
{
    const QString db = schoolDatabase();
    if (db.isEmpty()) {
        state.SkipWithError("no test server (LUNCHROOM_PGTEST_ENV)");
        return;
    }
    AppScope scope;
    app().setUi(std::make_unique<platform::NullUi>(true));
    VRN posting;
    posting.setConnection(BenchServer::connectTo(db));
    const QStringList ids = listedIds();
    for (auto _ : state) {
        posting.SectionBeginPostMeal();
        benchmark::DoNotOptimize(posting.HoldForPosting(ids, false));
        posting.SectionRollBackPostMeal();
    }
}
BENCHMARK(BM_PostingHoldOf3000Accounts)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
