#pragma once

#include "platform/db/connection.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QVector>
#include <functional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db {

// The values of one run of a statement, as the client library takes them.
struct PgEncoded;

// The shared database server (PostgreSQL through libpq) behind the same interface as the data
// file. The program's SQL is written once, for the data file; this class is the one place that
// makes it mean the same on the server (see translate()).
class PgConnection : public Connection {
public:
    struct Parameters {
        QString database;
        QString host;
        int port = 0;  // 0: the client library's default port
        QString user;
        QString password;
        QString caFile;  // CA certificate the server's certificate is verified against
        int connectTimeoutSeconds = 5;
    };

    // Error codes of connect(): 1 the host or port is wrong (refused, unknown host, timed out),
    // 2 the login was refused, 3 anything else.
    enum ConnectError { WrongHostOrPort = 1, LoginRefused = 2, OtherFailure = 3 };

    PgConnection();
    ~PgConnection() override;
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    bool connect(const Parameters& parameters);
    // The clock that times the attempts to connect again after a loss (the program's clock, which
    // tests set); without one, the machine's steady clock.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    bool isOpen() const override;
    void close() override;
    bool execute(const QString& sql, const Params& params = {}) override;
    // Inside a transaction the runs after the first go in one pipeline, under one guard: a run
    // that fails leaves the rest unrun, and the guard undoes every run of the pipeline. The runs
    // of an update by key or of a one-row insert go as one statement (see runTogether).
    bool executeEach(const QString& sql, const QVector<Params>& values, QVector<qint64>* changes = nullptr) override;
    std::unique_ptr<RecordSet> select(const QString& sql, const Params& params = {}) override;
    // The texts straight from the server's reply, without a record set between.
    bool selectTexts(const QString& sql, const Params& params, QVector<QStringList>& rows) override;
    // The rows come in the client library's single-row mode; onRow must not use this connection.
    bool selectEach(const QString& sql, const Params& params, const RowHandler& onRow) override;
    bool insert(const QString& table, const Record& record) override;
    qint64 changes() const override { return m_changes; }
    qint64 lastInsertId() const override { return m_lastInsertId; }
    bool insertReturnsRows() const override { return true; }
    bool keepKeysPastStored(const QString& table, qint64 past = 0) override;
    bool indexRowIds(const QString& table) override;
    int mostValues() const override;
    QString rowIdIndexName(const QString& table) const override;
    std::unique_ptr<RecordSet> tableList() override;
    std::unique_ptr<RecordSet> indexList() override;
    std::unique_ptr<RecordSet> columnList(const QString& table) override;
    bool begin(const QString& name = {}) override;
    bool beginSnapshot() override;
    bool commit() override;
    bool rollback() override;
    bool inTransaction() const override;
    bool connectionLost() const override { return m_lost; }
    bool reconnect() override;
    void reconnectIfEnded() override;
    void holdLoss(bool hold) override { m_lossHeld = hold && m_lost; }
    bool lossHeld() const override { return m_lossHeld && m_lost; }
    qint64 sinceLostFailure() const override { return m_lostFailure.isValid() ? m_lostFailure.elapsed() : -1; }
    bool lossCutAChange() const override { return m_lost && m_changeCut; }
    // Advisory locks of the server, held by the session.
    bool hasSessionLocks() const override { return true; }
    bool trySessionLock(qint64 key) override;
    void releaseSessionLock(qint64 key) override;
    bool holdForAdding(const QString& table) override;
    bool holdSessionMark(qint64 key) override;
    void dropSessionMark(qint64 key) override;
    QString markedElsewhereCondition() const override;

    // What a statement of the program's SQL becomes on the server.
    struct Translation {
        enum Kind { Statement, Begin, Commit, Rollback, NoOp, Vacuum, Savepoint, Release, RollbackTo };
        Kind kind = Statement;
        QString sql;
        QString savepoint;  // the savepoint named by a Savepoint, Release or RollbackTo
        bool isInsert = false;
    };
    static Translation translate(const QString& sql);
    // The declared type of a column as the server stores it.
    static QString serverType(const QString& declared);

protected:
    void applyLockWait(int milliseconds) override;

private:
    // commit() and rollback() without the transaction-end hook.
    bool endCommit();
    bool endRollback();
    struct Prepared {
        QByteArray name;
        QVector<unsigned int> paramTypes;
    };
    struct Result;
    std::unique_ptr<Result> run(const QString& sql, const Params& params, bool wantRows);
    // translate() of a statement, kept by its text.
    const Translation& translated(const QString& sql);
    const Prepared* prepare(const QString& translatedSql, int paramCount);
    // What a pipeline under the guard gave back.
    struct Guarded {
        bool entered = false;  // the client library took the pipeline
        bool guardTaken = false;
        bool released = false;
        bool told = false;  // a refusal is in the error state
    };
    // Sends in one pipeline the savepoints held back, the guard, a run of the prepared statement
    // for each of the count encoded lists of values at runs, and the guard's release, and takes
    // every result: each run's goes to onRun, which clears or keeps it. The first refusal of a
    // savepoint held back or of the guard is told, and with tellRuns that of a run or of the
    // release too.
    Guarded sendGuarded(const Prepared& p, const PgEncoded* runs, qsizetype count, bool tellRuns,
                        const std::function<void(pg_result*)>& onRun);
    // Runs a prepared statement inside its own savepoint, taken and released in the same round
    // trip; guardTaken tells whether the savepoint was taken (false: the statement did not run,
    // the error state set when the server said why). The statement's result, for the caller to clear.
    pg_result* runGuarded(const Prepared& p, const PgEncoded& values, bool& guardTaken);
    // Runs a prepared statement once for each of the encoded lists of values in one pipeline,
    // inside one guard taken and released in the same round trip; a run that fails leaves the
    // rest unrun and is undone with every run before it (false, the error state set).
    bool runPipelined(const Prepared& p, const std::vector<PgEncoded>& runs, QVector<qint64>* changes);
    // The runs from the run at from on of a one-row insert ("INSERT INTO t (a, b) VALUES (?, ?)")
    // or of an update by key ("UPDATE t SET a = ?, b = ? WHERE k = ?") as one statement over
    // arrays of their values, under one guard, as runPipelined runs them: the server plans it
    // once and writes the rows together. Nothing (and nothing run) for a statement of another
    // shape, a type the values cannot go as, an update whose key comes twice, or one that writes
    // its key.
    std::optional<bool> runTogether(const QString& translatedSql, const Prepared& p, const QVector<Params>& values,
                                    qsizetype from, QVector<qint64>* changes);
    // Runs a statement without values (and the savepoint statements held back before it).
    bool simple(const char* sql);
    // The savepoint statements held back, as one text, no longer held.
    QByteArray takeDeferred();
    bool beginWith(const char* statement);
    void failFromConnection(qint64 code = 3);
    // Sets the error state of a failed statement: the lost session when the failure came from
    // it (the driver's words are not kept then), the server's message otherwise.
    void fail(const pg_result* result, const QString& message);
    void markLost();
    // Before a statement: true when the session is there, connecting again when it was lost and
    // no lost transaction is still open. False with the error state set.
    bool ready();
    bool savepointStatement(const Translation& t);

    pg_conn* m_conn = nullptr;
    QHash<QString, Prepared> m_prepared;
    QHash<QString, Translation> m_translations;
    int m_nextStatement = 0;
    qint64 m_changes = 0;
    qint64 m_lastInsertId = 0;
    // The savepoints the program's SQL holds open, oldest first, and whether the oldest began the
    // transaction (as a savepoint outside a transaction does on the data file).
    QStringList m_savepoints;
    bool m_savepointBegan = false;
    // SAVEPOINT and RELEASE statements of the program's savepoints not sent yet: they go with the
    // next statement (nothing runs in between), and a commit or rollback drops them.
    QList<QByteArray> m_deferred;
    // What connect() was given, to connect again after the session was lost.
    Parameters m_parameters;
    bool m_hasParameters = false;
    // A transaction begun here and not yet ended by commit() or rollback().
    bool m_open = false;
    // The session is lost, and whether a transaction was open then that its owner has not ended.
    bool m_lost = false;
    bool m_lostOpen = false;
    // The loss was told and its step is not over: statements do not connect again (holdLoss()).
    bool m_lossHeld = false;
    // The statement under way writes; the loss cut off a change (see lossCutAChange()).
    bool m_statementWrites = false;
    bool m_changeCut = false;
    // The lock wait last asked for, in milliseconds (0: the usual wait), set again on a new session.
    int m_lockWaitMs = 0;
    // A failed attempt to connect again is not repeated within a second by every statement of
    // one action (a server that is down may take the whole connect timeout to say so); a retry
    // asked for connects at once. Milliseconds of nowMs(); -1 for none.
    qint64 nowMs() const;
    std::function<QDateTime()> m_now;
    qint64 m_lastAttemptMs = -1;
    bool m_retryNow = false;
    // The marks this session holds; the server dropped them when the session was lost.
    QSet<qint64> m_marks;
    QElapsedTimer m_lostFailure;
};

}  // namespace db
