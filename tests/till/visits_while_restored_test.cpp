// A till selling to one child without pause while the office restores the accounts and the
// families from their backups at another station: a restore puts each record back in place under
// its key, so a till write that waits for it goes on with the same child, never told as gone, and
// a family member's cash still goes to the family.
#include "backups/backup_restore_window.h"
#include "platform/db/pg_connection.h"
#include "store/vrn.h"
#include "support/child_process.h"
#include "till/station_process.h"
#include "support/table_backups.h"
#include "till/till_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

namespace {

// The till station, in its own process: calls up 35 with a lunch and a dollar in cash for the
// family, then 12, whose call-up writes the visit of 35. A visit refused is told and cleared.
class RestoredTillStation : public AppFixture {
public:
    void TestBody() override {}

    int run(const QStringList& args)
    {
        const QString database = args.value(0);
        const QString stopFile = args.value(1);
        App& s = a();
        if (!StationProcess::open(s, database))
            return 2;
        s.DepositInFamily = true;
        TillEngine till;
        till.Open(TillKind::of(QStringLiteral("L")));
        StationProcess::tell(QStringLiteral("ready"));
        const auto enter = [&till](const QString& text) {
            till.EnterID = text;
            till.ProcessIDField();
        };
        QDeadlineTimer deadline(60000);
        qint64 visits = 0;
        for (int k = 0; k < 20000 && !deadline.hasExpired() && !QFile::exists(stopFile); ++k) {
            enter(QStringLiteral("35"));
            if (till.ID != QLatin1String("35"))
                continue;
            ++visits;
            till.Dep = QStringLiteral("1.00");
            enter(QStringLiteral("12"));
            if (till.Warning == TillEngine::AccountGone) {
                StationProcess::tell(QStringLiteral("refused"));
                till.ClearLunch();
            } else if (till.ID != QLatin1String("12")) {
                StationProcess::tell(QStringLiteral("unwritten\t") + till.Warning);
                till.ClearLunch();
            }
        }
        enter(QStringLiteral("CLR"));
        StationProcess::tellEnd(ui().messages, visits);
        return 0;
    }
};

[[maybe_unused]] const bool restoredTillRegistered = ChildProcess::add("restored-till-station", [](const QStringList& args) {
    RestoredTillStation station;
    return station.run(args);
});

// The till station of a child the office renumbers and a restore numbers back: it calls up the
// child of the last name "Renn" under the number she has now, then 12, whose call-up holds 12's
// day count while it writes her visit. A visit not stored is told with the till's warning.
class NumberedBackTillStation : public AppFixture {
public:
    void TestBody() override {}

    int run(const QStringList& args)
    {
        App& s = a();
        if (!StationProcess::open(s, args.value(0)))
            return 2;
        const QString stopFile = args.value(1);
        TillEngine till;
        till.Open(TillKind::of(QStringLiteral("L")));
        StationProcess::tell(QStringLiteral("ready"));
        const auto enter = [&till](const QString& text) {
            till.EnterID = text;
            till.ProcessIDField();
        };
        QDeadlineTimer deadline(60000);
        qint64 visits = 0;
        for (int k = 0; k < 20000 && !deadline.hasExpired() && !QFile::exists(stopFile); ++k) {
            auto rows = s.RDB->RBData->select(QStringLiteral("SELECT ID FROM Students WHERE Last = 'Renn'"));
            if (!rows || rows->rowCount() == 0)
                continue;
            const QString id = rows->text(0);
            enter(id);
            if (till.ID != id)
                continue;
            ++visits;
            enter(QStringLiteral("12"));
            if (till.ID != QLatin1String("12")) {
                StationProcess::tell(QStringLiteral("unwritten\t") + till.Warning);
                till.ClearLunch();
            }
        }
        enter(QStringLiteral("CLR"));
        StationProcess::tellEnd(ui().messages, visits);
        return 0;
    }
};

[[maybe_unused]] const bool numberedBackTillRegistered = ChildProcess::add("numbered-back-till-station", [](const QStringList& args) {
    NumberedBackTillStation station;
    return station.run(args);
});

class TillWhileRestored : public TillFixture {};

TEST_F(TillWhileRestored, AVisitWaitingForARestoreGoesOnWithTheSameChildAndFamily)
{
    if (!onServer())
        GTEST_SKIP() << "two writers at one moment need the server";
    addStudent(35, "Renn", "Ada", {{"Status", "P1"}, {"Balance", "100"}, {"FamilyID", "57"}});
    addFamily(57, "Renn", "1:35:", {{"Family_Amt", 50}});
    const auto guard = TableBackups::windowClosedAtEnd();
    const QString students = TableBackups::backUp(ui(), "Students", documentsFolder() + QStringLiteral("/s"));
    const QString families = TableBackups::backUp(ui(), "Families", documentsFolder() + QStringLiteral("/f"));
    ASSERT_FALSE(students.isEmpty());
    ASSERT_FALSE(families.isEmpty());
    const QString stopFile = programFile(QStringLiteral("stop"));

    QProcess station;
    ASSERT_TRUE(StationProcess::launch(station, "restored-till-station", a().RdbDataFile, stopFile));

    // The office: a note changed on the child and on the family, then undone by a restore of
    // their table, again and again, while the till sells.
    const QDeadlineTimer deadline(30000);
    int restores = 0;
    for (int k = 1; k <= 40 && !deadline.hasExpired() && station.state() == QProcess::Running; ++k) {
        const bool accounts = k % 2 == 1;
        exec(accounts ? QStringLiteral("UPDATE Students SET Note = ? WHERE ID = 35")
                      : QStringLiteral("UPDATE Families SET Note = ? WHERE FamilyID = 57"),
             {QString::number(k)});
        TableBackups::restore(ui(), accounts ? QStringLiteral("Students") : QStringLiteral("Families"),
                              accounts ? students : families);
        ++restores;
    }
    ASSERT_TRUE(StationProcess::finish(station, stopFile));
    EXPECT_GE(restores, 10);

    QStringList refused, unwritten, messages;
    qint64 visits = -1;
    for (const QByteArray& raw : station.readAllStandardOutput().split('\n')) {
        const QStringList f = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        if (f.value(0) == QLatin1String("refused"))
            refused << f.value(0);
        else if (f.value(0) == QLatin1String("unwritten"))
            unwritten << f.value(1);
        else if (f.value(0) == QLatin1String("message"))
            messages << f.value(1);
        else if (f.value(0) == QLatin1String("visits"))
            visits = f.value(1).toLongLong();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(refused.isEmpty()) << refused.size() << " visits told as gone";
    ASSERT_GT(visits, 0);
    // Every visit is stored, or kept on screen as not saved (a wait that ran out); its lunch under
    // the child, its cash under the family, never under the child.
    const int lunches = count("SELECT COUNT(*) FROM Meal WHERE MealID = '35' AND MealTrans = 1");
    const int cash = count("SELECT COUNT(*) FROM Meal WHERE MealID = 'F57' AND MealTrans = 0");
    EXPECT_EQ(lunches + unwritten.size(), visits) << unwritten.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cash, lunches);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Meal WHERE MealID = '35' AND MealTrans = 0"), 0);
    for (const QString& warning : std::as_const(unwritten))
        EXPECT_TRUE(warning.contains(TillEngine::NotSaved)) << warning.toStdString();
}

// A Students restore that numbers a renumbered child back while the till sells to her, the till
// holding another child's day count as it writes her visit: the restore and the till never wait
// for each other, so the server finds no deadlock, and the till shows no box.
TEST_F(TillWhileRestored, ARestoreNumberingBackAChildNeverDeadlocksWithHerVisit)
{
    if (!onServer())
        GTEST_SKIP() << "two writers at one moment need the server";
    addStudent(35, "Renn", "Ada", {{"Status", "P1"}, {"Balance", "100"}});
    const auto guard = TableBackups::windowClosedAtEnd();
    const QString students = TableBackups::backUp(ui(), "Students", documentsFolder() + QStringLiteral("/s"));
    ASSERT_FALSE(students.isEmpty());
    const QString stopFile = programFile(QStringLiteral("stop"));

    QProcess station;
    ASSERT_TRUE(StationProcess::launch(station, "numbered-back-till-station", a().RdbDataFile, stopFile));
    const QDeadlineTimer deadline(30000);
    int restores = 0;
    for (int k = 1; k <= 40 && !deadline.hasExpired() && station.state() == QProcess::Running; ++k) {
        ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("35"), QStringLiteral("1035")));
        TableBackups::restore(ui(), QStringLiteral("Students"), students);
        if (HasFatalFailure())
            break;
        ++restores;
    }
    ASSERT_TRUE(StationProcess::finish(station, stopFile));
    EXPECT_GE(restores, 10);

    QStringList unwritten, messages;
    qint64 visits = -1;
    for (const QByteArray& raw : station.readAllStandardOutput().split('\n')) {
        const QStringList f = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        if (f.value(0) == QLatin1String("unwritten"))
            unwritten << f.value(1);
        else if (f.value(0) == QLatin1String("message"))
            messages << f.value(1);
        else if (f.value(0) == QLatin1String("visits"))
            visits = f.value(1).toLongLong();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_GT(visits, 0);
    for (const QString& warning : std::as_const(unwritten))
        EXPECT_FALSE(warning.contains(QLatin1String("deadlock"))) << warning.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Meal WHERE MealID = '35' AND MealTrans = 1") + unwritten.size(), visits)
        << unwritten.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
