// The program's SQL gives the same answers on the data file and on the shared server.
#include "store/vrn.h"
#include "support/app_fixture.h"

namespace {

class SqlSemanticsTest : public AppFixture {
protected:
    void SetUp() override { openNewDataFile(); }
    db::Connection& c() { return *a().RDB->RBData; }
    QStringList column(const QString& sql, const QVector<QVariant>& params = {})
    {
        QStringList out;
        auto rows = c().select(sql, params);
        EXPECT_TRUE(rows) << c().errorMessage().toStdString();
        for (int r = 0; rows && r < rows->rowCount(); ++r)
            out << db::RecordSet::asText(rows->at(r, 0));
        return out;
    }
};

TEST_F(SqlSemanticsTest, TextSortsByteWiseWithEmptyValuesFirst)
{
    for (const char* last : {"b", "B", "a", "", "Z"})
        exec(QStringLiteral("INSERT INTO Students (ID, Last) VALUES (?, ?)"), {qint64(10 + last[0]), QString::fromUtf8(last)});
    exec(QStringLiteral("INSERT INTO Students (ID) VALUES (99)"));
    EXPECT_EQ(column(QStringLiteral("SELECT Last FROM Students WHERE ID > 0 ORDER BY Last")),
              (QStringList{QString(), QString(), QStringLiteral("B"), QStringLiteral("Z"), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM Students WHERE ID > 0 ORDER BY Last DESC, ID")).last(), QStringLiteral("99"));
    EXPECT_EQ(column(QStringLiteral("SELECT Last FROM Students WHERE Last LIKE ? ORDER BY Last"), {QStringLiteral("b%")}),
              (QStringList{QStringLiteral("B"), QStringLiteral("b")}));
}

TEST_F(SqlSemanticsTest, NumbersAndTextMeetAsOnTheDataFile)
{
    exec(QStringLiteral("INSERT INTO Students (ID, Balance, Lunches) VALUES (?, ?, ?)"), {QStringLiteral("5"), QStringLiteral("12.5"), QString()});
    EXPECT_EQ(scalar(QStringLiteral("SELECT Balance FROM Students WHERE ID = ?"), {qint64(5)}), QStringLiteral("12.5"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Lunches FROM Students WHERE ID = ?"), {QStringLiteral("5")}), QString());
    // A number column compared with text that is no number finds nothing, and fails nothing.
    EXPECT_TRUE(column(QStringLiteral("SELECT ID FROM Students WHERE ID = ?"), {QStringLiteral("F12")}).isEmpty());
    EXPECT_FALSE(c().error());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Students WHERE ID > 0 AND Balance < ?"), {qint64(20)}), QStringLiteral("1"));
}

TEST_F(SqlSemanticsTest, WholeNumbersArriveExactlyWhateverTheirSize)
{
    // Past 2^53 a double can no longer tell neighbours apart: each ID must come back as it went.
    const qint64 ids[] = {999999999999LL, 9007199254740993LL, 9223372036854775807LL};
    for (qint64 id : ids) {
        exec(QStringLiteral("INSERT INTO Students (ID, Last, FamilyID) VALUES (?, ?, ?)"), {id, QStringLiteral("N"), QString::number(id)});
        EXPECT_EQ(scalar(QStringLiteral("SELECT ID FROM Students WHERE ID = ?"), {QString::number(id)}), QString::number(id));
        EXPECT_EQ(scalar(QStringLiteral("SELECT FamilyID FROM Students WHERE ID = ?"), {id}), QString::number(id));
    }
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM Students WHERE ID = ?"), {QStringLiteral("9007199254740992")}), QStringList());
    // Other forms of a whole number still find their row.
    for (const char* text : {"+9007199254740993", "0009007199254740993"})
        EXPECT_EQ(column(QStringLiteral("SELECT ID FROM Students WHERE ID = ?"), {QLatin1String(text)}),
                  QStringList{QStringLiteral("9007199254740993")})
            << text;
    exec(QStringLiteral("UPDATE Students SET ID = ? WHERE ID = ?"), {QStringLiteral("-9223372036854775807"), ids[2]});
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Students WHERE ID = ?"), {qint64(-9223372036854775807LL)}), QStringLiteral("1"));
}

TEST_F(SqlSemanticsTest, RowIdsTransactionsAndCompaction)
{
    ASSERT_TRUE(c().insert(QStringLiteral("Meal"), {{QStringLiteral("MealID"), QStringLiteral("7")}, {QStringLiteral("MealType"), QStringLiteral("L")}}));
    const qint64 id = c().lastInsertId();
    EXPECT_GT(id, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MealID FROM Meal WHERE rowid = ?"), {id}), QStringLiteral("7"));
    EXPECT_EQ(scalar(QStringLiteral("Select rowid, * from Meal")), QString::number(id));

    // Inside a transaction a failing statement is undone alone and the rest goes on.
    ASSERT_TRUE(c().execute(QStringLiteral("Begin Transaction PostMeal")));
    exec(QStringLiteral("DELETE FROM Meal WHERE rowid = ?"), {id});
    EXPECT_FALSE(c().execute(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)")));
    exec(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('8')"));
    ASSERT_TRUE(c().execute(QStringLiteral("End Transaction PostMeal")));
    EXPECT_EQ(column(QStringLiteral("SELECT MealID FROM Meal")), QStringList{QStringLiteral("8")});
    EXPECT_FALSE(c().execute(QStringLiteral("End Transaction")));  // nothing open
    EXPECT_TRUE(c().execute(QStringLiteral("VACUUM")));
}

// A statement that ran before in the transaction and is refused this time (its text prepared on
// the server already) is undone alone as well, with the store's own words, and the rest goes on.
TEST_F(SqlSemanticsTest, ARefusedRunOfAStatementThatRanBeforeIsUndoneAlone)
{
    refuseInserts(QStringLiteral("Meal"), QStringLiteral("MealID"), QStringLiteral("refused"));
    const QString insert = QStringLiteral("INSERT INTO Meal (MealID) VALUES (?)");
    const QString read = QStringLiteral("SELECT MealID FROM Meal ORDER BY MealID");
    exec(insert, {QStringLiteral("0")});
    ASSERT_TRUE(c().begin());
    qsizetype stored = 1;
    for (const char* id : {"1", "refused", "2", "refused", "3"}) {
        const bool refused = qstrcmp(id, "refused") == 0;
        EXPECT_EQ(c().execute(insert, {QLatin1String(id)}), !refused) << id;
        EXPECT_EQ(c().error(), refused) << id;
        if (refused) {
            EXPECT_TRUE(c().errorMessage().contains(QLatin1String("refused"))) << c().errorMessage().toStdString();
        } else {
            ++stored;
        }
        EXPECT_EQ(column(read).size(), stored) << id;
    }
    ASSERT_TRUE(c().commit());
    EXPECT_EQ(column(read), (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

// A statement run for many lists of values runs each in turn and tells what each changed; when
// one is refused, a savepoint taken before undoes them all, and the transaction goes on.
TEST_F(SqlSemanticsTest, AStatementRunForManyValuesRunsEachOrIsUndoneWhole)
{
    refuseInserts(QStringLiteral("Meal"), QStringLiteral("MealID"), QStringLiteral("refused"));
    const QString insert = QStringLiteral("INSERT INTO Meal (MealID) VALUES (?)");
    const QString read = QStringLiteral("SELECT MealID FROM Meal ORDER BY rowid");
    const auto ids = [](std::initializer_list<const char*> list) {
        QVector<db::Params> values;
        for (const char* id : list)
            values << db::Params{QLatin1String(id)};
        return values;
    };
    QVector<qint64> changes;
    EXPECT_TRUE(c().executeEach(insert, ids({"a"}), &changes)) << "outside a transaction";
    ASSERT_TRUE(c().begin());
    // The first run of a text and the runs after it, prepared by then.
    for (const auto& values : {ids({"b", "c"}), ids({"d", "e", "f"})}) {
        EXPECT_TRUE(c().executeEach(insert, values, &changes)) << c().errorMessage().toStdString();
        EXPECT_EQ(changes, QVector<qint64>(values.size(), 1));
    }
    EXPECT_TRUE(c().executeEach(QStringLiteral("UPDATE Meal SET MealID = ? WHERE MealID = ?"),
                                {{QStringLiteral("B"), QStringLiteral("b")}, {QStringLiteral("x"), QStringLiteral("none")},
                                 {QStringLiteral("F"), QStringLiteral("f")}},
                                &changes));
    EXPECT_EQ(changes, (QVector<qint64>{1, 0, 1}));
    exec(QStringLiteral("SAVEPOINT many"));
    EXPECT_FALSE(c().executeEach(insert, ids({"g", "refused", "h"})));
    EXPECT_TRUE(c().errorMessage().contains(QLatin1String("refused"))) << c().errorMessage().toStdString();
    EXPECT_FALSE(c().connectionLost());
    exec(QStringLiteral("ROLLBACK TO SAVEPOINT many"));
    exec(QStringLiteral("RELEASE SAVEPOINT many"));
    exec(insert, {QStringLiteral("after")});
    ASSERT_TRUE(c().commit());
    EXPECT_EQ(column(read), (QStringList{"a", "B", "c", "d", "e", "F", "after"}));
}

// An update by key run for many lists of values writes what each run would one after another,
// whatever the texts hold, and tells each run's rows in the runs' order: a key that is not there,
// a key given twice (the last run's values stay), a key that names two rows.
TEST_F(SqlSemanticsTest, AnUpdateByKeyRunForManyValuesWritesWhatEachRunWould)
{
    for (qint64 id = 1; id <= 6; ++id)
        exec(QStringLiteral("INSERT INTO Students (ID, Last, Balance, Track, Teacher) VALUES (?, ?, ?, ?, ?)"),
             {id, id <= 2 ? QStringLiteral("Same") : QStringLiteral("Other"), QStringLiteral("1"), qint64(1), QStringLiteral("T")});
    const QString update = QStringLiteral("UPDATE Students SET Last = ?, Balance = ?, Track = ? WHERE ID = ?");
    const QString read = QStringLiteral("SELECT Last, Balance, Track FROM Students WHERE ID = ?");
    const auto row = [&](qint64 id) {
        auto rows = c().select(read, {id});
        QStringList out;
        for (int k = 0; rows && k < 3; ++k)
            out << db::RecordSet::asText(rows->at(0, k));
        return out.join(QLatin1Char('|'));
    };
    ASSERT_TRUE(c().begin());
    QVector<qint64> changes;
    // The first call's first run prepares the text; the second call's runs all go as one.
    const QVector<db::Params> first{{QStringLiteral("a\"b"), QStringLiteral("12.5"), QStringLiteral("007"), qint64(1)},
                                    {QStringLiteral("c\\d"), QStringLiteral(""), QStringLiteral("3"), qint64(99)},
                                    {QStringLiteral("{x,y}"), QStringLiteral("-0.25"), qint64(-4), QStringLiteral("3")}};
    ASSERT_TRUE(c().executeEach(update, first, &changes)) << c().errorMessage().toStdString();
    EXPECT_EQ(changes, (QVector<qint64>{1, 0, 1}));
    const QVector<db::Params> second{{QStringLiteral("NULL"), QStringLiteral("2"), qint64(2), qint64(4)},
                                     {QVariant(), QStringLiteral("no number"), QVariant(), qint64(5)},
                                     {QStringLiteral("Zoë, \"quoted\""), QStringLiteral("1e2"), QStringLiteral("8"), qint64(2)}};
    ASSERT_TRUE(c().executeEach(update, second, &changes)) << c().errorMessage().toStdString();
    EXPECT_EQ(changes, (QVector<qint64>{1, 1, 1}));
    EXPECT_EQ(row(1), QStringLiteral("a\"b|12.5|7"));
    EXPECT_EQ(row(3), QStringLiteral("{x,y}|-0.25|-4"));
    EXPECT_EQ(row(4), QStringLiteral("NULL|2|2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 5 AND Last IS NULL AND Track IS NULL")),
              QStringLiteral("1"));
    EXPECT_EQ(row(2), QStringLiteral("Zoë, \"quoted\"|100|8"));
    // One key twice: the runs one after another leave the last one's values.
    ASSERT_TRUE(c().executeEach(update,
                                {{QStringLiteral("X"), QStringLiteral("1"), qint64(1), qint64(6)},
                                 {QStringLiteral("Y"), QStringLiteral("2"), qint64(2), qint64(6)}},
                                &changes));
    EXPECT_EQ(changes, (QVector<qint64>{1, 1}));
    EXPECT_EQ(row(6), QStringLiteral("Y|2|2"));
    // A text key that names every row, and one that names none.
    const QString byTeacher = QStringLiteral("UPDATE Students SET Zip = ? WHERE Teacher = ?");
    ASSERT_TRUE(c().executeEach(byTeacher, {{QStringLiteral("U"), QStringLiteral("T")}}, &changes));
    ASSERT_TRUE(c().executeEach(byTeacher,
                                {{QStringLiteral("R"), QStringLiteral("T")}, {QStringLiteral("Q"), QStringLiteral("none")}},
                                &changes));
    EXPECT_EQ(changes, (QVector<qint64>{6, 0}));
    // A run the table refuses fails the call, and a savepoint taken before undoes it whole.
    if (onServer()) {
        exec(QStringLiteral("CREATE FUNCTION refuse_last() RETURNS trigger AS $$ BEGIN IF NEW.last = 'refused' THEN "
                            "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Students FOR EACH ROW EXECUTE FUNCTION refuse_last()"));
    } else {
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Students WHEN NEW.Last = 'refused' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    exec(QStringLiteral("SAVEPOINT many"));
    if (onServer()) {
        // No text on the server holds a NUL character: told, as a single run tells it.
        EXPECT_FALSE(c().executeEach(update, {{QStringLiteral("ok"), QStringLiteral("1"), qint64(1), qint64(1)},
                                              {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("1"),
                                               qint64(1), qint64(2)}}));
        EXPECT_TRUE(c().errorMessage().contains(QLatin1String("NUL character"))) << c().errorMessage().toStdString();
    }
    EXPECT_FALSE(c().executeEach(update,
                                 {{QStringLiteral("kept?"), QStringLiteral("1"), qint64(1), qint64(1)},
                                  {QStringLiteral("refused"), QStringLiteral("1"), qint64(1), qint64(2)}}));
    EXPECT_TRUE(c().errorMessage().contains(QLatin1String("refused"))) << c().errorMessage().toStdString();
    EXPECT_FALSE(c().connectionLost());
    exec(QStringLiteral("ROLLBACK TO SAVEPOINT many"));
    exec(QStringLiteral("RELEASE SAVEPOINT many"));
    // One-row inserts run for many lists of values store their rows in the runs' order.
    const QString insert = QStringLiteral("INSERT INTO Meal (MealID, MealName) VALUES (?, ?)");
    ASSERT_TRUE(c().executeEach(insert, {{QStringLiteral("m1"), QStringLiteral("x")}}, &changes));
    ASSERT_TRUE(c().executeEach(insert,
                                {{QStringLiteral("m\\2"), QVariant()},
                                 {QStringLiteral("m\"3\""), QStringLiteral("{,}")},
                                 {QStringLiteral("m4"), QStringLiteral("NULL")}},
                                &changes));
    EXPECT_EQ(changes, (QVector<qint64>{1, 1, 1}));
    ASSERT_TRUE(c().commit());
    EXPECT_EQ(row(1), QStringLiteral("a\"b|12.5|7"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Zip FROM Students WHERE ID = 3")), QStringLiteral("R"));
    EXPECT_EQ(column(QStringLiteral("SELECT MealID || ':' || COALESCE(MealName, '-') FROM Meal ORDER BY rowid")),
              (QStringList{QStringLiteral("m1:x"), QStringLiteral("m\\2:-"), QStringLiteral("m\"3\":{,}"),
                           QStringLiteral("m4:NULL")}));
}

// Runs of an update that writes its own key, where one run's new value is the key another run
// names: one after another, the second run finds the row the first one wrote.
TEST_F(SqlSemanticsTest, AnUpdateOfItsOwnKeyRunForManyValuesWritesWhatEachRunWould)
{
    struct Case {
        const char* update;
        const char* read;  // the rows' keys afterwards, in the order of their IDs
        QVector<db::Params> runs;
        QVector<qint64> changes;
        QStringList after;
    };
    const QVector<Case> cases{
        {"UPDATE Students SET ID = ? WHERE ID = ?", "SELECT ID FROM Students WHERE ID > 0 ORDER BY ID",
         {{qint64(1002), qint64(1001)}, {qint64(1003), qint64(1002)}}, {1, 1}, {QStringLiteral("1003"), QStringLiteral("2000")}},
        {"UPDATE Students SET Teacher = ? WHERE Teacher = ?", "SELECT Teacher FROM Students WHERE ID > 0 ORDER BY ID",
         {{QStringLiteral("U"), QStringLiteral("T")}, {QStringLiteral("R"), QStringLiteral("U")}}, {2, 2},
         {QStringLiteral("R"), QStringLiteral("R")}},
    };
    for (const Case& k : cases) {
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        for (const qint64 id : {1001, 2000})
            exec(QStringLiteral("INSERT INTO Students (ID, Teacher) VALUES (?, 'T')"), {id});
        ASSERT_TRUE(c().begin());
        // The text prepared by a run that changes nothing, so that the chain goes as the runs after it.
        const QString update = QLatin1String(k.update);
        QVector<qint64> changes;
        ASSERT_TRUE(c().executeEach(update, {{QStringLiteral("1"), QStringLiteral("1")}}, &changes));
        ASSERT_TRUE(c().executeEach(update, k.runs, &changes)) << c().errorMessage().toStdString();
        EXPECT_EQ(changes, k.changes) << k.update;
        ASSERT_TRUE(c().commit());
        EXPECT_EQ(column(QLatin1String(k.read)), k.after) << k.update;
    }
}

// A statement of more values than a back end takes is refused in plain words, and the session
// and its transaction go on.
TEST_F(SqlSemanticsTest, AStatementOfTooManyValuesIsRefusedAndTheSessionStays)
{
    QString marks = QStringLiteral("?");
    QVector<QVariant> values{qint64(1)};
    for (int i = 1; i < 8000; ++i) {
        marks += QStringLiteral(", ?");
        values << qint64(i + 1);
    }
    ASSERT_TRUE(c().begin());
    exec(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('kept')"));
    auto rows = c().select(QStringLiteral("SELECT count(*) FROM Students WHERE ID IN (") + marks + QLatin1Char(')'), values);
    EXPECT_FALSE(rows);
    EXPECT_TRUE(c().error());
    if (onServer()) {
        EXPECT_EQ(c().errorMessage(),
                  QStringLiteral("The statement carries 8000 values; the server takes at most 7000 in one statement."));
    }
    EXPECT_FALSE(c().connectionLost());
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM Students WHERE ID IN (?, ?)"), {qint64(1), qint64(2)}).size(), 1);
    ASSERT_TRUE(c().commit());
    EXPECT_EQ(column(QStringLiteral("SELECT MealID FROM Meal")), QStringList{QStringLiteral("kept")});
}

// A savepoint holds what runs inside it also when the statements ran before (prepared on the
// server already), and one released before anything ran inside it changes nothing.
TEST_F(SqlSemanticsTest, ASavepointUndoesStatementsThatRanBeforeItToo)
{
    const QString insert = QStringLiteral("INSERT INTO Meal (MealID) VALUES (?)");
    ASSERT_TRUE(c().begin());
    exec(insert, {QStringLiteral("outer")});
    exec(QStringLiteral("SAVEPOINT change"));
    exec(insert, {QStringLiteral("undone")});
    exec(QStringLiteral("ROLLBACK TO SAVEPOINT change"));
    exec(QStringLiteral("RELEASE SAVEPOINT change"));
    exec(QStringLiteral("SAVEPOINT change"));
    exec(QStringLiteral("SAVEPOINT inner"));
    exec(QStringLiteral("RELEASE SAVEPOINT inner"));
    exec(insert, {QStringLiteral("undone too")});
    exec(QStringLiteral("ROLLBACK TO SAVEPOINT change"));
    exec(QStringLiteral("RELEASE SAVEPOINT change"));
    EXPECT_FALSE(c().execute(QStringLiteral("RELEASE SAVEPOINT change")));  // none open any more
    EXPECT_FALSE(c().execute(QStringLiteral("ROLLBACK TO SAVEPOINT inner")));
    exec(insert, {QStringLiteral("after")});
    ASSERT_TRUE(c().commit());
    EXPECT_EQ(column(QStringLiteral("SELECT MealID FROM Meal ORDER BY rowid")),
              (QStringList{QStringLiteral("outer"), QStringLiteral("after")}));
}

// A change of several statements opens a savepoint inside a transaction that another change holds.
TEST_F(SqlSemanticsTest, SavepointsNestInsideATransaction)
{
    ASSERT_TRUE(c().begin());
    exec(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('outer')"));
    exec(QStringLiteral("SAVEPOINT change"));
    exec(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('kept')"));
    exec(QStringLiteral("SAVEPOINT change"));  // the same name again, inside
    exec(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('undone')"));
    EXPECT_FALSE(c().execute(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)")));
    exec(QStringLiteral("ROLLBACK TO SAVEPOINT change"));
    exec(QStringLiteral("RELEASE SAVEPOINT change"));
    exec(QStringLiteral("RELEASE SAVEPOINT change"));
    EXPECT_FALSE(c().execute(QStringLiteral("RELEASE SAVEPOINT change")));  // none open any more
    EXPECT_TRUE(c().inTransaction());
    exec(QStringLiteral("INSERT INTO Meal (MealID) VALUES ('after')"));
    ASSERT_TRUE(c().commit());
    EXPECT_EQ(column(QStringLiteral("SELECT MealID FROM Meal ORDER BY rowid")),
              (QStringList{QStringLiteral("outer"), QStringLiteral("kept"), QStringLiteral("after")}));

    // Outside a transaction a savepoint opens one, and releasing it commits.
    exec(QStringLiteral("SAVEPOINT alone"));
    EXPECT_TRUE(c().inTransaction());
    exec(QStringLiteral("DELETE FROM Meal"));
    exec(QStringLiteral("RELEASE SAVEPOINT alone"));
    EXPECT_FALSE(c().inTransaction());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("0"));
}

// A text holding a NUL character (code 0) is stored whole or not at all, never cut at the NUL:
// the data file keeps it whole, the server refuses the statement with a plain message and runs
// nothing of it. Inside a transaction the refused statement fails alone and the rest goes on.
TEST_F(SqlSemanticsTest, ATextHoldingANulIsStoredWholeOrNotAtAll)
{
    const QString nul = QStringLiteral("CHK") + QChar(0) + QStringLiteral("881");
    const QString refusal = QStringLiteral("The text \"CHK...\" holds a NUL character (code 0), which no text on the "
                                           "server may hold. The statement was not run, so nothing was stored.");
    auto storedOf = [&](const QString& id) {
        return column(QStringLiteral("SELECT AlaCarte FROM Meal WHERE MealID = ?"), {id});
    };
    // Each way a statement binds a text: a statement, an insert by column names, in a transaction.
    const bool executed =
        c().execute(QStringLiteral("INSERT INTO Meal (MealID, AlaCarte) VALUES (?, ?)"), {QStringLiteral("1"), nul});
    const bool inserted =
        c().insert(QStringLiteral("Meal"), {{QStringLiteral("MealID"), QStringLiteral("2")}, {QStringLiteral("AlaCarte"), nul}});
    ASSERT_TRUE(c().begin());
    const bool inTransaction =
        c().execute(QStringLiteral("INSERT INTO Meal (MealID, AlaCarte) VALUES (?, ?)"), {QStringLiteral("3"), nul});
    const QString message = c().errorMessage();
    exec(QStringLiteral("INSERT INTO Meal (MealID, AlaCarte) VALUES ('4', 'kept')"));
    ASSERT_TRUE(c().commit()) << c().errorMessage().toStdString();
    const std::pair<const char*, bool> ways[] = {{"1", executed}, {"2", inserted}, {"3", inTransaction}};
    for (const auto& [id, ok] : ways) {
        EXPECT_EQ(storedOf(QLatin1String(id)), ok ? QStringList{nul} : QStringList()) << id;
        EXPECT_EQ(ok, !onServer()) << id;
    }
    if (onServer()) {
        EXPECT_EQ(message, refusal);
    }
    EXPECT_EQ(storedOf(QStringLiteral("4")), QStringList{QStringLiteral("kept")});

    // An update keeps the text it would have cut; a look-up by such a text fails rather than
    // finds the rows of the text before the NUL.
    exec(QStringLiteral("INSERT INTO Meal (MealID, AlaCarte) VALUES ('5', 'CHK')"));
    const bool updated =
        c().execute(QStringLiteral("UPDATE Meal SET AlaCarte = ? WHERE MealID = ?"), {nul, QStringLiteral("5")});
    EXPECT_EQ(storedOf(QStringLiteral("5")), updated ? QStringList{nul} : QStringList{QStringLiteral("CHK")});
    auto found = c().select(QStringLiteral("SELECT MealID FROM Meal WHERE AlaCarte = ?"), {nul});
    if (onServer()) {
        EXPECT_FALSE(updated);
        EXPECT_FALSE(found);
        EXPECT_EQ(c().errorMessage(), refusal);
    } else {
        ASSERT_TRUE(found);
        EXPECT_EQ(found->rowCount(), 4);  // the three inserted and the one updated
    }

    // Bytes bound to a byte column are no text: NUL bytes arrive whole on both.
    const QByteArray bytes("a\0b\0", 4);
    ASSERT_TRUE(c().execute(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (?, ?)"), {qint64(7), bytes}))
        << c().errorMessage().toStdString();
    auto picture = c().select(QStringLiteral("SELECT Image FROM Pictures WHERE PictureID = ?"), {qint64(7)});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->value(0).toByteArray(), bytes);
}

TEST_F(SqlSemanticsTest, TablesAndColumnsAreListed)
{
    auto tables = c().tableList();
    ASSERT_TRUE(tables);
    QStringList names;
    for (int r = 0; r < tables->rowCount(); ++r)
        names << tables->at(r, 0).toString().toLower();
    for (const char* t : {"families", "application", "history", "letters", "meal", "message", "parentcheck", "pictures", "prefs", "students", "summaries"})
        EXPECT_TRUE(names.contains(QLatin1String(t))) << t;
    auto columns = c().columnList(QStringLiteral("Summaries"));
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->rowCount(), 21);
    EXPECT_EQ(columns->at(20, 0).toString().toLower(), QStringLiteral("adjust"));
}

}  // namespace
