#include "platform/db/pg_connection.h"
#include "platform/db/pg_values.h"

#include <QRegularExpression>
#include <libpq-fe.h>

// Runs together: the many runs of one statement in a transaction go in one pipeline under one
// guard, or as one statement over arrays of their values.

namespace db {

namespace pg {

namespace {

// A statement whose runs may go as one statement over arrays of their values: an insert of one
// row, "INSERT INTO t (a, b) VALUES ($1, $2)", or a write of columns by a key, "UPDATE t SET
// a = $1, b = $2 WHERE k = $3"; each value a mark of its own, in order.
struct RunsTogether {
    bool insert = false;
    QString table;
    QStringList columns;
    QString key;  // an update's
};

std::optional<RunsTogether> runsTogether(const QString& sql)
{
    static const QRegularExpression update(
        QStringLiteral("^UPDATE\\s+(\\w+)\\s+SET\\s+(.+?)\\s+WHERE\\s+(\\w+)\\s*=\\s*\\$(\\d+)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression insert(
        QStringLiteral("^INSERT\\s+INTO\\s+(\\w+)\\s*\\(([^)]*)\\)\\s*VALUES\\s*\\(([^)]*)\\)(\\s+RETURNING\\s+rowid)?$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression set(QStringLiteral("^\\s*(\\w+)\\s*=\\s*\\$(\\d+)\\s*$"));
    static const QRegularExpression name(QStringLiteral("^\\s*(\\w+)\\s*$"));
    static const QRegularExpression mark(QStringLiteral("^\\s*\\$(\\d+)\\s*$"));
    RunsTogether r;
    if (const auto m = update.match(sql); m.hasMatch()) {
        r.table = m.captured(1);
        r.key = m.captured(3);
        for (const QString& part : m.captured(2).split(QLatin1Char(','))) {
            const auto c = set.match(part);
            if (!c.hasMatch() || c.captured(2).toInt() != r.columns.size() + 1)
                return std::nullopt;
            r.columns << c.captured(1);
        }
        if (m.captured(4).toInt() != r.columns.size() + 1)
            return std::nullopt;
        return r;
    }
    if (const auto m = insert.match(sql); m.hasMatch()) {
        r.insert = true;
        r.table = m.captured(1);
        const QStringList names = m.captured(2).split(QLatin1Char(','));
        const QStringList marks = m.captured(3).split(QLatin1Char(','));
        if (names.size() != marks.size())
            return std::nullopt;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const auto n = name.match(names.at(i));
            const auto k = mark.match(marks.at(i));
            if (!n.hasMatch() || !k.hasMatch() || k.captured(1).toInt() != i + 1)
                return std::nullopt;
            r.columns << n.captured(1);
        }
        return r;
    }
    return std::nullopt;
}

// The server's name of an array of the type, empty for a type whose values do not go that way.
QString arrayTypeName(unsigned oid)
{
    switch (oid) {
    case BoolOid:
        return QStringLiteral("boolean[]");
    case Int8Oid:
        return QStringLiteral("bigint[]");
    case Int4Oid:
        return QStringLiteral("integer[]");
    case Int2Oid:
        return QStringLiteral("smallint[]");
    case Float4Oid:
        return QStringLiteral("real[]");
    case Float8Oid:
        return QStringLiteral("double precision[]");
    case NumericOid:
        return QStringLiteral("numeric[]");
    case TextOid:
    case VarcharOid:
        return QStringLiteral("text[]");
    default:
        return {};
    }
}

// One encoded value appended to an array's text: quoted, its quote marks and backslashes escaped;
// NULL for none.
void appendArrayElement(QByteArray& array, const char* value)
{
    if (!value) {
        array += "NULL";
        return;
    }
    array += '"';
    for (const char* c = value; *c; ++c) {
        if (*c == '"' || *c == '\\')
            array += '\\';
        array += *c;
    }
    array += '"';
}

}  // namespace

}  // namespace pg

PgConnection::Guarded PgConnection::sendGuarded(const Prepared& p, const PgEncoded* runs, qsizetype count,
                                                bool tellRuns, const std::function<void(PGresult*)>& onRun)
{
    Guarded g;
    if (!PQenterPipelineMode(m_conn))
        return g;
    g.entered = true;
    // Savepoints held back go first.
    const QList<QByteArray> deferred = std::exchange(m_deferred, {});
    bool sent = true;
    for (const QByteArray& statement : deferred)
        sent = sent && PQsendQueryParams(m_conn, statement.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    sent = sent && PQsendQueryParams(m_conn, "SAVEPOINT lr_statement", 0, nullptr, nullptr, nullptr, nullptr, 0);
    const int values = static_cast<int>(p.paramTypes.size());
    for (qsizetype i = 0; i < count; ++i)
        sent = sent && PQsendQueryPrepared(m_conn, p.name.constData(), values, runs[i].values.data(),
                                           runs[i].lengths.data(), runs[i].formats.data(), 0);
    sent = sent &&
           PQsendQueryParams(m_conn, "RELEASE SAVEPOINT lr_statement", 0, nullptr, nullptr, nullptr, nullptr, 0) &&
           PQpipelineSync(m_conn);
    const int first = static_cast<int>(deferred.size());  // the guard's place among the queries
    const int last = first + static_cast<int>(count) + 1;  // the release's
    int ended = 0;  // the queries whose results are all in
    while (sent) {
        PGresult* r = PQgetResult(m_conn);
        if (!r) {
            // The end of one query's results; after the release's only the sync is left, and a
            // session gone sends nothing more.
            if (PQstatus(m_conn) == CONNECTION_BAD || ++ended > last + 1)
                break;
            continue;
        }
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_PIPELINE_SYNC) {
            PQclear(r);
            break;
        }
        const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
        // The first refusal says why; what the server skipped after it says nothing more. A
        // savepoint held back that the server refused leaves what follows it unrun.
        if (!ok && st != PGRES_PIPELINE_ABORTED && !g.told && (tellRuns || ended <= first)) {
            fail(r, QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
            g.told = true;
        }
        if (ended == first)
            g.guardTaken = ok;
        else if (ended == last)
            g.released = ok;
        if (ended > first && ended < last)
            onRun(r);
        else
            PQclear(r);
    }
    PQexitPipelineMode(m_conn);
    return g;
}

PGresult* PgConnection::runGuarded(const Prepared& p, const PgEncoded& values, bool& guardTaken)
{
    // The guard, the statement and the guard's release go in one pipeline: a statement that fails
    // leaves the release undone (the server skips it) and the guard taken, to be rolled back to as
    // after any failed statement.
    PGresult* statement = nullptr;
    const Guarded g = sendGuarded(p, &values, 1, false, [&](PGresult* r) {
        if (statement)
            PQclear(r);
        else
            statement = r;
    });
    guardTaken = g.guardTaken;
    if (!g.entered)
        return nullptr;
    if (!guardTaken) {
        if (statement)
            PQclear(statement);
        statement = nullptr;
        if (!g.told)
            failFromConnection();
    }
    return statement;
}

bool PgConnection::executeEach(const QString& sql, const QVector<Params>& values, QVector<qint64>* changes)
{
    const Translation t = translated(sql);
    if (values.isEmpty() || t.kind != Translation::Statement || !inTransaction())
        return Connection::executeEach(sql, values, changes);
    if (changes)
        changes->clear();
    // The first run prepares the text, under a guard of its own, as any statement's first run.
    qsizetype from = 0;
    if (!m_prepared.contains(t.sql)) {
        if (!execute(sql, values.first()))
            return false;
        if (changes)
            *changes << m_changes;
        from = 1;
    }
    if (from == values.size())
        return true;
    m_statementWrites = !pg::onlyReads(t.sql);
    if (!ready())
        return false;
    const Prepared* p = prepare(t.sql, static_cast<int>(values.at(from).size()));
    if (!p)
        return false;
    if (const auto done = runTogether(t.sql, *p, values, from, changes))
        return *done;
    // A pipeline of a bounded size: the server's replies wait in the socket until all are sent.
    constexpr qsizetype kPipelined = 256;
    std::vector<PgEncoded> encoded;
    for (qsizetype at = from; at < values.size(); ++at) {
        const Params& params = values.at(at);
        if (p->paramTypes.size() != params.size()) {
            setError(true, 1, QStringLiteral("Statement expects %1 values, %2 given.").arg(p->paramTypes.size()).arg(params.size()));
            return false;
        }
        if (const QString refused = pg::boundNulRefusal(p->paramTypes, params); !refused.isEmpty()) {
            setError(true, 1, refused);
            return false;
        }
        encoded.emplace_back();
        pg::encodeParams(p->paramTypes, params, encoded.back());
        if (qsizetype(encoded.size()) == kPipelined || at + 1 == values.size()) {
            if (!runPipelined(*p, encoded, changes))
                return false;
            encoded.clear();
        }
    }
    clearError();
    return true;
}

std::optional<bool> PgConnection::runTogether(const QString& sql, const Prepared& p, const QVector<Params>& values,
                                             qsizetype from, QVector<qint64>* changes)
{
    const auto shape = pg::runsTogether(sql);
    const qsizetype count = p.paramTypes.size();
    if (!shape || count != shape->columns.size() + (shape->insert ? 0 : 1))
        return std::nullopt;
    // Runs of one key, one after another, leave the last one's values: only the pipeline keeps
    // that, and keys are compared here as the server compares them only for whole numbers and
    // texts.
    if (!shape->insert && !pg::isIntegerType(p.paramTypes.last()) && p.paramTypes.last() != pg::TextOid)
        return std::nullopt;
    // An update that writes its key: one after another, a run finds the rows an earlier run gave
    // the key it names, where one statement matches every run against the rows as they were.
    if (!shape->insert && shape->columns.contains(shape->key, Qt::CaseInsensitive))
        return std::nullopt;
    QStringList casts;
    for (const unsigned type : p.paramTypes) {
        const QString array = pg::arrayTypeName(type);
        if (array.isEmpty())
            return std::nullopt;
        casts << QStringLiteral("CAST(? AS ") + array + QLatin1Char(')');
    }
    // The values of each column, in the runs' order, as the single statement would take them.
    std::vector<QByteArray> arrays(count, QByteArray("{"));
    QSet<QByteArray> keys;
    PgEncoded e;
    for (qsizetype at = from; at < values.size(); ++at) {
        const Params& params = values.at(at);
        // A run the single statement refuses is told as the pipeline tells it: one of another
        // count of values, or a text that holds a NUL character.
        if (params.size() != count)
            return std::nullopt;
        pg::encodeParams(p.paramTypes, params, e);
        for (qsizetype i = 0; i < count; ++i)
            if (e.values.at(i) && qstrlen(e.values.at(i)) != size_t(e.storage.at(i).size()))
                return std::nullopt;
        if (const char* key = shape->insert ? nullptr : e.values.at(count - 1)) {
            const QByteArray k(key);
            if (keys.contains(k))
                return std::nullopt;
            keys.insert(k);
        }
        for (qsizetype i = 0; i < count; ++i) {
            if (at > from)
                arrays[i] += ',';
            pg::appendArrayElement(arrays[i], e.values.at(i));
        }
    }
    Params params;
    for (QByteArray& array : arrays)
        params << QString::fromUtf8(array + '}');
    QStringList names;
    for (qsizetype i = 0; i < count; ++i)
        names << QStringLiteral("c") + QString::number(i + 1);
    const QString source = QStringLiteral(" FROM unnest(") + casts.join(QStringLiteral(", ")) +
                           QStringLiteral(") WITH ORDINALITY AS v(") + names.join(QStringLiteral(", ")) +
                           QStringLiteral(", n)");
    const qsizetype runs = values.size() - from;
    QVector<qint64> counts(runs, 0);
    if (shape->insert) {
        // The rows in the runs' order, so that each takes its row id as its own run would.
        if (!execute(QStringLiteral("INSERT INTO ") + shape->table + QStringLiteral(" (") +
                         shape->columns.join(QStringLiteral(", ")) + QStringLiteral(") SELECT v.") +
                         names.join(QStringLiteral(", v.")) + source + QStringLiteral(" ORDER BY v.n"),
                     params))
            return false;
        if (m_changes != runs) {
            setError(true, 1, QStringLiteral("%1 rows were to be stored, %2 were.").arg(runs).arg(m_changes));
            return false;
        }
        counts.fill(1);
    } else {
        QStringList set;
        for (qsizetype i = 0; i < shape->columns.size(); ++i)
            set << shape->columns.at(i) + QStringLiteral(" = v.") + names.at(i);
        const auto rows = select(QStringLiteral("UPDATE ") + shape->table + QStringLiteral(" SET ") +
                                     set.join(QStringLiteral(", ")) + source + QStringLiteral(" WHERE ") + shape->table +
                                     QLatin1Char('.') + shape->key + QStringLiteral(" = v.") + names.last() +
                                     QStringLiteral(" RETURNING v.n"),
                                 params);
        if (!rows)
            return false;
        // Each row written names the run that wrote it.
        for (int r = 0; r < rows->rowCount(); ++r) {
            const qint64 run = RecordSet::asInteger(rows->at(r, 0)) - 1;
            if (run >= 0 && run < runs)
                ++counts[run];
        }
    }
    if (changes)
        *changes << counts;
    m_changes = counts.isEmpty() ? 0 : counts.last();
    clearError();
    return true;
}

bool PgConnection::runPipelined(const Prepared& p, const std::vector<PgEncoded>& runs, QVector<qint64>* changes)
{
    QVector<qint64> counts;
    const Guarded g = sendGuarded(p, runs.data(), qsizetype(runs.size()), true, [&](PGresult* r) {
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
            counts << QByteArray(PQcmdTuples(r)).toLongLong();
        PQclear(r);
    });
    if (!g.entered) {
        failFromConnection();
        return false;
    }
    if (g.released && counts.size() == qsizetype(runs.size())) {
        if (changes)
            *changes << counts;
        m_changes = counts.isEmpty() ? 0 : counts.last();
        return true;
    }
    if (!g.told)
        failFromConnection();
    if (g.guardTaken && !g.released && !m_lost) {
        const qint64 code = errorCode();
        const QString message = errorMessage();
        simple("ROLLBACK TO SAVEPOINT lr_statement");
        simple("RELEASE SAVEPOINT lr_statement");
        if (m_lost)
            markLost();
        else
            setError(true, code, message);
    }
    return false;
}

}  // namespace db
