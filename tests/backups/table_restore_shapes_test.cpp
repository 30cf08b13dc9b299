// The restores an office makes to undo a mistake, through the Backup and Restore Tables window's
// buttons: each record back under its lasting key, what the backup does not hold taken away with
// what belongs to it (or refused while it has pending entries), posted entries not made pending
// again, nothing stored twice, and numbers stored as the program writes them.
#include "backups/backup_restore_window.h"
#include "store/application_entries.h"
#include "store/store_fixture.h"
#include "support/table_backups.h"
#include "backups/restore_window_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

namespace {

using RestoreShapes = RestoreWindowFixture;

// Bo Adams left after the backup and Di Cole was given his number: the restore puts Bo back under
// his own key and takes Di away with her photo and her family-list place (asked first); a
// deleted child brought back has her applications again; a key put back is never given again.
TEST_F(RestoreShapes, ARecordComesBackUnderItsOwnKeyAndTheOneGivenItsNumberGoesWithItsBelongings)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("Balance"), 690411.32}});
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Ann"));
    addStudent(104, QStringLiteral("East"), QStringLiteral("Flo"));
    exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationStatus) VALUES ('102', 'F')"));
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount) VALUES (104, 'D', '5.00')"));
    const qint64 bo = key(101), ann = key(102), flo = key(104);
    const QString annIdentity = students(102, QStringLiteral("Guid"));
    const QString boIdentity = students(101, QStringLiteral("Guid"));
    const QString floIdentity = students(104, QStringLiteral("Guid"));
    const QString backup = backUp(QStringLiteral("Students"));
    ASSERT_FALSE(backup.isEmpty());
    QFile file(backup);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\t690411.32\t")) << "money is written as money";

    // Since: Bo deleted and 101 given to Di, who has a photo and a place in a family list; Ann
    // deleted by mistake, her application kept apart.
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("101")));
    addStudent(101, QStringLiteral("Cole"), QStringLiteral("Di"));
    const qint64 di = key(101);
    const QString diIdentity = students(101, QStringLiteral("Guid"));
    exec(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (101, NULL)"));
    addFamily(7, QStringLiteral("Cole"), QStringLiteral("1:101:"));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("102")));
    // Flo renumbered 104 to 504, her history with her.
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("104"), QStringLiteral("504")));
    ASSERT_EQ(scalar(QStringLiteral("SELECT HistoryID FROM History")), QStringLiteral("504"));
    ASSERT_EQ(scalar(QStringLiteral("SELECT ApplicationLink FROM Application")),
              ApplicationListed::deletedLink(102, ann, annIdentity));

    const QString said = click(QStringLiteral("Students"), backup, true, {QStringLiteral("Remove and Restore")});
    ASSERT_EQ(ui().questions.size(), 2);
    EXPECT_TRUE(ui().questions.last().message.contains(QStringLiteral("removes 1 account that the backup does not hold: "
                                                                      "101 Cole, Di, with its places in family lists; "
                                                                      "its photo is kept apart, as a delete keeps it.")))
        << ui().questions.last().message.toStdString();
    const QString diApart = ApplicationListed::deletedLink(101, di, diIdentity);
    EXPECT_EQ(said, QStringLiteral("Your Tables have been restored\r\rRemoved, as the backup does not hold it: 101 Cole, "
                                   "Di; with it: 1 photo set apart as \"") +
                        diApart + QStringLiteral("\", 1 place in a family's member list taken out."));
    EXPECT_EQ(key(101), bo);
    EXPECT_EQ(key(102), ann);
    EXPECT_EQ(key(104), flo);
    EXPECT_EQ(scalar(QStringLiteral("SELECT HistoryID FROM History")), QStringLiteral("104")) << "back with her number";
    EXPECT_NE(rdb().RecordNow(VRN::AccountRef(di, 101)).result, VRN::FormSaved::Saved) << "Di is gone";
    EXPECT_EQ(rdb().NamesOfKey(false, di), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(round(Balance * 100) AS INTEGER) FROM Students WHERE ID = 101")),
              QStringLiteral("69041132"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationLink FROM Application")), QStringLiteral("102"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Pictures WHERE PictureID IS NOT NULL")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT PictureLink FROM Pictures")), diApart) << "kept for Di's record";
    EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 7")), QStringLiteral("0"));
    // The record of holders follows the restore: each number is its record's from now (Di was
    // stored past every door, so the record knows 101 only as Bo's, freed and given back).
    const struct {
        qint64 number;
        QString identity;
        bool changedHands;
    } holders[] = {{101, boIdentity, false}, {102, annIdentity, false}, {104, floIdentity, false}};
    for (const auto& h : holders) {
        const auto held = rdb().NumberHolderAt(VRN::Holder::Account, h.number, clock().now());
        ASSERT_TRUE(held);
        EXPECT_TRUE(held->known) << h.number;
        EXPECT_EQ(held->identity, h.identity) << h.number;
        EXPECT_EQ(held->numberNow, h.number);
        EXPECT_EQ(held->changedHands, h.changedHands) << h.number;
        // Recorded by the restore itself, after the delete or the renumber that freed it.
        EXPECT_EQ(scalar(QStringLiteral("SELECT Holder FROM NumberHolders WHERE Kind = 'A' AND Number = ? ORDER BY "
                                        "Since DESC, rowid DESC LIMIT 1"),
                         {h.number}),
                  h.identity)
            << h.number;
    }

    // The next account has a key of its own, above every key the restore put back.
    addStudent(103, QStringLiteral("Dunn"), QStringLiteral("Ed"));
    EXPECT_GT(key(103), std::max({bo, ann, di, flo}));

    // An older backup without keys is matched by number: the question names the number it holds
    // under other names than stored now, and the record under it stays the same record.
    exec(QStringLiteral("UPDATE Students SET Last = 'Cole', First = 'Cy' WHERE ID = 101"));
    const QString old = write(QStringLiteral("Students"), "ID\tLast\tFirst\n101\tAdams\tBo\n102\tBaker\tAnn\n103\tDunn\tEd\n104\tEast\tFlo\n");
    const qint64 ed = key(103);
    EXPECT_TRUE(click(QStringLiteral("Students"), old, true, {QStringLiteral("Restore")})
                    .startsWith(QStringLiteral("Your Tables have been restored")));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("The file does not say that this data file wrote it: its rows are matched by number, and it "
                             "holds numbers under other names than are stored now. The backup holds 101 as Adams, Bo; "
                             "101 is now Cole, Cy. Restoring it writes the backup's rows under those numbers. \r\rIt "
                             "puts back the backup's names of 1 account: 101 Cole, Cy becomes Adams, Bo. \r\rIt writes "
                             "back what the backup holds in other fields of 1 account: 101 Cole, Cy: balance 690411.32 "
                             "is emptied, as the file has no such column."));
    EXPECT_EQ(key(102), ann);
    EXPECT_EQ(key(103), ed);
    EXPECT_EQ(key(101), bo);
    EXPECT_EQ(students(101, QStringLiteral("First")), QStringLiteral("Bo"));
}

// A file of another data file carries keys that name other records here: such a row is a record
// of its own, with a key of its own, and the record that holds the key here is not touched.
TEST_F(RestoreShapes, AKeyFromAnotherDataFileNamesNoRecordHere)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"));
    const qint64 bo = key(101);
    const QByteArray text = "rowid\tID\tLast\tFirst\n" + QByteArray::number(bo) + "\t900\tZed\tZoe\n";
    EXPECT_EQ(click(QStringLiteral("Students"), write(QStringLiteral("Students"), text), false,
                    {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(key(101), bo);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Last FROM Students WHERE ID = 101")), QStringLiteral("Adams"));
    EXPECT_GT(key(900), bo);
    // With "Clear Table First" the same: Bo, whom the file does not hold, goes (asked), and Zoe
    // does not take his key.
    exec(QStringLiteral("DELETE FROM Students WHERE ID = 900"));
    EXPECT_TRUE(click(QStringLiteral("Students"), write(QStringLiteral("Students"), text), true,
                      {QStringLiteral("Remove and Restore")})
                    .startsWith(QStringLiteral("Your Tables have been restored")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 101")), 0);
    EXPECT_NE(key(900), bo);
}

// A record added since the backup with pending entries is not taken away: its lunch or its
// family's cash would go to the next holder of its number. Nothing changes and it is named.
TEST_F(RestoreShapes, ARecordAddedSinceWithPendingEntriesIsNamedAndNothingChanges)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"));
    addFamily(57, QStringLiteral("Adams"), QStringLiteral("1:101:"));
    const QString students = backUp(QStringLiteral("Students"));
    const QString families = backUp(QStringLiteral("Families"));
    addStudent(102, QStringLiteral("Cole"), QStringLiteral("Di"));
    addFamily(58, QStringLiteral("Cole"), QStringLiteral("1:102:"));
    exec(QStringLiteral("INSERT INTO Meal (MealID, MealType, MealAmt, MealTrans) VALUES ('102', 'L', 'Meal', 1)"));
    exec(QStringLiteral("INSERT INTO Meal (MealID, MealType, MealAmt, MealTrans) VALUES ('F58', 'D', '20.00', 0)"));
    const QString before = dump(QStringLiteral("Students")) + dump(QStringLiteral("Families"));
    const std::optional<QString> mark = rdb().RestoreMark();
    EXPECT_EQ(click(QStringLiteral("Students"), students, true),
              QStringLiteral("The file cannot be restored with \"Clear Table First\": the backup does not hold the account "
                             "102 Cole, Di, added since, with pending entries that a restore would leave to the next "
                             "holder of its number. Post or delete those entries first. Nothing was restored."));
    EXPECT_EQ(click(QStringLiteral("Families"), families, true),
              QStringLiteral("The file cannot be restored with \"Clear Table First\": the backup does not hold the family "
                             "58 Cole, added since, with pending entries that a restore would leave to the next holder of "
                             "its number. Post or delete those entries first. Nothing was restored."));
    EXPECT_EQ(dump(QStringLiteral("Students")) + dump(QStringLiteral("Families")), before);
    EXPECT_FALSE(rdb().RestoredSince(QStringLiteral("Students"), mark));
    // Cancelled at the question of what it removes, it changes nothing either.
    exec(QStringLiteral("DELETE FROM Meal"));
    EXPECT_EQ(click(QStringLiteral("Students"), students, true, {QStringLiteral("Cancel")}),
              QStringLiteral("No changes were made"));
    EXPECT_EQ(dump(QStringLiteral("Students")) + dump(QStringLiteral("Families")), before);
}

// A household an older file kept in several rows loses one of them only: its number stays, and
// its pending entries with it, so they do not stop the restore.
TEST_F(RestoreShapes, AHouseholdKeptInSeveralRowsKeepsItsPendingEntriesWhenOneRowGoes)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("FamilyID"), 57}});
    addFamily(57, QStringLiteral("Adams"), QStringLiteral("1:101:"));
    addFamily(57, QStringLiteral("Adams"), QStringLiteral("0"));
    exec(QStringLiteral("INSERT INTO Meal (MealID, MealType, MealAmt, MealTrans) VALUES ('F57', 'D', '20.00', 0)"));
    const QString said = click(QStringLiteral("Families"),
                               write(QStringLiteral("Families"), "FamilyID\tLast\tStudents\n57\tAdams\t1:101:\n"), true,
                               {QStringLiteral("Remove and Restore")});
    EXPECT_TRUE(said.startsWith(QStringLiteral("Your Tables have been restored"))) << said.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 57")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MealID FROM Meal")), QStringLiteral("F57"));
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("57"));
}

// Undoing a mistaken Clear Meal Table from a backup made before a report: what the report posted
// is left out and named, the rest is pending again under its own key; the account numbers a file
// writes otherwise ("0101", " 101", "F057") are stored as the program writes them.
TEST_F(RestoreShapes, PostedEntriesStayPostedAndNumbersAreStoredAsTheProgramWritesThem)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"));
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Ann"));
    exec(QStringLiteral("INSERT INTO Meal (MealID, MealName, MealType, MealAmt, MealTrans, MealDate, TransNumber) "
                        "VALUES ('101', 'Adams, Bo', 'L', 'Meal', 1, '2026-12-15', 1)"));
    exec(QStringLiteral("INSERT INTO Meal (MealID, MealName, MealType, MealAmt, MealTrans, MealDate, TransNumber) "
                        "VALUES ('102', 'Baker, Ann', 'L', 'Meal', 1, '2026-12-15', 2)"));
    const qint64 annEntry = scalar(QStringLiteral("SELECT rowid FROM Meal WHERE MealID = '102'")).toLongLong();
    const QString backup = backUp(QStringLiteral("Meal"));
    // The lunch report posted Bo's lunch; then the table was cleared by mistake.
    exec(QStringLiteral("DELETE FROM Meal WHERE MealID = '101'"));
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, MealDate) VALUES (101, 'L', '2.50', '2026-12-15')"));
    exec(QStringLiteral("DELETE FROM Meal"));

    EXPECT_EQ(click(QStringLiteral("Meal"), backup, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored\r\r1 entry was posted since the backup and was not put back "
                             "among the pending entries: # 101 Adams, Bo of 2026-12-15, a lunch."));
    EXPECT_EQ(dump(QStringLiteral("Meal")).count(QLatin1Char('\n')), 0) << dump(QStringLiteral("Meal")).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT rowid FROM Meal WHERE MealID = '102'")).toLongLong(), annEntry);

    const QString written = write(QStringLiteral("Meal"), "MealID\tMealType\tMealAmt\tMealTrans\n0101\tL\tMeal\t1\n 102\tB\tMeal\t1\n"
                                                          "F057\tD\t5.00\t0\n");
    EXPECT_TRUE(click(QStringLiteral("Meal"), written, false, {QStringLiteral("Restore")})
                    .startsWith(QStringLiteral("Your Tables have been restored")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID IN ('101', '102', 'F57')")), 4);
}

// Without "Clear Table First" nothing is stored twice: a family number stored already, or twice in
// the file, is refused by name; a pending entry, a summary or a history row stored already value
// for value is left out and counted. A restore that only added rows is no restore of a record.
TEST_F(RestoreShapes, NothingIsStoredTwice)
{
    addFamily(57, QStringLiteral("Adams"), QStringLiteral("0:"));
    exec(QStringLiteral("INSERT INTO Summaries (Type, Date, Free, Track) VALUES ('L', '2026-12-15', '4', 0)"));
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, MealDate) VALUES (57, 'D', '5.00', '2026-12-15')"));
    const QString families = backUp(QStringLiteral("Families"));
    const QString summaries = backUp(QStringLiteral("Summaries"));
    const QString history = backUp(QStringLiteral("History"));
    const std::optional<QString> mark = rdb().RestoreMark();
    const QString before = dump(QStringLiteral("Families"));

    EXPECT_EQ(click(QStringLiteral("Families"), families, false),
              QStringLiteral("The file cannot be restored without \"Clear Table First\": the family number 57 on line 2 is "
                             "stored already. Nothing was restored."));
    const QString twice = write(QStringLiteral("Families"), "FamilyID\tLast\n60\tCole\n61\tDunn\n60\tCole\n");
    for (const bool clearFirst : {true, false})
        EXPECT_EQ(click(QStringLiteral("Families"), twice, clearFirst),
                  QStringLiteral("The file cannot be restored: lines 2 and 4 both hold the family number 60, and a number "
                                 "names one family only. Nothing was restored."));
    EXPECT_EQ(dump(QStringLiteral("Families")), before);

    const QString said = QStringLiteral("Your Tables have been restored\r\r1 row of the file was stored already and was "
                                        "not added again.");
    EXPECT_EQ(click(QStringLiteral("Summaries"), summaries, false), said);
    EXPECT_EQ(click(QStringLiteral("History"), history, false), said);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Summaries")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), 1);

    // A new family added from a file changes no family a window holds.
    const QString added = write(QStringLiteral("Families"), "FamilyID\tLast\n62\tEast\n");
    EXPECT_EQ(click(QStringLiteral("Families"), added, false, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_FALSE(rdb().RestoredSince(QStringLiteral("Families"), mark));
}

// What a file cannot mean is refused in words before anything changes: a column named twice, a
// bulk account twice, a key or an identity twice or not one (also beside a number that names
// another record).
TEST_F(RestoreShapes, AFileThatNamesSomethingTwiceIsRefusedInWords)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"));
    const QString before = dump(QStringLiteral("Students"));
    const struct Case {
        QByteArray text;
        QString said;
    } cases[] = {
        {"ID\tLast\tlast\n201\tCole\tCole\n",
         QStringLiteral("The file cannot be restored: its first line names the column \"last\" twice, and a row holds one "
                        "value for each column.")},
        {"ID\tLast\n-2\tBulk\n-2\tBulk\n",
         QStringLiteral("The file cannot be restored: lines 2 and 3 both hold the account ID -2, and an ID names one "
                        "account only.")},
        {"rowid\tID\tLast\n5\t201\tCole\n5\t202\tDunn\n",
         QStringLiteral("The file cannot be restored: lines 2 and 3 both hold the record key 5, and a key names one "
                        "record only.")},
        {"rowid\tID\tLast\nx\t201\tCole\n",
         QStringLiteral("The file cannot be restored: on line 2, the rowid \"x\" is not a record key (a whole number "
                        "from 1 up).")},
        {"ID\tLast\tFamilyID\tFamilyID.rowid\n201\tCole\t57\t5:6\n",
         QStringLiteral("The file cannot be restored: on line 2, the FamilyID.rowid \"5:6\" is not a record key.")},
        {"ID\tLast\tFamilyID.rowid\tFamilyID.rowid\n201\tCole\t5\t5\n",
         QStringLiteral("The file cannot be restored: its first line names the column \"FamilyID.rowid\" twice, and a "
                        "row holds one value for each column.")},
        {"ID\tLast\tGuid\n201\tCole\tABC\n",
         QStringLiteral("The file cannot be restored: on line 2, the Guid \"ABC\" is not a record identity (32 of the "
                        "characters 0-9 and a-f).")},
        {"ID\tLast\tGuid\n201\tCole\t" + QByteArray(32, 'a') + "\n202\tDunn\t" + QByteArray(32, 'a') + "\n",
         QStringLiteral("The file cannot be restored: lines 2 and 3 both hold the record identity ") + QString(32, 'a') +
             QStringLiteral(", and an identity names one record only.")},
        {"ID\tLast\tFamilyID\tFamilyID.Guid\n201\tCole\t57\t" + QByteArray(32, 'a') + ":\n",
         QStringLiteral("The file cannot be restored: on line 2, the FamilyID.Guid \"") + QString(32, 'a') +
             QStringLiteral(":\" is not a record identity (32 of the characters 0-9 and a-f).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.constData());
        EXPECT_EQ(click(QStringLiteral("Students"), write(QStringLiteral("Students"), c.text), true),
                  c.said + QStringLiteral(" Nothing was restored."));
        EXPECT_EQ(ui().messages.size(), 1);
        EXPECT_EQ(dump(QStringLiteral("Students")), before);
    }
}

// The restore count in the lock row starts again rather than run past what a number holds, and
// still tells a window that a restore came.
TEST_F(RestoreShapes, TheRestoreCountNeverOverflows)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"));
    exec(QStringLiteral("UPDATE Students SET Note = 'students=9223372036854775807' WHERE ID = -1"));
    const std::optional<QString> mark = rdb().RestoreMark();
    const QString backup = backUp(QStringLiteral("Students"));
    exec(QStringLiteral("UPDATE Students SET First = 'Bob' WHERE ID = 101"));
    EXPECT_EQ(click(QStringLiteral("Students"), backup, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Note FROM Students WHERE ID = -1")), QStringLiteral("students=1"));
    EXPECT_TRUE(rdb().RestoredSince(QStringLiteral("Students"), mark));
}

// The rows a restore stores together are still told one by one when the table refuses one: the
// bad record is named after the good ones before it, and nothing of the restore stays.
TEST_F(RestoreShapes, ARowRefusedAmongRowsStoredTogetherIsNamedAndNothingStays)
{
    for (int id = 101; id <= 104; ++id)
        addStudent(id, QStringLiteral("Kid%1").arg(id), QStringLiteral("Ann"));
    const QString backup = backUp(QStringLiteral("Students"));
    exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
    const QString before = dump(QStringLiteral("Students"));
    refuseInserts(QStringLiteral("Students"), QStringLiteral("ID"), QStringLiteral("103"));
    BackupRestore& w = BackupRestore::instance();
    w.ClearFirst->setChecked(true);
    ui().answers = {QStringLiteral("Restore Table"), QStringLiteral("Restore")};
    ui().fileAnswers.push_back(backup);
    w.StudentsRestore->click();
    EXPECT_TRUE(ui().shown(QStringLiteral("This error happened after 2 good records. The bad record was:\r\r")))
        << ui().messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(ui().messages.filter(QStringLiteral("The bad record was:")).value(0).contains(QStringLiteral("\t103\tKid103\t")));
    EXPECT_EQ(dump(QStringLiteral("Students")), before);
}

}  // namespace

namespace {

// The four entries made after the breakfast report and backed up with the Meal table, then
// cleared by mistake, come back as pending: the history rows of the same day are other entries'.
// A backup whose identity cell of a pending entry was emptied in a spreadsheet does not add that
// entry a second time.
TEST_F(RestoreShapes, AnEntryIsPostedSinceTheBackupOnlyWhenItsOwnPostingIsInTheHistory)
{
    addStudent(101, QStringLiteral("Cole"), QStringLiteral("Cy"));
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Ann"));
    addStudent(103, QStringLiteral("Adams"), QStringLiteral("Bo"));
    const QString lunchTime = QStringLiteral("2026-12-15 11:00:00");
    const QString day = QStringLiteral("2026/12/15");
    // What the breakfast report and the morning's reports posted, each row with its entry's identity.
    const QString posted = QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, MealDate, EntryGuid) VALUES ");
    exec(posted + "(101, 'M', '0.35', '" + lunchTime + "', '00000000000000000000000000000001')");
    exec(posted + "(101, 'A', '1.25', '" + lunchTime + "', '00000000000000000000000000000002')");
    exec(posted + "(102, 'L', '2.50', '" + lunchTime + "', '00000000000000000000000000000003')");
    exec(posted + "(103, 'D', '20.00', '" + day + "', '00000000000000000000000000000004')");
    const QString pending =
        QStringLiteral("INSERT INTO Meal (MealID, MealName, MealType, MealAmt, MealTrans, MealDate, TransNumber) VALUES ");
    exec(pending + "('101', 'Cole, Cy', 'L', 'Milk', 2, '" + lunchTime + "', 5)");
    exec(pending + "('101', 'Cole, Cy', 'L', '2.00', 3, '" + lunchTime + "', 6)");
    exec(pending + "('102', 'Baker, Ann', 'L', 'Meal', 1, '" + lunchTime + "', 7)");
    exec(pending + "('103', 'Adams, Bo', 'D', '20.00', 0, '" + day + "', 0)");
    const QString backup = backUp(QStringLiteral("Meal"));
    for (const bool clearFirst : {true, false}) {
        SCOPED_TRACE(clearFirst ? "Clear Table First" : "added");
        exec(QStringLiteral("DELETE FROM Meal"));  // a mistaken Clear Pending
        EXPECT_EQ(click(QStringLiteral("Meal"), backup, clearFirst, {QStringLiteral("Restore")}),
                  QStringLiteral("Your Tables have been restored"));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 4);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = '103' AND MealAmt = '20.00'")), 1);
    }

    // The identity cell of Ann's lunch emptied: still pending, it is not added again.
    QFile f(backup);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    f.close();
    const qsizetype guid = lines.value(0).split(QLatin1Char('\t')).indexOf(QStringLiteral("Guid"));
    ASSERT_GE(guid, 0);
    for (QString& line : lines) {
        QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.contains(QStringLiteral("Baker, Ann"))) {
            cells[guid].clear();
            line = cells.join(QLatin1Char('\t'));
        }
    }
    const QString emptied = write(QStringLiteral("Meal"), lines.join(QLatin1Char('\n')).toUtf8());
    const QString said = click(QStringLiteral("Meal"), emptied, false);
    EXPECT_TRUE(said.contains(QStringLiteral("4 rows of the file were stored already"))) << said.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = '102'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 4);
}

// A History restore checks each row's entry identity as the program gives them, or none: one
// upper-cased, padded or of any other form is refused in words, naming the line, before anything
// changes (a posting stored under it would be taken for none and charged again); the backup the
// program wrote restores, rows without an identity included.
TEST_F(RestoreShapes, AHistoryRowsEntryIdentityIsOneTheProgramGivesOrNone)
{
    const QString identity = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString posted = QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, MealDate, EntryGuid) VALUES ");
    exec(posted + "(101, 'L', '2.50', '2026-12-15 11:00:00', '" + identity + "')");
    exec(posted + "(101, 'D', '5.00', '2026/12/15', NULL)");
    const QString backup = backUp(QStringLiteral("History"));
    QFile f(backup);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    f.close();
    ASSERT_TRUE(text.contains(identity));
    const QString before = dump(QStringLiteral("History"));
    const QString edits[] = {identity.toUpper(), QStringLiteral(" ") + identity, QString(32, QLatin1Char('A')),
                             identity.left(31)};
    for (const QString& edit : edits) {
        SCOPED_TRACE(edit.toStdString());
        const QString edited = write(QStringLiteral("History"), QString(text).replace(identity, edit).toUtf8());
        const QString said = click(QStringLiteral("History"), edited, true);
        EXPECT_TRUE(said.startsWith(QStringLiteral("The file cannot be restored: on line 2, the EntryGuid \"") + edit +
                                    QStringLiteral("\" is not an entry identity (32 of the characters 0-9 and a-f).")))
            << said.toStdString();
        EXPECT_EQ(dump(QStringLiteral("History")), before);
    }
    exec(QStringLiteral("DELETE FROM History"));
    const QString said = click(QStringLiteral("History"), backup, true, {QStringLiteral("Restore")});
    EXPECT_FALSE(said.contains(QStringLiteral("cannot be restored"))) << said.toStdString();
    EXPECT_EQ(dump(QStringLiteral("History")), before);
}

}  // namespace
