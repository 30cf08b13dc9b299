#include "platform/db/sqlite_connection.h"
#include "support/app_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SqliteConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("test.db"));
        ASSERT_TRUE(db.open(path, true));
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE T (Name Text, Amount Float, N Integer, Data Blob)")));
    }
    QTemporaryDir dir;
    QString path;
    db::SqliteConnection db;
};

TEST_F(SqliteConnectionTest, BoundValuesRoundTripUnchanged)
{
    const QString tricky = QStringLiteral("O'Neil \"Jr\"; DROP TABLE T; --");
    ASSERT_TRUE(db.insert(QStringLiteral("T"), {{QStringLiteral("Name"), tricky},
                                                {QStringLiteral("Amount"), 12.5},
                                                {QStringLiteral("N"), qint64(7)},
                                                {QStringLiteral("Data"), QByteArray("\x00\x01\xff", 3)}}));
    EXPECT_EQ(db.changes(), 1);
    auto rows = db.select(QStringLiteral("SELECT rowid, * FROM T WHERE Name = ?"), {tricky});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->text(QStringLiteral("name")), tricky);  // column names ignore letter case
    EXPECT_EQ(rows->text(QStringLiteral("Amount")), QStringLiteral("12.5"));
    EXPECT_EQ(rows->integer(QStringLiteral("N")), 7);
    EXPECT_EQ(rows->value(QStringLiteral("Data")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(rows->text(QStringLiteral("Missing")), QString());
    EXPECT_EQ(rows->integer(QStringLiteral("rowid")), db.lastInsertId());
}

TEST_F(SqliteConnectionTest, ErrorStateFollowsTheLastStatement)
{
    EXPECT_FALSE(db.execute(QStringLiteral("INSERT INTO Nowhere VALUES (1)")));
    EXPECT_TRUE(db.error());
    EXPECT_EQ(db.errorCode(), 1);
    EXPECT_TRUE(db.errorMessage().contains(QStringLiteral("Nowhere")));
    EXPECT_EQ(db.select(QStringLiteral("SELECT * FROM Nowhere")), nullptr);
    EXPECT_TRUE(db.error());
    ASSERT_TRUE(db.select(QStringLiteral("SELECT count(*) FROM T")));
    EXPECT_FALSE(db.error());
    // A wrong number of values is refused, not guessed.
    EXPECT_FALSE(db.execute(QStringLiteral("INSERT INTO T (Name) VALUES (?)"), {}));
    EXPECT_TRUE(db.error());
    // Two statements in one call are refused.
    EXPECT_FALSE(db.execute(QStringLiteral("DELETE FROM T; DROP TABLE T")));
    EXPECT_TRUE(db.select(QStringLiteral("SELECT * FROM T")) != nullptr);
}

TEST_F(SqliteConnectionTest, PreparedStatementsAreReusedAcrossSchemaChanges)
{
    const QString sql = QStringLiteral("SELECT * FROM T");
    auto before = db.select(sql);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->columnCount(), 4);
    ASSERT_TRUE(db.execute(QStringLiteral("ALTER TABLE T ADD Extra TEXT")));
    auto after = db.select(sql);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->columnCount(), 5);
}

TEST_F(SqliteConnectionTest, TablesColumnsAndTransactions)
{
    auto tables = db.tableList();
    ASSERT_TRUE(tables);
    ASSERT_EQ(tables->rowCount(), 1);
    EXPECT_EQ(tables->text(0), QStringLiteral("T"));
    auto columns = db.columnList(QStringLiteral("T"));
    ASSERT_TRUE(columns);
    ASSERT_EQ(columns->rowCount(), 4);
    EXPECT_EQ(columns->at(1, 0).toString(), QStringLiteral("Amount"));
    EXPECT_EQ(columns->at(1, 1).toString(), QStringLiteral("Float"));

    EXPECT_FALSE(db.inTransaction());
    EXPECT_TRUE(db.rollback());  // nothing open: no error
    EXPECT_FALSE(db.error());
    ASSERT_TRUE(db.begin(QStringLiteral("PostMeal")));
    EXPECT_TRUE(db.inTransaction());
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('x')")));
    ASSERT_TRUE(db.rollback());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.select(QStringLiteral("SELECT count(*) FROM T"))->text(0), QStringLiteral("0"));
    ASSERT_TRUE(db.execute(QStringLiteral("Begin Transaction PostDeposit")));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('y')")));
    ASSERT_TRUE(db.execute(QStringLiteral("End Transaction PostDeposit")));
    EXPECT_EQ(db.select(QStringLiteral("SELECT count(*) FROM T"))->text(0), QStringLiteral("1"));
}

TEST(SqliteFiles, KeyedFileNeedsItsKeyAndPlainFileOpensInTheStockClient)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.db"));
    const QString keyed = dir.filePath(QStringLiteral("keyed.db"));
    {
        db::SqliteConnection c;
        ASSERT_TRUE(c.open(plain, true));
        ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE A (x Text)")));
        db::SqliteConnection k;
        ASSERT_TRUE(k.open(keyed, true, "abcdefghijklmnopq"));
        ASSERT_TRUE(k.execute(QStringLiteral("CREATE TABLE B (x Text)")));
    }
    int rc = -1;
    EXPECT_EQ(runSqlite3(plain, QStringLiteral(".tables"), &rc).trimmed(), QStringLiteral("A"));
    EXPECT_EQ(rc, 0);
    runSqlite3(keyed, QStringLiteral(".tables"), &rc);
    EXPECT_NE(rc, 0);

    db::SqliteConnection wrong;
    EXPECT_FALSE(wrong.open(keyed, false, "wrongwrongwrongwr"));
    EXPECT_TRUE(wrong.error());
    db::SqliteConnection right;
    ASSERT_TRUE(right.open(keyed, false, "abcdefghijklmnopq"));
    EXPECT_EQ(right.tableList()->text(0), QStringLiteral("B"));

    // A file that is no database at all is refused when opened.
    const QString junk = dir.filePath(QStringLiteral("junk.db"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    db::SqliteConnection bad;
    EXPECT_FALSE(bad.open(junk));
    EXPECT_NE(bad.errorCode(), 0);
}

}  // namespace
