// The morning after the program was updated: stations of this version start on the server's
// database of the previous version, several at the same moment. The upgrade runs once, under a
// hold the other stations wait for; a station that finds it done starts without a word.
#include "platform/db/pg_connection.h"
#include "store/schema.h"
#include "store/vrn.h"
#include "support/app_fixture.h"
#include "support/child_process.h"
#include "support/station_child.h"

#include <QSet>

namespace {

using Stations::hear;
using Stations::say;

// A station's start: it connects, waits for the word, then runs the second half of start-up and
// tells every box it showed and whether it started.
class StartingStation : public Stations::Child {
public:
    int run(const QStringList& args)
    {
        if (!openDatabase(args))
            return 2;
        say(QStringLiteral("ready"));
        hear();
        const bool started = a().finishOpen();
        for (QString m : std::as_const(ui().messages))
            say(QStringLiteral("message\t") + m.replace(QLatin1Char('\r'), QStringLiteral(" | ")));
        say(started ? QStringLiteral("result\tstarted") : QStringLiteral("result\tstopped"));
        say(QStringLiteral("done"));
        return 0;
    }
};

[[maybe_unused]] const bool registered = ChildProcess::add("starting station", [](const QStringList& args) {
    StartingStation station;
    return station.run(args);
});

const char* const IdentifiedTables[] = {"Students", "Families", "Meal"};

class UpgradeStations : public AppFixture {
protected:
    void SetUp() override
    {
        openNewDataFile();
        ASSERT_TRUE(onServer());
        for (int i = 0; i < 300; ++i)
            exec(QStringLiteral("INSERT INTO Students (ID, Last, First, Balance, Status) VALUES (?, ?, 'Amy', ?, 'P1')"),
                 {101 + i, QStringLiteral("Adams%1").arg(i), 0.25 * i});
        for (int i = 0; i < 60; ++i)
            exec(QStringLiteral("INSERT INTO Families (FamilyID, Last, Students, Family_Amt) VALUES (?, 'Adams', ?, 0)"),
                 {1 + i, QStringLiteral("1:%1:").arg(101 + i)});
        for (int i = 0; i < 80; ++i)
            ASSERT_GT(a().RDB->AddMealRecord(QStringLiteral("L"), QStringLiteral("2.50"), QString::number(101 + i),
                                             QStringLiteral("Adams, Amy"), 1, QStringLiteral("2026-12-16 10:30"), i + 1,
                                             QString()),
                      0);
    }
    void TearDown() override { VRN::UpgradeWaitMs = kUsualWait; }

    // The database as the previous version left it: its records have no identities.
    void makePreviousVersion()
    {
        for (const char* table : IdentifiedTables) {
            const QString name = QLatin1String(table);
            exec(QStringLiteral("DROP INDEX IF EXISTS ") + name.toLower() + QStringLiteral("_guid_index"));
            exec(QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" DROP COLUMN IF EXISTS ") +
                 QLatin1String(Schema::IdentityColumn));
        }
    }
    bool hasIdentityColumn(const QString& table)
    {
        auto columns = a().RDB->RBData->columnList(table);
        return columns && VRN::CheckFields(QLatin1String(Schema::IdentityColumn), *columns);
    }
    // Every row of the table has an identity, none shared.
    void expectEveryRowIdentified(const QString& table)
    {
        QVector<QStringList> rows;
        ASSERT_TRUE(a().RDB->RBData->selectTexts(QStringLiteral("SELECT Guid FROM ") + table, {}, rows));
        QSet<QString> seen;
        for (const QStringList& r : std::as_const(rows)) {
            EXPECT_TRUE(Schema::isIdentity(r.value(0))) << table.toStdString() << ": " << r.value(0).toStdString();
            seen.insert(r.value(0));
        }
        EXPECT_EQ(seen.size(), rows.size()) << table.toStdString();
        EXPECT_TRUE(hasIndex(table.toLower() + QStringLiteral("_guid_index"))) << table.toStdString();
    }
    // The records as stored, their identities aside.
    QString records()
    {
        return scalar(QStringLiteral("SELECT (SELECT string_agg(ID || '|' || Last || '|' || Balance, ';' ORDER BY ID) "
                                     "FROM Students) || '#' || (SELECT string_agg(FamilyID || '|' || Students, ';' "
                                     "ORDER BY FamilyID) FROM Families) || '#' || (SELECT string_agg(MealID || '|' "
                                     "|| MealName, ';' ORDER BY rowid) FROM Meal)"));
    }
    static constexpr int kUsualWait = 60000;
};

TEST_F(UpgradeStations, TwoStationsStartingAtOnceUpgradeThePreviousVersionOnceAndSayNothing)
{
    ASSERT_EQ(VRN::UpgradeWaitMs, kUsualWait);
    const QString before = records();
    // Several mornings: the race of two starts is not won by chance.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        makePreviousVersion();
        ASSERT_FALSE(hasIdentityColumn(QStringLiteral("Students")));
        Stations::Station one;
        Stations::Station two;
        ASSERT_TRUE(one.launch("starting station", true, a().RdbDataFile));
        ASSERT_TRUE(two.launch("starting station", true, a().RdbDataFile));
        one.write(QStringLiteral("go"));
        two.write(QStringLiteral("go"));
        for (Stations::Station* station : {&one, &two})
            EXPECT_EQ(station->told(), QStringList{QStringLiteral("started")});
        for (const char* table : IdentifiedTables)
            expectEveryRowIdentified(QLatin1String(table));
        EXPECT_EQ(records(), before);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Students WHERE ID = -1")), QStringLiteral("1"));
    }
}

// A station whose wait for the upgrade's hold runs out says why and does not start on a database
// it could not bring up to date; nothing of the upgrade is stored by it, and its next start does it.
TEST_F(UpgradeStations, AStationThatCannotTakeTheUpgradesHoldInTimeSaysSoAndDoesNotStart)
{
    makePreviousVersion();
    auto other = otherStation();
    ASSERT_TRUE(other->begin());
    ASSERT_TRUE(other->execute(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS bigint))"), {VRN::UpgradeLockKey}));
    VRN::UpgradeWaitMs = 300;
    EXPECT_FALSE(a().finishOpen());
    EXPECT_EQ(ui().messages,
              QStringList{QStringLiteral(
                  "The server's database could not be brought up to date for this version of the program: another "
                  "station is bringing it up to date and has not finished yet. Nothing in it was changed. The "
                  "program will now quit; start it again in a moment, and it will try the update again.")});
    EXPECT_TRUE(a().ending());
    other->rollback();

    // The next start: the station connects again and brings it up to date.
    a().RDB->setConnection(otherStation());
    for (const char* table : IdentifiedTables)
        EXPECT_FALSE(hasIdentityColumn(QLatin1String(table))) << table;
    ui().messages.clear();
    EXPECT_TRUE(a().RDB->UpdateTables());
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
    for (const char* table : IdentifiedTables)
        expectEveryRowIdentified(QLatin1String(table));
}

}  // namespace
