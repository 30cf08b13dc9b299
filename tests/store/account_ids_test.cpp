/*
 * Checks the steps that change an account's identity and small details: its ID, status, track and
 * PIN, then the teacher and grade lists and the letter templates. Each test fills the database
 * through the fixture, calls one store method and then reads the tables back with plain SQL, so a
 * wrong return value and a wrong row show up separately. Failures are forced with failOn, which
 * makes one kind of statement on one table fail, or with CloseNewData, after which the store has
 * no data to work on. Tests then look at the messages shown, and after CloseNewData also at
 * whether the program is ending.
 */
#include "store_fixture.h"

namespace {

// Account 10 has rows in five tables and a place in family 9's member list, so a move that forgets
// one of them leaves a trace. Account 105 shares the family and has rows of its own, which must
// stay put.
class AccountIds : public StoreFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the inserts below need its open database.
        StoreFixture::SetUp();
        addStudent(10, QStringLiteral("Ten"), QStringLiteral("T"), {{"FamilyID", 9}, {"Track", 2}});
        addStudent(105, QStringLiteral("Other"), QStringLiteral("O"), {{"FamilyID", 9}});
        // Two History rows for account 10 bring its total to six: one in Students, two in History
        // and one each in Meal, Pictures and Application. Account 105 has two, one in Students and
        // one in History.
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans) VALUES (10, 'L'), (10, 'D'), (105, 'L')"));
        // MealID holds text: a plain number stands for an account and an F before the number for a
        // family, so 'F9' is not a row of account 10 or 105.
        exec(QStringLiteral("INSERT INTO Meal (MealID, MealType) VALUES ('10', 'L'), ('F9', 'D')"));
        exec(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (10, ?)"), {QByteArray(1, '\x01')});
        exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationStatus) VALUES ('10', 'F')"));
        // The member list is a count followed by the IDs, each closed by a colon: 2:105:10: means
        // two members, 105 and 10.
        addFamily(9, QStringLiteral("Nine"), QStringLiteral("2:105:10:"));
    }
    QString members() { return scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 9")); }
    // Rows that carry an ID, in every table that refers to an account.
    int rowsUnder(qint64 id)
    {
        // Adds up the five counts in one query. The ID is bound as text for Meal and Application
        // and as a number for the other tables, in line with how SetUp fills them.
        return count(QStringLiteral("SELECT (SELECT count(*) FROM Students WHERE ID = ?) + (SELECT count(*) FROM History "
                                    "WHERE HistoryID = ?) + (SELECT count(*) FROM Meal WHERE MealID = ?) + (SELECT "
                                    "count(*) FROM Pictures WHERE PictureID = ?) + (SELECT count(*) FROM Application "
                                    "WHERE ApplicationLink = ?)"),
                     {id, id, QString::number(id), id, QString::number(id)});
    }
};

TEST_F(AccountIds, TheAccountAndEverythingOfItMoveToTheNewIdTogether)
{
    // The new ID comes with a leading zero. It has to be taken as the number 500 everywhere,
    // including the member list, where 0500 would be a different text.
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("10"), QStringLiteral("0500"), QStringLiteral("9")));
    EXPECT_EQ(rowsUnder(10), 0);
    EXPECT_EQ(rowsUnder(500), 6);
    EXPECT_EQ(members(), QStringLiteral("2:105:500:"));
    // The copy of the member list held in memory must follow the table, or later code would still
    // see the old ID 10 there.
    EXPECT_EQ(a().FamStudents, QStringLiteral("2:105:500:"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = 'F9'")), 1);
    // The other member of the family keeps its two rows, so the move did not go by family.
    EXPECT_EQ(rowsUnder(105), 2);
}

TEST_F(AccountIds, TheLargestAccountNumberMovesThereAndBackExactly)
{
    // The highest number the program gives: every table, the member list and the account's own
    // look-up still agree on it, and it moves back whole.
    const qint64 top = 999999999999LL;
    // 999999999999 does not fit in 32 bits, so a step that narrows the ID to an int would lose the
    // account here.
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("10"), QString::number(top), QStringLiteral("9")));
    EXPECT_EQ(rowsUnder(top), 6);
    EXPECT_EQ(members(), QStringLiteral("2:105:999999999999:"));
    EXPECT_TRUE(rdb().GetSingleRecord(QString::number(top)));
    EXPECT_EQ(a().ID, QString::number(top));
    // Moving back uses the large number as the old ID, which tests the look-up side of each
    // table's update as well as the write side.
    ASSERT_TRUE(rdb().ChangeAccountID(QString::number(top), QStringLiteral("10"), QStringLiteral("9")));
    EXPECT_EQ(rowsUnder(10), 6);
    EXPECT_EQ(rowsUnder(top), 0);
    EXPECT_EQ(members(), QStringLiteral("2:105:10:"));
}

TEST_F(AccountIds, AnIdInUseOrAFailingStepChangesNothing)
{
    // Account 105 exists, so this is a clash found during the change itself, and nothing of
    // account 10 may have moved.
    EXPECT_FALSE(rdb().ChangeAccountID(QStringLiteral("10"), QStringLiteral("105"), QStringLiteral("9")));
    // The window asks before the change whether the ID is free; one given meanwhile is told so.
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The ID 105 was just given to another account (at another station, or "
                                                 "by a restore), so this account's ID was not changed. Choose another "
                                                 "ID; the form still holds what you entered."));
    EXPECT_EQ(rowsUnder(10), 6);

    // The member list is one step of several. When it fails, rows already moved in other tables
    // have to return to ID 10.
    failOn(QStringLiteral("UPDATE"), QStringLiteral("Families"));
    EXPECT_FALSE(rdb().ChangeAccountID(QStringLiteral("10"), QStringLiteral("500"), QStringLiteral("9")));
    EXPECT_TRUE(ui().shown(QStringLiteral("there is an error in :Change Student ID In Family")));
    EXPECT_EQ(rowsUnder(10), 6);
    EXPECT_EQ(rowsUnder(500), 0);
    EXPECT_EQ(members(), QStringLiteral("2:105:10:"));
    // A transaction left open after the failure would swallow the writes that follow.
    EXPECT_FALSE(a().RDB->RBData->inTransaction());

    EXPECT_FALSE(rdb().ChangeHistoryID(QStringLiteral("77"), QStringLiteral("78")));
    EXPECT_TRUE(ui().shown(QStringLiteral("There is no account with the ID 77.")));
    // The row with ID -1 is the lock row, not an account. It must still be there after the refused
    // change.
    EXPECT_FALSE(rdb().ChangeHistoryID(QStringLiteral("-1"), QStringLiteral("78")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = -1")), 1);
}

TEST_F(AccountIds, StatusTrackAndLookUps)
{
    EXPECT_TRUE(rdb().ChangeStatus(QStringLiteral("10"), QStringLiteral("p1")));
    EXPECT_EQ(students(10, QStringLiteral("Status")), QStringLiteral("p1"));
    EXPECT_TRUE(rdb().ChangeTrack(QStringLiteral("10"), QStringLiteral("3")));
    {
        // Stored as a number, not as text.
        auto rows = a().RDB->RBData->select(QStringLiteral("SELECT Track FROM Students WHERE ID = 10"));
        // The value's type is checked because the text 3 would read the same through toLongLong.
        // The surrounding braces end the life of the result before later calls use the database.
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->value(0).typeId(), QMetaType::LongLong);
        EXPECT_EQ(rows->value(0).toLongLong(), 3);
    }
    EXPECT_FALSE(rdb().ChangeStatus(QStringLiteral("404"), QStringLiteral("F")));
    EXPECT_FALSE(rdb().ChangeTrack(QStringLiteral("-1"), QStringLiteral("-1")));
    // Gettrack has two different blank answers: "0" when there is no such account, as for 404 and
    // the lock row, and an empty text when the account exists but has no track, as for 105.
    EXPECT_EQ(rdb().Gettrack(QStringLiteral("10")), QStringLiteral("3"));
    EXPECT_EQ(rdb().Gettrack(QStringLiteral("404")), QStringLiteral("0"));
    EXPECT_EQ(rdb().Gettrack(QStringLiteral("105")), QString());
    EXPECT_EQ(rdb().Gettrack(QStringLiteral("-1")), QStringLiteral("0"));
    EXPECT_TRUE(rdb().isaStudent(10));
    EXPECT_FALSE(rdb().isaStudent(9));  // a family's number
    EXPECT_FALSE(rdb().isaStudent(-1));
    // None of the misses above shows a message; false, "0" or an empty text is the whole answer.
    EXPECT_TRUE(ui().messages.isEmpty());

    rdb().CloseNewData();
    // With the data closed the result is the same "0" as for an unknown account, so the message
    // and the ending program are what tell the two apart.
    EXPECT_EQ(rdb().Gettrack(QStringLiteral("10")), QStringLiteral("0"));
    EXPECT_TRUE(ui().shown(QStringLiteral("Error happened in checking track.  Trying to access record number 10.")));
    EXPECT_TRUE(a().ending());
}

TEST_F(AccountIds, PinsAreStoredExactlyAndAlone)
{
    using Result = VRN::FormSaved::Result;
    // The key is separate from the ID and goes with it into each PIN update, which lets the store
    // notice that a number now belongs to another record. A missing key would become 0 and stop
    // the test at the checks below.
    const qint64 ten = rdb().AccountKey(10).value_or(0);
    const qint64 nine = rdb().FamilyKey(9).value_or(0);
    ASSERT_GT(ten, 0);
    ASSERT_GT(nine, 0);
    // Leading zeros, a space and letters would be lost if a PIN were ever handled as a number.
    const char* pins[] = {"0042", "12 34", "ab1", "00000"};
    for (const char* pin : pins) {
        // The written list names the columns that really changed; here it must be Pin alone.
        EXPECT_EQ(rdb().PINUpdateStudent(ten, 10, QString::fromUtf8(pin), false).written, QStringList{"Pin"});
        EXPECT_EQ(students(10, QStringLiteral("Pin")).toStdString(), pin);
        EXPECT_EQ(rdb().PINUpdateFamily(nine, 9, QString::fromUtf8(pin), false).result, Result::Saved);
        EXPECT_EQ(scalar(QStringLiteral("SELECT FamilyPIN FROM Families")).toStdString(), pin);
    }
    EXPECT_EQ(students(10, QStringLiteral("Last")), QStringLiteral("Ten"));
    EXPECT_EQ(students(10, QStringLiteral("Track")), QStringLiteral("2"));
    EXPECT_EQ(members(), QStringLiteral("2:105:10:"));
    // A PIN set already stays unless replacing ("00000" counts as none); a key no record has
    // writes nothing.
    EXPECT_EQ(rdb().PINUpdateStudent(ten, 10, QStringLiteral("0042"), true).written, QStringList{"Pin"});
    // The PIN is now 0042, so with the last argument true the new one is not taken. The result is
    // still Saved, and only the empty written list shows that nothing was changed.
    const VRN::FormSaved kept = rdb().PINUpdateStudent(ten, 10, QStringLiteral("1"), true);
    EXPECT_EQ(kept.result, Result::Saved);
    EXPECT_TRUE(kept.written.isEmpty());
    EXPECT_EQ(students(10, QStringLiteral("Pin")), QStringLiteral("0042"));
    // Missing and OtherRecord differ by the number: 404 belongs to no account, while 10 exists but
    // under a key other than the one given.
    EXPECT_EQ(rdb().PINUpdateStudent(ten + 1000, 404, QStringLiteral("1"), false).result, Result::Missing);
    EXPECT_EQ(rdb().PINUpdateFamily(nine + 1000, 404, QStringLiteral("1"), false).result, Result::Missing);
    EXPECT_EQ(rdb().PINUpdateStudent(ten + 1000, 10, QStringLiteral("1"), false).result, Result::OtherRecord);
    EXPECT_TRUE(ui().messages.isEmpty());

    // A refused write is reported, never with the PIN, and changes nothing.
    failOn(QStringLiteral("UPDATE"), QStringLiteral("Students"));
    EXPECT_EQ(rdb().PINUpdateStudent(ten, 10, QStringLiteral("9999"), false).result, Result::Failed);
    EXPECT_TRUE(ui().shown(QStringLiteral("there is an error in :PINUpdateStudent"))) << ui().messages.join('|').toStdString();
    // The message may name the step that failed but must not show the PIN that was being stored.
    EXPECT_FALSE(ui().shown(QStringLiteral("9999")));
    EXPECT_EQ(students(10, QStringLiteral("Pin")), QStringLiteral("0042"));

    rdb().CloseNewData();
    EXPECT_EQ(rdb().PINUpdateFamily(nine, 9, QStringLiteral("1"), false).result, Result::Failed);
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Unable to update PIN. Program must shut down. Restart and try again."));
    EXPECT_TRUE(a().ending());
}

// Uses the fixture as it is; each account the test needs is added in the test itself.
class TeachersAndGrades : public StoreFixture {};

TEST_F(TeachersAndGrades, DistinctValuesSortedAsText)
{
    // The five accounts cover one teacher in two spellings, the same teacher twice, an empty
    // teacher (3), no teacher at all (4), and grades that sort differently as text and as numbers.
    addStudent(1, QStringLiteral("A"), QStringLiteral("a"), {{"Teacher", "smith"}, {"Grade", "10"}});
    addStudent(2, QStringLiteral("B"), QStringLiteral("b"), {{"Teacher", "Smith"}, {"Grade", "2"}});
    addStudent(3, QStringLiteral("C"), QStringLiteral("c"), {{"Teacher", ""}, {"Grade", "KG"}});
    addStudent(4, QStringLiteral("D"), QStringLiteral("d"), {{"Grade", "1"}});
    addStudent(5, QStringLiteral("E"), QStringLiteral("e"), {{"Teacher", "Smith"}, {"Grade", "1"}});
    a().Teachers = QStringList{QString(), QStringLiteral("Loaded")};
    VectorRowSink list;
    // Called twice to show that the list is filled afresh: four rows are expected afterwards, not
    // eight.
    rdb().TeacherGenerate(list);
    rdb().TeacherGenerate(list);
    // The two blank rows are account 3's empty text and account 4's missing value, which count as
    // distinct. Capitals sort before small letters, so Smith comes before smith.
    EXPECT_EQ(list.rows, (QVector<QStringList>{{""}, {""}, {"Smith"}, {"smith"}}));
    EXPECT_EQ(a().Teachers, QStringList{QString()});
    rdb().GradeGenerate(list);
    // As text, 10 comes before 2. Grade 1 is held by two accounts but listed once.
    EXPECT_EQ(list.rows, (QVector<QStringList>{{"1"}, {"10"}, {"2"}, {"KG"}}));
    VectorRowSink menu;
    rdb().TeacherGenerateSASLink(menu);
    EXPECT_EQ(menu.rows.size(), 4);

    VectorRowSink palette;
    rdb().DisplaySASLinkData(ListCondition::fixed("1 = 1"), palette);
    EXPECT_EQ(palette.rows.size(), 5);  // never the lock row
    EXPECT_EQ(palette.selected, 0);
    rdb().DisplaySASLinkData(ListCondition::fixed("Teacher = ?", {"Jones"}), palette);
    EXPECT_EQ(palette.rows.size(), 5);  // nothing matched: the list keeps its rows
    // An empty text matches account 3 only. Account 4 has no teacher value, and in SQL a
    // comparison with NULL is not true.
    rdb().DisplaySASLinkData(ListCondition::fixed("Teacher = ?", {""}), palette);
    EXPECT_EQ(palette.rows, (QVector<QStringList>{{"3", "C", "c"}}));

    EXPECT_EQ(rdb().GradeGet(QStringLiteral("3")), QStringLiteral("KG"));
    EXPECT_EQ(rdb().GradeGet(QStringLiteral("404")), QString());
    EXPECT_TRUE(ui().messages.isEmpty());
}

class LetterTemplates : public StoreFixture {
protected:
    // DBAddLetter takes no arguments but reads the subject and text from these two fields, so they
    // have to be set before the call.
    bool add(const QString& subject, const QString& body)
    {
        a().subject = subject;
        a().Letter = body;
        return rdb().DBAddLetter();
    }
};

TEST_F(LetterTemplates, ListLoadSaveAndRemove)
{
    VectorRowSink pop;
    // Without templates the call fails and the list stays empty; not even the "Choose a letter"
    // row is added.
    EXPECT_FALSE(rdb().DBLoadLetterPop(pop));
    EXPECT_TRUE(pop.rows.isEmpty());

    ASSERT_TRUE(add(QStringLiteral("Low balance"), QStringLiteral("Dear <<First>>, it's low.")));
    ASSERT_TRUE(add(QStringLiteral("Welcome"), QStringLiteral("Hello")));
    ASSERT_TRUE(add(QStringLiteral("Welcome"), QStringLiteral("Second hello")));
    // An inactive template added by SQL. It is left out of the list but still counts as a row in
    // the table.
    exec(QStringLiteral("INSERT INTO Letters (Active, Subject, Letter) VALUES ('NO', 'Old', 'x')"));
    ASSERT_TRUE(rdb().DBLoadLetterPop(pop));
    EXPECT_EQ(pop.rows, (QVector<QStringList>{{"Choose a letter"}, {"Low balance"}, {"Welcome"}, {"Welcome"}}));
    EXPECT_EQ(pop.selected, 0);

    // Two templates are called Welcome. The earlier one, ID 2, is loaded, and LetterID tells which
    // it was.
    ASSERT_TRUE(rdb().DBGetLetter(QStringLiteral("Welcome")));
    EXPECT_EQ(a().Letter, QStringLiteral("Hello"));
    EXPECT_EQ(a().LetterID.toString(), QStringLiteral("2"));
    ASSERT_TRUE(rdb().DBGetLetter(QStringLiteral("Old")));  // inactive ones load by subject
    EXPECT_EQ(a().Active, QStringLiteral("NO"));
    // The subject is matched with its case, and a miss leaves the fields of the template loaded
    // before in place.
    EXPECT_FALSE(rdb().DBGetLetter(QStringLiteral("welcome")));
    EXPECT_EQ(a().subject, QStringLiteral("Old"));

    // Saving again: the template keeps its row; one removed meanwhile is not made again.
    const QStringList loaded{QStringLiteral("Low balance"), QStringLiteral("Dear <<First>>, it's low.")};
    // The loaded texts equal what the table holds, so nothing was changed elsewhere and the save
    // goes through although it is told to ask.
    a().subject = QStringLiteral("Low balance");
    a().Letter = QStringLiteral("Changed");
    EXPECT_EQ(rdb().DBSaveLetter(QStringLiteral("1"), loaded, VRN::OnChangedElsewhere::Ask).result, VRN::FormSaved::Saved);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID || Active || Letter FROM Letters WHERE Subject = 'Low balance'")),
              QStringLiteral("1YESChanged"));
    EXPECT_EQ(rdb().DBSaveLetter(QStringLiteral("77"), loaded, VRN::OnChangedElsewhere::Ask).result,
              VRN::FormSaved::Missing);
    // Three templates added and one inactive make four; the save to ID 77 did not insert a fifth.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Letters")), 4);

    rdb().DBRemoveLetter(QStringLiteral("1"), &pop);
    EXPECT_EQ(pop.rows, (QVector<QStringList>{{"Choose a letter"}, {"Welcome"}, {"Welcome"}}));
    // Removing an unknown ID takes nothing away, and the list still has its heading and the two
    // Welcome rows.
    rdb().DBRemoveLetter(QStringLiteral("404"), &pop);
    EXPECT_EQ(pop.rows.size(), 3);
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(LetterTemplates, AFailedSaveKeepsTheOldTemplate)
{
    ASSERT_TRUE(add(QStringLiteral("Welcome"), QStringLiteral("Original")));
    failOn(QStringLiteral("UPDATE"), QStringLiteral("Letters"));
    a().subject = QStringLiteral("Welcome");
    a().Letter = QStringLiteral("Lost edit");
    EXPECT_EQ(rdb().DBSaveLetter(QStringLiteral("1"), {QStringLiteral("Welcome"), QStringLiteral("Original")},
                                 VRN::OnChangedElsewhere::Ask)
                  .result,
              VRN::FormSaved::Failed);
    EXPECT_TRUE(ui().shown(QStringLiteral("there is an error in :SaveLetter")));
    // The ID is read along with the text, to show that the failed save neither changed the row nor
    // replaced it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ID || Letter FROM Letters")), QStringLiteral("1Original"));
}

}  // namespace
