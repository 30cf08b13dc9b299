// The numbers inside a restored row name the records they named at the backup: a pending entry
// goes to its own child whatever number she has now, a child's household and a household's
// members are the same ones by key, and what names a record gone is left out or unlinked and
// named; through the Backup and Restore Tables window's buttons.
#include "backups/restore_window_fixture.h"

namespace {

class RestoreReferences : public RestoreWindowFixture {
protected:
    void entry(const QString& account, const QString& name, const QString& type, const QString& amount, int trans,
               int number)
    {
        exec(QStringLiteral("INSERT INTO Meal (MealID, MealName, MealType, MealAmt, MealTrans, MealDate, TransNumber) "
                            "VALUES (?, ?, ?, ?, ?, '2026-12-15', ?)"),
             {account, name, type, amount, trans, number});
    }
    // The pending entries as "MealID MealName MealAmt", in entry-number order.
    QString pending()
    {
        QVector<QStringList> rows;
        EXPECT_TRUE(rdb().RBData->selectTexts(
            QStringLiteral("SELECT MealID, MealName, MealAmt FROM Meal ORDER BY TransNumber"), {}, rows));
        QStringList entries;
        for (const QStringList& r : std::as_const(rows))
            entries << r.join(QLatin1Char(' '));
        return entries.join(QStringLiteral("; "));
    }
    qint64 familyKey(qint64 id) { return rdb().FamilyKey(id).value_or(0); }
};

// Undoing a mistaken Clear Meal Table after a day of office work: Bo renumbered and his number
// given to Di, Ann and Cy swapped, Ed deleted, Flo's lunch posted and then Flo renumbered. Each
// entry goes to its own child under the number she has now; Ed's is left out and named; Flo's
// posted lunch is found under her new number and stays posted.
TEST_F(RestoreReferences, AMealRestoreCreditsEachEntryToTheChildItWasFor)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"));
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Ann"));
    addStudent(103, QStringLiteral("Cole"), QStringLiteral("Cy"));
    addStudent(104, QStringLiteral("Dunn"), QStringLiteral("Ed"));
    addStudent(105, QStringLiteral("East"), QStringLiteral("Flo"));
    entry(QStringLiteral("101"), QStringLiteral("Adams, Bo"), QStringLiteral("D"), QStringLiteral("20.00"), 0, 1);
    entry(QStringLiteral("102"), QStringLiteral("Baker, Ann"), QStringLiteral("L"), QStringLiteral("Meal"), 1, 2);
    entry(QStringLiteral("103"), QStringLiteral("Cole, Cy"), QStringLiteral("L"), QStringLiteral("Meal"), 1, 3);
    entry(QStringLiteral("104"), QStringLiteral("Dunn, Ed"), QStringLiteral("L"), QStringLiteral("Meal"), 1, 4);
    entry(QStringLiteral("105"), QStringLiteral("East, Flo"), QStringLiteral("L"), QStringLiteral("Meal"), 1, 5);
    const QString backup = backUp(QStringLiteral("Meal"));
    ASSERT_FALSE(backup.isEmpty());

    // Flo's lunch posted, then the table cleared by mistake; the office's changes since.
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, MealDate) VALUES (105, 'L', '2.50', '2026-12-15')"));
    exec(QStringLiteral("DELETE FROM Meal"));
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("101"), QStringLiteral("501")));
    addStudent(101, QStringLiteral("Cole"), QStringLiteral("Di"));
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("102"), QStringLiteral("900")));
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("103"), QStringLiteral("102")));
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("900"), QStringLiteral("103")));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("104")));
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("105"), QStringLiteral("505")));

    for (const bool clearFirst : {true, false}) {
        SCOPED_TRACE(clearFirst);
        exec(QStringLiteral("DELETE FROM Meal"));
        EXPECT_EQ(click(QStringLiteral("Meal"), backup, clearFirst, {QStringLiteral("Restore")}),
                  QStringLiteral("Your Tables have been restored\r\r1 entry was posted since the backup and was not put "
                                 "back among the pending entries: # 505 East, Flo of 2026-12-15, a lunch.\r1 entry was "
                                 "left out, as the account or family it names is not the one the backup named: # 104 Dunn, "
                                 "Ed of 2026-12-15, a lunch (its account is no longer stored)."));
        // Each number that another child holds now is said before, with the child it goes to.
        EXPECT_EQ(ui().questions.last().message,
                  QStringLiteral("The file names records by numbers that other records hold now, and says beside each "
                                 "which record it means; the restore follows the records they mean: # 101 Adams, Bo of "
                                 "2026-12-15 names 101 Cole, Di by number but means 501 Adams, Bo; # 102 Baker, Ann of "
                                 "2026-12-15 names 102 Cole, Cy by number but means 103 Baker, Ann; # 103 Cole, Cy of "
                                 "2026-12-15 names 103 Baker, Ann by number but means 102 Cole, Cy. \r\rIt adds pending "
                                 "entries that are not "
                                 "stored now, which the next reports post: 2 lunches and 1 deposit of 20.00."));
        EXPECT_EQ(pending(), QStringLiteral("501 Adams, Bo 20.00; 103 Baker, Ann Meal; 102 Cole, Cy Meal"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = '101'")), 0) << "nothing goes to Di";
}

// An older Meal file, without keys: an entry whose name is not the name of the one who holds
// its number now is left out and named, and not stored a second time under the child's new number.
TEST_F(RestoreReferences, AnOlderMealFileLeavesOutAnEntryWhoseNumberIsNowAnothers)
{
    addStudent(501, QStringLiteral("Adams"), QStringLiteral("Bo"));
    addStudent(101, QStringLiteral("Cole"), QStringLiteral("Di"));
    entry(QStringLiteral("501"), QStringLiteral("Adams, Bo"), QStringLiteral("D"), QStringLiteral("20.00"), 0, 1);
    const QString old = write(QStringLiteral("Meal"),
                              "MealID\tMealName\tMealType\tMealAmt\tMealTrans\tMealDate\tTransNumber\n"
                              "101\tAdams, Bo\tD\t20.00\t0\t2026-12-15\t1\n"
                              "101\tCole, Di\tL\tMeal\t1\t2026-12-15\t2\n");
    EXPECT_EQ(click(QStringLiteral("Meal"), old, false, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored\r\r1 entry was left out, as the account or family it names "
                             "is not the one the backup named: # 101 Adams, Bo of 2026-12-15, a deposit of 20.00 (101 is "
                             "now Cole, Di)."));
    EXPECT_EQ(pending(), QStringLiteral("501 Adams, Bo 20.00; 101 Cole, Di Meal"));
}

// An older Meal file after Ed's account was deleted puts his lunch back under 104, which no
// account holds: the question names it, as the next Add under 104 would.
TEST_F(RestoreReferences, AnOlderMealFileNamesAnEntryUnderANumberNoAccountHolds)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"));
    addStudent(104, QStringLiteral("Dunn"), QStringLiteral("Ed"));
    const QString old = write(QStringLiteral("Meal"),
                              "MealID\tMealName\tMealType\tMealAmt\tMealTrans\tMealDate\tTransNumber\n"
                              "101\tAdams, Bo\tL\tMeal\t1\t2026-12-15\t1\n"
                              "104\tDunn, Ed\tL\tMeal\t1\t2026-12-15\t2\n");
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("104")));
    EXPECT_EQ(click(QStringLiteral("Meal"), old, false, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It adds pending entries that are not stored now, which the next reports post: 2 lunches. "
                             "\r\rOf them, 1 entry names a number that no account or family holds now, which no report "
                             "posts until the number is given again, and then to the record given it: # 104 Dunn, Ed of "
                             "2026-12-15, a lunch."));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 0);
}

// A Students restore after the child's household was deleted and its number given to a new
// household: she is not linked to the new one (it would pay her lunches), and that is named.
// A household renumbered since is the one she names, under its number now.
TEST_F(RestoreReferences, AChildsHouseholdIsTheOneSheNamedAtTheBackup)
{
    addFamily(57, QStringLiteral("Jones"), QStringLiteral("1:101:"));
    addFamily(58, QStringLiteral("Kemp"), QStringLiteral("1:102:"));
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("FamilyID"), 57}});
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Ann"), {{QStringLiteral("FamilyID"), 58}});
    const QString backup = backUp(QStringLiteral("Students"));

    const VRN::RecordGone gone =
        rdb().RecordGoes(VRN::Holder::Household, 57, familyKey(57), VRN::PendingOnGo::Refuse);
    ASSERT_EQ(gone.result, VRN::RecordGone::Done);
    addFamily(57, QStringLiteral("Smith"), QStringLiteral("0"));
    ASSERT_TRUE(rdb().NumberMoves(VRN::Holder::Household, 58, 68, familyKey(58)));
    ASSERT_EQ(students(102, QStringLiteral("FamilyID")), QStringLiteral("68"));
    exec(QStringLiteral("UPDATE Students SET FamilyID = 57 WHERE ID = 101"));  // a wrong link, to be undone

    EXPECT_EQ(click(QStringLiteral("Students"), backup, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored\r\rUnlinked, as the family the backup names is not stored "
                             "here: 101 Adams, Bo from family 57."));
    EXPECT_EQ(ui().questions.last().message, QStringLiteral("It changes the family of 1 account: Bo Adams leaves family 57."));
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("0"));
    EXPECT_EQ(students(102, QStringLiteral("FamilyID")), QStringLiteral("68"));
}

// A Families restore after a member's Change ID and her old number given to a new child: the
// household lists her under her number now, not the new child; a member deleted since is taken
// out of the list and named.
TEST_F(RestoreReferences, AHouseholdsMembersAreTheOnesItListedAtTheBackup)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("FamilyID"), 57}});
    addStudent(102, QStringLiteral("Adams"), QStringLiteral("Ann"), {{QStringLiteral("FamilyID"), 57}});
    addFamily(57, QStringLiteral("Adams"), QStringLiteral("2:101:102:"));
    const QString backup = backUp(QStringLiteral("Families"));

    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("102"), QStringLiteral("202")));
    addStudent(102, QStringLiteral("Cole"), QStringLiteral("Di"));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("101")));
    exec(QStringLiteral("UPDATE Families SET Students = '1:999:' WHERE FamilyID = 57"));

    EXPECT_EQ(click(QStringLiteral("Families"), backup, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored\r\rTaken out of the member lists, as the account the backup "
                             "names is not stored here: 101 from family 57 Adams."));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("The file names a record by a number that another record holds now, and says beside it "
                             "which record it means; the restore follows the record it means: family 57 Adams names 102 "
                             "Cole, Di by number but means 202 Adams, Ann. \r\rIt changes the family of 1 account: Ann Adams is put back in "
                             "the list of family 57."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 57")), QStringLiteral("1:202:"));
}

// Accounts and families share one number space: a Students restore that would bring back account
// 57 while a household holds 57, or a Families restore the reverse, is refused in words and
// changes nothing.
TEST_F(RestoreReferences, NoRestoredRecordTakesANumberTheOtherKindHolds)
{
    addStudent(57, QStringLiteral("Adams"), QStringLiteral("Bo"));
    addFamily(58, QStringLiteral("Baker"), QStringLiteral("0"));
    const QString students = backUp(QStringLiteral("Students"));
    const QString families = backUp(QStringLiteral("Families"));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("57")));
    ASSERT_EQ(rdb().RecordGoes(VRN::Holder::Household, 58, familyKey(58), VRN::PendingOnGo::Refuse).result,
              VRN::RecordGone::Done);
    addFamily(57, QStringLiteral("Jones"), QStringLiteral("0"));
    addStudent(58, QStringLiteral("Cole"), QStringLiteral("Di"));
    const QString before = dump(QStringLiteral("Students")) + dump(QStringLiteral("Families"));
    for (const bool clearFirst : {true, false}) {
        EXPECT_EQ(click(QStringLiteral("Students"), students, clearFirst),
                  QStringLiteral("The file cannot be restored: the account ID 57 on line 3 is held by the family 57 "
                                 "Jones, and accounts and families share one number space. Nothing was restored."));
        EXPECT_EQ(click(QStringLiteral("Families"), families, clearFirst),
                  QStringLiteral("The file cannot be restored: the family number 58 on line 2 is held by the account "
                                 "58 Cole, Di, and accounts and families share one number space. Nothing was restored."));
    }
    EXPECT_EQ(dump(QStringLiteral("Students")) + dump(QStringLiteral("Families")), before);
}

// A restore is the undo of a mistaken delete: a child brought back stands again in her
// household's list (and in no other), and a household brought back has its members linked to it
// again, a member who names another household now included, as its restored list says; each
// change of family is asked first.
TEST_F(RestoreReferences, ARecordBroughtBackStandsWhereItStood)
{
    addFamily(57, QStringLiteral("Jones"), QStringLiteral("2:101:104:"));
    addFamily(58, QStringLiteral("Kemp"), QStringLiteral("2:102:103:"));
    addFamily(59, QStringLiteral("Lund"), QStringLiteral("0"));
    addStudent(101, QStringLiteral("Jones"), QStringLiteral("Bo"), {{QStringLiteral("FamilyID"), 57}});
    addStudent(104, QStringLiteral("Jones"), QStringLiteral("Eve"), {{QStringLiteral("FamilyID"), 57}});
    addStudent(102, QStringLiteral("Kemp"), QStringLiteral("Ann"), {{QStringLiteral("FamilyID"), 58}});
    addStudent(103, QStringLiteral("Kemp"), QStringLiteral("Cy"), {{QStringLiteral("FamilyID"), 58}});
    const QString accounts = backUp(QStringLiteral("Students"));
    const QString households = backUp(QStringLiteral("Families"));

    // Bo and Eve deleted by mistake, a list place left under Eve's number; household 58 deleted
    // by mistake.
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("101")));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("104")));
    exec(QStringLiteral("UPDATE Families SET Students = '1:104:' WHERE FamilyID = 59"));
    ASSERT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 57")), QStringLiteral("0"));
    ASSERT_EQ(rdb().RecordGoes(VRN::Holder::Household, 58, familyKey(58), VRN::PendingOnGo::Refuse).result,
              VRN::RecordGone::Done);
    ASSERT_EQ(students(102, QStringLiteral("FamilyID")), QStringLiteral("0"));

    EXPECT_EQ(click(QStringLiteral("Students"), accounts, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored\r\rUnlinked, as the family the backup names is not stored "
                             "here: 102 Kemp, Ann from family 58; 103 Kemp, Cy from family 58."));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It adds 2 accounts that are not stored now: 101 Jones, Bo (family 57); 104 Jones, Eve "
                             "(family 57). \r\rIt changes the family of 1 account: Eve Jones leaves the list of family 59."));
    // Eve's row names household 57 by its key: she stands in its list, and in that one only.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 57")), QStringLiteral("2:101:104:"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 59")), QStringLiteral("0"));
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("57"));

    // Then Cy joined household 59; household 58 comes back with Ann and Cy, as it listed them.
    exec(QStringLiteral("UPDATE Students SET FamilyID = 59 WHERE ID = 103"));
    EXPECT_EQ(click(QStringLiteral("Families"), households, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It adds 1 family that is not stored now: 58 Kemp. \r\rIt changes the family of 2 accounts: "
                             "Ann Kemp goes back to family 58; Cy Kemp goes back from family 59 to family 58."));
    EXPECT_EQ(students(102, QStringLiteral("FamilyID")), QStringLiteral("58"));
    EXPECT_EQ(students(103, QStringLiteral("FamilyID")), QStringLiteral("58"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 58")), QStringLiteral("2:102:103:"));
}

// An older file tells no record by key, and its rows still decide: a child it brings back stands
// in the list of the household her row names, a household it brings back links the members its
// list names; both are asked first.
TEST_F(RestoreReferences, AnOlderFilesRecordsStandWhereTheirRowsSay)
{
    addFamily(57, QStringLiteral("Jones"), QStringLiteral("0"));
    addStudent(102, QStringLiteral("Kemp"), QStringLiteral("Ann"));
    EXPECT_EQ(click(QStringLiteral("Students"), write(QStringLiteral("Students"), "ID\tLast\tFirst\tFamilyID\n101\tJones\tBo\t57\n"),
                    false, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It adds 1 account that is not stored now: 101 Jones, Bo (family 57)."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 57")), QStringLiteral("1:101:"));
    EXPECT_EQ(click(QStringLiteral("Families"), write(QStringLiteral("Families"), "FamilyID\tLast\tStudents\n58\tKemp\t1:102:\n"),
                    false, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It adds 1 family that is not stored now: 58 Kemp. \r\rIt changes the family of 1 account: "
                             "Ann Kemp is linked to family 58."));
    EXPECT_EQ(students(102, QStringLiteral("FamilyID")), QStringLiteral("58"));
}

// An older Families file after Amy Doe (101) and Cy Cole (103) swapped their numbers: its lists
// name the numbers as they were. Cy, under 101 now, is linked to his own household Cole, whose
// name is his: the Doe list's 101 is plainly not him, and he is not linked into it; the question
// says what happens in words true of a file that cannot say whom it meant.
TEST_F(RestoreReferences, AnOlderFamiliesFileAfterASwapLinksNoChildIntoAnotherHousehold)
{
    addFamily(57, QStringLiteral("Doe"), QStringLiteral("1:101:"));
    addFamily(58, QStringLiteral("Cole"), QStringLiteral("1:103:"));
    addFamily(59, QStringLiteral("Eto"), QStringLiteral("0"));
    addStudent(101, QStringLiteral("Doe"), QStringLiteral("Amy"), {{QStringLiteral("FamilyID"), 57}});
    addStudent(103, QStringLiteral("Cole"), QStringLiteral("Cy"), {{QStringLiteral("FamilyID"), 58}});
    addStudent(105, QStringLiteral("Eto"), QStringLiteral("Dee"));
    const QString old = write(QStringLiteral("Families"), "FamilyID\tLast\tStudents\n57\tDoe\t1:101:\n"
                                                          "58\tCole\t1:103:\n59\tEto\t1:105:\n");
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("101"), QStringLiteral("900")));
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("103"), QStringLiteral("101")));
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("900"), QStringLiteral("103")));

    EXPECT_EQ(click(QStringLiteral("Families"), old, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored\r\rTaken out of the member lists, as no account under the "
                             "number is the one the backup names: 101 from family 57 Doe; 103 from family 58 Cole."));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It changes the family of 1 account: Dee Eto is linked to family 59."));
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("58"));
    EXPECT_EQ(students(103, QStringLiteral("FamilyID")), QStringLiteral("57"));
    EXPECT_EQ(students(105, QStringLiteral("FamilyID")), QStringLiteral("59"));
}

}  // namespace
