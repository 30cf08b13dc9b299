#pragma once
// The test server of a benchmark run: scripts/test-postgres starts it and LUNCHROOM_PGTEST_ENV
// names the file of its facts (ctest's bench_smoke gets it, as the server tests do). A benchmark
// that finds none skips itself.
#include "platform/db/pg_connection.h"

#include <QCoreApplication>
#include <QFile>
#include <memory>
#include <optional>

namespace BenchServer {

inline std::optional<db::PgConnection::Parameters> facts(const QString& database)
{
    QFile f(qEnvironmentVariable("LUNCHROOM_PGTEST_ENV"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    db::PgConnection::Parameters p;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("PGTEST_HOST")) p.host = value;
        else if (key == QLatin1String("PGTEST_PORT")) p.port = value.toInt();
        else if (key == QLatin1String("PGTEST_USER")) p.user = value;
        else if (key == QLatin1String("PGTEST_PASSWORD")) p.password = value;
        else if (key == QLatin1String("PGTEST_CA")) p.caFile = value;
    }
    p.database = database;
    return p;
}

// A connection to a database of the test server; nullptr without a server.
inline std::unique_ptr<db::PgConnection> connectTo(const QString& database)
{
    const auto p = facts(database);
    auto c = std::make_unique<db::PgConnection>();
    if (!p || !c->connect(*p))
        return nullptr;
    return c;
}

// A new empty database of this run, named after what it is for; empty when there is no server.
inline QString newDatabase(const QString& purpose)
{
    const QString name = QStringLiteral("bench_%1_%2").arg(purpose).arg(QCoreApplication::applicationPid());
    auto admin = connectTo(QStringLiteral("postgres"));
    if (!admin || !admin->execute(QStringLiteral("CREATE DATABASE ") + name))
        return QString();
    return name;
}

}  // namespace BenchServer
