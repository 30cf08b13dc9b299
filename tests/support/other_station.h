#pragma once

#include "platform/db/connection.h"
#include "store/vrn.h"

#include <QString>
#include <QVector>
#include <gtest/gtest.h>
#include <utility>

// What another station does while this one waits for a person: it takes the posting lock (the
// server's) and gives it back, then writes the statements in one change of its own. Each step
// waits half a second at most: one that this station holds up fails the test.
inline void anotherStationWrites(db::Connection& other, const QVector<std::pair<QString, db::Params>>& statements)
{
    other.setLockWait(500);
    if (other.hasSessionLocks()) {
        ASSERT_TRUE(other.trySessionLock(VRN::PostingLockKey)) << "the posting lock is held";
        other.releaseSessionLock(VRN::PostingLockKey);
    }
    ASSERT_TRUE(other.begin()) << other.errorMessage().toStdString();
    for (const auto& [sql, params] : statements)
        ASSERT_TRUE(other.execute(sql, params)) << sql.toStdString() << ": " << other.errorMessage().toStdString();
    ASSERT_TRUE(other.commit()) << other.errorMessage().toStdString();
}
