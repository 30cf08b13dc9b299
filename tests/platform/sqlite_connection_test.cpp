/*
 * Runs the SQLite connection class against real files in a temporary folder: binding and reading
 * values, the error state, statements reused after a schema change, holding the file in a
 * transaction, and keyed files. The fixture gives each test its own open connection and an empty
 * table T, so no rows pass from one test to another. A test usually writes through insert or
 * execute, reads back through select or selectTexts, and then checks the error state that the last
 * call left. Where a rival for the file is needed, the test opens the same path again through the
 * raw library.
 */
#include "platform/db/sqlite_connection.h"
#include "store/vrn.h"
#include "support/app_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

namespace {

class SqliteConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in this method makes GoogleTest skip the test body, so each test may
        // take the open connection and table T for granted.
        path = dir.filePath(QStringLiteral("test.db"));
        ASSERT_TRUE(db.open(path, true));
        // The declared types decide how SQLite converts what is stored: Float gives REAL affinity,
        // Integer gives INTEGER, Text gives TEXT, and a Blob column keeps the value as it came.
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE T (Name Text, Amount Float, N Integer, Data Blob)")));
    }
    // Members are destroyed in reverse order, so the connection goes before the folder that holds
    // its file. Keep dir declared ahead of db.
    QTemporaryDir dir;
    QString path;
    db::SqliteConnection db;
};

TEST_F(SqliteConnectionTest, BoundValuesRoundTripUnchanged)
{
    // Pasted into the SQL, this text would end its literal after the O and run on as further
    // statements. It comes back whole only when it travels as a bound value.
    const QString tricky = QStringLiteral("O'Neil \"Jr\"; DROP TABLE T; --");
    // The bytes are given with their length, 3, because the first one is zero: measured as a C
    // string the array would be empty.
    ASSERT_TRUE(db.insert(QStringLiteral("T"), {{QStringLiteral("Name"), tricky},
                                                {QStringLiteral("Amount"), 12.5},
                                                {QStringLiteral("N"), qint64(7)},
                                                {QStringLiteral("Data"), QByteArray("\x00\x01\xff", 3)}}));
    EXPECT_EQ(db.changes(), 1);
    // SELECT * leaves out the hidden rowid of a table without an integer primary key, so it is
    // named here for the comparison with lastInsertId below.
    auto rows = db.select(QStringLiteral("SELECT rowid, * FROM T WHERE Name = ?"), {tricky});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->text(QStringLiteral("name")), tricky);  // column names ignore letter case
    EXPECT_EQ(rows->text(QStringLiteral("Amount")), QStringLiteral("12.5"));
    EXPECT_EQ(rows->integer(QStringLiteral("N")), 7);
    EXPECT_EQ(rows->value(QStringLiteral("Data")).toByteArray(), QByteArray("\x00\x01\xff", 3));
    // A name that matches no column gives an empty text, not a failure, so a misspelt column name
    // shows up only as a missing value.
    EXPECT_EQ(rows->text(QStringLiteral("Missing")), QString());
    EXPECT_EQ(rows->integer(QStringLiteral("rowid")), db.lastInsertId());
}

TEST_F(SqliteConnectionTest, ErrorStateFollowsTheLastStatement)
{
    EXPECT_FALSE(db.execute(QStringLiteral("INSERT INTO Nowhere VALUES (1)")));
    EXPECT_TRUE(db.error());
    // 1 is SQLITE_ERROR, the library's general code, so only the message tells which table was at
    // fault.
    EXPECT_EQ(db.errorCode(), 1);
    EXPECT_TRUE(db.errorMessage().contains(QStringLiteral("Nowhere")));
    // A failed select gives a null pointer, while a query that merely finds nothing gives a record
    // set without rows. Callers must test the pointer before they read.
    EXPECT_EQ(db.select(QStringLiteral("SELECT * FROM Nowhere")), nullptr);
    EXPECT_TRUE(db.error());
    // A statement that succeeds clears the earlier error, so the state has to be read before the
    // next call on the same connection.
    ASSERT_TRUE(db.select(QStringLiteral("SELECT count(*) FROM T")));
    EXPECT_FALSE(db.error());
    // A wrong number of values is refused, not guessed.
    EXPECT_FALSE(db.execute(QStringLiteral("INSERT INTO T (Name) VALUES (?)"), {}));
    EXPECT_TRUE(db.error());
    // Two statements in one call are refused.
    EXPECT_FALSE(db.execute(QStringLiteral("DELETE FROM T; DROP TABLE T")));
    // T can still be read, which shows that the second statement of the refused text did not run.
    EXPECT_TRUE(db.select(QStringLiteral("SELECT * FROM T")) != nullptr);
}

TEST_F(SqliteConnectionTest, PreparedStatementsAreReusedAcrossSchemaChanges)
{
    // Both reads use exactly the same SQL text, so a statement kept from the first may serve the
    // second. SQLite prepares it again as it first runs after the change; a column count taken
    // before that would still be 4.
    const QString sql = QStringLiteral("SELECT * FROM T");
    auto before = db.select(sql);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->columnCount(), 4);
    ASSERT_TRUE(db.execute(QStringLiteral("ALTER TABLE T ADD Extra TEXT")));
    auto after = db.select(sql);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->columnCount(), 5);
}

TEST_F(SqliteConnectionTest, ColumnsFoundByNameAfterTheStatementIsPreparedAgain)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Name, Amount, N) VALUES ('a', 1.5, 2)")));
    const QString sql = QStringLiteral("SELECT * FROM T");
    // This result stays alive while the table is dropped below. SQLite refuses a DROP while a read
    // on the connection is unfinished, so a record set must not leave its statement running.
    auto before = db.select(sql);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->text(QStringLiteral("N")), QStringLiteral("2"));
    EXPECT_EQ(before->text(QStringLiteral("aMOUNT")), QStringLiteral("1.5"));
    // The table is made again with its columns in another order and one more: the same SQL is
    // prepared again by SQLite, and every name must find its new place.
    ASSERT_TRUE(db.execute(QStringLiteral("DROP TABLE T")));
    // Name, Amount and N stood at positions 0, 1 and 2; now N is at 0, Amount at 2 and Name at 3.
    // With the old positions, N would read 2.25 and Amount would read x, so each check below
    // catches a stale name table.
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE T (N Integer, Extra Text, Amount Float, Name Text)")));
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Name, Amount, N, Extra) VALUES ('b', 2.25, 3, 'x')")));
    auto after = db.select(sql);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->columns(), (QStringList{"N", "Extra", "Amount", "Name"}));
    EXPECT_EQ(after->text(QStringLiteral("N")), QStringLiteral("3"));
    EXPECT_EQ(after->text(QStringLiteral("aMOUNT")), QStringLiteral("2.25"));
    EXPECT_EQ(after->text(QStringLiteral("extra")), QStringLiteral("x"));
    EXPECT_EQ(after->text(QStringLiteral("Data")), QString());  // gone
    // The earlier result keeps its own columns.
    EXPECT_EQ(before->text(QStringLiteral("Name")), QStringLiteral("a"));
}

TEST(RecordSetText, NumbersAsTheProgramMovesThem)
{
    struct Case {
        QVariant value;
        const char* text;
    };
    // The doubles agree with rounding to ten decimals and cutting trailing zeros: 0.1 + 0.2 loses
    // its tiny excess and gives 0.3, 1e-12 vanishes to 0, and 0.0000000001 just survives. For
    // -1234567.89 the nearest double lies slightly off, and the tenth decimal shows it. A text
    // passes unchanged and a null gives an empty text.
    const Case cases[] = {
        {40.35, "40.35"},   {40.3, "40.3"},     {-0.05, "-0.05"},   {-12.5, "-12.5"},  {12.10, "12.1"},
        {7.0, "7"},         {-3.0, "-3"},       {0.0, "0"},         {0.1 + 0.2, "0.3"}, {1e-12, "0"},
        {1e20, "100000000000000000000"},        {-1234567.89, "-1234567.8899999999"},          {0.0000000001, "0.0000000001"},
        {499999.99, "499999.99"},               {-0.5, "-0.5"},     {1234567.5, "1234567.5"},
        {qint64(-7), "-7"}, {QStringLiteral("2.50"), "2.50"},  {QVariant(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db::RecordSet::asText(c.value).toStdString(), c.text) << c.value.toString().toStdString();
}

// The read by position gives every stored value as the read by name and RecordSet::asText do.
TEST_F(SqliteConnectionTest, TextsByPositionAreTheProgramsTexts)
{
    // Free has no declared type, so it keeps each value in the form it was bound. The other
    // columns may convert: the text 40.50 becomes the number 40.5 in Amount, and 12.0 becomes the
    // integer 12 in N.
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE M (Name Text, Amount Float, N Integer, Data Blob, Free)")));
    const db::Params rows[] = {
        {QStringLiteral("Zoë"), QStringLiteral("40.50"), QStringLiteral("12"), QByteArray("ab"), 7.25},
        {QStringLiteral(""), QStringLiteral("-0.05"), QStringLiteral("12.0"), QVariant(), QStringLiteral("x")},
        {QVariant(), 12.0, qint64(-3), QByteArray(), qint64(5)},
        {QStringLiteral("1.50"), -1234567.89, 0.5, QByteArray("\xc3\xa9"), QVariant()},
    };
    for (const db::Params& row : rows)
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO M VALUES (?, ?, ?, ?, ?)"), row));
    const QString sql = QStringLiteral("SELECT Name, Amount, N, Data, Free FROM M ORDER BY rowid");
    QVector<QStringList> texts;
    ASSERT_TRUE(db.selectTexts(sql, {}, texts));
    auto named = db.select(sql);
    ASSERT_TRUE(named);
    ASSERT_EQ(texts.size(), named->rowCount());
    // Every cell is compared with the slower path by name and asText, so a change to the number
    // format in one path alone fails here. The literal checks after the loop catch a change made
    // to both.
    for (int r = 0; r < named->rowCount(); ++r) {
        ASSERT_EQ(texts[r].size(), named->columnCount());
        for (int c = 0; c < named->columnCount(); ++c)
            EXPECT_EQ(texts[r][c], db::RecordSet::asText(named->at(r, c))) << r << "," << c;
    }
    EXPECT_EQ(texts[0], QStringList({QStringLiteral("Zoë"), "40.5", "12", "ab", "7.25"}));
    EXPECT_EQ(texts[1], QStringList({"", "-0.05", "12", "", "x"}));
    EXPECT_EQ(texts[2], QStringList({"", "12", "-3", "", "5"}));
    EXPECT_EQ(texts[3][0], "1.50");  // a text stays as typed
    EXPECT_EQ(texts[3][1], "-1234567.8899999999");
    // INTEGER affinity converts a number only when nothing is lost, so 0.5 stays a real in this
    // column.
    EXPECT_EQ(texts[3][2], "0.5");
}

TEST_F(SqliteConnectionTest, TextsByPositionFollowASchemaChangeAndReportAFailure)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Name, N) VALUES ('a', 2)")));
    const QString sql = QStringLiteral("SELECT * FROM T");
    QVector<QStringList> texts;
    ASSERT_TRUE(db.selectTexts(sql, {}, texts));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].size(), 4);
    // The same statement, prepared again by SQLite after the table changed, gives the new column.
    ASSERT_TRUE(db.execute(QStringLiteral("ALTER TABLE T ADD Extra TEXT DEFAULT 'new'")));
    // The same list is passed again and still has one row afterwards: selectTexts replaces what
    // the list held and does not append.
    ASSERT_TRUE(db.selectTexts(sql, {}, texts));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0], QStringList({"a", "", "2", "", "new"}));
    // A failed statement leaves no rows and sets the error.
    EXPECT_FALSE(db.selectTexts(QStringLiteral("SELECT Missing FROM T"), {}, texts));
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_TRUE(db.error());
    EXPECT_FALSE(db.selectTexts(QStringLiteral("SELECT * FROM T WHERE N = ?"), {}, texts));
    // The text just refused for its missing value now runs, so a refusal leaves the statement
    // usable, and success clears the error.
    EXPECT_TRUE(db.selectTexts(QStringLiteral("SELECT * FROM T WHERE N = ?"), {2}, texts));
    EXPECT_FALSE(db.error());
    EXPECT_EQ(texts.size(), 1);
}

// unchangedMark has a value only while the transaction holds the file for writing, and two equal
// marks mean that nothing was changed between them. The steps give no mark before the first write,
// one mark kept across a read, another after a real update, none after the rollback, and a fresh
// one in the next transaction.
TEST_F(SqliteConnectionTest, TheFileIsHeldFromTheTransactionsFirstWrite)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('a')")));
    EXPECT_FALSE(db.unchangedMark());  // no transaction
    ASSERT_TRUE(db.begin());
    ASSERT_TRUE(db.select(QStringLiteral("SELECT * FROM T")));
    EXPECT_FALSE(db.unchangedMark());  // only read: another connection may still take the file
    // A write that changes no row takes the file all the same.
    ASSERT_TRUE(db.execute(QStringLiteral("UPDATE T SET N = 1 WHERE 0")));
    const auto held = db.unchangedMark();
    ASSERT_TRUE(held);
    EXPECT_TRUE(db.holdsDatabase());
    {
        // Another connection that does not wait is refused at once.
        sqlite3* other = nullptr;
        // A raw handle has no busy timeout by default, so its INSERT returns SQLITE_BUSY at once
        // and the test does not wait.
        ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "INSERT INTO T (Name) VALUES ('refused')", nullptr, nullptr, nullptr), SQLITE_BUSY);
        sqlite3_close(other);
    }
    ASSERT_TRUE(db.select(QStringLiteral("SELECT * FROM T")));
    EXPECT_EQ(db.unchangedMark(), held);  // reads change nothing
    ASSERT_TRUE(db.execute(QStringLiteral("UPDATE T SET N = 2")));
    const auto changed = db.unchangedMark();
    ASSERT_TRUE(changed);
    EXPECT_NE(changed, held);
    ASSERT_TRUE(db.rollback());
    EXPECT_FALSE(db.unchangedMark());
    // A new transaction never shows an earlier mark, even when it has changed no row yet.
    ASSERT_TRUE(db.execute(QStringLiteral("Begin Transaction PostDeposit")));
    ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM T WHERE 0")));
    // The DELETE matched no row, so a mark made from a count of changed rows alone could repeat an
    // earlier one here. Such a repeat would pass off stale data as current.
    const auto next = db.unchangedMark();
    ASSERT_TRUE(next);
    EXPECT_NE(next, held);
    EXPECT_NE(next, changed);
    ASSERT_TRUE(db.commit());
    EXPECT_FALSE(db.holdsDatabase());
}

// Another program holds the file longer than the wait allows: the refused statement says so in
// plain words, and a routine's report gives those words alone, never the library's.
TEST_F(SqliteConnectionTest, AWaitForTheFileThatRunsOutIsSaidInPlainWords)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // An exclusive transaction keeps out readers too in the rollback-journal mode, so even a plain
    // SELECT has to wait and then fails.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(db.select(QStringLiteral("SELECT * FROM T")));
    EXPECT_EQ(db.errorMessage(), db::Connection::busyText());
    // The report equals the busy text exactly, so neither the routine's name nor the error code is
    // added to it.
    EXPECT_EQ(VRN::routineReport(QStringLiteral("GetSingleLunch"), db.errorCode(), 1, db.errorMessage()),
              db::Connection::busyText());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(db.select(QStringLiteral("SELECT * FROM T")));
}

TEST_F(SqliteConnectionTest, InsertsOfOneShapeAndOfAnother)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(db.insert(QStringLiteral("T"), {{QStringLiteral("Name"), QStringLiteral("n%1").arg(i)},
                                                    {QStringLiteral("N"), qint64(i)}}));
    // The same table with other columns, and the same columns in another order.
    ASSERT_TRUE(db.insert(QStringLiteral("T"), {{QStringLiteral("Amount"), 2.5}}));
    // Same columns, other order: a statement reused by its set of columns alone would put 9 into
    // Name and the text into N.
    ASSERT_TRUE(db.insert(QStringLiteral("T"), {{QStringLiteral("N"), qint64(9)},
                                                {QStringLiteral("Name"), QStringLiteral("swapped")}}));
    // An insert without columns is valid and adds a row of nulls, which appears as // in the list
    // below.
    ASSERT_TRUE(db.insert(QStringLiteral("T"), {}));
    auto rows = db.select(QStringLiteral("SELECT Name, Amount, N FROM T ORDER BY rowid"));
    ASSERT_TRUE(rows);
    QStringList got;
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        got << rows->text(0) + QLatin1Char('/') + rows->text(1) + QLatin1Char('/') + rows->text(2);
    EXPECT_EQ(got, (QStringList{"n0//0", "n1//1", "n2//2", "/2.5/", "swapped//9", "//"}));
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
    // Each row of columnList describes one column, in table order: field 0 is the name and field 1
    // the type as declared. Row 1 is thus the second column.
    EXPECT_EQ(columns->at(1, 0).toString(), QStringLiteral("Amount"));
    EXPECT_EQ(columns->at(1, 1).toString(), QStringLiteral("Float"));

    EXPECT_FALSE(db.inTransaction());
    // SQLite itself reports an error for a ROLLBACK outside a transaction; the wrapper treats it
    // as done, so clean-up code may call it at any time.
    EXPECT_TRUE(db.rollback());  // nothing open: no error
    EXPECT_FALSE(db.error());
    ASSERT_TRUE(db.begin(QStringLiteral("PostMeal")));
    EXPECT_TRUE(db.inTransaction());
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (Name) VALUES ('x')")));
    ASSERT_TRUE(db.rollback());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.select(QStringLiteral("SELECT count(*) FROM T"))->text(0), QStringLiteral("0"));
    // SQLite accepts a name after BEGIN TRANSACTION and END TRANSACTION, and END means COMMIT. The
    // count of 1 below is the y row alone, since x was rolled back.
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
        // Both connections live in this inner block, so they are gone before another client opens
        // the files.
        db::SqliteConnection c;
        ASSERT_TRUE(c.open(plain, true));
        ASSERT_TRUE(c.execute(QStringLiteral("CREATE TABLE A (x Text)")));
        db::SqliteConnection k;
        ASSERT_TRUE(k.open(keyed, true, "abcdefghijklmnopq"));
        ASSERT_TRUE(k.execute(QStringLiteral("CREATE TABLE B (x Text)")));
    }
    // It starts at -1, so the 0 expected below can only come from the tool's own run.
    int rc = -1;
    EXPECT_EQ(runSqlite3(plain, QStringLiteral(".tables"), &rc).trimmed(), QStringLiteral("A"));
    EXPECT_EQ(rc, 0);
    runSqlite3(keyed, QStringLiteral(".tables"), &rc);
    EXPECT_NE(rc, 0);

    db::SqliteConnection wrong;
    // The wrong key is as long as the right one, so the refusal rests on its content. It comes
    // from open itself, not from the first query.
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
    // SQLite reads a file lazily, and opening a handle alone would succeed on this one. The
    // refusal means that open has already made the library read the file's header.
    EXPECT_FALSE(bad.open(junk));
    EXPECT_NE(bad.errorCode(), 0);
}

}  // namespace
