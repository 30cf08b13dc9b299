#pragma once

// A station as a process of its own (see child_process.h): the lines it says to the test and hears
// from it, and its own connection to the test's database.
#include "app/app.h"
#include "platform/db/pg_connection.h"
#include "platform/db/sqlite_connection.h"
#include "store/vrn.h"
#include "support/app_fixture.h"
#include "support/child_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <cstdio>
#include <memory>

namespace Stations {

inline void say(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The next line the test wrote, trimmed; empty at the end of the input.
inline QString hear()
{
    char buffer[512];
    if (!std::fgets(buffer, sizeof buffer, stdin))
        return {};
    return QString::fromUtf8(buffer).trimmed();
}

// Opens the station's own connection ("server NAME" or "file PATH") as the program's database,
// and the externals folder tree. False (said as "failed ...") when it could not connect.
inline bool open(App& s, bool server, const QString& database)
{
    s.postgres = server;
    s.RdbDataFile = database;
    std::unique_ptr<db::Connection> connection;
    if (server) {
        auto pg = std::make_unique<db::PgConnection>();
        if (!pg->connect(testServerParameters(database))) {
            say(QStringLiteral("failed ") + pg->errorMessage());
            return false;
        }
        connection = std::move(pg);
    } else {
        auto file = std::make_unique<db::SqliteConnection>();
        if (!file->open(database, false, {})) {
            say(QStringLiteral("failed ") + file->errorMessage());
            return false;
        }
        connection = std::move(file);
    }
    s.RDB = std::make_unique<VRN>();
    s.RDB->setConnection(std::move(connection));
    s.OpenFlag = true;
    s.SetExternals();
    return true;
}

// The server process of the station's connection ("backend\tPID"), so that the test finds its
// lines in the server's log; nothing on a data file.
inline void sayBackend(App& s)
{
    if (!s.RDB || !s.RDB->RBData || !s.RDB->RBData->hasSessionLocks())
        return;
    auto rows = s.RDB->RBData->select(QStringLiteral("SELECT pg_backend_pid()"));
    if (rows && rows->rowCount() > 0)
        say(QStringLiteral("backend\t") + db::RecordSet::asText(rows->at(0, 0)));
}

// A station's step: an App of its own, as a test has, on the database its first two arguments
// name ("server NAME" or "file PATH").
class Child : public AppFixture {
public:
    void TestBody() override {}

protected:
    // False (said) when the database could not be opened.
    bool openDatabase(const QStringList& args)
    {
        return open(a(), args.value(0) == QLatin1String("server"), args.value(1));
    }
};

// The test's side: the station started as the child step of that name on the test's database
// (the server, or the data file both programs open), what the test tells it, and what it says.
class Station {
public:
    ~Station()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        if (!m_process.waitForFinished(20000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    // Starts it, with what its step takes after the database; true once it says "ready".
    bool launch(const char* step, bool server, const QString& database, const QStringList& more = {})
    {
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments(ChildProcess::arguments(
            step, QStringList{server ? QStringLiteral("server") : QStringLiteral("file"), database} + more));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        return waitLine() == QLatin1String("ready");
    }
    void write(const QString& line)
    {
        m_process.write((line + QLatin1Char('\n')).toUtf8());
        m_process.waitForBytesWritten(5000);
    }
    // The next line the station says; empty when none came in time.
    QString waitLine()
    {
        QDeadlineTimer deadline(60000);
        while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(50);
        return m_process.canReadLine() ? QString::fromUtf8(m_process.readLine()).trimmed() : QString();
    }
    // What the station was told, up to its "done": the text after the TAB of each line it said.
    // The server process of its connection, when it says it ("backend\tPID"), is kept apart.
    QStringList told()
    {
        QStringList said;
        for (QString line = waitLine(); line != QLatin1String("done"); line = waitLine()) {
            if (line.isEmpty()) {
                ADD_FAILURE() << "the station said nothing more";
                break;
            }
            if (line.startsWith(QLatin1String("backend\t")))
                backend = line.section(QLatin1Char('\t'), 1);
            else
                said << line.section(QLatin1Char('\t'), 1);
        }
        return said;
    }
    QString backend;

private:
    QProcess m_process;
};

}  // namespace Stations
