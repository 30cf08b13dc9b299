#pragma once
// The test server's own log (scripts/test-postgres writes server.log in its folder), read for what
// the server found among a run's connections: a deadlock the program took for another error, or
// one whose victim retried, counts all the same. Used by the tests and the benchmarks alike.
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <algorithm>
#include <optional>

namespace ServerLog {

// The log's path, from the facts LUNCHROOM_PGTEST_ENV names; empty when they do not name it.
inline QString path()
{
    QFile f(qEnvironmentVariable("LUNCHROOM_PGTEST_ENV"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("PGTEST_DIR=")))
            return line.mid(11) + QStringLiteral("/server.log");
    return {};
}

// Where the log ends now: what a run logs comes after it; -1 without a log.
inline qint64 end(const QString& log)
{
    return log.isEmpty() ? -1 : QFileInfo(log).size();
}

// The deadlocks the server found among the connections of these server processes, from what it
// logged past the offset; nothing when the log cannot be read.
inline std::optional<int> deadlocks(const QString& log, qint64 offset, const QSet<QString>& backends)
{
    QFile file(log);
    if (log.isEmpty() || offset < 0 || !file.open(QIODevice::ReadOnly) || !file.seek(std::min(offset, file.size())))
        return std::nullopt;
    static const QRegularExpression line(QStringLiteral("\\[(\\d+)\\][^\\n]*ERROR:\\s+deadlock detected"));
    int found = 0;
    for (auto m = line.globalMatch(QString::fromUtf8(file.readAll())); m.hasNext();)
        found += backends.contains(m.next().captured(1)) ? 1 : 0;
    return found;
}

}  // namespace ServerLog
