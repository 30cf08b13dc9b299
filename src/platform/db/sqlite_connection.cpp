/*
 * Runs SQL on one SQLite or SQLCipher file and hands the results back as Qt values. execute(),
 * select() and selectTexts() go through run(), which takes a kept statement from prepare(), binds
 * the values, steps it to its end and resets it; selectEach() works on a statement of its own.
 * insert() builds its SQL and passes it to execute(). After a successful run, noteStep() compares
 * SQLite's autocommit flag before and after to learn whether a transaction is open and has
 * written, which unchangedMark() relies on. open() has to succeed before SQL can run, and close()
 * finalizes the kept statements before the handle goes.
 */
#include "platform/db/sqlite_connection.h"

#include <QRegularExpression>
#include <sqlcipher/sqlite3.h>

namespace db {

namespace {

// How long a statement waits for the data file that another connection holds for writing.
constexpr int kUsualWaitMs = 5000;

// Tells whether anything but blanks, line ends and semicolons follows the first statement: "SELECT
// 1; ;" passes, "SELECT 1; SELECT 2" does not, nor does a comment after the semicolon. A null
// pointer counts as nothing left.
bool onlyWhitespace(const char* p)
{
    if (!p)
        return true;
    for (; *p; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';')
            return false;
    }
    return true;
}

// Doubles the quotes inside the name so that none of them ends the identifier early: a"b becomes
// "a""b".
QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// SQLite gives a type to each value, not to the column, so one column may yield different QVariant
// types from row to row.
QVariant columnValue(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(stmt, i);
        const int n = sqlite3_column_bytes(stmt, i);
        return QVariant(QByteArray(static_cast<const char*>(data), n));
    }
    case SQLITE_NULL:
        return QVariant();
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        // Asked after sqlite3_column_text, which may convert the value and so change its length.
        // Passing the length also keeps a text with a NUL inside whole.
        const int n = sqlite3_column_bytes(stmt, i);
        return QVariant(QString::fromUtf8(text, n));
    }
    }
}

// A column's value as RecordSet::asText gives it, without going through a QVariant.
QString columnText(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QString::number(static_cast<qint64>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return RecordSet::numberText(sqlite3_column_double(stmt, i));
    // NULL becomes an empty text, which compares equal to a stored ''.
    case SQLITE_NULL:
        return {};
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        return QString::fromUtf8(data, sqlite3_column_bytes(stmt, i));
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt, i));
    }
    }
}

}  // namespace

SqliteConnection::SqliteConnection() = default;

SqliteConnection::~SqliteConnection()
{
    close();
}

bool SqliteConnection::open(const QString& path, bool create, const QByteArray& key)
{
    close();
    m_path = path;
    // A connection is only ever used by the thread that opened it (the mail and upload threads
    // never touch a database), so SQLite's per-call connection mutex is left out.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails; it carries the message and
        // still has to be closed. Without one, only the general text for the code is left.
        failWith(rc, handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc)));
        if (handle)
            sqlite3_close_v2(handle);
        return false;
    }
    m_db = handle;
    sqlite3_busy_timeout(m_db, kUsualWaitMs);
    // The key has to be set before the first read of the file, which is the probe below.
    if (!key.isEmpty()) {
        const int krc = sqlite3_key_v2(m_db, "main", key.constData(), static_cast<int>(key.size()));
        if (krc != SQLITE_OK) {
            // fail() reads the message from the handle, so it comes before close().
            fail();
            close();
            return false;
        }
    }
    // Touch the schema so that a file that is no database (or a wrong key) is found now.
    sqlite3_stmt* probe = nullptr;
    int prc = sqlite3_prepare_v2(m_db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (prc == SQLITE_OK)
        prc = sqlite3_step(probe);
    if (probe)
        sqlite3_finalize(probe);
    // count(*) gives one row even for a new, empty file, so any other result means that the schema
    // could not be read.
    if (prc != SQLITE_ROW) {
        failWith(prc, QString::fromUtf8(sqlite3_errmsg(m_db)));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        return false;
    }
    clearError();
    return true;
}

// Frees the kept statements and empties m_recent, whose entries point at the same objects and
// would dangle. A Statement pointer from an earlier prepare() must not be used after this.
void SqliteConnection::finalizeAll()
{
    for (Statement* s : std::as_const(m_statements)) {
        sqlite3_finalize(s->stmt);
        delete s;
    }
    m_statements.clear();
    m_recent.fill({});
}

// Does no harm when nothing is open, so open() and the destructor call it in any state. The
// transaction serial is not set back, so transactions after a reopening go on with higher numbers.
void SqliteConnection::close()
{
    finalizeAll();
    m_insertShapes.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_transactionWrote = false;
}

// Takes the code and message of the latest SQLite call on the handle, so it has to run before
// another call replaces them.
void SqliteConnection::fail()
{
    if (!m_db) {
        failWith(SQLITE_MISUSE, QStringLiteral("The database is not open."));
        return;
    }
    failWith(sqlite3_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
}

void SqliteConnection::failWith(qint64 code, const QString& message)
{
    // A wait for the data file that ran out is told in words, not in the library's.
    const int primary = static_cast<int>(code & 0xff);
    setError(true, code, primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? busyText() : message);
}

// Looks in m_recent, then in m_statements, and has SQLite prepare the text only when both miss.
// The result belongs to the connection and stays usable until finalizeAll(); null means that the
// error is set.
SqliteConnection::Statement* SqliteConnection::prepare(const QString& sql)
{
    if (!m_db) {
        fail();
        return nullptr;
    }
    Statement* found = nullptr;
    for (const auto& [text, statement] : m_recent) {
        // The same address and length mean the same text. The copy in m_recent keeps the
        // characters alive, so their address cannot pass to another text meanwhile.
        if (statement && text.constData() == sql.constData() && text.size() == sql.size()) {
            found = statement;
            break;
        }
    }
    if (!found) {
        auto it = m_statements.constFind(sql);
        if (it != m_statements.constEnd()) {
            found = *it;
            // The eight slots are overwritten in turn: when m_recentNext is 8, 8 % 8 puts the
            // entry in slot 0. A statement gets here on its second use at the earliest, since a
            // new one goes into m_statements only.
            m_recent[m_recentNext++ % m_recent.size()] = {sql, found};
        }
    }
    if (found) {
        // Every value is bound again by bind(), which refuses a different count, so the old
        // bindings need no clearing.
        sqlite3_reset(found->stmt);
        return found;
    }
    sqlite3_stmt* stmt = nullptr;
    // tail will point into these bytes, so they have to live until it has been checked.
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &stmt,
                           &tail) != SQLITE_OK) {
        fail();
        if (stmt)
            sqlite3_finalize(stmt);
        return nullptr;
    }
    // SQLite reports success but gives no statement for a text of only blanks or comments.
    if (!stmt) {
        failWith(SQLITE_MISUSE, QStringLiteral("Empty statement."));
        return nullptr;
    }
    if (!onlyWhitespace(tail)) {
        sqlite3_finalize(stmt);
        failWith(SQLITE_MISUSE, QStringLiteral("Only one statement may be run at a time."));
        return nullptr;
    }
    // Keep a bounded number of prepared statements; the program's SQL is a fixed set.
    if (m_statements.size() > 500)
        finalizeAll();
    // Added after the clearing, so the statement returned is not among those freed: with 501 kept,
    // all of them go and this one starts the new set.
    auto* kept = new Statement;
    kept->stmt = stmt;
    m_statements.insert(sql, kept);
    return kept;
}

bool SqliteConnection::bind(sqlite3_stmt* stmt, const Params& params)
{
    const int expected = sqlite3_bind_parameter_count(stmt);
    // One value for "a = ? AND b = ?" fails here with "Statement expects 2 values, 1 given.";
    // otherwise the second place would silently keep the value of an earlier run.
    if (expected != params.size()) {
        failWith(SQLITE_RANGE, QStringLiteral("Statement expects %1 values, %2 given.").arg(expected).arg(params.size()));
        return false;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        int rc = SQLITE_OK;
        if (v.isNull()) {
            // SQLite numbers the places from 1, the list from 0.
            rc = sqlite3_bind_null(stmt, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
                // SQLite has no type for truth values: true is stored as 1 and false as 0.
                rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite take its own copy, needed because bytes is gone
                // before the statement is stepped.
                rc = sqlite3_bind_blob64(stmt, i + 1, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            // Types without a case of their own are stored as the text that QVariant::toString()
            // makes of them.
            default: {
                const QString text = v.toString();
                // Short ASCII texts (most values) are the same bytes in UTF-8: copied straight,
                // without a byte array of their own. SQLite copies the bytes in any case.
                char ascii[128];
                // -1 sends the text through toUtf8(): it has more than 128 characters, or one of
                // them is 0x80 or above. "Müller" stops at its second character and is bound as 7
                // bytes.
                qsizetype n = text.size() <= qsizetype(sizeof ascii) ? text.size() : -1;
                for (qsizetype k = 0; k < n; ++k) {
                    const char16_t c = text.constData()[k].unicode();
                    if (c >= 0x80) {
                        n = -1;
                        break;
                    }
                    ascii[k] = static_cast<char>(c);
                }
                // An empty text has n = 0 and is bound as '' and not as NULL, because the pointer
                // passed is not null.
                if (n >= 0) {
                    rc = sqlite3_bind_text64(stmt, i + 1, ascii, static_cast<sqlite3_uint64>(n), SQLITE_TRANSIENT,
                                             SQLITE_UTF8);
                } else {
                    const QByteArray utf8 = text.toUtf8();
                    rc = sqlite3_bind_text64(stmt, i + 1, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
                }
                break;
            }
            }
        }
        if (rc != SQLITE_OK) {
            fail();
            return false;
        }
    }
    return true;
}

// startedOutside tells whether autocommit was on before the statement ran. For BEGIN, INSERT,
// COMMIT from a fresh object, BEGIN raises the serial to 1 with nothing written, INSERT sets
// m_transactionWrote, and COMMIT turns autocommit on again and clears it.
void SqliteConnection::noteStep(sqlite3_stmt* stmt, bool startedOutside)
{
    if (sqlite3_get_autocommit(m_db)) {
        m_transactionWrote = false;
        return;
    }
    if (startedOutside) {
        // This statement opened the transaction.
        ++m_transactionSerial;
        m_transactionWrote = false;
    }
    // A write that ran inside the transaction took the file's write lock, which only the end of
    // the transaction gives back.
    if (!sqlite3_stmt_readonly(stmt))
        m_transactionWrote = true;
}

SqliteConnection::Statement* SqliteConnection::run(const QString& sql, const Params& params,
                                                   const std::function<void(sqlite3_stmt*)>& onRow)
{
    Statement* st = prepare(sql);
    if (!st)
        return nullptr;
    sqlite3_stmt* stmt = st->stmt;
    if (!bind(stmt, params))
        return nullptr;
    // Read before stepping, since the statement may itself be the BEGIN or COMMIT that changes the
    // flag.
    const bool outside = sqlite3_get_autocommit(m_db) != 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (onRow)
            onRow(stmt);
    }
    if (rc != SQLITE_DONE) {
        // On some errors, a full disk among them, SQLite rolls the whole transaction back by
        // itself. The autocommit flag shows this, and the write lock is then gone too.
        fail();
        sqlite3_reset(stmt);
        if (sqlite3_get_autocommit(m_db))
            m_transactionWrote = false;
        return nullptr;
    }
    noteStep(stmt, outside);
    sqlite3_reset(stmt);
    clearError();
    return st;
}

bool SqliteConnection::execute(const QString& sql, const Params& params)
{
    if (!run(sql, params, {}))
        return false;
    // SQLite counts the rows of the latest INSERT, UPDATE or DELETE, so after a BEGIN or CREATE
    // TABLE this repeats the earlier number.
    m_changes = sqlite3_changes(m_db);
    return true;
}

// Record sets of the same statement share one list of names. When the columns differ a new list is
// made, and the sets already handed out keep the old one.
std::shared_ptr<const ColumnNames> SqliteConnection::columnNames(Statement& st)
{
    // A statement that SQLite prepared again after a change of the schema may have other columns:
    // the names are compared with those of its last result, which costs no allocation.
    const int n = sqlite3_column_count(st.stmt);
    bool same = st.names && st.rawNames.size() == n;
    for (int i = 0; same && i < n; ++i)
        same = qstrcmp(st.rawNames[i].constData(), sqlite3_column_name(st.stmt, i)) == 0;
    if (!same) {
        QVector<QByteArray> raw;
        QStringList names;
        raw.reserve(n);
        for (int i = 0; i < n; ++i) {
            raw << QByteArray(sqlite3_column_name(st.stmt, i));
            names << QString::fromUtf8(raw.back());
        }
        st.rawNames = std::move(raw);
        st.names = std::make_shared<ColumnNames>(std::move(names));
    }
    return st.names;
}

std::unique_ptr<RecordSet> SqliteConnection::select(const QString& sql, const Params& params)
{
    QVector<QVector<QVariant>> rows;
    // Each row is copied into QVariants at once, since SQLite's text and blob pointers last only
    // until the next step.
    Statement* st = run(sql, params, [&rows](sqlite3_stmt* stmt) {
        const int n = sqlite3_data_count(stmt);
        QVector<QVariant> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << columnValue(stmt, i);
        rows << std::move(row);
    });
    if (!st)
        return nullptr;
    // Read after the steps: the first one prepares again a statement whose table changed.
    return std::make_unique<RecordSet>(columnNames(*st), std::move(rows));
}

bool SqliteConnection::selectEach(const QString& sql, const Params& params, const RowHandler& onRow)
{
    if (!m_db) {
        fail();
        return false;
    }
    // A statement of its own, not one of the kept ones: onRow may run other statements on this
    // connection while the read is under way.
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, &tail) != SQLITE_OK || !stmt) {
        fail();
        sqlite3_finalize(stmt);
        return false;
    }
    if (!onlyWhitespace(tail)) {
        sqlite3_finalize(stmt);
        failWith(SQLITE_MISUSE, QStringLiteral("Only one statement may be run at a time."));
        return false;
    }
    if (!bind(stmt, params)) {
        sqlite3_finalize(stmt);
        return false;
    }
    QVector<QVariant> values;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const int n = sqlite3_data_count(stmt);
        // The same vector is filled again for each row, so its contents hold only during the call
        // of onRow.
        values.resize(n);
        for (int i = 0; i < n; ++i)
            values[i] = columnValue(stmt, i);
        if (!onRow(values)) {
            // A handler that returns false ends the read early, which counts as success and not as
            // an error.
            rc = SQLITE_DONE;
            break;
        }
    }
    if (rc != SQLITE_DONE) {
        fail();
        sqlite3_finalize(stmt);
        return false;
    }
    sqlite3_finalize(stmt);
    clearError();
    return true;
}

int SqliteConnection::mostValues() const
{
    // A limit of -1 asks for the current value without changing it.
    return m_db ? sqlite3_limit(m_db, SQLITE_LIMIT_VARIABLE_NUMBER, -1) : Connection::mostValues();
}

bool SqliteConnection::insert(const QString& table, const Record& record)
{
    Params values;
    values.reserve(record.size());
    for (const auto& [name, value] : record)
        values << value;
    // A shape matches only with the same columns in the same order. Passing on the kept text,
    // which shares its characters from call to call, also lets prepare() find the statement by
    // address.
    for (const InsertShape& shape : std::as_const(m_insertShapes)) {
        if (shape.table != table || shape.names.size() != record.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; same && i < record.size(); ++i)
            same = shape.names[i] == record[i].first;
        if (same)
            return execute(shape.sql, values);
    }
    QStringList names;
    QStringList quoted;
    QStringList marks;
    for (const auto& [name, value] : record) {
        names << name;
        quoted << quoteIdent(name);
        marks << QStringLiteral("?");
    }
    QString sql;
    // A table t with columns a and b gives INSERT INTO "t" ("a","b") VALUES (?,?). The texts go in
    // through one arg() call, so a %1 within a name is not taken for a place to fill. A record
    // without columns needs DEFAULT VALUES, as SQLite takes no empty column list.
    if (names.isEmpty())
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(table));
    else
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteIdent(table), quoted.join(','), marks.join(','));
    // At 32 shapes the one built first makes room; its SQL is simply built again when next needed.
    if (m_insertShapes.size() >= 32)
        m_insertShapes.removeFirst();
    m_insertShapes.push_back({table, names, sql});
    return execute(sql, values);
}

bool SqliteConnection::selectTexts(const QString& sql, const Params& params, QVector<QStringList>& rows)
{
    rows.clear();
    const bool ran = run(sql, params, [&rows](sqlite3_stmt* stmt) {
        const int n = sqlite3_data_count(stmt);
        QStringList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << columnText(stmt, i);
        rows << std::move(row);
    });
    // Rows read before the failing step are dropped, so that a failure leaves no partial result.
    if (!ran)
        rows.clear();
    return ran;
}

// The row id of the latest insert on this connection; 0 when there was none or it is closed.
qint64 SqliteConnection::lastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

std::unique_ptr<RecordSet> SqliteConnection::tableList()
{
    return select(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
}

std::unique_ptr<RecordSet> SqliteConnection::indexList()
{
    // The name test leaves out the indexes that SQLite makes itself for UNIQUE and PRIMARY KEY,
    // named sqlite_autoindex_ and so on.
    return select(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
}

// An unknown table gives a record set without rows, since table_info reports no error for it; null
// means that the query failed.
std::unique_ptr<RecordSet> SqliteConnection::columnList(const QString& table)
{
    // PRAGMA takes no bound values: the name goes in as a quoted identifier.
    auto info = select(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(table)));
    if (!info)
        return nullptr;
    QVector<QVector<QVariant>> rows;
    for (int r = 0; r < info->rowCount(); ++r) {
        // A table's declared row id (the pending entries' key) is its row id, as on the server,
        // not a column of its own.
        if (info->at(r, QStringLiteral("name")).toString().compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0)
            continue;
        rows.push_back({info->at(r, QStringLiteral("name")), info->at(r, QStringLiteral("type"))});
    }
    return std::make_unique<RecordSet>(QStringList{QStringLiteral("name"), QStringLiteral("type")}, std::move(rows));
}

void SqliteConnection::applyLockWait(int milliseconds)
{
    // Zero or a negative number brings back the usual 5000 ms.
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds > 0 ? milliseconds : kUsualWaitMs);
}

// The name is not used. A plain BEGIN takes no lock on the file yet; the first read or write does.
bool SqliteConnection::begin(const QString&)
{
    return execute(QStringLiteral("BEGIN TRANSACTION"));
}

bool SqliteConnection::holdForAdding(const QString& table)
{
    if (!inTransaction()) {
        setError(true, 1, QStringLiteral("cannot hold a table outside a transaction"));
        return false;
    }
    // A write that changes nothing takes the file's write lock, which is kept until the end.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // The name goes into the SQL unquoted below, so only letters, digits and underscores are let
    // through.
    if (!plainName.match(table).hasMatch()) {
        setError(true, 1, QStringLiteral("not a table name: ") + table);
        return false;
    }
    // SQLite does not count this as read-only, so noteStep() marks the transaction as having
    // written and unchangedMark() has a value from here on.
    return execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE 0 = 1"));
}

bool SqliteConnection::commit()
{
    // SQLite refuses a COMMIT with no transaction open; here that case succeeds without running
    // anything.
    if (!inTransaction()) {
        clearError();
        return true;
    }
    const bool done = execute(QStringLiteral("COMMIT TRANSACTION"));
    transactionEnded();
    return done;
}

bool SqliteConnection::rollback()
{
    // Also reached when SQLite has already rolled back by itself after an error: nothing is left
    // to undo.
    if (!inTransaction()) {
        clearError();
        return true;
    }
    const bool done = execute(QStringLiteral("ROLLBACK TRANSACTION"));
    transactionEnded();
    return done;
}

bool SqliteConnection::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

// Gives a mark only while this connection holds the write lock: no other connection can commit
// then, so counting its own changes is enough.
std::optional<qint64> SqliteConnection::unchangedMark() const
{
    if (!m_db || sqlite3_get_autocommit(m_db) || !m_transactionWrote)
        return std::nullopt;
    // The serial fills the upper half and the changed rows the lower: transaction 3 with 7 changes
    // gives 3 * 4294967296 + 7 = 12884901895. The cast to quint32 keeps a negative count from
    // reaching into the serial.
    return (m_transactionSerial << 32) + static_cast<quint32>(sqlite3_total_changes(m_db));
}

// The counterpart of unchangedMark() for use outside a transaction, where other connections may
// commit at any time.
std::optional<QString> SqliteConnection::quietStamp()
{
    if (!m_db || !sqlite3_get_autocommit(m_db))
        return std::nullopt;
    // The file's own count of what other connections committed, and this connection's of the
    // rows it changed (rolled back or not).
    auto version = select(QStringLiteral("PRAGMA data_version"));
    if (!version || version->rowCount() != 1)
        return std::nullopt;
    // data_version does not move for this connection's own commits, hence the second number:
    // version 2 with 15 changed rows gives "2:15".
    return version->text(0) + QLatin1Char(':') + QString::number(sqlite3_total_changes(m_db));
}

}  // namespace db
