/*
 * Gives a test an application with its own temporary folders, a scripted user interface and a
 * fixed clock, then opens a store for it. The store is an SQLite data file or, when an environment
 * variable names a test server, a fresh PostgreSQL database; helpers that differ between the two
 * ask onServer(). A test has to open the store before it uses exec, scalar or dump, which go
 * through the program's own connection. otherStation opens an independent connection to the same
 * store, to act as a second user. Databases made on the server are remembered and dropped when the
 * fixture ends.
 */
#include "support/app_fixture.h"

#include "platform/db/pg_connection.h"
#include "platform/db/sqlite_connection.h"
#include "store/server_schema.h"
#include "store/vrn.h"

#include <QFile>
#include <QRegularExpression>
#include <atomic>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

// Opens no store. The interface and clock are handed to the application, while the raw pointers
// kept here let tests script and read them.
AppFixture::AppFixture()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("program"));
    QDir(m_dir.path()).mkpath(QStringLiteral("Documents"));
    auto ui = std::make_unique<ScriptedUi>();
    m_ui = ui.get();
    a().setUi(std::move(ui));
    auto clock = std::make_unique<platform::FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
    m_clock = clock.get();
    a().setClock(std::move(clock));
    a().setPaths(platform::Paths(programFolder(), documentsFolder()));
    // The application only borrows the shell, a member of this fixture, so the destructor has to
    // take the pointer back.
    a().setShell(&m_shell);
    a().station().InstallationKey = QByteArray(32, '\x5a');
}

// The facts of the test server that scripts/test-postgres wrote for this run.
db::PgConnection::Parameters testServerParameters(const QString& database)
{
    // If the file cannot be opened, only the database name is set and the rest keeps its defaults;
    // the failure shows when a caller tries to connect.
    db::PgConnection::Parameters p;
    QFile f(qEnvironmentVariable("LUNCHROOM_PGTEST_ENV"));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QString key = line.section(QLatin1Char('='), 0, 0);
            // Takes everything after the first equals sign, so a password that contains one stays
            // whole: "PGTEST_PASSWORD=a=b" gives "a=b".
            const QString value = line.section(QLatin1Char('='), 1);
            if (key == QLatin1String("PGTEST_HOST")) p.host = value;
            else if (key == QLatin1String("PGTEST_PORT")) p.port = value.toInt();
            else if (key == QLatin1String("PGTEST_USER")) p.user = value;
            else if (key == QLatin1String("PGTEST_PASSWORD")) p.password = value;
            else if (key == QLatin1String("PGTEST_CA")) p.caFile = value;
        }
    }
    p.database = database;
    return p;
}

namespace {

// One connection to the server's own database for the whole test program, which creates the
// tests' databases and drops them again: a new connection (TLS and password exchange) for each
// step would cost more than the step itself.
db::PgConnection& adminConnection()
{
    static std::unique_ptr<db::PgConnection> admin;
    // Connects on first use and again if the connection was lost. On failure the test is marked
    // failed but a closed connection is still returned, so callers' statements fail in turn.
    if (!admin || !admin->isOpen()) {
        admin = std::make_unique<db::PgConnection>();
        if (!admin->connect(testServerParameters(QStringLiteral("postgres"))))
            ADD_FAILURE() << "The test server cannot be reached: " << admin->errorMessage().toStdString();
    }
    return *admin;
}

}  // namespace

// Looks only at the environment variable; it does not try to reach the server.
bool AppFixture::onServer()
{
    return !qEnvironmentVariableIsEmpty("LUNCHROOM_PGTEST_ENV");
}

// The program's connection is closed first, then the databases are dropped. PostgreSQL refuses to
// drop a database that is in use, so the drop runs from the admin connection, and FORCE ends
// sessions a test left open. RDB is null when the test never opened a store.
AppFixture::~AppFixture()
{
    if (a().RDB && a().RDB->isOpen())
        a().RDB->CloseNewData();
    a().setShell(nullptr);
    if (!m_serverDatabases.isEmpty()) {
        db::PgConnection& admin = adminConnection();
        for (const QString& name : std::as_const(m_serverDatabases))
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
    }
}

QString AppFixture::createServerDatabase()
{
    static std::atomic<int> counter{0};
    // The process id keeps test programs running side by side apart, the counter the databases
    // within one: t4711_1, t4711_2. The name must stay lower case, since CREATE uses it unquoted,
    // which PostgreSQL folds, and DROP uses it quoted.
    const QString name = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    {
        db::PgConnection& admin = adminConnection();
        EXPECT_TRUE(admin.execute(QStringLiteral("CREATE DATABASE ") + name)) << admin.errorMessage().toStdString();
    }
    // Noted even if the creation failed, which does no harm because the drop says IF EXISTS.
    m_serverDatabases << name;
    const db::PgConnection::Parameters p = testServerParameters(name);
    // The station gets the same credentials, for program code that connects by itself.
    a().station().ServerUser = p.user;
    a().station().ServerPassword = p.password;
    a().station().ServerCAFile = p.caFile;
    db::PgConnection connection;
    EXPECT_TRUE(connection.connect(p)) << connection.errorMessage().toStdString();
    // The statements run in their given order on a connection to the new database. EXPECT lets the
    // loop go on, so each failing statement is reported.
    for (const QString& statement : ServerSchema::statements())
        EXPECT_TRUE(connection.execute(statement)) << statement.toStdString() << ": " << connection.errorMessage().toStdString();
    return name;
}

void AppFixture::openServerDatabase()
{
    const QString name = createServerDatabase();
    a().postgres = true;
    // On the server this holds the database name instead of a file name; otherStation() relies on
    // it to reach the same store.
    a().RdbDataFile = name;
    auto connection = std::make_unique<db::PgConnection>();
    ASSERT_TRUE(connection->connect(testServerParameters(name))) << connection->errorMessage().toStdString();
    // As the program's start-up does: the test clock times the attempts to connect again.
    connection->setClock([] { return app().clock().now(); });
    a().RDB = std::make_unique<VRN>();
    a().RDB->setConnection(std::move(connection));
    a().OpenFlag = true;
    // Comes last because it works on the store through the connection set above.
    a().RDB->UpdateTables();
}

// Makes the store itself reject an insert, to test how the program handles the error. The value is
// pasted into the SQL, so it must contain no apostrophe. The trigger and function names are fixed,
// so a second call on the same store fails.
void AppFixture::refuseInserts(const QString& table, const QString& column, const QString& value)
{
    if (onServer()) {
        // The column's text is compared, so a number column is refused its value as well.
        exec(QStringLiteral("CREATE FUNCTION refuse_value() RETURNS trigger AS $$ BEGIN IF NEW.%1::text = '%2' THEN "
                            "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                 .arg(column.toLower(), value));
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION refuse_value()").arg(table));
    } else {
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN CAST(NEW.%2 AS TEXT) = '%3' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(table, column, value));
    }
}

// Runs the statements past the program's own connection, as another user's changes would arrive.
// It stops at the first failure, and nothing here undoes the statements before it.
void AppFixture::atAnotherStation(const QStringList& statements)
{
    std::unique_ptr<db::Connection> other = otherStation();
    ASSERT_TRUE(other);
    for (const QString& sql : statements)
        ASSERT_TRUE(other->execute(sql)) << sql.toStdString() << ": " << other->errorMessage().toStdString();
}

// The markers are filled by number, not by position, so from lands in %1 although %2 stands first:
// (5, 9) gives "SET ID = 9 WHERE ID = 5". MealID is compared and set as text, hence the quotes.
QStringList AppFixture::changeIDStatements(int from, int to)
{
    return {QStringLiteral("UPDATE Students SET ID = %2 WHERE ID = %1").arg(from).arg(to),
            QStringLiteral("UPDATE History SET HistoryID = %2 WHERE HistoryID = %1").arg(from).arg(to),
            QStringLiteral("UPDATE Meal SET MealID = '%2' WHERE MealID = '%1'").arg(from).arg(to)};
}

// The caller owns the connection. Null means it could not be opened, and the test is already
// marked failed.
std::unique_ptr<db::Connection> AppFixture::otherStation()
{
    if (onServer()) {
        auto connection = std::make_unique<db::PgConnection>();
        if (!connection->connect(testServerParameters(a().RdbDataFile))) {
            ADD_FAILURE() << "A second connection to the server failed: " << connection->errorMessage().toStdString();
            return nullptr;
        }
        return connection;
    }
    auto connection = std::make_unique<db::SqliteConnection>();
    if (!connection->open(programFile(a().RdbDataFile), false, {})) {
        ADD_FAILURE() << "A second connection to the data file failed: " << connection->errorMessage().toStdString();
        return nullptr;
    }
    return connection;
}

bool AppFixture::hasIndex(const QString& name)
{
    // PostgreSQL stores unquoted names in lower case, so the name is lowered before comparing; the
    // data file keeps the spelling of the CREATE statement.
    if (onServer())
        return scalar(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND "
                                     "indexname = lower(?)"),
                      {name}) == QLatin1String("1");
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?"), {name}) ==
           QLatin1String("1");
}

QString AppFixture::queryPlan(const QString& sql)
{
    if (!onServer())
        return runSqlite3(programFile(a().RdbDataFile), QStringLiteral("EXPLAIN QUERY PLAN ") + sql + QLatin1Char(';'));
    auto other = otherStation();
    if (!other)
        return {};
    // Makes the planner avoid table scans, which it would otherwise prefer on small test tables
    // even where an index fits. The setting lasts for the session, so it is made on a separate
    // connection and leaves the program's own alone.
    EXPECT_TRUE(other->execute(QStringLiteral("SET enable_seqscan = off"))) << other->errorMessage().toStdString();
    auto rows = other->select(QStringLiteral("EXPLAIN ") + sql);
    EXPECT_TRUE(rows) << other->errorMessage().toStdString();
    QStringList lines;
    // The EXPECT above does not stop the function, so rows is tested again before use.
    for (int r = 0; rows && r < rows->rowCount(); ++r)
        lines << rows->at(r, 0).toString();
    return lines.join(QLatin1Char('\n'));
}

// A look from the test is no step of the program: it reads the store past a lost server's hold.
static void lookPastTheLoss()
{
    // A test may look before a store is open or after the application is gone, so each step is
    // checked first.
    if (appExists() && app().RDB && app().RDB->RBData)
        app().RDB->RBData->holdLoss(false);
}

// Gives one line per row in row id order, with cells joined by bars. An empty table and a failed
// query both give an empty string, but the failure also marks the test.
QString AppFixture::dump(const QString& table)
{
    lookPastTheLoss();
    auto rows = a().RDB->RBData->select(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    EXPECT_TRUE(rows);
    if (!rows)
        return {};
    // The server keeps the row id as a column of its own; "*" on the data file leaves it out.
    const int rowIdColumn = onServer() ? rows->columnIndex(QStringLiteral("rowid")) : -1;
    QStringList lines;
    for (int r = 0; r < rows->rowCount(); ++r) {
        QStringList cells;
        // Skipping the server's row id column makes the text comparable between the two stores; -1
        // matches no column.
        for (int c = 0; c < rows->columnCount(); ++c)
            if (c != rowIdColumn)
                cells << db::RecordSet::asText(rows->at(r, c));
        lines << cells.join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

QString AppFixture::programFolder() const
{
    return m_dir.filePath(QStringLiteral("program"));
}

QString AppFixture::documentsFolder() const
{
    return m_dir.filePath(QStringLiteral("Documents"));
}

QString AppFixture::programFile(const QString& name) const
{
    return QDir(programFolder()).filePath(name);
}

// Opens whichever store this run uses, so tests need not ask. A failed ASSERT leaves only this
// function, and the test body goes on without a usable store.
void AppFixture::openNewDataFile()
{
    if (onServer()) {
        openServerDatabase();
        return;
    }
    a().RdbDataFile = QStringLiteral("ZRD2011.vrn");
    a().RDB = std::make_unique<VRN>();
    ASSERT_FALSE(a().RDB->CreateDataFile(QStringLiteral("CREATE")).isEmpty());
    a().RDB->OpenNewData();
    ASSERT_TRUE(a().RDB->isOpen());
    a().RDB->UpdateTables();
}

// Runs on the program's own connection, so it takes part in a transaction the program has open
// there; use atAnotherStation for a change from outside.
void AppFixture::exec(const QString& sql, const QVector<QVariant>& params)
{
    lookPastTheLoss();
    ASSERT_TRUE(a().RDB->RBData->execute(sql, params)) << a().RDB->RBData->errorMessage().toStdString();
}

// Returns the first field as text. No row gives an empty string, as a failed query does, though
// the latter also fails the test.
QString AppFixture::scalar(const QString& sql, const QVector<QVariant>& params)
{
    lookPastTheLoss();
    auto rows = a().RDB->RBData->select(sql, params);
    EXPECT_TRUE(rows) << a().RDB->RBData->errorMessage().toStdString();
    if (!rows || rows->rowCount() == 0)
        return {};
    return rows->text(0);
}

QString runSqlite3(const QString& file, const QString& sql, int* exitCode)
{
    QProcess p;
    // Error messages come back in the returned text along with the output, so a failing statement
    // can be seen there.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    // Waits at most 30 seconds. If the sqlite3 program cannot be started, the returned text is
    // empty.
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAll());
}
