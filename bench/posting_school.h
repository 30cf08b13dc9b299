#pragma once
// The school of the posting benchmarks, on the data file and on the test server: 1,500 accounts
// (school_file.h: one in ten in a family of two that pays from the family balance), a year's
// history, the lunch and milk prices of the paying, free, reduced and adult categories stored, a
// second lunch or milk charged as an adult's; and the lunch report's posting as its window runs
// it, with the window's file writers (file_posting.h).
#include "app/app.h"
#include "bench_server.h"
#include "bench_size.h"
#include "file_posting.h"
#include "school_file.h"
#include "server_data.h"
#include "store/vrn.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace PostingSchool {

constexpr int kSchool = 1500;
constexpr quint32 kSeed = 23;
constexpr int kHistory = 20000;

inline void setUpApp(const QString& folder)
{
    SchoolFile::plainApp(folder);
    App& a = app();
    for (const char* sub : {"RptBackup", "Deposit"})
        QDir(folder).mkpath(QStringLiteral("Documents/ZRExternals/") + QLatin1String(sub));
    a.ExternalsLocation = folder + QStringLiteral("/Documents/ZRExternals/");
    // F, R, P1 and the adult price a second lunch is charged; the milk likewise.
    a.RatesLunch[0] = QStringLiteral("0");
    a.RatesLunch[1] = QStringLiteral(".40");
    a.RatesLunch[3] = QStringLiteral("2.50");
    a.RatesLunch[6] = QStringLiteral("3.75");
    a.RatesMilk[3] = QStringLiteral(".50");
    a.RatesMilk[6] = QStringLiteral(".65");
    a.FamilyBalance = true;
    a.Flag2Meal = true;
    a.Flag2Milk = true;
    a.QEVdeposit = false;
}

// The school on the data file, built once.
inline SchoolFile::Template& fileTemplate()
{
    static SchoolFile::Template t(setUpApp, BenchSize::of(kHistory, 500), kSeed, kSchool);
    return t;
}

// The same school (the same draws) in a database of the test server, built once; empty without one.
inline QString serverTemplate()
{
    static const QString name =
        BenchServer::schoolTemplate(QStringLiteral("posting_school"), setUpApp, [](db::Connection& c) {
            QRandomGenerator rng(kSeed);
            SchoolFile::fillAccounts(c, rng, kSchool);
            SchoolFile::fillHistory(c, BenchSize::of(kHistory, 500), rng);
        });
    return name;
}

}  // namespace PostingSchool
