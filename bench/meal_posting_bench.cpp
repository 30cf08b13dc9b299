// Posting a lunch report of 1,500 and of 10,000 entries on the data file of a large school (see
// school_file.h: balances with cents, family accounts, 500,000 history rows), as the meal report
// window posts it: the list backup file and the last meal report file written, the shared progress
// handle driven. Beside it in the same run: a baseline that does the same reads and writes with
// bare SQLite statements in one transaction, and the posting with the progress window drawn
// (offscreen), whose time over the plain posting is what the window costs.
//
// Each run works on a fresh copy of one prepared data file, with its own application object, so
// the benchmarks of this file leave nothing behind for the others.
#include "app/app.h"
#include "platform/null_ui.h"
#include "reports/meal_posting.h"
#include "reports/meal_report_files.h"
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

namespace {

using SchoolFile::kAccounts;
using SchoolFile::kFirstId;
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
    a.FamilyBalance = true;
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
        c.begin();
        SchoolFile::fillAccounts(c, rng);
        SchoolFile::fillHistory(c, kHistory, rng);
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

// The posting as the meal report window runs it, with the window's file writers.
class FilePosting : public MealPosting {
public:
    bool BackupMeal() override { return cTable && MealReportFiles::BackupMeal(*cTable); }
    QString SaveMeal(qint64 count) override { return MealReportFiles::SaveMeal(*this, count); }
};

void postReport(benchmark::State& state, bool window)
{
    const int n = static_cast<int>(state.range(0));
    templ();
    if (window)
        Progress::install();
    for (auto _ : state) {
        state.PauseTiming();
        {
            Run run(n);
            FilePosting posting;
            posting.reportType = QStringLiteral("Lunch");
            posting.Trans = QStringLiteral("L");
            posting.cTable = &run.list;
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
            if (app().RDB->RBData->select(QStringLiteral("SELECT count(*) FROM Meal"))->integer(0) != 0 ||
                QDir(app().ExternalsLocation + QStringLiteral("Lunch")).isEmpty())
                state.SkipWithError("the report did not post");
        }
        state.ResumeTiming();
    }
    if (window)
        ProgressHandle::setDisplayFactory({});
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_PostMealReport(benchmark::State& state)
{
    postReport(state, false);
}
BENCHMARK(BM_PostMealReport)->Arg(1500)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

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
void BM_PostMealReportBaseline(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    templ();
    for (auto _ : state) {
        state.PauseTiming();
        {
            Run run(n);
            const QByteArray path = run.dir.filePath(QStringLiteral("ZRD2011.vrn")).toUtf8();
            const QByteArray listPath = run.dir.filePath(QStringLiteral("list.txt")).toUtf8();
            app().RDB->RBData.reset();
            sqlite3* db = nullptr;
            sqlite3_open(path.constData(), &db);
            sqlite3_stmt *read, *write, *readFamily, *writeFamily, *hist, *del;
            sqlite3_prepare_v2(db, "SELECT Balance, Lunches, Milks, Status, FamilyID FROM Students WHERE ID = ?", -1,
                               &read, nullptr);
            sqlite3_prepare_v2(db, "UPDATE Students SET Balance = ?, Lunches = ?, Milks = ?, Last_Transaction_Date = ? "
                                   "WHERE ID = ?", -1, &write, nullptr);
            sqlite3_prepare_v2(db, "SELECT Family_Amt FROM Families WHERE FamilyID = ?", -1, &readFamily, nullptr);
            sqlite3_prepare_v2(db, "UPDATE Families SET Family_Amt = ? WHERE FamilyID = ?", -1, &writeFamily, nullptr);
            sqlite3_prepare_v2(db, "INSERT INTO History (HistoryID, Trans, Amount, Balance, TransDate, MealDate, AlaCarte, "
                                   "TransNumber, Eligibility) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &hist, nullptr);
            sqlite3_prepare_v2(db, "DELETE FROM Meal WHERE rowid = ?", -1, &del, nullptr);
            auto history = [&](qint64 id, const char* trans, bool milk, const QByteArray& balance, qint64 number) {
                sqlite3_bind_int64(hist, 1, id);
                sqlite3_bind_text(hist, 2, trans, -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(hist, 3, milk ? ".50" : "2.50", -1, SQLITE_STATIC);
                sqlite3_bind_text(hist, 4, balance.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(hist, 5, "2026-12-16 13:00:00", -1, SQLITE_STATIC);
                sqlite3_bind_text(hist, 6, "2026/12/16", -1, SQLITE_STATIC);
                sqlite3_bind_text(hist, 7, "", -1, SQLITE_STATIC);
                sqlite3_bind_int64(hist, 8, number);
                sqlite3_bind_text(hist, 9, "P", -1, SQLITE_STATIC);
                sqlite3_step(hist);
                sqlite3_reset(hist);
            };
            state.ResumeTiming();
            if (FILE* f = std::fopen(listPath.constData(), "w")) {
                for (int r = 0; r < run.list.rowCount(); ++r) {
                    QByteArray line;
                    for (int k = 0; k < 7; ++k)
                        line += run.list.cell(r, k).toUtf8() + (k < 6 ? '\t' : '\n');
                    std::fwrite(line.constData(), 1, line.size(), f);
                }
                std::fclose(f);
            }
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (int r = 0; r < run.list.rowCount(); ++r) {
                const qint64 id = run.list.cell(r, 0).toLongLong();
                const bool milk = run.list.cell(r, 4) == QLatin1String("2");
                const qint64 price = milk ? 50 : 250;
                sqlite3_bind_int64(read, 1, id);
                sqlite3_step(read);
                const qint64 balance = qRound64(sqlite3_column_double(read, 0) * 100);
                const qint64 lunches = sqlite3_column_int64(read, 1) + (milk ? 0 : 1);
                const qint64 milks = sqlite3_column_int64(read, 2) + (milk ? 1 : 0);
                const qint64 family = sqlite3_column_int64(read, 4);
                sqlite3_reset(read);
                const QByteArray own = cents(family > 0 ? balance : balance - price);
                sqlite3_bind_text(write, 1, own.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(write, 2, lunches);
                sqlite3_bind_int64(write, 3, milks);
                sqlite3_bind_text(write, 4, "2026-12-16", -1, SQLITE_STATIC);
                sqlite3_bind_int64(write, 5, id);
                sqlite3_step(write);
                sqlite3_reset(write);
                history(id, milk ? "M" : "L", milk, family > 0 ? QByteArray() : own, r + 1);
                if (family > 0) {
                    sqlite3_bind_int64(readFamily, 1, family);
                    sqlite3_step(readFamily);
                    const QByteArray amount = cents(qRound64(sqlite3_column_double(readFamily, 0) * 100) - price);
                    sqlite3_reset(readFamily);
                    sqlite3_bind_text(writeFamily, 1, amount.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int64(writeFamily, 2, family);
                    sqlite3_step(writeFamily);
                    sqlite3_reset(writeFamily);
                    history(family, milk ? "M--First" : "L--First", milk, amount, r + 1);
                }
                sqlite3_bind_int64(del, 1, run.list.cell(r, VRN::MealReportRowIdColumn).toLongLong());
                sqlite3_step(del);
                sqlite3_reset(del);
            }
            sqlite3_exec(db, "INSERT INTO Summaries (Type, Date) VALUES ('L', '2026-12-16 13:00:00')", nullptr, nullptr,
                         nullptr);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            state.PauseTiming();
            for (sqlite3_stmt* s : {read, write, readFamily, writeFamily, hist, del})
                sqlite3_finalize(s);
            sqlite3_close(db);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PostMealReportBaseline)->Arg(1500)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
