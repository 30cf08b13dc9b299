// Posting a lunch report of 1,500 and of 10,000 entries on a data file of a large school (5,000
// accounts, 500,000 history rows), beside a baseline that does the same reads and writes with
// bare SQLite statements in one transaction.
//
// Each run works on a fresh copy of one prepared data file, with its own application object, so
// the benchmarks of this file leave nothing behind for the others.
#include "app/app.h"
#include "platform/null_ui.h"
#include "reports/meal_posting.h"
#include "store/vrn.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

namespace {

constexpr int kAccounts = 5000;
constexpr int kFirstId = 1000;
constexpr int kHistory = 500000;

void setUpApp(const QString& folder)
{
    App& a = app();
    a.setUi(std::make_unique<platform::NullUi>(true));
    a.setClock(std::make_unique<platform::FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(13, 0))));
    QDir(folder).mkpath(QStringLiteral("Documents/ZRExternals"));
    a.setPaths(platform::Paths(folder, folder + QStringLiteral("/Documents")));
    a.ExternalsLocation = folder + QStringLiteral("/Documents/ZRExternals/");
    a.RdbDataFile = QStringLiteral("ZRD2011.vrn");
    a.RatesLunch[0] = QStringLiteral("0");
    a.RatesLunch[1] = QStringLiteral(".40");
    a.RatesLunch[3] = QStringLiteral("2.50");
    a.RatesMilk[3] = QStringLiteral(".50");
    a.Which = QStringLiteral("Lunch Report");
    a.WhichLastReport = 1;
}

// The prepared data file, built once.
struct Template {
    QTemporaryDir dir;
    QString file;

    Template()
    {
        AppScope scope;
        setUpApp(dir.path());
        App& a = app();
        a.RDB = std::make_unique<VRN>();
        a.RDB->CreateDataFile(QStringLiteral("CREATE"));
        a.RDB->OpenNewData();
        a.RDB->UpdateTables();
        db::Connection& c = *a.RDB->RBData;
        QRandomGenerator rng(7);
        const QStringList statuses = {QStringLiteral("P1"), QStringLiteral("F"), QStringLiteral("R")};
        c.begin();
        for (int i = 0; i < kAccounts; ++i)
            c.execute(QStringLiteral("INSERT INTO Students (ID, Last, First, Status, Balance, Lunches, Milks) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {kFirstId + i, QStringLiteral("Last%1").arg(i), QStringLiteral("First%1").arg(i),
                       statuses[i % 3], 40.0, i % 90, 0});
        for (int i = 0; i < kHistory; ++i) {
            const QString when = QDateTime(QDate(2026, 1, 1), QTime(7, 0)).addSecs(qint64(i) * 60).toString(
                QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            c.execute(QStringLiteral("INSERT INTO History (Amount, Balance, HistoryID, Trans, MealDate, TransNumber, "
                                     "AlaCarte, TransDate, Eligibility) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("2.50"), QStringLiteral("10.00"), kFirstId + int(rng.bounded(kAccounts)),
                       QStringLiteral("L"), when, i % 500, QString(), when, QStringLiteral("P")});
        }
        c.commit();
        a.RDB->RBData.reset();
        file = dir.filePath(QStringLiteral("ZRD2011.vrn"));
    }
};

Template& templ()
{
    static Template t;
    return t;
}

// One run's data file: a copy of the template with n pending entries (three lunches to a milk).
struct Run {
    QTemporaryDir dir;
    AppScope scope;
    VectorRowTable list;

    explicit Run(int n)
    {
        QFile::copy(templ().file, dir.filePath(QStringLiteral("ZRD2011.vrn")));
        setUpApp(dir.path());
        App& a = app();
        a.RDB = std::make_unique<VRN>();
        a.RDB->OpenNewData();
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

void BM_PostMealReport(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    templ();
    for (auto _ : state) {
        state.PauseTiming();
        {
            Run run(n);
            MealPosting posting;
            posting.reportType = QStringLiteral("Lunch");
            posting.Trans = QStringLiteral("L");
            posting.cTable = &run.list;
            state.ResumeTiming();
            posting.ContinueMealReport_Action();
            state.PauseTiming();
            if (app().RDB->RBData->select(QStringLiteral("SELECT count(*) FROM Meal"))->integer(0) != 0)
                state.SkipWithError("the report did not post");
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PostMealReport)->Arg(1500)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same reads and writes, bare: per entry the account read, the account write and the history
// row; the listed pending rows deleted by row id; one summary row; one transaction.
void BM_PostMealReportBaseline(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    templ();
    for (auto _ : state) {
        state.PauseTiming();
        {
            Run run(n);
            const QByteArray path = run.dir.filePath(QStringLiteral("ZRD2011.vrn")).toUtf8();
            app().RDB->RBData.reset();
            sqlite3* db = nullptr;
            sqlite3_open(path.constData(), &db);
            sqlite3_stmt *read, *write, *hist, *del;
            sqlite3_prepare_v2(db, "SELECT Balance, Lunches, Milks, Status FROM Students WHERE ID = ?", -1, &read, nullptr);
            sqlite3_prepare_v2(db, "UPDATE Students SET Balance = ?, Lunches = ?, Milks = ?, Last_Transaction_Date = ? "
                                   "WHERE ID = ?", -1, &write, nullptr);
            sqlite3_prepare_v2(db, "INSERT INTO History (HistoryID, Trans, Amount, Balance, TransDate, MealDate, AlaCarte, "
                                   "TransNumber, Eligibility) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &hist, nullptr);
            sqlite3_prepare_v2(db, "DELETE FROM Meal WHERE rowid = ?", -1, &del, nullptr);
            state.ResumeTiming();
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (int r = 0; r < run.list.rowCount(); ++r) {
                const qint64 id = run.list.cell(r, 0).toLongLong();
                const bool milk = run.list.cell(r, 4) == QLatin1String("2");
                sqlite3_bind_int64(read, 1, id);
                sqlite3_step(read);
                const double balance = sqlite3_column_double(read, 0) - (milk ? 0.5 : 2.5);
                const qint64 lunches = sqlite3_column_int64(read, 1) + (milk ? 0 : 1);
                const qint64 milks = sqlite3_column_int64(read, 2) + (milk ? 1 : 0);
                sqlite3_reset(read);
                const QByteArray money = QByteArray::number(balance, 'f', 2);
                sqlite3_bind_text(write, 1, money.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(write, 2, lunches);
                sqlite3_bind_int64(write, 3, milks);
                sqlite3_bind_text(write, 4, "2026-12-16", -1, SQLITE_STATIC);
                sqlite3_bind_int64(write, 5, id);
                sqlite3_step(write);
                sqlite3_reset(write);
                sqlite3_bind_int64(hist, 1, id);
                sqlite3_bind_text(hist, 2, milk ? "M" : "L", -1, SQLITE_STATIC);
                sqlite3_bind_text(hist, 3, milk ? ".50" : "2.50", -1, SQLITE_STATIC);
                sqlite3_bind_text(hist, 4, money.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(hist, 5, "2026-12-16 13:00:00", -1, SQLITE_STATIC);
                sqlite3_bind_text(hist, 6, "2026/12/16", -1, SQLITE_STATIC);
                sqlite3_bind_text(hist, 7, "", -1, SQLITE_STATIC);
                sqlite3_bind_int64(hist, 8, r + 1);
                sqlite3_bind_text(hist, 9, "P", -1, SQLITE_STATIC);
                sqlite3_step(hist);
                sqlite3_reset(hist);
                sqlite3_bind_int64(del, 1, run.list.cell(r, VRN::MealReportRowIdColumn).toLongLong());
                sqlite3_step(del);
                sqlite3_reset(del);
            }
            sqlite3_exec(db, "INSERT INTO Summaries (Type, Date) VALUES ('L', '2026-12-16 13:00:00')", nullptr, nullptr,
                         nullptr);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            state.PauseTiming();
            for (sqlite3_stmt* s : {read, write, hist, del})
                sqlite3_finalize(s);
            sqlite3_close(db);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PostMealReportBaseline)->Arg(1500)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
