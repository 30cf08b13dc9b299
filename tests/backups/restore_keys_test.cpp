// A Meal restore puts entries back under the keys they had while other stations go on storing
// entries: none of theirs is given a key that the restore writes, so no station's entry is refused.
#include "platform/db/pg_connection.h"
#include "restore_window_fixture.h"
#include <QDeadlineTimer>
#include <QThread>

namespace {

class RestoreKeys : public RestoreWindowFixture {};

// The server's counter of keys stands behind the keys of the backup's entries (as in a copy of
// the database whose counters were not carried, or a backup of a copy where tills went on). The
// restore is held just after it has written the last entry of the file, before it commits; a
// deposit window at another station stores a family deposit meanwhile.
TEST_F(RestoreKeys, AnEntryStoredAtAnotherStationDuringAMealRestoreTakesNoKeyTheRestorePutsBack)
{
    if (!onServer())
        GTEST_SKIP() << "the data file is held whole by the restore: no other station stores meanwhile";
    for (int i = 0; i < 4; ++i)
        exec(QStringLiteral("INSERT INTO Meal (MealID, MealType, MealAmt, MealName) VALUES ('101', 'L', '2.50', 'Doe, Amy')"));
    exec(QStringLiteral("INSERT INTO Meal (MealID, MealType, MealAmt, MealName) VALUES ('101', 'L', '2.50', 'Pause')"));
    const QString file = backUp(QStringLiteral("Meal"));
    ASSERT_FALSE(file.isEmpty());
    exec(QStringLiteral("DELETE FROM Meal"));
    exec(QStringLiteral("ALTER TABLE Meal ALTER COLUMN rowid RESTART WITH 2"));

    db::PgConnection holder;
    ASSERT_TRUE(holder.connect(testServerParameters(a().RdbDataFile)));
    constexpr qint64 kPause = 4711;
    ASSERT_TRUE(holder.execute(QStringLiteral("SELECT pg_advisory_lock(CAST(? AS bigint))"), {kPause}));
    exec(QStringLiteral("CREATE FUNCTION pause_restore() RETURNS trigger AS $$ BEGIN PERFORM pg_advisory_lock(%1); "
                        "PERFORM pg_advisory_unlock(%1); RETURN NULL; END $$ LANGUAGE plpgsql")
             .arg(kPause));
    exec(QStringLiteral("CREATE TRIGGER pause_restore AFTER INSERT ON Meal FOR EACH ROW WHEN (NEW.MealName = 'Pause') "
                        "EXECUTE FUNCTION pause_restore()"));

    QString deposit;
    std::unique_ptr<QThread> depositWindow(QThread::create([&] {
        db::PgConnection other;
        if (!other.connect(testServerParameters(a().RdbDataFile))) {
            deposit = other.errorMessage();
        } else {
            // Until the restore waits at its last entry (a safety net against a hung test, not a
            // speed check).
            bool held = false;
            for (QDeadlineTimer deadline(30000); !held && !deadline.hasExpired(); QThread::msleep(5)) {
                auto rows = holder.select(
                    QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"));
                held = rows && rows->value(0).toLongLong() > 0;
            }
            other.setLockWait(1000);
            if (!held)
                deposit = QStringLiteral("the restore never reached its last entry");
            else if (!other.execute(QStringLiteral("INSERT INTO Meal (MealID, MealType, MealAmt, MealName) VALUES "
                                                   "('F57', 'D', '20.00', 'Doe')")))
                deposit = other.errorMessage();
        }
        holder.execute(QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS bigint))"), {kPause});
    }));
    depositWindow->start();
    BackupRestore::instance().ClearFirst->setChecked(true);
    TableBackups::restore(ui(), QStringLiteral("Meal"), file);
    depositWindow->wait();

    EXPECT_TRUE(deposit.isEmpty()) << deposit.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT rowid) FROM Meal")), 6);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = 'F57'")), 1);
    // The next entry takes a key of its own too.
    exec(QStringLiteral("INSERT INTO Meal (MealID, MealType, MealAmt) VALUES ('101', 'L', '2.50')"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT rowid) FROM Meal")), 7);
}

}  // namespace
