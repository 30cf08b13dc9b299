#pragma once

// A till station in a process of its own (ChildProcess), on the test server's database: what it
// tells the test goes to its standard output, a line each.
#include "app/app.h"
#include "platform/db/pg_connection.h"
#include "store/vrn.h"
#include "support/app_fixture.h"

#include <cstdio>

namespace StationProcess {

inline void tell(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The station's own connection to the database, opened as a station's start-up does, with the
// lunch price the till charges; false (told) when it cannot connect.
inline bool open(App& s, const QString& database)
{
    s.postgres = true;
    s.RdbDataFile = database;
    auto pg = std::make_unique<db::PgConnection>();
    if (!pg->connect(testServerParameters(database))) {
        tell(QStringLiteral("failed ") + pg->errorMessage());
        return false;
    }
    s.RDB = std::make_unique<VRN>();
    s.RDB->setConnection(std::move(pg));
    s.OpenFlag = true;
    s.SetExternals();
    s.RatesLunch[3] = QStringLiteral("2.50");
    return true;
}

}  // namespace StationProcess
