#pragma once

#include "platform/db/connection.h"

#include <QHash>
#include <array>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// An SQLite database file through the SQLCipher build of the library. Without a key the file is
// a plain SQLite file; with one, it is encrypted. Prepared statements are kept and reused.
class SqliteConnection : public Connection {
public:
    SqliteConnection();
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Opens (create = also creates) the file. A non-empty key encrypts it / opens it encrypted.
    bool open(const QString& path, bool create = false, const QByteArray& key = {});
    QString path() const { return m_path; }

    bool isOpen() const override { return m_db != nullptr; }
    int mostValues() const override;
    void close() override;
    bool execute(const QString& sql, const Params& params = {}) override;
    std::unique_ptr<RecordSet> select(const QString& sql, const Params& params = {}) override;
    bool selectTexts(const QString& sql, const Params& params, QVector<QStringList>& rows) override;
    bool selectEach(const QString& sql, const Params& params, const RowHandler& onRow) override;
    bool insert(const QString& table, const Record& record) override;
    qint64 changes() const override { return m_changes; }
    qint64 lastInsertId() const override;
    std::unique_ptr<RecordSet> tableList() override;
    std::unique_ptr<RecordSet> indexList() override;
    std::unique_ptr<RecordSet> columnList(const QString& table) override;
    bool begin(const QString& name = {}) override;
    bool holdForAdding(const QString& table) override;
    bool commit() override;
    bool rollback() override;
    bool inTransaction() const override;

    std::optional<qint64> unchangedMark() const override;
    std::optional<QString> quietStamp() override;

protected:
    void applyLockWait(int milliseconds) override;

private:
    // One prepared statement, kept for reuse, with the column names of its last result.
    struct Statement {
        sqlite3_stmt* stmt = nullptr;
        QVector<QByteArray> rawNames;
        std::shared_ptr<const ColumnNames> names;
    };

    Statement* prepare(const QString& sql);
    bool bind(sqlite3_stmt* stmt, const Params& params);
    // Prepares and binds the statement and steps it to its end, handing each row to onRow (when
    // given); the error state and the held-file mark kept. The statement used, left reset, or
    // null when it failed.
    Statement* run(const QString& sql, const Params& params, const std::function<void(sqlite3_stmt*)>& onRow);
    // Runs the statement to its end; the error state set when it failed.
    int step(sqlite3_stmt* stmt);
    void noteStep(sqlite3_stmt* stmt, bool startedOutside);
    std::shared_ptr<const ColumnNames> columnNames(Statement& statement);
    void finalizeAll();
    void fail();
    void failWith(qint64 code, const QString& message);

    sqlite3* m_db = nullptr;
    QString m_path;
    QHash<QString, Statement*> m_statements;
    // The statements used last, by the SQL text they were asked with: a text that shares its
    // characters with one of these is the same text, found without hashing it.
    std::array<std::pair<QString, Statement*>, 8> m_recent;
    size_t m_recentNext = 0;
    // The SQL of inserts by table and column names, built once for each shape.
    struct InsertShape {
        QString table;
        QStringList names;
        QString sql;
    };
    QVector<InsertShape> m_insertShapes;
    qint64 m_changes = 0;
    // The transaction that is open (counted from the first) and whether it has written, which
    // holds the file against every other connection until it ends.
    qint64 m_transactionSerial = 0;
    bool m_transactionWrote = false;
};

}  // namespace db
