// The second question is the plan's whole difference from what is stored now: each record's
// status, names, household and balance where the restore changes them, the records it removes
// with their balances, the entries it adds, more and less apart; nothing changes that it did not
// show, Cancel changes nothing. Through the Backup and Restore Tables window's buttons.
#include "backups/restore_window_fixture.h"
#include "support/lost_server.h"

namespace {

using RestoreDifference = RestoreWindowFixture;

// The program's own keyed backup, restored after a day of office work: Leo given a Free
// application, Ann's name corrected to Forster, Amy moved to household 60, Cy's balance posted.
TEST_F(RestoreDifference, TheOwnBackupNamesEveryStatusNameHouseholdAndBalanceItPutsBack)
{
    addFamily(57, QStringLiteral("Doe"), QStringLiteral("1:103:"));
    addFamily(60, QStringLiteral("Eve"), QStringLiteral("0"));
    addStudent(101, QStringLiteral("Lane"), QStringLiteral("Leo"), {{QStringLiteral("Status"), QStringLiteral("P1")}});
    addStudent(102, QStringLiteral("Foster"), QStringLiteral("Ann"), {{QStringLiteral("Status"), QStringLiteral("P1")}});
    addStudent(103, QStringLiteral("Doe"), QStringLiteral("Amy"), {{QStringLiteral("FamilyID"), 57}});
    addStudent(104, QStringLiteral("Cole"), QStringLiteral("Cy"), {{QStringLiteral("Balance"), 12.5}});
    const QString backup = backUp(QStringLiteral("Students"));
    exec(QStringLiteral("UPDATE Students SET Status = 'F' WHERE ID = 101"));
    exec(QStringLiteral("UPDATE Students SET Last = 'Forster' WHERE ID = 102"));
    exec(QStringLiteral("UPDATE Students SET FamilyID = 60 WHERE ID = 103"));
    ASSERT_TRUE(rdb().ListOnlyIn(103, 60));
    exec(QStringLiteral("UPDATE Students SET Balance = 10 WHERE ID = 104"));
    const QString since = dump(QStringLiteral("Students")) + dump(QStringLiteral("Families"));

    EXPECT_EQ(click(QStringLiteral("Students"), backup, true, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It puts back the backup's status of 1 account: 101 Lane, Leo: F becomes P1. \r\rIt puts "
                             "back the backup's names of 1 account: 102 Forster, Ann becomes Foster, Ann. \r\rIt changes "
                             "the family of 1 account: Amy Doe goes back from family 60 to family 57. \r\rThe balance of "
                             "1 account goes back to the backup's figure, 2.50 more (104 Cole, Cy: 10.00 becomes 12.50); "
                             "what was posted to it since stays in its history."));
    EXPECT_EQ(ui().questions.last().explanation, QStringLiteral("Do you want to restore the file?"));
    EXPECT_EQ(dump(QStringLiteral("Students")) + dump(QStringLiteral("Families")), since);

    EXPECT_EQ(click(QStringLiteral("Students"), backup, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(students(101, QStringLiteral("Status")), QStringLiteral("P1"));
    EXPECT_EQ(students(102, QStringLiteral("Last")), QStringLiteral("Foster"));
    EXPECT_EQ(students(103, QStringLiteral("FamilyID")), QStringLiteral("57"));
    // Restored again, it changes nothing and asks nothing.
    const qsizetype asked = ui().questions.size();
    EXPECT_EQ(click(QStringLiteral("Students"), backup, true), QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(ui().questions.size(), asked + 1);

    // Leo deleted by mistake, his Free application kept apart: he comes back as the backup holds
    // him, and the question says so; a record's own history under its number is no one else's.
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount) VALUES (101, 'L', '2.50')"));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("101")));
    EXPECT_EQ(click(QStringLiteral("Students"), backup, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It adds 1 account that is not stored now: 101 Lane, Leo (P1)."));
}

// Balances that go up and down are told apart, never as a sum that hides them; a Families
// restore that removes households says their balances go with them.
TEST_F(RestoreDifference, MoreAndLessAreToldApartAndARemovedHouseholdsBalanceGoesWithIt)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("Balance"), 10.0}});
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Ann"), {{QStringLiteral("Balance"), 20.0}});
    addStudent(103, QStringLiteral("Cole"), QStringLiteral("Cy"), {{QStringLiteral("Balance"), 5.0}});
    addFamily(57, QStringLiteral("Doe"), QStringLiteral("0"), {{QStringLiteral("Family_Amt"), 30.0}});
    const QString accounts = backUp(QStringLiteral("Students"));
    const QString households = backUp(QStringLiteral("Families"));
    exec(QStringLiteral("UPDATE Students SET Balance = 15 WHERE ID = 101"));
    exec(QStringLiteral("UPDATE Students SET Balance = 17.5 WHERE ID = 102"));
    exec(QStringLiteral("UPDATE Students SET Balance = 2.5 WHERE ID = 103"));
    EXPECT_EQ(click(QStringLiteral("Students"), accounts, true, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
    EXPECT_TRUE(ui().questions.last().message.contains(
        QStringLiteral("The balances of 3 accounts go back to the backup's figures: 2 go up by 5.00 in all, 1 goes "
                       "down by 5.00 (101 Adams, Bo: 15.00 becomes 10.00; 102 Baker, Ann: 17.50 becomes 20.00; 103 "
                       "Cole, Cy: 2.50 becomes 5.00); what was posted to them since stays in their history.")))
        << ui().questions.last().message.toStdString();

    addFamily(61, QStringLiteral("Gray"), QStringLiteral("0"), {{QStringLiteral("Family_Amt"), 15.0}});
    addFamily(62, QStringLiteral("Hall"), QStringLiteral("0"), {{QStringLiteral("Family_Amt"), -4.0}});
    exec(QStringLiteral("UPDATE Families SET Family_Amt = 12.5 WHERE FamilyID = 57"));
    EXPECT_EQ(click(QStringLiteral("Families"), households, true, {QStringLiteral("Remove and Restore")}),
              QStringLiteral("Your Tables have been restored\r\rRemoved, as the backup does not hold them: 61 Gray; 62 "
                             "Hall."));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("Restoring this file with \"Clear Table First\" removes 2 families that the backup does not "
                             "hold: 61 Gray (balance 15.00); 62 Hall (balance -4.00); their balances go with them. \r\rThe "
                             "balance of 1 family goes back to the backup's figure, 17.50 more (57 Doe: 12.50 becomes "
                             "30.00); what was posted to it since stays in its history."));
    EXPECT_EQ(ui().questions.last().explanation, QStringLiteral("Do you want to remove them and restore the file?"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families")), 1);
}

// A Meal restore names the entries it adds by kind and money before it adds them, and the entry
// it leaves out, so that the office can enter it again.
TEST_F(RestoreDifference, AMealRestoreNamesTheEntriesItAddsAndLeavesOutByKindAndMoney)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"));
    addStudent(104, QStringLiteral("Dunn"), QStringLiteral("Ed"));
    for (const auto& [id, name, type, amount, trans] :
         {std::tuple{"101", "Adams, Bo", "L1", "Meal", 1}, std::tuple{"101", "Adams, Bo", "D1", "20.00", 0},
          std::tuple{"104", "Dunn, Ed", "D1", "15.00", 0}})
        exec(QStringLiteral("INSERT INTO Meal (MealID, MealName, MealType, MealAmt, MealTrans, MealDate) "
                            "VALUES (?, ?, ?, ?, ?, '2026-12-15')"),
             {QString::fromLatin1(id), QString::fromLatin1(name), QString::fromLatin1(type), QString::fromLatin1(amount), trans});
    const QString backup = backUp(QStringLiteral("Meal"));
    exec(QStringLiteral("DELETE FROM Meal"));
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("104")));
    EXPECT_EQ(click(QStringLiteral("Meal"), backup, false, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored\r\r1 entry was left out, as the account or family it names is "
                             "not the one the backup named: # 104 Dunn, Ed of 2026-12-15, a deposit of 15.00 (its account "
                             "is no longer stored)."));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("It adds pending entries that are not stored now, which the next reports post: 1 lunch and 1 "
                             "deposit of 20.00."));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 2);
}

// The office corrected a child's household in the file (57 to 58) and left the key beside it:
// the number names another household than the key, and the question says which one it follows,
// though the restore changes nothing else.
TEST_F(RestoreDifference, ANumberAndTheKeyBesideItThatNameTwoRecordsAreSaid)
{
    addFamily(57, QStringLiteral("Doe"), QStringLiteral("1:101:"));
    addFamily(58, QStringLiteral("Smith"), QStringLiteral("0"));
    addStudent(101, QStringLiteral("Doe"), QStringLiteral("Amy"), {{QStringLiteral("FamilyID"), 57}, {QStringLiteral("Balance"), 1.0}});
    QFile f(backUp(QStringLiteral("Students")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    const QStringList head = text.section(QLatin1Char('\n'), 0, 0).split(QLatin1Char('\t'));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringList cells = lines.at(i).split(QLatin1Char('\t'));
        if (cells.size() == head.size() && cells.at(head.indexOf(QStringLiteral("ID"))) == QLatin1String("101")) {
            cells[head.indexOf(QStringLiteral("FamilyID"))] = QStringLiteral("58");
        }
        lines[i] = cells.join(QLatin1Char('\t'));
    }
    const QString corrected = write(QStringLiteral("Students"), lines.join(QLatin1Char('\n')).toUtf8());
    EXPECT_EQ(click(QStringLiteral("Students"), corrected, true, {QStringLiteral("Cancel")}), QStringLiteral("No changes were made"));
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("The file names a record by a number that another record holds now, and says beside it "
                             "which record it means; the restore follows the record it means: 101 Doe, Amy names family "
                             "58 Smith by number but means family 57 Doe."));
}

// What changes while the question is open, at this station or another, is seen: the plan is
// made again after the answer, and the question asked again with what it shows now.
TEST_F(RestoreDifference, AChangeWhileTheQuestionIsOpenIsAskedAgain)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("Balance"), 10.0}});
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Ann"), {{QStringLiteral("Balance"), 20.0}});
    const QString backup = backUp(QStringLiteral("Students"));
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "another connection" : "this station");
        exec(QStringLiteral("UPDATE Students SET Balance = 5 WHERE ID = 101"));
        bool changed = false;
        ui().whileAsking = [&](const platform::Question& q) {
            if (changed || q.buttons.contains(QStringLiteral("Restore Table")))
                return;
            changed = true;
            const QString sql = QStringLiteral("UPDATE Students SET Balance = 17.5 WHERE ID = 102");
            if (elsewhere)
                atAnotherStation({sql});
            else
                exec(sql);
        };
        EXPECT_EQ(click(QStringLiteral("Students"), backup, true,
                        {QStringLiteral("Restore"), QStringLiteral("Restore")}),
                  QStringLiteral("Your Tables have been restored"));
        ui().whileAsking = {};
        ASSERT_EQ(ui().questions.size(), 3);
        EXPECT_EQ(ui().questions.last().message,
                  QStringLiteral("The balances of 2 accounts go back to the backup's figures, 7.50 more in all (101 "
                                 "Adams, Bo: 5.00 becomes 10.00; 102 Baker, Ann: 17.50 becomes 20.00); what was posted to "
                                 "them since stays in their history."));
        EXPECT_EQ(students(102, QStringLiteral("Balance")).toDouble(), 20.0);
        ui().questions.clear();
    }
}

// A server lost in the middle of the restore's change (its session ended while it writes the
// rows): the restore is not done, and the loss is said once, with no report of a failure after
// it, also once Retry has connected again.
TEST_F(RestoreDifference, ARestoreCutByALostServerSaysTheLossOnce)
{
    if (!onServer())
        GTEST_SKIP() << "a data file is never lost";
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"), {{QStringLiteral("Balance"), 10.0}});
    const QString backup = backUp(QStringLiteral("Students"));
    exec(QStringLiteral("UPDATE Students SET Balance = 5 WHERE ID = 101"));
    exec(QStringLiteral("CREATE FUNCTION lose_session() RETURNS trigger AS $$ BEGIN PERFORM "
                        "pg_terminate_backend(pg_backend_pid()); RETURN NEW; END $$ LANGUAGE plpgsql"));
    exec(QStringLiteral("CREATE TRIGGER lose_session BEFORE UPDATE ON Students FOR EACH ROW WHEN (NEW.ID > 0) EXECUTE FUNCTION lose_session()"));
    BackupRestore& w = BackupRestore::instance();
    w.ClearFirst->setChecked(true);
    ui().messages.clear();
    ui().answers = {QStringLiteral("Restore Table"), QStringLiteral("Restore"), QStringLiteral("Retry")};
    ui().fileAnswers.push_back(backup);
    w.StudentsRestore->click();
    qsizetype told = 0;
    for (const platform::Question& q : ui().questions)
        told += q.message.contains(App::lostConnectionText()) ? 1 : 0;
    for (const QString& m : ui().messages)
        told += m.contains(App::lostConnectionText()) ? 1 : 0;
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(QStringLiteral(" | ")).toStdString();
    exec(QStringLiteral("DROP TRIGGER lose_session ON Students"));
    EXPECT_EQ(students(101, QStringLiteral("Balance")).toDouble(), 5.0);
}

}  // namespace
