// The till's account look-up and the payment duplicate test on the data file of a large school
// (see school_file.h): 5,000 accounts with their photos, 1,000,000 history rows and 3,000 pending
// entries.
#include "app/app.h"
#include "platform/null_ui.h"
#include "bench_size.h"
#include "school_file.h"
#include "store/vrn.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using SchoolFile::kAccounts;
using SchoolFile::kFirstId;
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

// The data file, built once for every benchmark of the program. Each benchmark opens it with an
// application object of its own, as the other benchmark files make theirs.
struct School {
    QTemporaryDir dir;

    School()
    {
        AppScope scope;
        setUpApp(dir.path());
        App& a = app();
        a.RDB = std::make_unique<VRN>();
        a.RDB->CreateDataFile(QStringLiteral("CREATE"));
        a.RDB->OpenNewData();
        a.RDB->UpdateTables();
        fill();
        a.RDB.reset();
    }

    void fill()
    {
        db::Connection& c = *app().RDB->RBData;
        QRandomGenerator rng(42);
        c.begin();
        SchoolFile::fillAccounts(c, rng);
        SchoolFile::fillHistory(c, historyRows(), rng);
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
            c.execute(QStringLiteral("INSERT INTO Meal (MealType, MealAmt, MealID, MealName, MealTrans, MealDate, "
                                     "TransNumber, AlaCarte) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {deposit ? QStringLiteral("D") : QStringLiteral("L"),
                       deposit ? QStringLiteral("5.00") : (i % 3 ? QStringLiteral("Meal") : QStringLiteral("Milk")),
                       QString::number(kFirstId + int(rng.bounded(kAccounts))), QStringLiteral("Name"), deposit ? 0 : 1,
                       QStringLiteral("2026-12-16 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')), i, QString()});
        }
        c.commit();
    }
};

School& school()
{
    static School s;
    return s;
}

// The school's file opened for one benchmark.
struct Session {
    School& file = school();  // built before this session's application object
    AppScope scope;

    Session()
    {
        setUpApp(file.dir.path());
        app().RDB = std::make_unique<VRN>();
        app().RDB->OpenNewData();
    }
};

// The look-up as the till makes it: the account with its photo and projected balance, and the
// day counter raised in the transaction that the scan's first entry commits. That commit (here
// made on its own, outside the timing) is the entry's; BM_TillScan times a whole scan.
void BM_TillLookup(benchmark::State& state)
{
    Session session;
    VRN& rdb = *app().RDB;
    int n = 0;
    for (auto _ : state) {
        const QString id = QString::number(kFirstId + (n++ * 7919) % kAccounts);
        benchmark::DoNotOptimize(rdb.GetSingleLunch(id, QStringLiteral("Lunch"), nullptr, true));
        benchmark::DoNotOptimize(rdb.MealsInWaiting(id));
        state.PauseTiming();
        if (!rdb.EndDayCounter()) {
            state.SkipWithError("the day counter was not written");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TillLookup)->Unit(benchmark::kMicrosecond);

// One scan at the till: the look-up of the next account and the lunch of the one before written
// as its pending entry. countApart: the day counter committed on its own before the entry, as
// a look-up that does not hold it does; otherwise it goes out in the entry's commit.
void tillScan(benchmark::State& state, bool countApart)
{
    Session session;
    VRN& rdb = *app().RDB;
    int n = 0;
    QList<qint64> written;
    QString previous = QString::number(kFirstId);
    for (auto _ : state) {
        const QString id = QString::number(kFirstId + (n++ * 7919) % kAccounts);
        benchmark::DoNotOptimize(rdb.GetSingleLunch(id, QStringLiteral("Lunch"), nullptr, !countApart));
        benchmark::DoNotOptimize(rdb.MealsInWaiting(id));
        const qint64 row = rdb.AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"), previous,
                                             QStringLiteral("Name"), 1, QStringLiteral("2026-12-16 11:00:00"), n,
                                             QString());
        if (row <= 0 || !rdb.EndDayCounter()) {
            state.SkipWithError(("the scan was not written: " + rdb.RBData->errorMessage()).toUtf8().constData());
            break;
        }
        written << row;
        previous = id;
    }
    // The next benchmarks find the pending entries as they were.
    db::Connection& c = *rdb.RBData;
    c.begin();
    for (qint64 row : std::as_const(written))
        c.execute(QStringLiteral("DELETE FROM Meal WHERE rowid = ?"), {row});
    c.commit();
}

void BM_TillScan(benchmark::State& state)
{
    tillScan(state, false);
}
BENCHMARK(BM_TillScan)->Unit(benchmark::kMicrosecond);

void BM_TillScanCountedApart(benchmark::State& state)
{
    tillScan(state, true);
}
BENCHMARK(BM_TillScanCountedApart)->Unit(benchmark::kMicrosecond);

void BM_CheckdupHist(benchmark::State& state)
{
    Session session;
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
