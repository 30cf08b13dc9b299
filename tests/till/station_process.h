#pragma once

// A till station in a process of its own (ChildProcess), on the test server's database: what it
// tells the test goes to its standard output, a line each.
#include "app/app.h"
#include "platform/db/pg_connection.h"
#include "store/vrn.h"
#include "support/app_fixture.h"

#include "support/child_process.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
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

// What a station tells at its end: every message it showed (line breaks as " | "), then how many
// visits it took.
inline void tellEnd(QStringList messages, qint64 visits)
{
    for (QString& m : messages)
        tell(QStringLiteral("message\t") + m.replace(QLatin1Char('\r'), QStringLiteral(" | ")));
    tell(QStringLiteral("visits\t") + QString::number(visits));
}

// Starts this test program again as the station step on the database, and waits for its "ready";
// false when it did not come.
inline bool launch(QProcess& station, const char* step, const QString& database, const QString& stopFile)
{
    station.setProgram(QCoreApplication::applicationFilePath());
    station.setArguments(ChildProcess::arguments(step, {database, stopFile}));
    station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    station.start();
    return station.waitForReadyRead(30000) && station.readLine().trimmed() == "ready";
}

// Tells the station to stop (the stop file) and waits for it to end; false when it did not end
// well.
inline bool finish(QProcess& station, const QString& stopFile)
{
    QFile stop(stopFile);
    if (!stop.open(QIODevice::WriteOnly))
        return false;
    stop.close();
    return station.waitForFinished(60000) && station.exitStatus() == QProcess::NormalExit && station.exitCode() == 0;
}

}  // namespace StationProcess
