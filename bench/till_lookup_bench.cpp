// The till's steps as the lunchroom window takes them, on both back ends: the data file of a large
// school (see school_file.h) and the shared server holding the same school (the run's test server,
// LUNCHROOM_PGTEST_ENV; skipped without one). 5,000 accounts with their photos and 3,000 pending
// entries; the data file also holds 1,000,000 history rows, which BM_CheckdupHist reads and no
// step of the till does.
//  - BM_TillLookup: a call-up of an account with no lunch today (the account with its photo, the
//    second-lunch check, the day count raised and held open) and the projection of its pending
//    entries that the balance check makes.
//  - BM_TillSecondLunch: the same call-up of an account with a lunch pending today, which the
//    till must see as a repeat.
//  - BM_TillEntry: a visit's lunch written through the till's entry (TillVisit::addEntry), which
//    commits the count its call-up held.
//  - BM_TillScan: a whole scan through the till's engine, as the window's Return hands it over:
//    the check of the visit on screen, the call-up of the next account, the visit written and
//    copied to the running backup file, and the checks of the new account.
#include "app/app.h"
#include "bench_server.h"
#include "server_data.h"
#include "bench_size.h"
#include "platform/null_ui.h"
#include "school_file.h"
#include "store/server_schema.h"
#include "store/till_visit.h"
#include "store/vrn.h"
#include "till/till_engine.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using SchoolFile::kAccounts;
using SchoolFile::kFirstId;

enum class Backend { DataFile, Server };

int historyRows()
{
    return BenchSize::of(1000000, 2000);
}
int pending()
{
    return BenchSize::of(3000, 300);
}

void setUpApp(const QString& folder)
{
    App& a = app();
    a.setUi(std::make_unique<platform::NullUi>(true));
    a.setClock(std::make_unique<platform::FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(11, 0))));
    QDir(folder).mkpath(QStringLiteral("Documents"));
    a.setPaths(platform::Paths(folder, folder + QStringLiteral("/Documents")));
    a.RdbDataFile = QStringLiteral("ZRD2011.vrn");
    a.RatesLunch[3] = QStringLiteral("2.50");
    a.RatesMilk[3] = QStringLiteral(".50");
    a.Transaction = QStringLiteral("Lunch");
}

// The school's accounts, photos and pending entries (with `history` history rows), in the open
// transaction of c. The accounts with a lunch pending today go to lunchToday.
void fillSchool(db::Connection& c, int history, QSet<int>& lunchToday)
{
    QRandomGenerator rng(42);
    SchoolFile::fillAccounts(c, rng);
    SchoolFile::fillHistory(c, history, rng);
    // Every account has its own photo, as at a school that takes them.
    for (int i = 0; i < kAccounts; ++i) {
        QImage picture(75, 85, QImage::Format_RGB32);
        picture.fill(QColor::fromRgb(QRandomGenerator(i).generate()));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG");
        if (jpeg.isEmpty())
            jpeg = QByteArray(3000, char(i));
        jpeg.append(QByteArray(4000, '\0'));  // the size of a real photo
        c.execute(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (?, ?)"), {kFirstId + i, jpeg});
    }
    for (int i = 0; i < pending(); ++i) {
        const bool deposit = i % 5 == 0;
        const int account = kFirstId + int(rng.bounded(kAccounts));
        c.execute(QStringLiteral("INSERT INTO Meal (MealType, MealAmt, MealID, MealName, MealTrans, MealDate, "
                                 "TransNumber, AlaCarte) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {deposit ? QStringLiteral("D") : QStringLiteral("L"),
                   deposit ? QStringLiteral("5.00") : (i % 3 ? QStringLiteral("Meal") : QStringLiteral("Milk")),
                   QString::number(account), QStringLiteral("Name"), deposit ? 0 : 1,
                   QStringLiteral("2026-12-16 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')), i, QString()});
        if (!deposit)
            lunchToday.insert(account);
    }
}

// The data file, built once for every benchmark of the program. Each benchmark opens it with an
// application object of its own, as the other benchmark files make theirs.
struct School {
    QTemporaryDir dir;
    QSet<int> lunchToday;

    School()
    {
        AppScope scope;
        setUpApp(dir.path());
        App& a = app();
        a.RDB = std::make_unique<VRN>();
        a.RDB->CreateDataFile(QStringLiteral("CREATE"));
        a.RDB->OpenNewData();
        a.RDB->UpdateTables();
        db::Connection& c = *a.RDB->RBData;
        c.begin();
        fillSchool(c, historyRows(), lunchToday);
        c.commit();
        a.RDB.reset();
    }
};

School& school()
{
    static School s;
    return s;
}

// The same school in a database of its own on the test server, made once; its history stays
// empty (no step of the till reads it). No database without a server.
struct ServerSchool {
    QString database;
    QSet<int> lunchToday;

    ServerSchool()
    {
        AppScope scope;
        const QString name = BenchServer::openNewData(QStringLiteral("school"));
        if (name.isEmpty())
            return;
        App& a = app();
        db::Connection& c = *a.RDB->RBData;
        c.begin();
        fillSchool(c, 0, lunchToday);
        if (!c.commit())
            return;
        // As a server that has run a while knows its tables.
        c.execute(QStringLiteral("ANALYZE"));
        database = name;
    }
};

ServerSchool& serverSchool()
{
    static ServerSchool s;
    return s;
}

// The school opened for one benchmark on a back end, with the till's folders; open() is false
// (and the benchmark skipped) when the back end cannot be had.
struct Session {
    const Backend backend;
    // The school is built before this session's application object.
    const QString database = backend == Backend::Server ? serverSchool().database : QString();
    const QSet<int>& lunchToday = backend == Backend::Server ? serverSchool().lunchToday : school().lunchToday;
    QTemporaryDir folder;
    AppScope scope;

    explicit Session(Backend b) : backend(b) {}

    bool open(benchmark::State& state)
    {
        if (backend == Backend::DataFile) {
            setUpApp(school().dir.path());
            app().RDB = std::make_unique<VRN>();
            app().RDB->OpenNewData();
        } else {
            if (database.isEmpty()) {
                state.SkipWithError("no test server (LUNCHROOM_PGTEST_ENV)");
                return false;
            }
            setUpApp(folder.path());
            app().postgres = true;
            app().RDB = std::make_unique<VRN>();
            app().RDB->setConnection(BenchServer::connectTo(database));
        }
        app().SetExternals();
        if (!app().RDB->isOpen()) {
            state.SkipWithError("the school cannot be opened");
            return false;
        }
        return true;
    }

    // The accounts with a lunch pending today, or those without.
    QStringList accounts(bool withLunch) const
    {
        QStringList ids;
        for (int i = 0; i < kAccounts; ++i)
            if (lunchToday.contains(kFirstId + i) == withLunch)
                ids << QString::number(kFirstId + i);
        return ids;
    }

    // The pending entry with the highest row id, so that a benchmark can leave the pending
    // entries as it found them for the next.
    qint64 lastEntry()
    {
        auto rows = app().RDB->RBData->select(QStringLiteral("SELECT MAX(rowid) FROM Meal"));
        return rows && rows->rowCount() > 0 ? rows->integer(0) : 0;
    }
    void removeEntriesAfter(qint64 row)
    {
        app().RDB->EndDayCounter();
        app().RDB->RBData->execute(QStringLiteral("DELETE FROM Meal WHERE rowid > ?"), {row});
    }
};

// The call-up as the till makes it: the account loaded, the second-lunch check and the day count
// raised, which stays held for the visit's entry to commit (here it is committed on its own,
// outside the timing); then the projection of the account's pending entries that the balance
// check makes once the visit is written. Today's count of the call-up, -1 when it failed.
qint64 callUp(benchmark::State& state, VRN& rdb, const QString& id)
{
    const qint64 count = rdb.GetSingleLunch(id, QStringLiteral("Lunch"), nullptr, true);
    state.PauseTiming();
    const bool committed = rdb.EndDayCounter();
    state.ResumeTiming();
    benchmark::DoNotOptimize(rdb.MealsInWaitingCents(id));
    return committed ? count : -1;
}

// Call-ups of the accounts with a lunch pending today (withLunch) or of those without; the till
// must see the first as repeats.
void tillCallUps(benchmark::State& state, Backend backend, bool withLunch)
{
    Session session(backend);
    if (!session.open(state))
        return;
    VRN& rdb = *app().RDB;
    const QStringList ids = session.accounts(withLunch);
    int n = 0;
    for (auto _ : state) {
        const QString id = ids.at((n++ * 7919) % ids.size());
        const qint64 count = callUp(state, rdb, id);
        if (count < 1) {
            state.SkipWithError("the account was not called up");
            break;
        }
        if (withLunch && count < 2) {
            state.SkipWithError("a lunch pending today did not make the call-up a repeat");
            break;
        }
    }
}

void BM_TillLookup(benchmark::State& state, Backend backend)
{
    tillCallUps(state, backend, false);
}
BENCHMARK_CAPTURE(BM_TillLookup, data_file, Backend::DataFile)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TillLookup, server, Backend::Server)->Unit(benchmark::kMicrosecond);

void BM_TillSecondLunch(benchmark::State& state, Backend backend)
{
    tillCallUps(state, backend, true);
}
BENCHMARK_CAPTURE(BM_TillSecondLunch, data_file, Backend::DataFile)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TillSecondLunch, server, Backend::Server)->Unit(benchmark::kMicrosecond);

void BM_TillEntry(benchmark::State& state, Backend backend)
{
    Session session(backend);
    if (!session.open(state))
        return;
    App& a = app();
    VRN& rdb = *a.RDB;
    const qint64 before = session.lastEntry();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString id = QString::number(kFirstId + (n++ * 7919) % kAccounts);
        if (rdb.GetSingleLunch(id, QStringLiteral("Lunch"), nullptr, true) < 1) {
            state.SkipWithError("the account was not called up");
            break;
        }
        const TillVisit::Account account{rdb.lunchRowKey(), a.Last, a.First};
        const QString name = a.Last + QStringLiteral(", ") + a.First;
        state.ResumeTiming();
        const TillVisit::Written w = TillVisit::addEntry(rdb, account, QStringLiteral("L"), QStringLiteral("Meal"), name,
                                                         1, QStringLiteral("2026-12-16 11:00:00"), n, QString());
        if (w.rowId <= 0 || w.accountID != id) {
            state.SkipWithError(("the entry was not written: " + rdb.RBData->errorMessage()).toUtf8().constData());
            break;
        }
    }
    session.removeEntriesAfter(before);
}
BENCHMARK_CAPTURE(BM_TillEntry, data_file, Backend::DataFile)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TillEntry, server, Backend::Server)->Unit(benchmark::kMicrosecond);

void BM_TillScan(benchmark::State& state, Backend backend)
{
    Session session(backend);
    if (!session.open(state))
        return;
    const qint64 before = session.lastEntry();
    {
        TillEngine till;
        till.Open(TillKind::of(QStringLiteral("L")));
        int n = 0;
        for (auto _ : state) {
            const QString id = QString::number(kFirstId + (n++ * 7919) % kAccounts);
            till.EnterID = id;
            till.EnterKey();
            // Every scan after the first has written the lunch of the one before.
            if (till.ID != id || till.TransNumber != n - 1) {
                state.SkipWithError(("the scan was not taken: " + till.Warning).toUtf8().constData());
                break;
            }
        }
    }
    session.removeEntriesAfter(before);
}
BENCHMARK_CAPTURE(BM_TillScan, data_file, Backend::DataFile)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TillScan, server, Backend::Server)->Unit(benchmark::kMicrosecond);

void BM_CheckdupHist(benchmark::State& state)
{
    Session session(Backend::DataFile);
    if (!session.open(state))
        return;
    VRN& rdb = *app().RDB;
    int n = 0;
    for (auto _ : state) {
        // Half the references are in the history, half are new.
        const QString reference = QStringLiteral("PAY-%1").arg((n++ * 7919) % historyRows());
        benchmark::DoNotOptimize(rdb.CheckdupHist(reference));
    }
}
BENCHMARK(BM_CheckdupHist)->Unit(benchmark::kMicrosecond);

}  // namespace
