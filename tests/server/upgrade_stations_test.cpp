// The morning after the program was updated: stations of this version start on the server's
// database of the previous version, several at the same moment. The upgrade runs once, under a
// hold the other stations wait for; a station that finds it done starts without a word.
#include "platform/db/pg_connection.h"
#include "store/schema.h"
#include "store/vrn.h"
#include "support/app_fixture.h"
#include "support/child_process.h"
#include "support/station_child.h"
#include "support/wait.h"

#include <QSet>
#include <thread>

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
        Stations::sayBackend(a());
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
    void TearDown() override
    {
        VRN::UpgradeWaitMs = kUsualWait;
        VRN::UpgradeTableWaitMs = kUsualTableWait;
    }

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
    // The database as the version before the entries' identities left it: no identities of
    // records, none of entries in the history, no photo links.
    void makeVersionBeforeEntryIdentities()
    {
        makePreviousVersion();
        exec(QStringLiteral("DROP INDEX IF EXISTS history_entryguid_index"));
        exec(QStringLiteral("ALTER TABLE History DROP COLUMN IF EXISTS ") + QLatin1String(Schema::EntryIdentityColumn));
        exec(QStringLiteral("ALTER TABLE Pictures DROP COLUMN IF EXISTS PictureLink"));
    }
    // Every table with its columns, and every index, as the server's catalog lists them.
    QString schemaShape()
    {
        return scalar(QStringLiteral(
                   "SELECT string_agg(table_name || '.' || column_name, ',' ORDER BY table_name, column_name) FROM "
                   "information_schema.columns WHERE table_schema = current_schema()")) +
               QLatin1Char('#') +
               scalar(QStringLiteral("SELECT string_agg(indexname, ',' ORDER BY indexname) FROM pg_indexes WHERE "
                                     "schemaname = current_schema()"));
    }
    static qint64 backendOf(db::Connection& c)
    {
        auto rows = c.select(QStringLiteral("SELECT pg_backend_pid()"));
        return rows ? rows->value(0).toLongLong() : 0;
    }
    bool startLosingTheServer(const QString& answer);
    static constexpr int kUsualWait = 60000;
    static constexpr int kUsualTableWait = 2000;
};

// Another station's open writes: a posting's history row and account, a till's visit, a photo and
// a number's holder; and another station of this version in the middle of its upgrade.
void holdTheTablesAndTheUpgrade(db::Connection& other)
{
    ASSERT_TRUE(other.begin());
    for (const char* sql :
         {"INSERT INTO History (HistoryID, Trans, Amount, MealDate) VALUES (101, 'L', '2.50', '2026-12-16 11:00:00')",
          "UPDATE Students SET Lunches = 1 WHERE ID = 101",
          "INSERT INTO Meal (MealType, MealID, MealAmt, MealDate) VALUES ('L', '102', '2.50', '2026-12-16 11:00:01')",
          "INSERT INTO Pictures (PictureID) VALUES (103)",
          "INSERT INTO NumberHolders (Kind, Number, Holder) VALUES ('A', 104, '')",
          "UPDATE Families SET Note = 'x' WHERE FamilyID = 1"})
        ASSERT_TRUE(other.execute(QLatin1String(sql))) << sql << ": " << other.errorMessage().toStdString();
    ASSERT_TRUE(other.execute(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS bigint))"), {VRN::UpgradeLockKey}));
}

// A start on a database that lacks nothing waits for no writer, not for another station's
// upgrade either, and says nothing.
TEST_F(UpgradeStations, AStartOnAnUpToDateDatabaseWaitsForNoOneAndSaysNothing)
{
    auto other = otherStation();
    holdTheTablesAndTheUpgrade(*other);
    // Waits that run out at once: a start that waited at all would say so.
    VRN::UpgradeWaitMs = 200;
    VRN::UpgradeTableWaitMs = 200;
    const QString shape = schemaShape();
    EXPECT_TRUE(a().finishOpen());
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
    EXPECT_FALSE(a().ending());
    ASSERT_TRUE(other->commit());
    EXPECT_EQ(schemaShape(), shape);
}

// The morning of the upgrade, while a station of the previous version still writes: an upgrade
// that cannot have a table in time stores none of its steps, says what to do in one message, and
// the station does not start. The next start, once the table is free, does the whole upgrade.
TEST_F(UpgradeStations, AnUpgradeThatCannotHaveATableInTimeChangesNothingAndStopsTheStart)
{
    struct Held {
        const char* what;
        const char* sql;
    };
    // The history is the first table the upgrade changes; the accounts come after others.
    const Held cases[] = {
        {"a posting's history row",
         "INSERT INTO History (HistoryID, Trans, Amount, MealDate) VALUES (101, 'L', '2.50', '2026-12-16 11:00:00')"},
        {"a till's day count", "UPDATE Students SET Lunches = 1 WHERE ID = 101"},
    };
    const QString before = records();
    for (const Held& held : cases) {
        SCOPED_TRACE(held.what);
        makeVersionBeforeEntryIdentities();
        const QString shape = schemaShape();
        auto other = otherStation();
        ASSERT_TRUE(other->begin());
        ASSERT_TRUE(other->execute(QLatin1String(held.sql))) << other->errorMessage().toStdString();
        VRN::UpgradeTableWaitMs = 300;
        ui().messages.clear();
        const int quits = shell().quitRequests;
        EXPECT_FALSE(a().finishOpen());
        EXPECT_EQ(ui().messages,
                  QStringList{QStringLiteral(
                      "The server's database could not be brought up to date for this version of the program: another "
                      "station is working in its tables at the moment. Nothing in it was changed. The program will "
                      "now quit; start it again in a moment, and it will try the update again.")});
        EXPECT_EQ(shell().quitRequests, quits + 1);
        EXPECT_EQ(shell().menuOnCalls, 0);
        ASSERT_TRUE(other->rollback());
        a().RDB->setConnection(otherStation());
        EXPECT_EQ(schemaShape(), shape);
        EXPECT_EQ(records(), before);

        // The next start, the table free.
        VRN::UpgradeTableWaitMs = kUsualTableWait;
        ui().messages.clear();
        EXPECT_TRUE(a().RDB->UpdateTables());
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
        for (const char* table : IdentifiedTables)
            expectEveryRowIdentified(QLatin1String(table));
        EXPECT_TRUE(hasIndex(QStringLiteral("history_entryguid_index")));
        EXPECT_EQ(records(), before);
    }
}

// The server is lost while the start waits for another station's upgrade; the question of the
// loss is answered. Whether the station started.
bool UpgradeStations::startLosingTheServer(const QString& answer)
{
    makePreviousVersion();
    auto other = otherStation();
    EXPECT_TRUE(other->begin());
    EXPECT_TRUE(other->execute(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS bigint))"), {VRN::UpgradeLockKey}));
    const qint64 station = backendOf(*a().RDB->RBData);
    const qint64 upgrading = backendOf(*other);
    // Once the station waits for the upgrade's hold, its session is ended, and the other
    // station's with it, which lets the hold go.
    std::thread server([&] {
        db::PgConnection admin;
        ASSERT_TRUE(admin.connect(testServerParameters(QStringLiteral("postgres"))));
        ASSERT_TRUE(waitUntil([&] {
            auto rows = admin.select(
                QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ? AND wait_event_type = 'Lock'"),
                {station});
            return rows && rows->value(0).toLongLong() == 1;
        }));
        for (const qint64 pid : {station, upgrading})
            ASSERT_TRUE(admin.execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}));
    });
    ui().answers = {answer};
    const bool started = a().finishOpen();
    server.join();
    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions.value(0).message, App::lostConnectionText());
    return started;
}

// Retry, once it has connected, tries the update again, and the station starts.
TEST_F(UpgradeStations, RetryAfterTheServerWasLostDuringTheUpgradeUpgradesAgainAndStarts)
{
    EXPECT_TRUE(startLosingTheServer(QStringLiteral("Retry")));
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
    EXPECT_FALSE(a().ending());
    for (const char* table : IdentifiedTables)
        expectEveryRowIdentified(QLatin1String(table));
}

// OK says, past the notice that speaks of a next step, that the station will not start and what
// to do.
TEST_F(UpgradeStations, OkAfterTheServerWasLostDuringTheUpgradeSaysTheStationStopsAndWhy)
{
    EXPECT_FALSE(startLosingTheServer(QStringLiteral("OK")));
    EXPECT_TRUE(a().ending());
    EXPECT_EQ(ui().messages,
              QStringList{QStringLiteral(
                  "The server's database could not be brought up to date for this version of the program: the "
                  "connection to the server was lost. Nothing in it was changed. The program will now quit; start it "
                  "again once the server can be reached, and it will try the update again.")});
    a().RDB->setConnection(otherStation());
    for (const char* table : IdentifiedTables)
        EXPECT_FALSE(hasIdentityColumn(QLatin1String(table))) << table;
}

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
