// Posting a deposit report of 2,000 deposits on the data file of a large school (see
// school_file.h: balances with cents, family accounts, 500,000 history rows), as the deposit
// report window posts it: the list backup file and the last deposit report file written, the
// shared progress handle driven. Beside it in the same run: a baseline that does the same reads
// and writes with bare SQLite statements in one transaction.
#include "app/app.h"
#include "platform/null_ui.h"
#include "reports/deposit_posting.h"
#include "bench_size.h"
#include "school_file.h"
#include "store/vrn.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>
#include <cstdio>

namespace {

using SchoolFile::kAccounts;
using SchoolFile::kFirstId;
// Read once, when templ() builds the shared file, so the smoke flag has to be set before the first
// benchmark runs.
int historyRows()
{
    return BenchSize::of(500000, 2000);
}

// Handed both to the template's building and to each opened copy, so every run works under the
// same settings. The fixed clock stands at 15:00 on 2026-12-16, the moment the baseline writes
// into its history rows as a literal.
void setUpApp(const QString& folder)
{
    App& a = app();
    a.setUi(std::make_unique<platform::NullUi>(true));
    a.setClock(std::make_unique<platform::FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(15, 0))));
    // mkpath also makes the missing parents, so a bare temporary folder is enough to start from.
    QDir(folder).mkpath(QStringLiteral("Documents/ZRExternals/RptBackup"));
    QDir(folder).mkpath(QStringLiteral("Documents/ZRExternals/Deposit"));
    a.setPaths(platform::Paths(folder, folder + QStringLiteral("/Documents")));
    a.ExternalsLocation = folder + QStringLiteral("/Documents/ZRExternals/");
    // The baseline opens the copy by this same name in the run's folder; the two have to change
    // together.
    a.RdbDataFile = QStringLiteral("ZRD2011.vrn");
    a.FamilyBalance = true;
    a.Which = QStringLiteral("Deposit");
    a.QEVdeposit = false;
}

// The prepared data file, built once.
SchoolFile::Template& templ()
{
    // Built on the first call and shared by both benchmarks. Each calls templ() before its loop,
    // so the building falls into no timed stretch.
    static SchoolFile::Template t(setUpApp, historyRows(), 5);
    return t;
}

// One run's data file: a copy of the template with n pending deposits, one in twenty to a family.
struct Run {
    // Members are destroyed in reverse order: the application scope ends before the temporary
    // folder under its data file is removed.
    QTemporaryDir dir;
    AppScope scope;
    VectorRowTable list;

    // The generator's seed is fixed, so every run of both benchmarks gets the same accounts and
    // amounts. The inserts share one transaction, which is committed before the list is loaded
    // from them.
    explicit Run(int n)
    {
        SchoolFile::openCopy(templ(), dir.path(), setUpApp);
        App& a = app();
        QRandomGenerator rng(13);
        a.RDB->RBData->begin();
        for (int i = 0; i < n; ++i) {
            const int account = int(rng.bounded(kAccounts));
            // Twenty neighbouring accounts map to one family number: account 4321 gives 4321 / 20
            // + 1 = 217, so "F217". With n = 2000, i is a multiple of 20 for 100 deposits.
            const QString id = i % 20 == 0 ? QStringLiteral("F%1").arg(account / 20 + 1)
                                           : QString::number(kFirstId + account);
            // In cents: bounded(800) ends at 799, so amounts run from 500 to 4495 in steps of 5,
            // that is 5.00 to 44.95.
            const QString amount = PostingMoney::text(500 + 5 * rng.bounded(800));
            a.RDB->AddMealRecord(QStringLiteral("D"), amount, id, QStringLiteral("Name"), 0,
                                 QStringLiteral("2026-12-16 09:00:00"), i, QString());
        }
        a.RDB->RBData->commit();
        a.RDB->DepLoadReport(list);
    }
};

void BM_PostDepositReportOfLargeSchool(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    templ();
    for (auto _ : state) {
        // The timer stands still while the copy is made and, after the posting, through the check
        // and the end of the inner block, where Run closes and deletes its data.
        state.PauseTiming();
        {
            Run run(n);
            DepositPosting posting;
            posting.Dtable = &run.list;
            posting.reportDateText = QStringLiteral("2026-12-16");
            state.ResumeTiming();
            posting.Continue1_Action();
            state.PauseTiming();
            // A committed posting must also have used up every pending row. The count is asked for
            // only once the commit is confirmed.
            if (!posting.committed() ||
                app().RDB->RBData->select(QStringLiteral("SELECT count(*) FROM Meal"))->integer(0) != 0) {
                state.SkipWithError("the report did not post");
                break;
            }
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// The 2,000 deposits stay the same in a smoke run; the history is what shrinks. The fixed
// iterations bound the number of untimed file copies.
BENCHMARK(BM_PostDepositReportOfLargeSchool)->Arg(2000)->Iterations(5)->Unit(benchmark::kMillisecond);

// The same reads and writes, bare: the list written to a file; per deposit the account's (or the
// family's) read and write, the pending row's delete by row id and the history row; one summary
// row; one transaction.
void BM_PostDepositReportBaseline(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    templ();
    for (auto _ : state) {
        state.PauseTiming();
        {
            Run run(n);
            const QByteArray path = run.dir.filePath(QStringLiteral("ZRD2011.vrn")).toUtf8();
            const QByteArray listPath = run.dir.filePath(QStringLiteral("list.txt")).toUtf8();
            // Lets go of the application's own connection first, so that the bare one does not
            // share the file with it.
            app().RDB->RBData.reset();
            sqlite3* db = nullptr;
            sqlite3_open(path.constData(), &db);
            sqlite3_stmt *read, *write, *readFamily, *writeFamily, *hist, *del;
            // All statements are prepared while the timer is paused and then reused for each
            // deposit, so the timed part holds no SQL parsing of them.
            sqlite3_prepare_v2(db, "SELECT Balance, Deposit_Total, Status FROM Students WHERE ID = ?", -1, &read, nullptr);
            sqlite3_prepare_v2(db, "UPDATE Students SET Balance = ?, Deposit_Total = ?, Last_Deposit = ?, "
                                   "Last_Deposit_Date = ? WHERE ID = ?", -1, &write, nullptr);
            sqlite3_prepare_v2(db, "SELECT Family_Amt, Dep_Total, Status FROM Families WHERE FamilyID = ?", -1,
                               &readFamily, nullptr);
            sqlite3_prepare_v2(db, "UPDATE Families SET Family_Amt = ?, Dep_Total = ? WHERE FamilyID = ?", -1,
                               &writeFamily, nullptr);
            sqlite3_prepare_v2(db, "INSERT INTO History (HistoryID, Trans, Amount, Balance, TransDate, MealDate, AlaCarte, "
                                   "TransNumber, Eligibility) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &hist, nullptr);
            sqlite3_prepare_v2(db, "DELETE FROM Meal WHERE rowid = ?", -1, &del, nullptr);
            state.ResumeTiming();
            if (FILE* f = std::fopen(listPath.constData(), "w")) {
                for (int r = 0; r < run.list.rowCount(); ++r) {
                    QByteArray line;
                    // Writes the columns before the row id, with a tab between them and a newline
                    // after the last.
                    for (int k = 0; k < DepositPosting::ColRowId; ++k)
                        line += run.list.cell(r, k).toUtf8() + (k < DepositPosting::ColRowId - 1 ? '\t' : '\n');
                    std::fwrite(line.constData(), 1, line.size(), f);
                }
                std::fclose(f);
            }
            // Without this, each statement would commit by itself and pay for its own write to
            // disk.
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (int r = 0; r < run.list.rowCount(); ++r) {
                const QString account = run.list.cell(r, DepositPosting::ColID);
                const bool family = account.startsWith(QLatin1Char('F'));
                // The family mark is cut off for the key: "F217" looks up FamilyID 217, while a
                // plain account number is used whole.
                const qint64 id = (family ? account.mid(1) : account).toLongLong();
                const QString amountText = run.list.cell(r, DepositPosting::ColAmount);
                const qint64 amount = CentsValue(amountText);
                // Both reads return the balance first and the deposit total second, so the sums
                // below need no branch.
                sqlite3_stmt* rd = family ? readFamily : read;
                sqlite3_bind_int64(rd, 1, id);
                sqlite3_step(rd);
                // Rounding matters: 4.35 * 100 is slightly under 435 as a double, and cutting it
                // off would lose a cent. A deposit of 500 then gives 935 cents.
                const QByteArray balance = PostingMoney::text(qRound64(sqlite3_column_double(rd, 0) * 100) + amount).toUtf8();
                const QByteArray total =
                    PostingMoney::text(CentsValue(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(rd, 1)))) +
                                       amount).toUtf8();
                // The column values are no longer valid after the reset, so both sums are made
                // before it. The reset also lets the next deposit bind a new key.
                sqlite3_reset(rd);
                const QByteArray amountBytes = amountText.toUtf8();
                if (family) {
                    sqlite3_bind_text(writeFamily, 1, balance.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(writeFamily, 2, total.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_int64(writeFamily, 3, id);
                    sqlite3_step(writeFamily);
                    sqlite3_reset(writeFamily);
                } else {
                    sqlite3_bind_text(write, 1, balance.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(write, 2, total.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(write, 3, amountBytes.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(write, 4, "2026-12-16", -1, SQLITE_STATIC);
                    sqlite3_bind_int64(write, 5, id);
                    sqlite3_step(write);
                    sqlite3_reset(write);
                }
                // The row id comes from the list that DepLoadReport filled, so exactly the listed
                // pending row goes.
                sqlite3_bind_int64(del, 1, run.list.cell(r, DepositPosting::ColRowId).toLongLong());
                sqlite3_step(del);
                sqlite3_reset(del);
                sqlite3_bind_int64(hist, 1, id);
                sqlite3_bind_text(hist, 2, "D", -1, SQLITE_STATIC);
                sqlite3_bind_text(hist, 3, amountBytes.constData(), -1, SQLITE_TRANSIENT);
                // The balance after the deposit, the same text just stored with the account or
                // family.
                sqlite3_bind_text(hist, 4, balance.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(hist, 5, "2026-12-16 15:00:00", -1, SQLITE_STATIC);
                // The moment Run gave each pending deposit.
                sqlite3_bind_text(hist, 6, "2026-12-16 09:00:00", -1, SQLITE_STATIC);
                sqlite3_bind_text(hist, 7, "", -1, SQLITE_STATIC);
                sqlite3_bind_int64(hist, 8, 0);
                sqlite3_bind_text(hist, 9, "", -1, SQLITE_STATIC);
                sqlite3_step(hist);
                sqlite3_reset(hist);
            }
            sqlite3_exec(db, "INSERT INTO Summaries (Type, Date) VALUES ('D', '2026-12-16')", nullptr, nullptr, nullptr);
            // Inside the timed part, since the commit is where the transaction's changes are made
            // durable.
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            state.PauseTiming();
            // sqlite3_close refuses a connection that still has unfinalized statements, so they go
            // first.
            for (sqlite3_stmt* s : {read, write, readFamily, writeFamily, hist, del})
                sqlite3_finalize(s);
            sqlite3_close(db);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// Same deposit count and iterations as the posting above, so the two rows can be compared
// directly.
BENCHMARK(BM_PostDepositReportBaseline)->Arg(2000)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
