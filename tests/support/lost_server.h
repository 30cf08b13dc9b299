#pragma once

#include "platform/db/pg_connection.h"
#include "support/app_fixture.h"
#include "support/wait.h"

#include <gtest/gtest.h>

// Ends the server session behind a station's connection from a second connection, as an
// administrator or a restarting server does, and waits until the session is gone.
inline void endServerSession(db::Connection& station)
{
    auto pid = station.select(QStringLiteral("SELECT pg_backend_pid()"));
    ASSERT_TRUE(pid);
    const qint64 backend = pid->value(0).toLongLong();
    db::PgConnection admin;
    ASSERT_TRUE(admin.connect(testServerParameters(QStringLiteral("postgres"))));
    ASSERT_TRUE(admin.execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {backend}));
    ASSERT_TRUE(waitUntil([&] {
        auto rows = admin.select(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?"), {backend});
        return rows && rows->value(0).toLongLong() == 0;
    }));
}
