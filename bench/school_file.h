#pragma once
// The data file of a large school as the benchmarks fill it: 5,000 accounts whose balances have
// cents (spread over the year's range, some near zero and some below it), one account in ten in a
// family of two that pays from the family balance, the status mix P1 / F / R, and a long history.
#include "app/app.h"
#include "platform/db/connection.h"
#include "platform/null_ui.h"
#include "settings/prefs_rules.h"
#include "store/posting_money.h"
#include "store/vrn.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

namespace SchoolFile {

constexpr int kAccounts = 5000;
constexpr int kFirstId = 1000;

// A balance in cents: most between 0 and 80 dollars, one in eight within a dollar of zero, one in
// sixteen below zero.
inline qint64 balanceCents(QRandomGenerator& rng)
{
    const quint32 pick = rng.bounded(16);
    if (pick == 0)
        return -static_cast<qint64>(rng.bounded(2500)) - 1;
    if (pick <= 2)
        return static_cast<qint64>(rng.bounded(200)) - 100;
    return static_cast<qint64>(rng.bounded(8000)) + 1;
}

// The family of an account (0: none): accounts 20k and 20k + 1 share family k + 1.
inline int familyOf(int account)
{
    return account % 20 < 2 ? account / 20 + 1 : 0;
}

// Accounts and families, in the open transaction of c.
inline void fillAccounts(db::Connection& c, QRandomGenerator& rng, int accounts = kAccounts)
{
    const QStringList statuses = {QStringLiteral("P1"), QStringLiteral("F"), QStringLiteral("R")};
    for (int i = 0; i < accounts; ++i) {
        const qint64 cents = balanceCents(rng);
        const int family = familyOf(i);
        c.execute(QStringLiteral("INSERT INTO Students (ID, Last, First, Status, Balance, Lunches, Milks, Ala_Carte, "
                                 "Extra, Teacher, Grade, FamilyID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {kFirstId + i, QStringLiteral("Last%1").arg(i), QStringLiteral("First%1").arg(i), statuses[i % 3],
                   PostingMoney::text(cents), i % 90, i % 7, PostingMoney::text(i % 13 * 25),
                   QStringLiteral("15::1:"), QStringLiteral("Room %1").arg(i % 40), QString::number(i % 12),
                   family > 0 ? QVariant(family) : QVariant(QString())});
        if (i % 20 == 0) {
            c.execute(QStringLiteral("INSERT INTO Families (FamilyID, Last, First, Status, Family_Amt, Dep_Total, "
                                     "Students) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {family, QStringLiteral("Last%1").arg(i), QStringLiteral("First%1").arg(i), statuses[i % 3],
                       PostingMoney::text(balanceCents(rng)), QStringLiteral("120.00"),
                       QStringLiteral("2:%1:%2:").arg(kFirstId + i).arg(kFirstId + i + 1)});
        }
    }
}

// History rows of meals, milks, a la carte and deposits over the year, in the open transaction.
inline void fillHistory(db::Connection& c, int rows, QRandomGenerator& rng)
{
    const QStringList codes = {QStringLiteral("L"), QStringLiteral("L"), QStringLiteral("B"), QStringLiteral("M"),
                               QStringLiteral("A"), QStringLiteral("D")};
    const QDateTime start(QDate(2026, 1, 1), QTime(7, 0));
    for (int i = 0; i < rows; ++i) {
        const QString code = codes[i % codes.size()];
        const QString when = start.addSecs(qint64(i) * 30).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QString alaCarte;
        if (code == QLatin1String("A"))
            alaCarte = QStringLiteral("2:::A:*:Apple:*:.50:::C:*:Cookie:*:.75:::");
        else if (code == QLatin1String("D") && (i / 6) % 2 == 0)  // half the deposits are online payments
            alaCarte = QStringLiteral("PAY-%1").arg(i);
        c.execute(QStringLiteral("INSERT INTO History (Amount, Balance, HistoryID, Trans, MealDate, TransNumber, "
                                 "AlaCarte, TransDate, Eligibility) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("2.50"), PostingMoney::text(balanceCents(rng)),
                   kFirstId + int(rng.bounded(kAccounts)), code, when, i % 500, alaCarte, when,
                   QStringLiteral("P")});
    }
}

// The prices the application object holds (as the benchmark's setUp gives them), stored as
// Preferences stores them: one setting each, in the form its close gives a price. A posting charges
// the stored prices, so a school whose prices lived in memory only would post nothing.
inline void storePrices(VRN& vrn)
{
    const App& a = app();
    const QVector<QString>* columns[4] = {&a.RatesLunch, &a.RatesBreak, &a.RatesMilk, &a.RatesSnack};
    QString problem;
    auto store = [&vrn, &problem](int setting, const QString& text, bool rate) {
        if (text.isEmpty())
            return;
        const std::optional<QString> price = PrefsRules::checkedPrice(QString(), text, rate, &problem);
        if (!price || !vrn.PerfAdd(QString::number(setting), *price))
            qFatal("The benchmark's price %d (%s) cannot be stored", setting, qPrintable(text));
    };
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 10; ++i)
            store(101 + 10 * k + i, columns[k]->value(i), true);
    for (int j = 0; j < 26; ++j) {
        if (!a.AlaItem.value(j).isEmpty())
            vrn.PerfAdd(QString::number(201 + j), a.AlaItem.value(j));
        store(251 + j, a.AlaAmt.value(j), false);
    }
}

// A prepared data file, built once in a folder of its own: the accounts and `history` history
// rows, drawn with the seed. setUp readies the application object for a folder.
struct Template {
    QTemporaryDir dir;
    QString file;

    Template(void (*setUp)(const QString& folder), int history, quint32 seed, int accounts = kAccounts)
    {
        AppScope scope;
        setUp(dir.path());
        App& a = app();
        a.RDB = std::make_unique<VRN>();
        a.RDB->CreateDataFile(QStringLiteral("CREATE"));
        a.RDB->OpenNewData();
        a.RDB->UpdateTables();
        db::Connection& c = *a.RDB->RBData;
        QRandomGenerator rng(seed);
        c.begin();
        fillAccounts(c, rng, accounts);
        if (history > 0)
            fillHistory(c, history, rng);
        c.commit();
        storePrices(*a.RDB);
        a.RDB->RBData.reset();
        file = dir.filePath(QStringLiteral("ZRD2011.vrn"));
    }
};

// A copy of the template in folder, opened as the data file of the application object that
// setUp readies (in the caller's application scope), with the prices taken up from the copy as
// the program's start takes them.
inline void openCopy(const Template& t, const QString& folder, void (*setUp)(const QString& folder))
{
    QFile::copy(t.file, folder + QStringLiteral("/ZRD2011.vrn"));
    setUp(folder);
    App& a = app();
    a.RDB = std::make_unique<VRN>();
    a.RDB->OpenNewData();
    a.RDB->PerfsMassLoad();
    a.RDB->PrefsReadRates();
}

// The plainest application object for a copy: a silent Ui, the clock at 13:00 on a fixed day, the
// folder as program folder with a Documents folder inside it, and the data file's name.
inline void plainApp(const QString& folder)
{
    App& a = app();
    a.setUi(std::make_unique<platform::NullUi>(true));
    a.setClock(std::make_unique<platform::FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(13, 0))));
    QDir(folder).mkpath(QStringLiteral("Documents"));
    a.setPaths(platform::Paths(folder, folder + QStringLiteral("/Documents")));
    a.RdbDataFile = QStringLiteral("ZRD2011.vrn");
}

}  // namespace SchoolFile
