// The till on the shared server while another station posts a 3,000-entry report: a scan of a
// student the report lists (the call-up with its day count, and the storing of its entry), with
// the posting holding every listed account, against the same scan with no posting. Also the
// posting's hold of its 3,000 accounts itself. Runs against the test server that
// scripts/test-postgres starts (LUNCHROOM_PGTEST_ENV names its facts); skipped without one.
#include "app/app.h"
#include "bench_size.h"
#include "platform/db/pg_connection.h"
#include "platform/null_ui.h"
#include "store/server_schema.h"
#include "store/vrn.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <optional>

namespace {

int listed()
{
    return BenchSize::of(3000, 300);
}
constexpr qint64 kFirstId = 100001;

std::optional<db::PgConnection::Parameters> serverFacts(const QString& database)
{
    QFile f(qEnvironmentVariable("LUNCHROOM_PGTEST_ENV"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    db::PgConnection::Parameters p;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("PGTEST_HOST")) p.host = value;
        else if (key == QLatin1String("PGTEST_PORT")) p.port = value.toInt();
        else if (key == QLatin1String("PGTEST_USER")) p.user = value;
        else if (key == QLatin1String("PGTEST_PASSWORD")) p.password = value;
        else if (key == QLatin1String("PGTEST_CA")) p.caFile = value;
    }
    p.database = database;
    return p;
}

std::unique_ptr<db::PgConnection> connectTo(const QString& database)
{
    const auto facts = serverFacts(database);
    auto c = std::make_unique<db::PgConnection>();
    if (!facts || !c->connect(*facts))
        return nullptr;
    return c;
}

// A database of its own with 3,000 accounts, each with a pending lunch, made once.
QString schoolDatabase()
{
    static const QString name = [] {
        const QString db = QStringLiteral("bench_till_%1").arg(QCoreApplication::applicationPid());
        auto admin = connectTo(QStringLiteral("postgres"));
        if (!admin || !admin->execute(QStringLiteral("CREATE DATABASE ") + db))
            return QString();
        AppScope scope;
        App& a = app();
        a.setUi(std::make_unique<platform::NullUi>(true));
        a.postgres = true;
        a.RDB = std::make_unique<VRN>();
        a.RDB->setConnection(connectTo(db));
        for (const QString& statement : ServerSchema::statements())
            a.RDB->RBData->execute(statement);
        a.RDB->UpdateTables();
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

// One till scan: the call-up of a listed student and the storing of its lunch. Argument 1: a
// posting at another station holds every listed account meanwhile.
void BM_TillScanOfAListedStudent(benchmark::State& state)
{
    const QString db = schoolDatabase();
    if (db.isEmpty()) {
        state.SkipWithError("no test server (LUNCHROOM_PGTEST_ENV)");
        return;
    }
    AppScope scope;
    App& a = app();
    a.setUi(std::make_unique<platform::NullUi>(true));
    a.setClock(std::make_unique<platform::FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(11, 0))));
    a.postgres = true;
    a.Transaction = QStringLiteral("Lunch");
    a.RDB = std::make_unique<VRN>();
    a.RDB->setConnection(connectTo(db));
    VRN posting;
    posting.setConnection(connectTo(db));
    if (state.range(0) == 1) {
        posting.SectionBeginPostMeal();
        if (!posting.HoldForPosting(listedIds(), false)) {
            state.SkipWithError("the posting's hold failed");
            return;
        }
    }
    qint64 k = 0;
    for (auto _ : state) {
        const QString id = QString::number(kFirstId + (k++ % listed()));
        bool closed = false;
        benchmark::DoNotOptimize(a.RDB->GetSingleLunch(id, QStringLiteral("Lunch"), &closed, true));
        benchmark::DoNotOptimize(a.RDB->AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"), id,
                                                      QStringLiteral("Doe, Jo"), 1,
                                                      QStringLiteral("2026-12-16 11:00:00"), k, QString()));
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
    posting.setConnection(connectTo(db));
    const QStringList ids = listedIds();
    for (auto _ : state) {
        posting.SectionBeginPostMeal();
        benchmark::DoNotOptimize(posting.HoldForPosting(ids, false));
        posting.SectionRollBackPostMeal();
    }
}
BENCHMARK(BM_PostingHoldOf3000Accounts)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
