#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {

// Values bound to a statement, in the order of its "?" placeholders.
using Params = QVector<QVariant>;

// One record for Connection::insert: column name and value, in column order.
using Record = QVector<std::pair<QString, QVariant>>;

// The column names of a result. Every result of one prepared statement shares one, so the
// position of a name is searched once per statement and then remembered, not once per value.
class ColumnNames {
public:
    ColumnNames() = default;
    explicit ColumnNames(QStringList names) : m_names(std::move(names)) {}

    const QStringList& names() const { return m_names; }
    int size() const { return static_cast<int>(m_names.size()); }
    // Position of a name (letter case ignored), -1 when absent.
    int indexOf(const QString& name) const;

private:
    QStringList m_names;
    // Positions found so far, by the name as it was asked for.
    mutable QHash<QString, int> m_found;
};

// The rows a select returned, read by column name (letter case ignored) or by position.
// A cursor walks the rows; field reads use the current row.
class RecordSet {
public:
    RecordSet() : m_names(std::make_shared<ColumnNames>()) {}
    RecordSet(QStringList columns, QVector<QVector<QVariant>> rows);
    RecordSet(std::shared_ptr<const ColumnNames> columns, QVector<QVector<QVariant>> rows);

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    int columnCount() const { return m_names->size(); }
    const QStringList& columns() const { return m_names->names(); }
    // The column names, shared by every result of the same statement while its columns stay.
    const std::shared_ptr<const ColumnNames>& columnNames() const { return m_names; }

    // Cursor over the rows.
    bool eof() const { return m_pos >= rowCount(); }
    void moveFirst() { m_pos = 0; }
    void moveNext() { ++m_pos; }
    int position() const { return m_pos; }
    void setPosition(int row) { m_pos = row; }

    // Column index of a name (letter case ignored), -1 when absent.
    int columnIndex(const QString& name) const;

    // Values of the current row. A missing column or a row past the end reads as null.
    QVariant value(const QString& column) const;
    QVariant value(int column) const;
    QString text(const QString& column) const { return asText(value(column)); }
    QString text(int column) const { return asText(value(column)); }
    qint64 integer(const QString& column) const;
    double number(const QString& column) const;

    // Direct access to any row.
    QVariant at(int row, int column) const;
    QVariant at(int row, const QString& column) const;

    // A value as the program moves it: null is the empty text, whole doubles without a point.
    static QString asText(const QVariant& v);
    // A double as asText gives it.
    static QString numberText(double d);
    // A value as a whole number: doubles and number texts cut toward zero.
    static qint64 asInteger(const QVariant& v);

private:
    std::shared_ptr<const ColumnNames> m_names;
    QVector<QVector<QVariant>> m_rows;
    int m_pos = 0;
};

// The generic database interface: the data file, backup and upload files (SQLite) and the
// shared server (PostgreSQL) all speak it. Values always travel as bound parameters.
class Connection {
public:
    virtual ~Connection() = default;

    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    // Runs one statement. False (and the error state set) when it failed.
    virtual bool execute(const QString& sql, const Params& params = {}) = 0;

    // Runs one statement once for each list of values, in their order, as execute() would one by
    // one; changes, when given, gets the rows each run changed. False (and the error state set)
    // at the first that failed, when which of them ran is not told: the caller undoes them all (a
    // savepoint taken before). Inside a transaction the server takes them in one round trip.
    virtual bool executeEach(const QString& sql, const QVector<Params>& values, QVector<qint64>* changes = nullptr);

    // Runs a query. Null (and the error state set) when it failed.
    virtual std::unique_ptr<RecordSet> select(const QString& sql, const Params& params = {}) = 0;

    // Runs a query that names its columns and gives each row's values by position, as the
    // program moves them (RecordSet::asText), into rows. False (and the error state set) when
    // it failed. For a hot read that needs every value as text and none by name.
    virtual bool selectTexts(const QString& sql, const Params& params, QVector<QStringList>& rows);

    // Runs a query and hands its rows to onRow one at a time, by position, as they are read:
    // nothing of the result is held, so a table of any size costs the memory of one row. onRow
    // returns false to stop the read early. False (and the error state set) when the query failed.
    using RowHandler = std::function<bool(const QVector<QVariant>& values)>;
    virtual bool selectEach(const QString& sql, const Params& params, const RowHandler& onRow);

    // Opens a transaction that only reads and whose every statement sees the database as it
    // stood at the first read, whatever other stations commit meanwhile: one snapshot for a copy
    // of many tables. Ended by commit() or rollback().
    virtual bool beginSnapshot() { return begin(); }

    // Inserts one row into a table by column names.
    virtual bool insert(const QString& table, const Record& record) = 0;

    // Rows changed by the last INSERT, UPDATE or DELETE.
    virtual qint64 changes() const = 0;
    // Row id of the last inserted row.
    virtual qint64 lastInsertId() const = 0;
    // Whether an INSERT may end in RETURNING and hand the rows it stored to select(), so that a
    // write and the read of what it stored are one statement. The server does; the data file's
    // SQLite learnt RETURNING only in 3.35, after the SQLCipher build the program links, so there
    // a write is read back by a statement of its own (in the program's process, no round trip).
    virtual bool insertReturnsRows() const { return false; }
    // Before or after rows are given row ids of their own (a restore putting records back under
    // their keys): the ids the table gives new rows from now on lie above every stored one and
    // above past. The data file's keyed tables do so by themselves; false when the statement
    // failed.
    virtual bool keepKeysPastStored(const QString& table, qint64 past = 0)
    {
        Q_UNUSED(table);
        Q_UNUSED(past);
        return true;
    }
    // Makes a look-up of a table's row by its row id an index look-up (the data file's row id is
    // its table's own key already); false when the statement failed.
    virtual bool indexRowIds(const QString& table)
    {
        Q_UNUSED(table);
        return true;
    }
    // The name of the index that indexRowIds() makes for the table; empty where none is needed.
    virtual QString rowIdIndexName(const QString& table) const
    {
        Q_UNUSED(table);
        return {};
    }
    // The most values ("?") one statement may carry here: the data file's SQLite takes 999, the
    // server's client library some 7,000.
    virtual int mostValues() const { return 999; }

    // The tables of the database: one row per table, its name in the first column.
    virtual std::unique_ptr<RecordSet> tableList() = 0;
    // The indexes of the database: one row per index, its name in the first column. Read from the
    // database's own catalog, which waits for no writer and holds none of the tables.
    virtual std::unique_ptr<RecordSet> indexList() = 0;
    // The columns of one table: one row per column, its name in the first column and its
    // declared type in the second.
    virtual std::unique_ptr<RecordSet> columnList(const QString& table) = 0;

    // Transactions. begin() opens one (a name is only a label); commit() and rollback() end the
    // open one. Ending when none is open does nothing and is no error.
    virtual bool begin(const QString& name = {}) = 0;
    virtual bool commit() = 0;
    virtual bool rollback() = 0;
    virtual bool inTransaction() const = 0;
    // Called after any connection's transaction has ended (committed or rolled back): what the
    // program held back while it held rows is let out then. One for the whole program.
    static void setTransactionEndHook(std::function<void()> hook);

    // A lock of this connection's session, outside every transaction, that the database server
    // frees by itself when the session ends (a station that crashed or lost its network holds
    // nothing). Only the shared server has such locks: a data file serves one station, so there
    // taking one always succeeds and holds nothing. trySessionLock() does not wait: true when
    // taken, false when another session holds it (or the statement failed: see error()).
    virtual bool hasSessionLocks() const { return false; }
    virtual bool trySessionLock(qint64 key)
    {
        Q_UNUSED(key);
        clearError();
        return true;
    }
    virtual void releaseSessionLock(qint64 key) { Q_UNUSED(key); }

    // Inside a transaction: waits (as long as a statement waits for a held row) until no other
    // connection holds the table for adding, then holds it until this transaction ends, so that a
    // check of what the table holds and the insert that follows are one step against every other
    // writer that holds it first. The shared server holds a lock of the table's name that only
    // such writers take (its rows stay free for postings); a data file is held whole for writing,
    // as its writers take it. False when the wait ran out or the statement failed (see error()).
    virtual bool holdForAdding(const QString& table) = 0;

    // A shared mark of this session, outside every transaction: many sessions may hold one key at
    // once, and taking it never waits. A station shows the others with it what it keeps in memory
    // only (a till's day count that a posting's hold keeps back); the server drops it with the
    // session. Only the shared server has marks: a data file serves one program, whose windows
    // share what it keeps, so there a mark holds nothing and none is held elsewhere.
    // holdSessionMark() is true when the mark is held (taking a held one again does nothing).
    // Whether another session holds a mark is asked in SQL, inside a read the caller makes anyway
    // (one statement for both): markedElsewhereCondition() is a condition that is true when another
    // session holds the mark whose key is bound to its one placeholder, empty where no mark is
    // held elsewhere (a data file).
    virtual bool holdSessionMark(qint64 key)
    {
        Q_UNUSED(key);
        return true;
    }
    virtual void dropSessionMark(qint64 key) { Q_UNUSED(key); }
    virtual QString markedElsewhereCondition() const { return {}; }

    // While the open transaction holds the whole database for writing, so that no other
    // connection can change a row until it ends: a mark that changes with every row this
    // connection inserts, changes or deletes and with every new transaction. Two equal marks
    // mean nothing in the database changed between them, so a value read at the first is still
    // the stored one. A data file is held from its transaction's first write on; the shared
    // server locks rows, never the database, and so never gives a mark.
    virtual std::optional<qint64> unchangedMark() const { return std::nullopt; }
    bool holdsDatabase() const { return unchangedMark().has_value(); }
    // Outside every transaction: a stamp that stays the same while nothing in the database
    // changes, by this connection or by any other, so that two equal stamps mean what was read
    // before the first is still what is stored (a question asked in between changed nothing).
    // Nothing where that cannot be told: the shared server, where other stations write at any time.
    virtual std::optional<QString> quietStamp() { return std::nullopt; }

    // The database server's session was lost (a server restart, a dropped network): statements
    // fail with LostCode and LostMessage, never with the driver's own words. A transaction that
    // was open then is gone (the server undid it), but still counts as open until its owner ends
    // it: its commit fails, its rollback succeeds, and every statement before that fails too. The
    // first statement after that connects again. A data file is never lost.
    static constexpr qint64 LostCode = 8;
    static QString lostMessage() { return QStringLiteral("The connection to the server was lost."); }
    virtual bool connectionLost() const { return false; }
    // Connects again at once, when the session is lost and no lost transaction is still open;
    // with one still open, the first statement after its owner has ended it connects. True when
    // the connection is up again.
    virtual bool reconnect() { return !connectionLost(); }
    // Before a step that nothing may cut that can be done again at once (the till's scan): when
    // the server ended this session while nothing of it was open (a server stopped and started),
    // which its first statement would otherwise find out by failing, it connects again now, so
    // the step runs whole. Asks the server nothing while the session stands. A loss known
    // already is left to the step's first statement, as always.
    virtual void reconnectIfEnded() {}
    // Once the loss was told as "nothing was stored", the rest of that step stores nothing: while
    // held, a lost session is not connected again by a statement (they fail as lost), only by
    // reconnect() or after the hold is let go at the next step.
    virtual void holdLoss(bool) {}
    virtual bool lossHeld() const { return false; }
    // Called once, the next time a lost session is connected again, from inside the statement
    // that connects: it may only note or schedule work, never run a statement itself. Every call
    // asked for is kept, none replaces another, and they run in the order they were asked for.
    void callOnReconnect(std::function<void()> call) { m_onReconnect.push_back(std::move(call)); }
    // Milliseconds since a statement last failed for the lost session; -1 when none has.
    virtual qint64 sinceLostFailure() const { return -1; }
    // Whether the loss cut off a change: a transaction open when the session went, or a statement
    // that writes failing for it. A read that met the loss changed nothing.
    virtual bool lossCutAChange() const { return false; }

    // What a statement that gave up waiting for the data file says: another program (a copy
    // tool, a second program refused at its start too late) held it longer than the wait allows.
    static QString busyText()
    {
        return QStringLiteral("The data file is in use by another program at the moment, so this could not be done. "
                              "Please wait a moment and try again.");
    }

    // How long a statement waits for rows (the server) or the data file that another writer
    // holds before it gives up: a user's save waits a short time, then says so, rather than
    // freeze its window for a whole posting. 0 or less is the connection's usual wait. A wait
    // that runs out on the server fails with heldText(), on the data file with busyText().
    // While a limited wait is set, its caller tells the user when it runs out: the store's
    // report of the failed statement leaves it to the caller.
    void setLockWait(int milliseconds)
    {
        m_waitRanOut = false;
        m_waitLimited = milliseconds > 0;
        applyLockWait(milliseconds);
    }
    bool lockWaitLimited() const { return m_waitLimited; }
    // True when a statement gave up waiting for another writer since the last setLockWait().
    bool lockWaitRanOut() const { return m_waitRanOut; }
    static QString heldText()
    {
        return QStringLiteral("The record is being changed at another station at the moment, so this could not be "
                              "done. Please wait a moment and try again.");
    }

    // Error state of the last statement.
    bool error() const { return m_error; }
    qint64 errorCode() const { return m_errorCode; }
    QString errorMessage() const { return m_errorMessage; }
    void clearError() { setError(false, 0, {}); }

protected:
    // Runs the transaction-end hook once the transaction is over, keeping the error state of the
    // statement that ended it for the caller.
    void transactionEnded();
    virtual void applyLockWait(int milliseconds) { Q_UNUSED(milliseconds); }
    void reconnected()
    {
        // Taken first: a call that asks again is kept for the next time.
        const std::vector<std::function<void()>> calls = std::exchange(m_onReconnect, {});
        for (const auto& call : calls)
            if (call)
                call();
    }
    void setError(bool failed, qint64 code, const QString& message)
    {
        m_error = failed;
        m_errorCode = code;
        m_errorMessage = message;
        if (failed && (message == busyText() || message == heldText()))
            m_waitRanOut = true;
    }

private:
    std::vector<std::function<void()>> m_onReconnect;
    bool m_waitRanOut = false;
    bool m_waitLimited = false;
    bool m_error = false;
    qint64 m_errorCode = 0;
    QString m_errorMessage;
};

}  // namespace db
