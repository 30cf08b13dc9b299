// What a restore changes is said before it changes it, in the second question ("Remove and
// Restore" or Cancel where it takes something away, "Restore" or Cancel where it does not): the
// entries a Meal restore deletes, the balances that go back, the changes of number undone, the
// history a record brought back takes; through the window's buttons.
#include "backups/restore_window_fixture.h"

namespace {

using RestoreQuestion = RestoreWindowFixture;

// A two-station day: after the backup the till took 4 lunches and 7.00 cash. A Meal restore
// with "Clear Table First" names them, by kind and with the money, before it deletes any.
TEST_F(RestoreQuestion, AMealRestoreNamesTheEntriesItWouldDelete)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"));
    const auto entry = [&](const char* type, const char* amount, int trans) {
        exec(QStringLiteral("INSERT INTO Meal (MealID, MealName, MealType, MealAmt, MealTrans, MealDate) "
                            "VALUES ('101', 'Adams, Bo', ?, ?, ?, '2026-12-15')"),
             {QString::fromLatin1(type), QString::fromLatin1(amount), trans});
    };
    entry("B", "Meal", 1);
    const QString backup = backUp(QStringLiteral("Meal"));
    for (int i = 0; i < 4; ++i)
        entry("L1", "Meal", 1);
    entry("D1", "5.00", 0);
    entry("D1", "2.00", 0);
    entry("L1", "1.25", 3);
    const QString before = dump(QStringLiteral("Meal"));

    EXPECT_EQ(click(QStringLiteral("Meal"), backup, true, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("Restoring this file with \"Clear Table First\" deletes 7 pending entries that the backup does "
                             "not hold, which no report will post then: 4 lunches, 1 a la carte sale of 1.25 and 2 "
                             "deposits of 7.00 in all."));
    EXPECT_EQ(ui().questions.last().explanation, QStringLiteral("Do you want to delete them and restore the file?"));
    EXPECT_EQ(dump(QStringLiteral("Meal")), before);

    EXPECT_EQ(click(QStringLiteral("Meal"), backup, true, {QStringLiteral("Remove and Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 1);
    // Without "Clear Table First" nothing goes: nothing to ask.
    const qsizetype asked = ui().questions.size();
    entry("L1", "Meal", 1);
    EXPECT_TRUE(click(QStringLiteral("Meal"), backup, false).startsWith(QStringLiteral("Your Tables have been restored")));
    EXPECT_EQ(ui().questions.size(), asked + 1);
}

// A History restore with "Clear Table First" names the rows posted since the backup before they
// go, by kind with their count and money, and says that the balances keep what they posted;
// Cancel changes nothing. A file that holds every stored row, or a restore that adds only, asks
// nothing more.
TEST_F(RestoreQuestion, AHistoryRestoreNamesThePostingsItWouldRemove)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("Balance"), 10.0}});
    const auto posted = [&](const char* trans, const char* amount, const char* when) {
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, Balance, MealDate, TransNumber) "
                            "VALUES (101, ?, ?, '10.00', ?, 1)"),
             {QString::fromLatin1(trans), QString::fromLatin1(amount), QString::fromLatin1(when)});
    };
    posted("L", "2.50", "2026-12-14 11:00:00");
    const QString backup = backUp(QStringLiteral("History"));
    EXPECT_EQ(click(QStringLiteral("History"), backup, true), QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(ui().questions.size(), 1) << "nothing goes that the backup does not hold";
    ui().questions.clear();

    posted("L", "2.50", "2026-12-15 11:00:00");
    posted("L", "2.50", "2026-12-16 11:00:00");
    posted("D", "10.00", "2026-12-16 07:00:00");
    posted("CT", "Jones", "2026-12-16 08:00:00");
    posted("CL", "14", "2026-12-16 08:30:00");
    // The household's row of a member's lunch, and two deposits told apart by their references.
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, Balance, AlaCarte) VALUES "
                        "(57, 'L--Jos\u00e9', '2.50', '7.50', ''), (101, 'D', '20.00', '30.00', 'QEV 4471'), "
                        "(101, 'D', '5.00', '35.00', 'CHK 1001')"));
    const QString before = dump(QStringLiteral("History")) + dump(QStringLiteral("Students"));

    EXPECT_EQ(click(QStringLiteral("History"), backup, true, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
    ASSERT_EQ(ui().questions.size(), 2);
    EXPECT_EQ(ui().questions.first().message, QStringLiteral("Are you sure you wish to Delete then Restore the History Table?"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("Restoring this file with \"Clear Table First\" removes 8 history rows that the backup does "
                             "not hold: 2 lunches of 5.00 in all, 1 deposit of 10.00, 1 class change, 1 correction of the "
                             "lunch count, 1 lunch of 2.50 charged to the family of Jos\u00e9, 1 online payment of 20.00 "
                             "and 1 deposit with a reference of 5.00. The balances keep what those rows posted: "
                             "statements and claims made from the history will no longer show them."));
    EXPECT_EQ(ui().questions.last().explanation, QStringLiteral("Do you want to remove them and restore the file?"));
    EXPECT_EQ(ui().questions.last().buttons, (QStringList{QStringLiteral("Remove and Restore"), QStringLiteral("Cancel")}));
    EXPECT_EQ(dump(QStringLiteral("History")) + dump(QStringLiteral("Students")), before);
    ui().questions.clear();

    EXPECT_EQ(click(QStringLiteral("History"), backup, true, {QStringLiteral("Remove and Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), 1);
    EXPECT_EQ(students(101, QStringLiteral("Balance")).toDouble(), 10.0) << "the balance keeps what was posted";
    ui().questions.clear();

    // Without "Clear Table First" nothing goes: nothing more to ask.
    posted("L", "2.50", "2026-12-17 11:00:00");
    EXPECT_TRUE(click(QStringLiteral("History"), backup, false).startsWith(QStringLiteral("Your Tables have been restored")));
    EXPECT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), 2);
}

// A Students restore from before a posting puts the balances back; it says how many and by how
// much, which change of number it undoes, and whose history a record brought back takes. The
// record it removes is said to go "with its photo" only when it has one.
TEST_F(RestoreQuestion, AStudentsRestoreSaysWhatGoesBack)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("Balance"), 10.0}});
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Ann"), {{QStringLiteral("Balance"), 20.0}});
    addStudent(103, QStringLiteral("Cole"), QStringLiteral("Cy"), {{QStringLiteral("Balance"), 5.0}});
    const QString backup = backUp(QStringLiteral("Students"));
    // The lunch report posted since: Ann and Cy charged; Cy renumbered; Bo deleted and his number
    // given to Di, who ate and was charged under it.
    exec(QStringLiteral("UPDATE Students SET Balance = 17.50 WHERE ID = 102"));
    exec(QStringLiteral("UPDATE Students SET Balance = 2.50 WHERE ID = 103"));
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("103"), QStringLiteral("503")));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("101")));
    addStudent(101, QStringLiteral("Dunn"), QStringLiteral("Di"), {{QStringLiteral("Balance"), -2.5}});
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount) VALUES (101, 'L', '2.50')"));
    const QString before = dump(QStringLiteral("Students"));

    EXPECT_EQ(click(QStringLiteral("Students"), backup, true, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("Restoring this file with \"Clear Table First\" removes 1 account that the backup does not "
                             "hold: 101 Dunn, Di (balance -2.50); its balance goes with it. \r\rIt adds 1 account that is "
                             "not stored now: 101 Adams, Bo (balance 10.00). \r\rIt gives 1 account the number the "
                             "backup holds it under: 503 Cole, Cy becomes 103. \r\rThe balances of 2 accounts go back to "
                             "the backup's figures, 5.00 more in all (102 Baker, Ann: 17.50 becomes 20.00; 503 Cole, Cy: "
                             "2.50 becomes 5.00); what was posted to them since stays in their history. \r\rUnder the ID 101, which "
                             "the restore takes from 101 Dunn, Di and gives to 101 Adams, Bo, the history holds 1 row: 1 "
                             "lunch of 2.50; 101 Adams, Bo will show it as its own in statements and claims."));
    EXPECT_EQ(dump(QStringLiteral("Students")), before);

    EXPECT_TRUE(click(QStringLiteral("Students"), backup, true, {QStringLiteral("Remove and Restore")})
                    .startsWith(QStringLiteral("Your Tables have been restored")));
    EXPECT_EQ(students(102, QStringLiteral("Balance")).toDouble(), 20.0);
    EXPECT_EQ(students(103, QStringLiteral("Balance")).toDouble(), 5.0);
    EXPECT_EQ(students(101, QStringLiteral("Last")), QStringLiteral("Adams"));
}

// A History restore with "Clear Table First" after Ben was renumbered, and after two children
// swapped their numbers through a spare one: every row of the backup is stored, under the
// number its child has now; nothing goes, and nothing is said to go.
TEST_F(RestoreQuestion, AHistoryRestoreAfterAChangeOfNumberRemovesNothing)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Ann"));
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Ben"));
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, TransDate) VALUES "
                        "(101, 'D', '100.00', '2026-12-14 07:00:00'), (102, 'L', '2.50', '2026-12-14 11:00:00'), "
                        "(102, 'L', '2.50', '2026-12-15 11:00:00')"));
    const QString backup = backUp(QStringLiteral("History"));
    const auto under = [&](int number) {
        return count(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = ?"), {number});
    };
    const auto restoredQuietly = [&](const char* when) {
        SCOPED_TRACE(when);
        ui().questions.clear();
        EXPECT_EQ(click(QStringLiteral("History"), backup, true), QStringLiteral("Your Tables have been restored"));
        ASSERT_EQ(ui().questions.size(), 1) << ui().questions.last().message.toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), 3);
    };

    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("102"), QStringLiteral("202")));
    restoredQuietly("a change of number");
    EXPECT_EQ(under(202), 2);
    EXPECT_EQ(under(102), 0);

    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("101"), QStringLiteral("900")));
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("202"), QStringLiteral("101")));
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("900"), QStringLiteral("202")));
    restoredQuietly("a swap");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 202 AND Trans = 'D'")), 1);
    EXPECT_EQ(under(101), 2);
}

// The office's day: a backup; Mia's Change ID 1029 -> 1129; Nora added as 1029 and her lunch
// posted; then a Students restore with "Clear Table First". Nora goes and Mia is 1029 again: the
// question names the lunch Nora leaves under 1029, which Mia's statements would show as hers.
TEST_F(RestoreQuestion, ANumberTakenBackNamesTheHistoryLeftUnderIt)
{
    addStudent(1029, QStringLiteral("OBrien"), QStringLiteral("Mia"), {{QStringLiteral("Balance"), 10.0}});
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, Balance) VALUES (1029, 'D', '10.00', '10.00')"));
    const QString backup = backUp(QStringLiteral("Students"));
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("1029"), QStringLiteral("1129")));
    addStudent(1029, QStringLiteral("Doe"), QStringLiteral("Nora"), {{QStringLiteral("Balance"), -2.5}});
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, Balance) VALUES (1029, 'L', '2.50', '-2.50')"));
    const QString before = dump(QStringLiteral("Students")) + dump(QStringLiteral("History"));

    EXPECT_EQ(click(QStringLiteral("Students"), backup, true, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("Restoring this file with \"Clear Table First\" removes 1 account that the backup does not "
                             "hold: 1029 Doe, Nora (balance -2.50); its balance goes with it. \r\rIt gives 1 account the "
                             "number the backup holds it under: 1129 OBrien, Mia becomes 1029. \r\rUnder the ID 1029, "
                             "which the restore takes from 1029 Doe, Nora and gives to 1129 OBrien, Mia, the history holds "
                             "1 row: 1 lunch of 2.50; 1129 OBrien, Mia will show it as its own in statements and claims."));
    EXPECT_EQ(dump(QStringLiteral("Students")) + dump(QStringLiteral("History")), before);

    EXPECT_TRUE(click(QStringLiteral("Students"), backup, true, {QStringLiteral("Remove and Restore")})
                    .startsWith(QStringLiteral("Your Tables have been restored")));
    EXPECT_EQ(students(1029, QStringLiteral("First")), QStringLiteral("Mia"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 1029")), 2);
}

// A household deleted by mistake after a lunch was posted to it since the backup, and a child the
// same: each comes back with the backup's balance, and the question says from what to what and
// that what was posted since stays in the history.
TEST_F(RestoreQuestion, ARecordBroughtBackSaysHowItsBalanceChanges)
{
    addFamily(57, QStringLiteral("Doe"), QStringLiteral("0"), {{QStringLiteral("Family_Amt"), 8.0}});
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("Balance"), 10.0}});
    const QString households = backUp(QStringLiteral("Families"));
    const QString accounts = backUp(QStringLiteral("Students"));
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, Balance) VALUES (57, 'L--Amy', '2.50', '5.50'), "
                        "(101, 'L', '2.50', '7.50'), (101, 'CT', 'Jones', '')"));
    exec(QStringLiteral("UPDATE Families SET Family_Amt = 5.5"));
    exec(QStringLiteral("UPDATE Students SET Balance = 7.5"));
    ASSERT_EQ(rdb().RecordGoes(VRN::Holder::Household, 57, rdb().FamilyKey(57).value_or(0), VRN::PendingOnGo::Refuse).result,
              VRN::RecordGone::Done);
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("101")));

    EXPECT_EQ(click(QStringLiteral("Families"), households, true, {QStringLiteral("Cancel")}),
              QStringLiteral("No changes were made"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It adds 1 family that is not stored now: 57 Doe (balance 8.00). \r\rThe balance of 1 family "
                             "it brings back goes back to the backup's figure, 2.50 more than the last balance its history "
                             "shows (57 Doe: 5.50 becomes 8.00); what was posted to it since stays in its history."));
    EXPECT_EQ(click(QStringLiteral("Students"), accounts, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It adds 1 account that is not stored now: 101 Adams, Bo (balance 10.00). \r\rThe balance of 1 "
                             "account it brings back goes back to the backup's figure, 2.50 more than the last balance its "
                             "history shows (101 Adams, Bo: 7.50 becomes 10.00); what was posted to it since stays in its "
                             "history."));
    EXPECT_EQ(students(101, QStringLiteral("Balance")).toDouble(), 10.0);
}

// A Summaries restore asks before it changes what the monthly summaries count: with "Clear Table
// First" it names the summary it removes and the figures it puts back over a day posted again;
// without it, a summary it adds beside one stored for the same kind and day (both are counted).
TEST_F(RestoreQuestion, ASummariesRestoreAsksBeforeItChangesARow)
{
    const auto summary = [&](const char* type, const char* date, const char* free, const char* total) {
        exec(QStringLiteral("INSERT INTO Summaries (Type, Date, Free, Total, Track) VALUES (?, ?, ?, ?, 0)"),
             {QString::fromLatin1(type), QString::fromLatin1(date), QString::fromLatin1(free), QString::fromLatin1(total)});
    };
    summary("L", "2026-12-15", "10", "40");
    summary("B", "2026-12-15", "3", "8");
    const QString backup = backUp(QStringLiteral("Summaries"));
    exec(QStringLiteral("UPDATE Summaries SET Free = '12', Total = '45' WHERE Type = 'L'"));
    summary("L", "2026-12-16", "5", "20");
    const QString before = dump(QStringLiteral("Summaries"));

    EXPECT_EQ(click(QStringLiteral("Summaries"), backup, true, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
    ASSERT_EQ(ui().questions.size(), 2);
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("Restoring this file with \"Clear Table First\" removes 1 summary that the backup does not "
                             "hold: the lunch summary of 2026-12-16. \r\rIt puts back the backup's figures of 1 summary: "
                             "the lunch summary of 2026-12-15: Free: 12 becomes 10, Total: 45 becomes 40."));
    EXPECT_EQ(ui().questions.last().buttons, (QStringList{QStringLiteral("Remove and Restore"), QStringLiteral("Cancel")}));
    EXPECT_EQ(dump(QStringLiteral("Summaries")), before);

    EXPECT_TRUE(click(QStringLiteral("Summaries"), backup, true, {QStringLiteral("Remove and Restore")})
                    .startsWith(QStringLiteral("Your Tables have been restored")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Summaries")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Total FROM Summaries WHERE Type = 'L'")), QStringLiteral("40"));

    ui().questions.clear();
    exec(QStringLiteral("UPDATE Summaries SET Total = '45' WHERE Type = 'L'"));
    EXPECT_EQ(click(QStringLiteral("Summaries"), backup, false, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It adds 1 summary that is not stored now: the lunch summary of 2026-12-15. Of them, 1 stands "
                             "beside a summary stored for the same kind and day, and the monthly summaries will count "
                             "both: the lunch summary of 2026-12-15."));
    EXPECT_EQ(ui().questions.last().buttons, (QStringList{QStringLiteral("Restore"), QStringLiteral("Cancel")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Summaries")), 2);
}

// The button says what it does: a restore that only adds a record removes nothing and says
// "Restore"; an account added while that question is open is one the backup does not hold, and the
// question asked again removes it with "Remove and Restore".
TEST_F(RestoreQuestion, TheButtonSaysWhetherTheRestoreRemovesAnything)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"));
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Ann"));
    const QString backup = backUp(QStringLiteral("Students"));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("102")));
    const QStringList restore{QStringLiteral("Restore"), QStringLiteral("Cancel")};
    const QStringList removeAndRestore{QStringLiteral("Remove and Restore"), QStringLiteral("Cancel")};

    EXPECT_EQ(click(QStringLiteral("Students"), backup, true, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
    ASSERT_EQ(ui().questions.size(), 2);
    EXPECT_EQ(ui().questions.last().buttons, restore);
    EXPECT_EQ(ui().questions.last().explanation, QStringLiteral("Do you want to restore the file?"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 102")), 0);
    ui().questions.clear();

    ui().whileAsking = [&](const platform::Question& q) {
        if (q.buttons == restore)
            addStudent(103, QStringLiteral("Cole"), QStringLiteral("Cy"));
    };
    EXPECT_TRUE(click(QStringLiteral("Students"), backup, true, {QStringLiteral("Restore"), QStringLiteral("Remove and Restore")})
                    .startsWith(QStringLiteral("Your Tables have been restored")));
    ui().whileAsking = {};
    ASSERT_EQ(ui().questions.size(), 3);
    EXPECT_EQ(ui().questions.at(1).buttons, restore);
    EXPECT_EQ(ui().questions.at(2).buttons, removeAndRestore);
    EXPECT_TRUE(ui().questions.at(2).message.contains(QStringLiteral("that the backup does not hold: 103 Cole, Cy")))
        << ui().questions.at(2).message.toStdString();
    EXPECT_EQ(students(102, QStringLiteral("Last")), QStringLiteral("Baker"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 103")), 0);
    ui().questions.clear();

    // Cancel of "Remove and Restore" changes nothing either.
    addStudent(104, QStringLiteral("Dunn"), QStringLiteral("Di"));
    const QString before = dump(QStringLiteral("Students"));
    EXPECT_EQ(click(QStringLiteral("Students"), backup, true, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
    EXPECT_EQ(ui().questions.last().buttons, removeAndRestore);
    EXPECT_EQ(dump(QStringLiteral("Students")), before);
}

}  // namespace

namespace {

// After a day of postings a dozen balances go back; a status going back is said in a sentence of
// its own before them, and the other fields by the names the Account Manager gives them, each from
// what it holds to the backup's: only the block flags that differ, never a flag text that blocks
// the same.
TEST_F(RestoreQuestion, EachKindOfChangeIsSaidApartAndStatusesBeforeBalances)
{
    for (int i = 0; i < 12; ++i)
        addStudent(101 + i, QStringLiteral("Kid"), QString(QChar('A' + i)), {{QStringLiteral("Balance"), 10.0}});
    addStudent(201, QStringLiteral("Lane"), QStringLiteral("Leo"),
               {{QStringLiteral("Status"), QStringLiteral("F")}, {QStringLiteral("Teacher"), QStringLiteral("Ames")},
                {QStringLiteral("Block_Activity"), QStringLiteral("0*0*0*0")}, {QStringLiteral("Balance"), 10.0},
                {QStringLiteral("Deposit_Total"), 10.0}});
    addStudent(202, QStringLiteral("Moss"), QStringLiteral("Mia"), {{QStringLiteral("Block_Activity"), QString()}});
    const QString backup = backUp(QStringLiteral("Students"));
    exec(QStringLiteral("UPDATE Students SET Balance = 7.50 WHERE Last = 'Kid' OR ID = 201"));
    exec(QStringLiteral("UPDATE Students SET Status = 'P1', Teacher = 'Boyd', Block_Activity = '1*0*0*0', "
                        "Extra = '14:0:1:0', Deposit_Total = 12.5 WHERE ID = 201"));
    exec(QStringLiteral("UPDATE Students SET Block_Activity = '0*0*0*0' WHERE ID = 202"));
    const QString before = dump(QStringLiteral("Students"));

    EXPECT_EQ(click(QStringLiteral("Students"), backup, true, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It puts back the backup's status of 1 account: 201 Lane, Leo: P1 becomes F. \r\rThe balances "
                             "of 13 accounts go back to the backup's figures, 32.50 more in all (101 Kid, A: 7.50 becomes "
                             "10.00; 102 Kid, B: 7.50 becomes 10.00; 103 Kid, C: 7.50 becomes 10.00; 104 Kid, D: 7.50 "
                             "becomes 10.00; 105 Kid, E: 7.50 becomes 10.00; 106 Kid, F: 7.50 becomes 10.00; 107 Kid, G: "
                             "7.50 becomes 10.00; 108 Kid, H: 7.50 becomes 10.00; 109 Kid, I: 7.50 becomes 10.00; 110 Kid, "
                             "J: 7.50 becomes 10.00; and 3 more); what was posted to them since stays in their history. "
                             "\r\rIt writes back what the backup holds in other fields of 1 account: 201 Lane, Leo: Block "
                             "Activity: Lunch becomes unblocked, Deposit Total: 12.50 becomes 10.00, the day's meal counts go back "
                             "to the backup's, Class: Boyd becomes Ames."));
    EXPECT_EQ(dump(QStringLiteral("Students")), before);
    EXPECT_TRUE(click(QStringLiteral("Students"), backup, true, {QStringLiteral("Restore")})
                    .startsWith(QStringLiteral("Your Tables have been restored")));
    EXPECT_EQ(students(201, QStringLiteral("Status")), QStringLiteral("F"));
    EXPECT_EQ(students(201, QStringLiteral("Teacher")), QStringLiteral("Ames"));

    // A household's the same way, by the Family Manager's captions.
    addFamily(57, QStringLiteral("Doe"), QStringLiteral("0"),
              {{QStringLiteral("Status"), QStringLiteral("F")}, {QStringLiteral("FamilyPIN"), QStringLiteral("12")}});
    const QString households = backUp(QStringLiteral("Families"));
    exec(QStringLiteral("UPDATE Families SET Status = 'P', FamilyPIN = '34' WHERE FamilyID = 57"));
    EXPECT_TRUE(click(QStringLiteral("Families"), households, true, {QStringLiteral("Restore")})
                    .startsWith(QStringLiteral("Your Tables have been restored")));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It puts back the backup's status of 1 family: 57 Doe: P becomes F. \r\rIt writes back what "
                             "the backup holds in other fields of 1 family: 57 Doe: PIN: 34 becomes 12."));
}

}  // namespace
