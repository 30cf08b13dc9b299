// The till's account look-up and the payment duplicate test on a data file of a large school:
// 5,000 accounts, 500,000 history rows and 3,000 pending entries.
#include "app/app.h"
#include "platform/null_ui.h"
#include "store/vrn.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kAccounts = 5000;
constexpr int kFirstId = 1000;
constexpr int kHistory = 500000;
constexpr int kPending = 3000;

// Built once for every benchmark of the program.
struct School {
    QTemporaryDir dir;
    AppScope scope;

    School()
    {
        App& a = app();
        a.setUi(std::make_unique<platform::NullUi>(true));
        a.setClock(std::make_unique<platform::FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(11, 0))));
        QDir(dir.path()).mkpath(QStringLiteral("Documents"));
        a.setPaths(platform::Paths(dir.path(), dir.filePath(QStringLiteral("Documents"))));
        a.RdbDataFile = QStringLiteral("ZRD2011.vrn");
        a.RDB = std::make_unique<VRN>();
        a.RDB->CreateDataFile(QStringLiteral("CREATE"));
        a.RDB->OpenNewData();
        a.RDB->UpdateTables();
        a.RatesLunch[3] = QStringLiteral("2.50");
        a.RatesMilk[3] = QStringLiteral(".50");
        a.Transaction = QStringLiteral("Lunch");
        fill();
    }

    void fill()
    {
        db::Connection& c = *app().RDB->RBData;
        QRandomGenerator rng(42);
        const QStringList statuses = {QStringLiteral("P1"), QStringLiteral("F"), QStringLiteral("R")};
        c.begin();
        for (int i = 0; i < kAccounts; ++i) {
            c.execute(QStringLiteral("INSERT INTO Students (ID, Last, First, Status, Balance, Lunches, Extra, Teacher, "
                                     "Grade) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {kFirstId + i, QStringLiteral("Last%1").arg(i), QStringLiteral("First%1").arg(i),
                       statuses[i % 3], (i % 400) / 4.0, i % 90, QStringLiteral("15::1:"), QStringLiteral("Room %1").arg(i % 40),
                       QString::number(i % 12)});
        }
        const QStringList codes = {QStringLiteral("L"), QStringLiteral("L"), QStringLiteral("B"), QStringLiteral("M"),
                                   QStringLiteral("A"), QStringLiteral("D")};
        for (int i = 0; i < kHistory; ++i) {
            const QString code = codes[i % codes.size()];
            const QDateTime when = QDateTime(QDate(2026, 1, 1), QTime(7, 0)).addSecs(qint64(i) * 60);
            QString alaCarte;
            if (code == QLatin1String("A"))
                alaCarte = QStringLiteral("2:::A:*:Apple:*:.50:::C:*:Cookie:*:.75:::");
            else if (code == QLatin1String("D") && i % 2 == 0)
                alaCarte = QStringLiteral("PAY-%1").arg(i);
            c.execute(QStringLiteral("INSERT INTO History (Amount, Balance, HistoryID, Trans, MealDate, TransNumber, "
                                     "AlaCarte, TransDate, Eligibility) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("2.50"), QStringLiteral("10.00"), kFirstId + int(rng.bounded(kAccounts)), code,
                       when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), i % 500, alaCarte,
                       when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), QStringLiteral("P")});
        }
        // Every account has its photo, as at a school that takes them.
        QImage picture(75, 85, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG");
        if (jpeg.isEmpty())
            jpeg = QByteArray(3000, 'x');
        jpeg.append(QByteArray(4000, '\0'));  // the size of a real photo
        for (int i = 0; i < kAccounts; ++i)
            c.execute(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (?, ?)"), {kFirstId + i, jpeg});
        for (int i = 0; i < kPending; ++i) {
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

void BM_TillLookup(benchmark::State& state)
{
    school();
    VRN& rdb = *app().RDB;
    int n = 0;
    for (auto _ : state) {
        const QString id = QString::number(kFirstId + (n++ * 7919) % kAccounts);
        benchmark::DoNotOptimize(rdb.GetSingleLunch(id));
        benchmark::DoNotOptimize(rdb.MealsInWaiting(id));
    }
}
BENCHMARK(BM_TillLookup)->Unit(benchmark::kMicrosecond);

void BM_CheckdupHist(benchmark::State& state)
{
    school();
    VRN& rdb = *app().RDB;
    int n = 0;
    for (auto _ : state) {
        // Half the references are in the history, half are new.
        const QString reference = QStringLiteral("PAY-%1").arg((n++ * 7919) % kHistory);
        benchmark::DoNotOptimize(rdb.CheckdupHist(reference));
    }
}
BENCHMARK(BM_CheckdupHist)->Unit(benchmark::kMicrosecond);

}  // namespace
