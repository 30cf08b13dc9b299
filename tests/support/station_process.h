#pragma once

// A station as a process of its own (see child_process.h): the lines it says to the test and hears
// from it, and its own connection to the test's database.
#include "app/app.h"
#include "platform/db/pg_connection.h"
#include "platform/db/sqlite_connection.h"
#include "store/vrn.h"
#include "support/app_fixture.h"

#include <QString>
#include <cstdio>
#include <memory>

namespace StationProcess {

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

}  // namespace StationProcess
