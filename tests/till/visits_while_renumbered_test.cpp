// A till selling to one account without pause while the office renumbers and deletes that account
// at the same moment, from another station: no entry is ever left under a number that no account
// holds, and every visit the till took is accounted for.
#include "platform/db/pg_connection.h"
#include "store/vrn.h"
#include "support/child_process.h"
#include "till/station_process.h"
#include "till/till_fixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>

namespace {

// The till station: its own process and connection. It calls up the account of the last name
// "Renn" as it finds it, then the helper account 12, whose call-up writes the first one's lunch;
// a visit the till refuses is cleared and told. At the end it tells every entry it stored.
class TillStation : public AppFixture {
public:
    void TestBody() override {}

    int run(const QStringList& args)
    {
        const QString database = args.value(0);
        const QString stopFile = args.value(1);
        App& s = a();
        if (!StationProcess::open(s, database))
            return 2;
        TillEngine till;
        till.Open(TillKind::of(QStringLiteral("L")));
        StationProcess::tell(QStringLiteral("ready"));

        auto enter = [&till](const QString& text) {
            till.EnterID = text;
            till.ProcessIDField();
        };
        QDeadlineTimer deadline(60000);
        qint64 visits = 0;
        for (int k = 0; k < 20000 && !deadline.hasExpired() && !QFile::exists(stopFile); ++k) {
            auto rows = s.RDB->RBData->select(
                QStringLiteral("SELECT ID FROM Students WHERE Last = 'Renn' ORDER BY rowid DESC LIMIT 1"));
            if (!rows || rows->rowCount() == 0)
                continue;
            const QString id = rows->text(0);
            enter(id);
            if (till.ID != id)
                continue;  // renumbered or deleted before the call-up: no visit
            const QString name = till.name;
            ++visits;
            enter(QStringLiteral("12"));
            if (till.Warning == TillEngine::AccountGone) {
                StationProcess::tell(QStringLiteral("refused\t") + name);
                till.ClearLunch();
            } else if (till.ID != QLatin1String("12")) {
                StationProcess::tell(QStringLiteral("unwritten\t") + name + QLatin1Char('\t') + till.Warning);
                till.ClearLunch();
            }
        }
        till.Flush();
        for (int r = 0; r < till.BufferList().rowCount(); ++r)
            StationProcess::tell(QStringLiteral("entry\t") + till.BufferList().cell(r, 1) + QLatin1Char('\t') + till.BufferList().cell(r, 8));
        StationProcess::tellEnd(ui().messages, visits);
        return 0;
    }
};

[[maybe_unused]] const bool renumberedTillRegistered = ChildProcess::add("till-station", [](const QStringList& args) {
    TillStation station;
    return station.run(args);
});

class TillWhileRenumbered : public TillFixture {};

TEST_F(TillWhileRenumbered, NoEntryIsLeftUnderANumberNoAccountHolds)
{
    if (!onServer())
        GTEST_SKIP() << "two writers at one moment need the server";
    addStudent(35, "Renn", "Ada1", {{"Status", "P1"}, {"Balance", "100"}});
    const QString stopFile = programFile(QStringLiteral("stop"));

    QProcess station;
    ASSERT_TRUE(StationProcess::launch(station, "till-station", a().RdbDataFile, stopFile));

    // The office: the account takes a new number again and again; every tenth time it is deleted
    // and an account of the same last name (a first name of its own) is added under a new number.
    qint64 number = 35, next = 1000;
    int incarnation = 1;
    QSet<QString> deleted;
    QStringList deletedAt;
    const QDeadlineTimer deadline(45000);
    for (int change = 1; change <= 300 && !deadline.hasExpired() && station.state() == QProcess::Running; ++change) {
        if (change % 10 == 0) {
            ASSERT_TRUE(rdb().DeleteRecord(QString::number(number)));
            deleted << QStringLiteral("Renn, Ada") + QString::number(incarnation);
            deletedAt << QString::number(number);
            number = ++next;
            addStudent(number, "Renn", QStringLiteral("Ada") + QString::number(++incarnation),
                       {{"Status", "P1"}, {"Balance", "100"}});
        } else {
            ASSERT_TRUE(rdb().ChangeAccountID(QString::number(number), QString::number(next + 1)));
            number = ++next;
        }
    }
    ASSERT_TRUE(StationProcess::finish(station, stopFile));

    QStringList refused, unwritten, messages;
    QHash<QString, QStringList> stored;  // entry row ids by the name of the account they were sold to
    qint64 visits = -1;
    for (const QByteArray& raw : station.readAllStandardOutput().split('\n')) {
        const QStringList f = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        if (f.value(0) == QLatin1String("entry"))
            stored[f.value(1)] << f.value(2);
        else if (f.value(0) == QLatin1String("refused"))
            refused << f.value(1);
        else if (f.value(0) == QLatin1String("unwritten"))
            unwritten << f.mid(1).join(QLatin1Char(' '));
        else if (f.value(0) == QLatin1String("message"))
            messages << f.value(1);
        else if (f.value(0) == QLatin1String("visits"))
            visits = f.value(1).toLongLong();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_GT(visits, 0);

    {
        auto left = rdb().RBData->select(QStringLiteral(
            "SELECT MealID, MealName, rowid FROM Meal WHERE NOT EXISTS "
            "(SELECT 1 FROM Students WHERE CAST(Students.ID AS TEXT) = Meal.MealID) ORDER BY rowid"));
        ASSERT_TRUE(left);
        QStringList rows;
        for (int r = 0; r < left->rowCount(); ++r)
            rows << QStringList{db::RecordSet::asText(left->at(r, 0)), db::RecordSet::asText(left->at(r, 1)), db::RecordSet::asText(left->at(r, 2))}.join(QLatin1Char(' '));
        EXPECT_TRUE(rows.isEmpty()) << "left under no account: " << rows.join(QStringLiteral("; ")).toStdString()
                                    << " deleted: " << deletedAt.join(QStringLiteral(", ")).toStdString();
    }
    // Every visit is stored, refused on screen, or kept on screen as not saved (a wait for the
    // office's change that ran out); a refusal only ever for an account that was deleted (a
    // renumbered one is followed to its new number).
    qint64 storedVisits = 0;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("Renn, ")))
            storedVisits += it.value().size();
    }
    EXPECT_GT(storedVisits, 0);
    EXPECT_EQ(storedVisits + refused.size() + unwritten.size(), visits);
    for (const QString& line : std::as_const(unwritten)) {
        EXPECT_TRUE(line.contains(TillEngine::NotSaved)) << line.toStdString();
    }
    for (const QString& name : std::as_const(refused)) {
        EXPECT_TRUE(deleted.contains(name)) << name.toStdString();
    }
    // The entries of a deleted account went with it; those of the one kept are all pending under
    // its number now.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (!it.key().startsWith(QLatin1String("Renn, ")))
            continue;
        const int pendingNow = count("SELECT COUNT(*) FROM Meal WHERE MealName = ?", {it.key()});
        if (deleted.contains(it.key())) {
            EXPECT_EQ(pendingNow, 0) << it.key().toStdString();
        } else {
            EXPECT_EQ(pendingNow, it.value().size()) << it.key().toStdString();
            EXPECT_EQ(count("SELECT COUNT(*) FROM Meal WHERE MealName = ? AND MealID = ?",
                            {it.key(), QString::number(number)}),
                      it.value().size());
        }
    }
}

}  // namespace
