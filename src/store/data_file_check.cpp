/*
 * Decides whether a file can be opened for work as a SQLite database and puts the answer into
 * words. inspect() goes from the cheapest test to the costliest (is it a file, its size, the open,
 * the engine's page check) and stops at the first one that settles the matter. problem() turns the
 * resulting Finding into the rest of a sentence that starts with the file's name.
 */
#include "store/data_file_check.h"

#include "platform/db/sqlite_connection.h"

#include <QFileInfo>

namespace DataFileCheck {

namespace {

// Result codes of the database engine.
constexpr qint64 Corrupt = 11;
constexpr qint64 NotADb = 26;

Finding fromError(qint64 code, const QString& message)
{
    if (code == NotADb)
        return {Fault::NotADatabase, message};
    return {Fault::Damaged, message};
}

}  // namespace

Finding inspect(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    // This must come before the open: SQLite takes a file of zero bytes for a valid new database,
    // and quick_check would answer "ok".
    if (info.size() == 0)
        return {Fault::Empty, {}};
    db::SqliteConnection c;
    if (!c.open(path)) {
        if (c.errorCode() == NotADb || c.errorCode() == Corrupt)
            return fromError(c.errorCode(), c.errorMessage());
        return {};
    }
    auto rows = c.select(QStringLiteral("PRAGMA quick_check"));
    if (!rows)
        return fromError(c.errorCode(), c.errorMessage());
    QStringList lines;
    // quick_check gives a single row "ok", or one row for each fault; three are enough for the
    // message.
    for (int r = 0; r < rows->rowCount() && lines.size() < 3; ++r)
        lines << db::RecordSet::asText(rows->at(r, 0));
    if (lines.size() == 1 && lines.first() == QLatin1String("ok"))
        return {};
    return {Fault::Damaged, lines.join(QStringLiteral("; "))};
}

QString problem(const Finding& finding)
{
    const QString said = finding.detail.isEmpty() ? QString()
                                                  : QStringLiteral(" (the database says: \"") + finding.detail +
                                                        QStringLiteral("\")");
    switch (finding.fault) {
    case Fault::None:
        return {};
    case Fault::Empty:
        return QStringLiteral("is empty: it holds no data at all");
    case Fault::NotADatabase:
        return QStringLiteral("is not a database") + said + QStringLiteral(": it may have been overwritten or cut short");
    case Fault::Damaged:
        return QStringLiteral("is damaged: the database's own check found faults in it") + said;
    }
    return {};
}

}  // namespace DataFileCheck
