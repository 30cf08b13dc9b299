#include "platform/db/pg_connection.h"
#include "platform/db/pg_values.h"

#include <libpq-fe.h>

#include <algorithm>

// The server connection itself: connecting (and again after a loss), its errors, transactions,
// the session's locks and what the server says of its tables.

namespace db {

PgConnection::PgConnection() = default;

PgConnection::~PgConnection()
{
    close();
}

bool PgConnection::connect(const Parameters& p)
{
    close();
    m_parameters = p;
    m_hasParameters = true;
    QStringList keys, values;
    auto add = [&](const char* key, const QString& value) {
        keys << QLatin1String(key);
        values << value;
    };
    add("dbname", p.database);
    add("host", p.host);
    if (p.port > 0)
        add("port", QString::number(p.port));
    add("user", p.user);
    add("password", p.password);
    // "Encryption 256": TLS, with the server's certificate verified against the CA file.
    add("sslmode", QStringLiteral("verify-full"));
    if (!p.caFile.isEmpty())
        add("sslrootcert", p.caFile);
    add("connect_timeout", QString::number(p.connectTimeoutSeconds));
    add("application_name", QStringLiteral("cantora"));
    std::vector<QByteArray> k, v;
    std::vector<const char*> kp, vp;
    for (int i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].toUtf8());
        v.push_back(values[i].toUtf8());
    }
    for (size_t i = 0; i < k.size(); ++i) {
        kp.push_back(k[i].constData());
        vp.push_back(v[i].constData());
    }
    kp.push_back(nullptr);
    vp.push_back(nullptr);
    m_conn = PQconnectdbParams(kp.data(), vp.data(), 0);
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        const QString message = m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()
                                       : QStringLiteral("Out of memory.");
        qint64 code = OtherFailure;
        static const QStringList hostOrPort = {
            QStringLiteral("Connection refused"), QStringLiteral("could not translate host name"),
            QStringLiteral("timeout expired"),    QStringLiteral("No route to host"),
            QStringLiteral("Network is unreachable"), QStringLiteral("Name or service not known"),
            QStringLiteral("invalid port number"), QStringLiteral("Connection timed out")};
        static const QStringList login = {QStringLiteral("password authentication failed"),
                                          QStringLiteral("no pg_hba.conf entry"),
                                          QStringLiteral("authentication failed")};
        for (const QString& s : hostOrPort)
            if (message.contains(s, Qt::CaseInsensitive))
                code = WrongHostOrPort;
        for (const QString& s : login)
            if (message.contains(s, Qt::CaseInsensitive))
                code = LoginRefused;
        if (m_conn) {
            PQfinish(m_conn);
            m_conn = nullptr;
        }
        setError(true, code, message);
        return false;
    }
    // Quiet notices; the program reports what matters through its own messages.
    PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);
    simple("SET client_min_messages TO warning");
    clearError();
    return true;
}

bool PgConnection::isOpen() const
{
    // A lost session is still the station's connection: the next statement connects again. So is
    // one that broke under a statement that does not report (the lock wait): its next statement
    // meets the broken session, says so, and the one after connects again.
    return m_lost || m_conn != nullptr;
}

void PgConnection::close()
{
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    m_prepared.clear();
    m_savepoints.clear();
    m_deferred.clear();
    m_savepointBegan = false;
    m_open = false;
    m_lost = false;
    m_lostOpen = false;
    m_lossHeld = false;
    m_changeCut = false;
    m_marks.clear();
}

void PgConnection::failFromConnection(qint64 code)
{
    if (m_conn && PQstatus(m_conn) == CONNECTION_BAD) {
        markLost();
        return;
    }
    setError(true, code, m_conn ? QString::fromUtf8(PQerrorMessage(m_conn)).trimmed() : QStringLiteral("The database is not open."));
}

qint64 PgConnection::nowMs() const
{
    if (m_now)
        return m_now().toMSecsSinceEpoch();
    static QElapsedTimer steady;
    if (!steady.isValid())
        steady.start();
    return steady.elapsed();
}

void PgConnection::markLost()
{
    m_marks.clear();
    if (!m_lost) {
        m_lost = true;
        m_changeCut = m_open || m_statementWrites;
        m_lostOpen = m_open;
        m_open = false;
        m_savepoints.clear();
        m_deferred.clear();
        m_savepointBegan = false;
    } else {
        m_changeCut = m_changeCut || m_statementWrites;
    }
    m_lostFailure.start();
    setError(true, LostCode, lostMessage());
}

void PgConnection::fail(const PGresult* result, const QString& message)
{
    // The server ending the session (an administrator, a shutdown, a restart) or a broken link.
    const QByteArray state = result ? QByteArray(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QByteArray();
    const bool sessionEnded = state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03";
    // A server stopped at once (or crashed) ends a session on its local socket with a warning
    // alone, and the client library can take the session as open still after a statement failed
    // on it. A failure the server gave no state for is checked against the session by reading
    // what waits there, which never waits itself.
    if (!m_lost && !sessionEnded && state.isEmpty() && m_conn && PQstatus(m_conn) == CONNECTION_OK)
        PQconsumeInput(m_conn);
    if (m_lost || (m_conn && PQstatus(m_conn) == CONNECTION_BAD) || sessionEnded) {
        markLost();
        return;
    }
    // A limited wait for rows that another session holds ran out (lock_not_available).
    if (state == "55P03") {
        setError(true, 1, heldText());
        return;
    }
    setError(true, 1, message);
}

bool PgConnection::ready()
{
    if (!m_lost) {
        if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
            return true;
        failFromConnection();
        return false;
    }
    // The statements of a transaction that was lost are not run on a new session as if it were
    // whole: they fail until the transaction's owner has ended it.
    if (m_lostOpen || !m_hasParameters || m_lossHeld) {
        markLost();
        return false;
    }
    // A clock set back since counts as a second gone by.
    const qint64 now = nowMs();
    const qint64 since = m_lastAttemptMs < 0 ? -1 : now - m_lastAttemptMs;
    if (!m_retryNow && since >= 0 && since < 1000) {
        markLost();
        return false;
    }
    m_retryNow = false;
    m_lastAttemptMs = now;
    const Parameters parameters = m_parameters;
    if (connect(parameters)) {
        m_lastAttemptMs = -1;
        // A bounded wait set before the loss holds on the new session too.
        if (lockWaitLimited())
            applyLockWait(m_lockWaitMs);
        reconnected();
        return true;
    }
    // Still no server: the session stays lost, and the driver's words are not passed on.
    m_lost = true;
    m_lostOpen = false;
    markLost();
    return false;
}

bool PgConnection::reconnect()
{
    if (!m_lost)
        return true;
    m_retryNow = true;
    m_lossHeld = false;
    if (m_lostOpen)
        return false;
    return ready();
}

void PgConnection::reconnectIfEnded()
{
    if (m_lost || !m_conn || m_open || PQtransactionStatus(m_conn) != PQTRANS_IDLE)
        return;
    // What waits on the socket is read without waiting: the server's report that it ended the
    // session first, then the end of the connection, which leaves the session bad.
    for (int i = 0; i < 3 && PQstatus(m_conn) == CONNECTION_OK; ++i)
        if (!PQconsumeInput(m_conn))
            break;
    if (PQstatus(m_conn) == CONNECTION_OK)
        return;
    // Nothing of this session was open, so the loss cuts nothing: connect again at once. A server
    // still away leaves the session lost, and the step's first statement says so.
    m_marks.clear();
    m_lost = true;
    m_lostOpen = false;
    m_changeCut = false;
    m_retryNow = true;
    ready();
}

void PgConnection::applyLockWait(int milliseconds)
{
    // Set for the session, outside the statements' error state: a session that cannot take it
    // (lost, or in a failed transaction) keeps waiting as usual, and says so at the statement.
    // A session found gone here needs no mark: the statement that follows meets it gone (the
    // broken link, or the server's own report of the ended session) and reports the loss as every
    // first statement after a loss does; the next connects again, with this wait.
    m_lockWaitMs = std::max(milliseconds, 0);
    if (m_lost || !m_conn || PQstatus(m_conn) != CONNECTION_OK)
        return;
    // A setting made inside a savepoint is undone with it: the savepoints held back are taken first.
    if (!m_deferred.isEmpty() && !simple("SELECT 1"))
        return;
    const QByteArray value = QByteArray::number(m_lockWaitMs);
    const char* values[1] = {value.constData()};
    PGresult* r = PQexecParams(m_conn, "SELECT set_config('lock_timeout', $1, false)", 1, nullptr, values, nullptr,
                               nullptr, 0);
    PQclear(r);
}

QByteArray PgConnection::takeDeferred()
{
    QByteArray text;
    for (const QByteArray& statement : std::exchange(m_deferred, {}))
        text += text.isEmpty() ? statement : QByteArray("; ") + statement;
    return text;
}

bool PgConnection::simple(const char* sql)
{
    if (m_lost) {
        markLost();
        return false;
    }
    if (!m_conn) {
        failFromConnection();
        return false;
    }
    // Savepoints held back go first, in the same round trip (a query of several statements runs
    // them in order and stops at the first that fails).
    QByteArray text = takeDeferred();
    text += text.isEmpty() ? QByteArray(sql) : QByteArray("; ") + sql;
    PGresult* r = PQexec(m_conn, text.constData());
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    if (!ok)
        fail(r, QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
    PQclear(r);
    return ok;
}

bool PgConnection::keepKeysPastStored(const QString& table, qint64 past)
{
    // A row id given by hand does not move the table's counter. The counter is moved forward only,
    // by taking keys: set to a value read a moment before, it would hand out again a key that
    // another station's insert took in that moment. A jump too long for other stations to take its
    // keys meanwhile is set at once.
    constexpr qint64 kTakenOneByOne = 10000;
    const QString name = QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")).toLower();
    auto read = select(QStringLiteral("SELECT s, GREATEST(COALESCE((SELECT max(rowid) FROM \"%1\"), 0), CAST(? AS "
                                      "bigint)), COALESCE(pg_sequence_last_value(CAST(s AS regclass)), 0) FROM (SELECT "
                                      "pg_get_serial_sequence(?, 'rowid') AS s) AS counter")
                           .arg(name),
                       {past, name});
    if (!read || read->rowCount() == 0)
        return false;
    const QString counter = read->text(0);
    const qint64 target = db::RecordSet::asInteger(read->value(1));
    const qint64 behind = target - db::RecordSet::asInteger(read->value(2));
    if (behind <= 0)
        return true;
    if (behind > kTakenOneByOne)
        return select(QStringLiteral("SELECT setval(CAST(? AS regclass), CAST(? AS bigint))"), {counter, target}) !=
               nullptr;
    return select(QStringLiteral("SELECT count(nextval(CAST(? AS regclass))) FROM generate_series(1, CAST(? AS bigint))"),
                  {counter, behind}) != nullptr;
}

bool PgConnection::indexRowIds(const QString& table)
{
    // Every record known by its lasting key is read and written by it: without an index each such
    // statement reads the whole table. Unique, as no two rows share a key; a table that somehow
    // holds a key twice still gets an index, and keeps its rows.
    const QString name = QString(table).toLower();
    const QString index = rowIdIndexName(table);
    if (execute(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (rowid)").arg(index, name)))
        return true;
    return execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (rowid)").arg(index, name));
}

QString PgConnection::rowIdIndexName(const QString& table) const
{
    return table.toLower() + QStringLiteral("_rowid_index");
}

std::unique_ptr<RecordSet> PgConnection::indexList()
{
    return select(QStringLiteral("SELECT indexname AS name FROM pg_indexes WHERE schemaname = current_schema() "
                                 "ORDER BY indexname"));
}

std::unique_ptr<RecordSet> PgConnection::tableList()
{
    return select(QStringLiteral("SELECT table_name AS name FROM information_schema.tables WHERE table_schema = "
                                 "current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name"));
}

std::unique_ptr<RecordSet> PgConnection::columnList(const QString& table)
{
    return select(QStringLiteral("SELECT column_name AS name, data_type AS type FROM information_schema.columns "
                                 "WHERE table_schema = current_schema() AND table_name = lower(?) AND column_name <> 'rowid' "
                                 "ORDER BY ordinal_position"),
                  {table});
}

bool PgConnection::begin(const QString&)
{
    return beginWith("BEGIN");
}

bool PgConnection::beginSnapshot()
{
    return beginWith("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
}

bool PgConnection::beginWith(const char* statement)
{
    if (inTransaction()) {
        setError(true, 1, QStringLiteral("cannot start a transaction within a transaction"));
        return false;
    }
    if (!ready())
        return false;
    if (!simple(statement))
        return false;
    m_savepoints.clear();
    m_savepointBegan = false;
    m_open = true;
    clearError();
    return true;
}

bool PgConnection::commit()
{
    const bool done = endCommit();
    transactionEnded();
    return done;
}

bool PgConnection::rollback()
{
    const bool done = endRollback();
    transactionEnded();
    return done;
}

bool PgConnection::endCommit()
{
    if (m_lost) {
        // The server undid the transaction when the session ended: nothing of it was stored.
        const bool wasOpen = m_lostOpen;
        m_lostOpen = false;
        if (!wasOpen) {
            clearError();
            return true;
        }
        markLost();
        return false;
    }
    if (!inTransaction()) {
        clearError();
        return true;
    }
    m_savepoints.clear();
    m_savepointBegan = false;
    m_open = false;
    m_deferred.clear();  // the commit ends every savepoint
    PGresult* r = PQexec(m_conn, "COMMIT");
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK && QByteArray(PQcmdStatus(r)) == "COMMIT";
    if (!ok)
        fail(r, QString::fromUtf8(PQresultErrorMessage(r)).trimmed().isEmpty()
                    ? QStringLiteral("The transaction could not be committed and was rolled back.")
                    : QString::fromUtf8(PQresultErrorMessage(r)).trimmed());
    else
        clearError();
    PQclear(r);
    return ok;
}

bool PgConnection::endRollback()
{
    if (m_lost) {
        // Already undone by the server; the transaction is over for the program too.
        m_lostOpen = false;
        clearError();
        return true;
    }
    if (!inTransaction()) {
        clearError();
        return true;
    }
    m_savepoints.clear();
    m_savepointBegan = false;
    m_open = false;
    m_deferred.clear();  // the rollback ends every savepoint
    if (!simple("ROLLBACK")) {
        // A session lost during the rollback took the transaction with it: it is undone.
        if (m_lost) {
            m_lostOpen = false;
            clearError();
            return true;
        }
        return false;
    }
    clearError();
    return true;
}

bool PgConnection::inTransaction() const
{
    if (m_lost)
        return m_lostOpen;
    if (!m_conn)
        return false;
    const PGTransactionStatusType s = PQtransactionStatus(m_conn);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

bool PgConnection::trySessionLock(qint64 key)
{
    auto rows = select(QStringLiteral("SELECT pg_try_advisory_lock(CAST(? AS bigint)) AS taken"), {key});
    if (!rows || rows->rowCount() == 0)
        return false;
    const QVariant v = rows->value(0);
    return v.typeId() == QMetaType::Bool ? v.toBool() : (v.toString() == QLatin1String("t") || v.toString() == QLatin1String("true") || v.toLongLong() == 1);
}

void PgConnection::releaseSessionLock(qint64 key)
{
    select(QStringLiteral("SELECT pg_advisory_unlock(CAST(? AS bigint))"), {key});
}

bool PgConnection::holdForAdding(const QString& table)
{
    if (!inTransaction()) {
        setError(true, 1, QStringLiteral("cannot hold a table outside a transaction"));
        return false;
    }
    // A key of the table's name that every station computes alike (FNV-1a of its lower-case
    // letters), apart from the keys of the session locks, which are plain constants.
    quint64 hash = 14695981039346656037ULL;
    for (const char c : (QStringLiteral("adding ") + table.toLower()).toUtf8()) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    const qint64 key = static_cast<qint64>(hash >> 1);
    return execute(QStringLiteral("SELECT pg_advisory_xact_lock(CAST(? AS bigint))"), {key});
}

bool PgConnection::holdSessionMark(qint64 key)
{
    if (m_marks.contains(key))
        return true;
    auto rows = select(QStringLiteral("SELECT pg_try_advisory_lock_shared(CAST(? AS bigint)) AS taken"), {key});
    if (!rows || rows->rowCount() == 0)
        return false;
    const QVariant v = rows->value(0);
    const bool taken = v.typeId() == QMetaType::Bool ? v.toBool()
                                                     : (v.toString() == QLatin1String("t") || v.toLongLong() == 1);
    if (taken)
        m_marks.insert(key);
    return taken;
}

void PgConnection::dropSessionMark(qint64 key)
{
    if (m_marks.remove(key))
        select(QStringLiteral("SELECT pg_advisory_unlock_shared(CAST(? AS bigint))"), {key});
}

QString PgConnection::markedElsewhereCondition() const
{
    // A key of 64 bits shows in the lock list as its high and low 32 bits.
    return QStringLiteral("EXISTS (SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND granted AND objsubid = 1 AND "
                          "database = (SELECT oid FROM pg_database WHERE datname = current_database()) AND "
                          "CAST(classid AS bigint) * 4294967296 + CAST(objid AS bigint) = CAST(? AS bigint) AND "
                          "pid <> pg_backend_pid())");
}

}  // namespace db
