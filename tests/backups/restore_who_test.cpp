// One rule for who a row of a restored file is: in the data file that wrote it, its key; in any
// other file, or without keys, its number, the question naming each number held under other
// names; through the Backup and Restore Tables window's buttons.
#include "backups/restore_window_fixture.h"
#include "store/application_entries.h"
#include "store/restore/table_restore_file.h"

namespace {

class RestoreWho : public RestoreWindowFixture {
protected:
    // Ann Smith (101): a photo, a place in household 57's list, a Free application, a lunch pending.
    void annWithAllThatIsHers(const QString& last, bool household = true)
    {
        addStudent(101, last, QStringLiteral("Ann"), {{QStringLiteral("FamilyID"), 57}, {QStringLiteral("Status"), QStringLiteral("F")}});
        if (household)
            addFamily(57, last, QStringLiteral("1:101:"));
        else
            exec(QStringLiteral("UPDATE Families SET Students = '1:101:' WHERE FamilyID = 57"));
        exec(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (101, NULL)"));
        exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationStatus) VALUES ('101', 'F')"));
        exec(QStringLiteral("INSERT INTO Meal (MealID, MealName, MealType, MealAmt, MealTrans) "
                            "VALUES ('101', 'Smith, Ann', 'L', 'Meal', 1)"));
    }
    // Everything of Ann's is where it was.
    void annKeepsWhatIsHers(qint64 ann, int applications = 1)
    {
        EXPECT_EQ(key(101), ann);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Pictures WHERE PictureID = 101")), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 57")), QStringLiteral("1:101:"));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Application WHERE ApplicationLink = '101'")), applications);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = '101'")), 1);
    }
};

// An older backup without keys, restored with "Clear Table First" after a name was corrected
// since: the question names the number held under another name; Cancel changes nothing, and the
// restore keeps the child the same record with everything that is hers.
TEST_F(RestoreWho, AnOlderFileAfterANameCorrectionNamesTheNumberAndKeepsTheRecord)
{
    annWithAllThatIsHers(QStringLiteral("Smith"));
    const qint64 ann = key(101);
    const QString old = write(QStringLiteral("Students"), "ID\tLast\tFirst\tFamilyID\tStatus\n101\tSmyth\tAnn\t57\tF\n");
    const QString before = dump(QStringLiteral("Students")) + dump(QStringLiteral("Families"));
    EXPECT_EQ(click(QStringLiteral("Students"), old, true, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("The file does not say that this data file wrote it: its rows are matched by number, and it "
                             "holds numbers under other names than are stored now. The backup holds 101 as Smyth, Ann; "
                             "101 is now Smith, Ann. Restoring it writes the backup's rows under those numbers. \r\rIt "
                             "puts back the backup's names of 1 account: 101 Smith, Ann becomes Smyth, Ann."));
    EXPECT_EQ(dump(QStringLiteral("Students")) + dump(QStringLiteral("Families")), before);

    EXPECT_EQ(click(QStringLiteral("Students"), old, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    annKeepsWhatIsHers(ann);
    EXPECT_EQ(students(101, QStringLiteral("Last")), QStringLiteral("Smyth")) << "the office chose the backup's row";

    // A household's older row the same way: its members stay linked.
    const QString families = write(QStringLiteral("Families"), "FamilyID\tLast\tStudents\n57\tSmyth\t1:101:\n");
    EXPECT_EQ(click(QStringLiteral("Families"), families, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_TRUE(ui().questions.last().message.contains(QStringLiteral("The backup holds 57 as Smyth; 57 is now Smith.")));
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("57"));
}

// In the data file that wrote it, the key decides who a row is: a child renumbered and renamed
// since is the same child; one deleted by mistake and entered again by hand under the backup's
// number and names is the record entered, kept with her new application and photo and her lunch,
// and takes back the application her delete set apart.
TEST_F(RestoreWho, InItsOwnDataFileTheKeyDecidesAndARecordEnteredAgainByHandIsThatRecord)
{
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Bo"));
    const qint64 bo = key(102);
    annWithAllThatIsHers(QStringLiteral("Smith"));
    exec(QStringLiteral("DELETE FROM Meal"));
    const QString backup = backUp(QStringLiteral("Students"));

    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("102"), QStringLiteral("502")));
    exec(QStringLiteral("UPDATE Students SET First = 'Bob' WHERE ID = 502"));
    // Ann deleted by mistake, then entered again by hand: a key of her own.
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("101")));
    annWithAllThatIsHers(QStringLiteral("Smith"), false);
    const qint64 again = key(101);
    ASSERT_NE(again, 0);

    EXPECT_EQ(click(QStringLiteral("Students"), backup, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It puts back the backup's names of 1 account: 502 Baker, Bob becomes Baker, Bo. \r\rIt "
                             "gives 1 account the number the backup holds it under: 502 Baker, Bob becomes 102. \r\rIt "
                             "gives back what was set apart at its delete to 1 account entered again by hand, known by "
                             "number and names: 101 Smith, Ann."));
    EXPECT_EQ(key(102), bo);
    EXPECT_EQ(students(102, QStringLiteral("First")), QStringLiteral("Bo"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 502")), 0);
    annKeepsWhatIsHers(again, 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Application WHERE ApplicationLink LIKE 'Deleted%'")), 0);
    // She was given a new photo when entered again: that one stays hers, and the one her delete
    // kept apart stays apart rather than stand beside it.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Pictures WHERE PictureLink LIKE 'Deleted 101 #%'")), 1);
}

// A keyed backup of another data file: its keys reach no record here. A row under a number
// stored here is that record, named in the question; a row whose key a child deleted here once
// had takes a key of its own and none of her set-apart applications.
TEST_F(RestoreWho, AnotherDataFilesKeysReachNoRecordHere)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("Status"), QStringLiteral("F")}});
    addStudent(103, QStringLiteral("Dunn"), QStringLiteral("Ed"));
    const qint64 bo = key(101), ed = key(103);
    const QString edIdentity = students(103, QStringLiteral("Guid"));
    exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationStatus) VALUES ('103', 'F')"));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("103")));
    const QString setApart = scalar(QStringLiteral("SELECT ApplicationLink FROM Application"));
    ASSERT_EQ(setApart, ApplicationListed::deletedLink(103, ed, edIdentity));
    ASSERT_TRUE(TableRestoreFile::origin(rdb(), true).has_value());
    const QByteArray text = "rowid@00000000000000aa\tID\tLast\tFirst\tStatus\n" + QByteArray::number(bo) +
                            "\t101\tZed\tZoe\tP\n" + QByteArray::number(ed) + "\t900\tYu\tYan\tP\n";
    const QString other = write(QStringLiteral("Students"), text);

    EXPECT_EQ(click(QStringLiteral("Students"), other, true, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
    EXPECT_TRUE(ui().questions.last().message.contains(QStringLiteral("The backup holds 101 as Zed, Zoe; 101 is now Adams, Bo.")));
    EXPECT_EQ(students(101, QStringLiteral("Last")), QStringLiteral("Adams"));

    EXPECT_EQ(click(QStringLiteral("Students"), other, false),
              QStringLiteral("The file cannot be restored without \"Clear Table First\": the account ID 101 on line 2 is "
                             "stored already. Nothing was restored."));
    exec(QStringLiteral("DELETE FROM Students WHERE ID = 101"));
    EXPECT_EQ(click(QStringLiteral("Students"), other, false, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It adds 2 accounts that are not stored now: 101 Zed, Zoe (P); 900 Yu, Yan (P)."));
    EXPECT_NE(key(101), bo);
    EXPECT_NE(key(900), ed);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationLink FROM Application")), setApart);
}

// A keyed backup written before backups named their data file may be another school's, where each
// key equals the ID: a row under a stored number and key with other names is named in the
// question before it replaces the child here.
TEST_F(RestoreWho, AnOlderKeyedFileNamesANumberHeldUnderOtherNames)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"));
    const qint64 bo = key(101);
    const QString older = write(QStringLiteral("Students"),
                                "rowid\tID\tLast\tFirst\tStatus\n" + QByteArray::number(bo) + "\t101\tZed\tZoe\tP\n");
    const QString before = dump(QStringLiteral("Students"));
    EXPECT_EQ(click(QStringLiteral("Students"), older, true, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
    EXPECT_TRUE(ui().questions.last().message.contains(QStringLiteral("The backup holds 101 as Zed, Zoe; 101 is now Adams, Bo.")))
        << ui().questions.last().message.toStdString();
    EXPECT_EQ(dump(QStringLiteral("Students")), before);
}

// Numbers and keys no file row may take are refused in words, before anything changes: the lock
// row's key, a real account's move to a bulk account's number, and a household's.
TEST_F(RestoreWho, BulkAndLockRowNumbersAreRefusedInWords)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"));
    addFamily(57, QStringLiteral("Jones"), QStringLiteral("0"));
    const qint64 bo = key(101);
    const qint64 jones = rdb().FamilyKey(57).value_or(0);
    const QString lock = scalar(QStringLiteral("SELECT rowid FROM Students WHERE ID = -1"));
    const QString before = dump(QStringLiteral("Students")) + dump(QStringLiteral("Families"));
    const struct Case {
        QString table;
        QByteArray text;
        QString said;
    } cases[] = {
        {QStringLiteral("Students"), "rowid\tID\tLast\tFirst\n" + lock.toUtf8() + "\t201\tCole\tCy\n",
         QStringLiteral("The file cannot be restored: on line 2, the record key ") + lock +
             QStringLiteral(" is the key of the program's own lock row, which no restore replaces.")},
        {QStringLiteral("Students"), "rowid\tID\tLast\tFirst\n" + QByteArray::number(bo) + "\t-2\tAdams\tBo\n",
         QStringLiteral("The file cannot be restored: on line 2, it holds the account 101 Adams, Bo under -2, and the "
                        "numbers of the bulk accounts and of the lock row are never given to another account.")},
        {QStringLiteral("Families"), "rowid\tFamilyID\tLast\n" + QByteArray::number(jones) + "\t-2\tJones\n",
         QStringLiteral("The file cannot be restored: on line 2, it holds the family 57 Jones under -2, and the numbers "
                        "of the bulk accounts are never given to a family.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.constData());
        EXPECT_EQ(click(c.table, write(c.table, c.text), true), c.said + QStringLiteral(" Nothing was restored."));
        EXPECT_EQ(dump(QStringLiteral("Students")) + dump(QStringLiteral("Families")), before);
    }
}

}  // namespace
