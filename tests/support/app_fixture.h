#pragma once

#include "app/app.h"
#include "app/app_shell.h"
#include "platform/db/pg_connection.h"
#include "support/scripted_ui.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Records what the application object asks of the windows.
class RecordingShell : public AppShell {
public:
    int aboutShown = 0;
    QStringList schoolLines;
    QString qevLast;
    int qevTimerChecks = 0;
    int menuOnCalls = 0;
    int menuOffCalls = 0;
    int connectShown = 0;
    int updaterShown = 0;
    int quitRequests = 0;

    void showAbout() override { ++aboutShown; }
    void setSchoolLines(const QString& name, const QString& address, const QString& csz, const QString& phone) override
    {
        schoolLines = {name, address, csz, phone};
    }
    void setQEVLast(const QString& text) override { qevLast = text; }
    void qevTimerCheck() override { ++qevTimerChecks; }
    void menuOn() override { ++menuOnCalls; }
    void menuOff() override { ++menuOffCalls; }
    void showConnect(const QString&) override { ++connectShown; }
    void showUpdater() override { ++updaterShown; }
    void quit() override { ++quitRequests; }
};

// A fresh application object in a temporary program folder and Documents folder, with the
// scripted Ui, a fixed clock (2026-12-16 10:30) and a recording shell.
class AppFixture : public ::testing::Test {
protected:
    AppFixture();
    ~AppFixture() override;

    App& a() { return app(); }
    ScriptedUi& ui() { return *m_ui; }
    platform::FixedClock& clock() { return *m_clock; }
    RecordingShell& shell() { return m_shell; }
    QString programFolder() const;
    QString documentsFolder() const;
    QString programFile(const QString& name) const;

    // A new, empty database with the whole schema, opened and upgraded as the second start does:
    // ZRD2011.vrn in the program folder, or, when the tests run against the shared server
    // (LUNCHROOM_PGTEST_ENV names the test server's facts), a new database on the test server in server mode.
    void openNewDataFile();
    static bool onServer();
    // A new database with the whole schema on the test server (dropped when the test ends);
    // the station settings get the server account. Returns its name.
    QString createServerDatabase();
    // Makes inserts of the given value into a table fail, to show what a failing statement does.
    void refuseInserts(const QString& table, const QString& column, const QString& value);
    // A connection of its own to the open database, as another station has.
    std::unique_ptr<db::Connection> otherStation();
    // Runs the statements at another station (otherStation), failing the test at the first that fails.
    void atAnotherStation(const QStringList& statements);
    // What Change ID writes for an account, as statements: the account, its history and its
    // pending entries go to the new number.
    static QStringList changeIDStatements(int from, int to);
    // Whether the open database has an index of this name.
    bool hasIndex(const QString& name);
    // How the database would run a query, as the engine describes it (the names of the indexes it
    // would use appear in it). On the server, reading the whole table is ruled out first, so an
    // index that could serve the query shows even on a small table.
    QString queryPlan(const QString& sql);
    // Every row of a table as text (columns joined by "|", rows by "\n"), in row-id order.
    QString dump(const QString& table);
    // Runs a statement on the open data file and fails the test when it fails.
    void exec(const QString& sql, const QVector<QVariant>& params = {});
    // The first column of the first row of a query, as text.
    QString scalar(const QString& sql, const QVector<QVariant>& params = {});

private:
    void openServerDatabase();
    QStringList m_serverDatabases;
    QTemporaryDir m_dir;
    AppScope m_scope;
    ScriptedUi* m_ui = nullptr;
    platform::FixedClock* m_clock = nullptr;
    RecordingShell m_shell;
};

// The test server's connection facts for one database.
db::PgConnection::Parameters testServerParameters(const QString& database);

// Runs the stock sqlite3 client on a file; returns what it printed (stdout and stderr).
QString runSqlite3(const QString& file, const QString& sql, int* exitCode = nullptr);
