/*
 * Drives complete runs of the meal posting and checks what each leaves in accounts, families,
 * history, summaries and pending entries. A test stores accounts and pending sales, loads them
 * into the posting's list, scripts the operator's answers and calls ContinueMealReport_Action. The
 * order matters: the run works from the list as load left it, so sales and settings such as the
 * station number come before load. A run that must change nothing is checked by comparing state()
 * from before and after. The action returns false when it refuses to start; a run that started and
 * was then rolled back still returns true, so the tests also look at MealPostError, the messages
 * and the lock.
 */
#include "meal_report_fixture.h"
#include "support/other_station.h"

namespace {

using MealPostingRun = MealReportFixture;

// Follows two accounts through every figure of a run. Account 101 goes 10.00 - 2.50 = 7.50, then -
// 0.35 for a milk = 7.15. Account 102, on reduced price, goes 1.00 - 0.40 = .60, then - 2.00 a la
// carte = -1.40. Each history row holds the balance right after its own entry, so the entries of
// one account must be charged in list order.
TEST_F(MealPostingRun, RealLunchReportChargesCountsWritesHistoryAndSummary)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}, {"Lunches", 4}});
    addStudent(102, "Roe", "Al", {{"Balance", "1.00"}, {"Status", "R"}});
    sale("101", "1");
    sale("101", "2");
    sale("102", "1");
    // The a la carte text starts with its item count, then gives letter, name and price for each
    // item. The two prices, 0.75 and 1.25, add up to the 2.00 charged.
    sale("102", "3", "2.00", "2:::A:*:Cookie:*:0.75:::B:*:Chips:*:1.25:::");
    // A breakfast sale of the same account. It must survive a lunch run, so its rowid is kept to
    // recognise it afterwards.
    const qint64 otherKind = sale("101", "1", {}, {}, "B");
    RecordingPosting p;
    load(p);
    p.FW = "2";
    p.AW = "1";
    p.GC = "3";
    // The report date chosen here, not the day of the run, is what the history, the summary and
    // Last_Transaction_Date must carry.
    p.CalendarDate1 = QDate(2026, 12, 15);
    // With deposits off, the three guests add no deposit row to Meal, and the check on pending
    // entries can expect the breakfast row alone.
    p.AutoDeposit = false;
    ASSERT_TRUE(p.ContinueMealReport_Action());

    EXPECT_TRUE(ui().shown("The Meal Report was posted successfully."));
    EXPECT_EQ(students(101, "Balance"), "7.15");
    EXPECT_EQ(students(101, "Lunches"), "5");
    EXPECT_EQ(students(101, "Milks"), "1");
    EXPECT_EQ(students(101, "Last_Transaction_Date"), "2026-12-15");
    EXPECT_EQ(students(102, "Balance"), "-1.4");
    EXPECT_EQ(students(102, "Ala_Carte"), "2");
    EXPECT_EQ(history("HistoryID, Trans, Amount, Balance, TransNumber, TransDate, Eligibility"),
              "101|L|2.50|7.50|1|2026-12-15 10:30:00|P\n"
              "101|M|0.35|7.15|2|2026-12-15 10:30:00|P\n"
              "102|L|0.40|.60|3|2026-12-15 10:30:00|R\n"
              "102|A|2.00|-1.40|4|2026-12-15 10:30:00|R");
    // Only the listed rows went; the breakfast entry stays pending.
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal WHERE MealType = 'L'"), "0");
    EXPECT_EQ(scalar("SELECT rowid FROM Meal"), QString::number(otherKind));
    // Workers join the tray counts; guests join CG only.
    EXPECT_EQ(dump("Summaries"), "L|2026-12-15 10:30:00|2|||1||1||1||||3||1|5|6|2.00|0|");
    // Entry 4 is the one that ends below zero: .60 - 2.00 = -1.40. The amount counted is that
    // entry's full 2.00, not the 1.40 owed.
    EXPECT_EQ(p.ChargedAccounts, 1);
    EXPECT_EQ(p.ChargedAmount, "2");
    // Work rows are numbered from 1 in entry order. Column 4 holds the balance after the entry and
    // column 6 the status in words.
    EXPECT_EQ(a().Work.at(4, 4), "-1.40");
    EXPECT_EQ(a().Work.at(1, 6), "Paid");
    // AlaCount is indexed by item letter, A at 0 and B at 1, and counts items rather than entries:
    // the single a la carte sale raises both.
    EXPECT_EQ(p.AlaCount[0], 1);
    EXPECT_EQ(p.AlaCount[1], 1);
    // The accounts of each status, counted as stored.
    EXPECT_EQ(QStringList({p.EnrolledP1, p.EnrolledReduced, p.EnrolledFree, p.EnrolledAdult}),
              QStringList({"1", "1", "0", "0"}));
    EXPECT_FALSE(locked());
    EXPECT_EQ(p.backups, 1);
    EXPECT_EQ(p.saves, 1);
    EXPECT_EQ(p.prints, 1);
    EXPECT_EQ(p.closes, 1);
    EXPECT_EQ(p.hides, 1);
    // The finished run clears the shared report choice and flag, so neither carries over into the
    // next report.
    EXPECT_TRUE(a().Which.isEmpty());
    EXPECT_FALSE(a().LastReportFlag);
}

TEST_F(MealPostingRun, AStoredPriceThatFailsItsCheckChargesNothingUntilItIsCorrected)
{
    // As a restore or another program could leave them: a lunch price that would credit each
    // meal, and an a la carte price that would be charged as 1.00.
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    // Preference 104 is read into RatesLunch[3], the Pay-1 lunch price, and 252 is the price of a
    // la carte item B.
    exec("UPDATE Prefs SET PValue = '-1.00' WHERE PNumber = '104'");
    exec("UPDATE Prefs SET PValue = '1e3' WHERE PNumber = '252'");
    a().GetPerfs();
    // A stored price that fails its check is loaded as empty, not as a number, so no charge can be
    // computed from it.
    EXPECT_TRUE(a().RatesLunch[3].isEmpty());
    const QString before = state();
    RecordingPosting p;
    load(p);
    // Both bad prices stop the run, although the one sale is a lunch and uses no a la carte item.
    // The message names them together, so the operator can correct them in one go.
    EXPECT_FALSE(p.ContinueMealReport_Action());
    EXPECT_EQ(ui().lastMessage(),
              "Some stored settings cannot be used:\r\r"
              "The Lunch price for Pay-1 on the Rates tab of Preferences: the stored value \"-1.00\" is negative.\r"
              "The A La Carte price of item B on the Rates tab of Preferences: the stored value \"1e3\" is not a number.\r\r"
              "Nothing is charged with a setting that cannot be used until it is corrected. Correct it in Preferences, then "
              "press CONTINUE again; nothing was posted.");
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(locked());

    exec("UPDATE Prefs SET PValue = '2.50' WHERE PNumber = '104'");
    exec("UPDATE Prefs SET PValue = '1.25' WHERE PNumber = '252'");
    // Preferences are held in memory, so the corrected values count only after they are read
    // again. The same posting object then continues with the list it already has, as the message
    // promises.
    a().GetPerfs();
    ASSERT_TRUE(p.ContinueMealReport_Action());
    EXPECT_EQ(students(101, "Balance"), "7.5");
}

TEST_F(MealPostingRun, AnEntryAddedAfterTheListWasLoadedStaysPending)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    RecordingPosting p;
    load(p);
    // Same account and same kind of sale, but stored after load. The run must remove pending
    // entries row by row from its list; a delete by meal type or account would lose this one
    // uncharged.
    const qint64 late = sale("101", "1");
    ASSERT_TRUE(p.ContinueMealReport_Action());
    EXPECT_EQ(scalar("SELECT rowid FROM Meal"), QString::number(late));
    // One lunch charged: 10.00 - 2.50. A balance of 5 would mean the late entry was charged as
    // well.
    EXPECT_EQ(students(101, "Balance"), "7.5");
}

TEST_F(MealPostingRun, TrialRunChangesNothingButReportsTheFigures)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "1.00"}, {"Status", "P1"}});
    sale("101", "1");
    sale("101", "1");
    // A trial is recognised by the report name in the shared Which, and it must be set before the
    // run.
    a().Which = "Trial Lunch";
    const QString before = state();
    RecordingPosting p;
    load(p);
    // A bulk milk count is typed in as well, so the unchanged state also shows that a trial stores
    // no deposit for it.
    p.MT = "4";
    ASSERT_TRUE(p.ContinueMealReport_Action());
    EXPECT_EQ(state(), before);
    // A trial ends with MealPostError 3, while a run that was rolled back ends with 1.
    EXPECT_EQ(a().MealPostError, 3);
    // With nothing to be written the list is not backed up, but the report file is still saved and
    // the report printed.
    EXPECT_EQ(p.backups, 0);
    EXPECT_EQ(p.saves, 1);
    EXPECT_EQ(p.prints, 1);
    // Each entry starts from the stored balance.
    EXPECT_EQ(a().Work.at(1, 4), "-1.50");
    EXPECT_EQ(a().Work.at(2, 4), "-1.50");
    // Both entries start from the stored 1.00 and end at 1.00 - 2.50 = -1.50, so the count is 2
    // although there is one account. It counts entries that end below zero, not distinct accounts.
    EXPECT_EQ(p.ChargedAccounts, 2);
    EXPECT_EQ(p.TrayQty, "2");
    EXPECT_FALSE(ui().shown("posted successfully"));
    EXPECT_FALSE(locked());
}

TEST_F(MealPostingRun, FamilyChargingWritesTwoHistoryRowsAndLowersTheFamilyBalance)
{
    // With family balances on, an account that has a FamilyID is charged to its family. The member
    // list "1:101:" is a count followed by the account numbers.
    a().FamilyBalance = true;
    addStudent(101, "Doe", "Jo", {{"Balance", "5.00"}, {"Status", "P1"}, {"FamilyID", 12}});
    addFamily(12, "Doe", "1:101:", {{"Family_Amt", "20.00"}});
    sale("101", "1");
    RecordingPosting p;
    load(p);
    ASSERT_TRUE(p.ContinueMealReport_Action());
    // The student's own 5.00 stays untouched while the lunch is still counted on the student; the
    // money comes off the family, 20.00 - 2.50 = 17.50.
    EXPECT_EQ(students(101, "Balance"), "5");
    EXPECT_EQ(students(101, "Lunches"), "1");
    EXPECT_EQ(scalar("SELECT Family_Amt FROM Families WHERE FamilyID = 12"), "17.5");
    // Both rows share transaction number 1. The student's row leaves the balance empty because
    // that balance did not move; the family's row carries the new balance, the student's first
    // name in Trans and no eligibility.
    EXPECT_EQ(history("HistoryID, Trans, Amount, Balance, TransNumber, Eligibility"),
              "101|L|2.50||1|P\n"
              "12|L--Jo|2.50|17.50|1|");
    EXPECT_EQ(a().Work.at(1, 4), "17.50");
}

// Second meals and milks of an account bill at the adult rate and count as adult meals; the
// history row keeps the account's own eligibility.
TEST_F(MealPostingRun, SecondMealsAndMilksAreBilledAsAdult)
{
    // The two flags cover meals and milks separately: three lunches and two milks give one free
    // entry of each kind, and the rest are billed.
    a().Flag2Meal = true;
    a().Flag2Milk = true;
    addStudent(101, "Doe", "Jo", {{"Balance", "20.00"}, {"Status", "F"}});
    for (int i = 0; i < 3; ++i)
        sale("101", "1");
    sale("101", "2");
    sale("101", "2");
    RecordingPosting p;
    load(p);
    ASSERT_TRUE(p.ContinueMealReport_Action());
    // The first lunch and the first milk are free; the later ones cost the adult 3.50 and 0.60.
    // That makes 20.00 - 2 x 3.50 - 0.60 = 12.40.
    EXPECT_EQ(history("Trans, Amount, Eligibility"), "L|0|F\nL|3.50|F\nL|3.50|F\nM|0|F\nM|0.60|F");
    EXPECT_EQ(p.FreeQty, "1");
    EXPECT_EQ(p.FreeAmt, "0");
    EXPECT_EQ(p.AdultQty, "2");
    EXPECT_EQ(p.AdultAmt, "7");
    EXPECT_EQ(p.TrayQty, "3");
    EXPECT_EQ(students(101, "Lunches"), "3");
    EXPECT_EQ(students(101, "Balance"), "12.4");
    // The work table, like the history, shows the account's own status even on rows billed as
    // adult.
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(a().Work.at(r, 6), "Free");
}

TEST_F(MealPostingRun, LowerCaseStatusAndP0)
{
    // The status is matched without regard to case when charging: "r2" gets the Reduced 2 price of
    // 0.45 and history eligibility R.
    addStudent(101, "Doe", "Jo", {{"Balance", "5.00"}, {"Status", "r2"}});
    addStudent(102, "Roe", "Al", {{"Balance", "5.00"}, {"Status", "P0"}});
    sale("101", "1");
    sale("102", "1");
    RecordingPosting p;
    load(p);
    ASSERT_TRUE(p.ContinueMealReport_Action());
    EXPECT_EQ(history("HistoryID, Amount, Eligibility"), "101|0.45|R\n102|2.00|P");
    EXPECT_EQ(p.R2Qty, "1");
    EXPECT_EQ(p.R2Amt, "0.45");
    // The P0 lunch at 2.00 has no status count of its own among those checked here, but it does
    // join the tray totals: 0.45 + 2.00 = 2.45.
    EXPECT_EQ(p.TrayQty, "2");
    EXPECT_EQ(p.TrayAmt, "2.45");
    // Counts that nothing was added to stay empty text rather than "0".
    for (const QString* other : {&p.FreeQty, &p.ReducedQty, &p.Pay1Qty, &p.AdultQty})
        EXPECT_TRUE(other->isEmpty());
    EXPECT_EQ(a().Work.at(1, 6), "Reduced 2");
    EXPECT_EQ(a().Work.at(2, 6), "");
    // Enrolled counts take the status as stored: "r2" is no R2.
    EXPECT_EQ(p.EnrolledR2, "0");
}

TEST_F(MealPostingRun, ExitPostProcessAtTheFifthEntryLeavesTheDataFileAsItWas)
{
    for (int id = 101; id <= 108; ++id) {
        addStudent(id, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
        sale(QString::number(id), "1");
    }
    // Refusing the history row of account 105 makes the fifth of eight entries fail, when four
    // accounts have already been charged in the same run.
    refuseInserts("History", "HistoryID", "105");
    const QString before = state();
    RecordingPosting p;
    load(p);
    ui().answers = {"Exit Post Process"};
    // The action returns true even though the operator left the run: it had started. What became
    // of it is told by MealPostError 1 and left().
    ASSERT_TRUE(p.ContinueMealReport_Action());
    EXPECT_EQ(ui().questions.size(), 1);
    // The four charges made before the failure must be undone too, not just the fifth entry.
    EXPECT_EQ(state(), before);
    EXPECT_EQ(a().MealPostError, 1);
    EXPECT_TRUE(p.left());
    EXPECT_EQ(p.closes, 1);
    EXPECT_EQ(p.saves, 0);
    EXPECT_EQ(p.prints, 0);
    EXPECT_FALSE(ui().shown("posted successfully"));
    EXPECT_FALSE(locked());
}

// The history question: Try Again writes again (ten attempts at most), Skip goes on.
TEST_F(MealPostingRun, HistoryQuestionTryAgainAndSkip)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    addStudent(102, "Roe", "Al", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    sale("102", "1");
    refuseInserts("History", "HistoryID", "101");
    RecordingPosting p;
    load(p);
    for (int i = 0; i < 10; ++i)
        ui().answers.push_back("Try Again");
    ASSERT_TRUE(p.ContinueMealReport_Action());
    // Each of the ten answers is used up by one question. After the tenth failed attempt the run
    // goes on by itself, as if Skip had been chosen, instead of asking without end.
    EXPECT_EQ(ui().questions.size(), 10);
    EXPECT_EQ(ui().questions[0].message, "I'm having trouble posting the history for account # 101");
    EXPECT_EQ(ui().questions[0].buttons, QStringList({"Try Again", "Skip", "Exit Post Process"}));
    // Account 102 keeps transaction number 2. The number follows the entry's place in the list, so
    // a history row that is missing leaves a gap.
    EXPECT_EQ(history("HistoryID, TransNumber"), "102|2");
    EXPECT_EQ(students(101, "Balance"), "7.5");
    // The account was charged without its history row: the closing message says so.
    EXPECT_FALSE(ui().shown("posted successfully"));
    EXPECT_TRUE(ui().shown("The Meal Report was posted, but 1 history row could not be written, for account # 101."));
}

// A question of the posting waits with nothing held: meanwhile another station takes the posting
// lock, holds and writes the accounts of the report, and voids an entry of it. The posting, begun
// again with the answer, charges what is pending then, and says what was taken off meanwhile.
TEST_F(MealPostingRun, APostingQuestionWaitsWithNothingHeld)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    addStudent(102, "Roe", "Al", {{"Balance", "10.00"}, {"Status", "P1"}});
    addStudent(103, "Poe", "Ed", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    sale("102", "1");
    sale("103", "1");
    refuseInserts("History", "HistoryID", "101");
    RecordingPosting p;
    load(p);
    auto other = otherStation();
    ASSERT_TRUE(other);
    // Runs while the question is open. If the posting still held its lock or an open transaction,
    // the other station's writes would be blocked here.
    ui().whileAsking = [&](const platform::Question&) {
        anotherStationWrites(*other, {{"UPDATE Students SET Phone = '555' WHERE ID IN (101, 102)", {}},
                                      {"DELETE FROM Meal WHERE MealID = '103'", {}}});
    };
    ui().answers = {"Skip"};
    ASSERT_TRUE(p.ContinueMealReport_Action());
    // The posting starts over after the answer, yet asks nothing twice: the Skip for account 101
    // is remembered across the restart.
    ASSERT_EQ(ui().questions.size(), 1);
    // 7.5 and not 5: what the first pass charged was rolled back before the question, so the
    // restart charges the lunch once.
    EXPECT_EQ(students(101, "Balance"), "7.5");
    EXPECT_EQ(students(102, "Balance"), "7.5");
    EXPECT_EQ(students(103, "Balance"), "10");
    // The phone number written meanwhile survives, so the restarted run must not put back account
    // values read before the question.
    EXPECT_EQ(students(102, "Phone"), "555");
    EXPECT_EQ(history("HistoryID"), "102");
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), "0");
    EXPECT_TRUE(ui().shown("1 entry was not charged: it was taken off the pending entries after the list was loaded"))
        << ui().messages.join('|').toStdString();
    EXPECT_TRUE(ui().shown("1 history row could not be written, for account # 101."));
}

// What the posting asks comes in the order of its entries: a history row it could not write is
// asked about before the missing account of a later entry.
TEST_F(MealPostingRun, QuestionsComeInTheOrderOfTheEntries)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    sale("999", "1");
    refuseInserts("History", "HistoryID", "101");
    RecordingPosting p;
    load(p);
    // The answers are used in order, so a changed order of questions would hand "Skip" to the
    // missing account, which offers no such button.
    ui().answers = {"Skip", "Continue"};
    ASSERT_TRUE(p.ContinueMealReport_Action());
    ASSERT_EQ(ui().questions.size(), 2);
    EXPECT_EQ(ui().questions[0].message, "I'm having trouble posting the history for account # 101");
    EXPECT_EQ(ui().questions[1].buttons, QStringList({"Continue", "Abort Report"}));
    EXPECT_TRUE(ui().questions[1].message.contains("999"));
    EXPECT_EQ(students(101, "Balance"), "7.5");
}

// Posted entries that cannot be removed from the pending list stop the run, and it is said.
TEST_F(MealPostingRun, PendingRowsThatCannotBeDeletedAreReported)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    // The delete comes after the charges of the run. If it failed and the charges stayed, the
    // entry would still be pending and be charged again by the next report, so the whole run is
    // rolled back.
    failOn("DELETE", "Meal");
    const QString before = state();
    RecordingPosting p;
    load(p);
    ASSERT_TRUE(p.ContinueMealReport_Action());
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(locked());
    EXPECT_TRUE(ui().shown("The posted entries could not be removed from the pending list, so nothing was posted."));
    // The database's own reason is shown along with the posting's explanation.
    EXPECT_TRUE(ui().shown("The database said: ") && ui().shown("refused"));
    EXPECT_FALSE(ui().shown("posted successfully"));
    EXPECT_EQ(p.prints, 0);
}

TEST_F(MealPostingRun, MissingAccountIsListedButNotChargedAndAsksContinueOrAbort)
{
    addStudent(102, "Roe", "Al", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("999", "1");
    sale("102", "1");
    RecordingPosting p;
    load(p);
    ui().answers = {"Continue"};
    ASSERT_TRUE(p.ContinueMealReport_Action());
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions[0].buttons, QStringList({"Continue", "Abort Report"}));
    EXPECT_TRUE(ui().questions[0].message.contains("999"));
    // The missing account's entry still takes number 1, so the lunch of account 102 is number 2.
    EXPECT_EQ(history("HistoryID, TransNumber"), "102|2");
    EXPECT_EQ(a().Work.at(1, 1), "999");
    EXPECT_EQ(a().Work.at(1, 6), "Not found");
    // The entry that was not charged is listed in the work table but left out of the tray count.
    EXPECT_EQ(p.TrayQty, "1");
    // After "Continue" the entry without an account leaves the pending list too, so it does not
    // come back in the next report.
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), "0");
}

TEST_F(MealPostingRun, AbortReportRollsBackReleasesTheLockAndQuits)
{
    addStudent(102, "Roe", "Al", {{"Balance", "10.00"}, {"Status", "P1"}});
    // The missing account sits between two good entries: the abort must undo the charge already
    // made for the first and never reach the third.
    sale("102", "1");
    sale("999", "1");
    sale("102", "1");
    const QString before = state();
    RecordingPosting p;
    load(p);
    ui().answers = {"Abort Report"};
    ASSERT_TRUE(p.ContinueMealReport_Action());
    EXPECT_EQ(state(), before);
    // Aborting also asks the program to quit, unlike "Exit Post Process", which leaves the
    // posting.
    EXPECT_EQ(shell().quitRequests, 1);
    EXPECT_FALSE(locked());
    EXPECT_FALSE(ui().shown("posted successfully"));
}

TEST_F(MealPostingRun, FailedSummaryRollsBackOnceAndShowsOneMessage)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    // The summary is refused after the entry has been charged, so this failure must undo finished
    // work.
    refuseInserts("Summaries", "Type", "L");
    const QString before = state();
    RecordingPosting p;
    load(p);
    ASSERT_TRUE(p.ContinueMealReport_Action());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(a().MealPostError, 1);
    // The failure is reported once, where it happens; the general warning that the report may not
    // have been posted must not follow it.
    EXPECT_EQ(ui().messages.filter("There was trouble saving the meal summary").size(), 1);
    EXPECT_FALSE(ui().shown("posted successfully"));
    EXPECT_FALSE(ui().shown("may not have been posted"));
    // No report file and no printout may exist for a posting that was rolled back, but the window
    // is still closed.
    EXPECT_EQ(p.saves, 0);
    EXPECT_EQ(p.prints, 0);
    EXPECT_EQ(p.closes, 1);
    EXPECT_FALSE(locked());
}

TEST_F(MealPostingRun, FailedListBackupPostsNothingAndReleasesTheLock)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    const QString before = state();
    RecordingPosting p;
    // The backup of the list is a condition for posting: when it fails, the run stops and frees
    // the lock it already holds.
    p.backupFails = true;
    load(p);
    ASSERT_TRUE(p.ContinueMealReport_Action());
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(locked());
    EXPECT_EQ(p.saves, 0);
    EXPECT_FALSE(ui().shown("posted successfully"));
}

// Every hand-entered count passes the one count check before anything is locked or written.
TEST_F(MealPostingRun, TypedCountsOutsideTheBoundAreRefused)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    const QString before = state();
    // Each value fails in its own way: a minus sign, letters, an exponent, a number too large for
    // a signed 64-bit integer, one too large even for 128 bits, a fraction, and 100000, one above
    // the highest count accepted.
    const QString bad[] = {"-500.00", "abc", "1e3", "12345678901234567890",
                           "1234567890123456789012345678901234567890", "2.5", "100000"};
    for (const QString& text : bad) {
        for (int field = 0; field < 3; ++field) {
            SCOPED_TRACE(text.toStdString() + " in field " + std::to_string(field));
            RecordingPosting p;
            load(p);
            (field == 0 ? p.GC : field == 1 ? p.FW : p.aQty[25]) = text;
            // The messages of earlier rounds are cleared, so exactly one message must come from
            // this value and this field.
            ui().messages.clear();
            EXPECT_FALSE(p.ContinueMealReport_Action());
            ASSERT_EQ(ui().messages.size(), 1);
            EXPECT_TRUE(ui().messages[0].startsWith("The count \"" + text + "\" of " +
                                                    (field == 0 ? "Guest Child" : field == 1 ? "Free Workers" : "a la carte row Z")))
                << ui().messages[0].toStdString();
            EXPECT_EQ(p.hides, 0);
            EXPECT_FALSE(locked());
            EXPECT_EQ(state(), before);
        }
    }
    RecordingPosting p;
    load(p);
    // The upper bound itself is accepted, and the spaces around it are dropped: the count is
    // stored as "99999".
    p.GC = " 99999 ";
    p.AutoDeposit = false;
    EXPECT_TRUE(p.ContinueMealReport_Action());
    EXPECT_EQ(p.GCQty, "99999");
}

TEST_F(MealPostingRun, RefusalsBeforeTheRunChangeNothing)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    {
        // A "*" in a worker field would shift the fields of the summary record.
        RecordingPosting p;
        load(p);
        p.PW = "2*3";
        EXPECT_FALSE(p.ContinueMealReport_Action());
        EXPECT_TRUE(ui().shown("may not hold a \"*\""));
        // The window is hidden once the run really starts, so zero hides means that the operator
        // can correct the field and press CONTINUE again.
        EXPECT_EQ(p.hides, 0);
        EXPECT_FALSE(locked());
    }
    {
        // The data file refuses the lock's write (a full disk): the database's own words, no lock message.
        failOn("UPDATE", "Students");
        const QString before = state();
        // Messages pile up across the blocks of this test, so the number shown so far is the base
        // for "exactly one more".
        const int shown = ui().messages.size();
        RecordingPosting p;
        load(p);
        EXPECT_FALSE(p.ContinueMealReport_Action());
        ASSERT_EQ(ui().messages.size(), shown + 1);
        EXPECT_TRUE(ui().lastMessage().contains("refused")) << ui().lastMessage().toStdString();
        EXPECT_FALSE(ui().shown("unable to lock"));
        EXPECT_EQ(state(), before);
        EXPECT_EQ(p.hides, 0);
        EXPECT_EQ(p.closes, 0);
        // The refusal must be lifted here, or the lock could not be taken in the blocks below.
        stopFailing("UPDATE", "Students");
    }
    {
        // A station on its own data file is never refused for a lock row left held.
        exec("UPDATE Students SET Track = -1 WHERE ID = -1");
        RecordingPosting p;
        load(p);
        ASSERT_TRUE(p.ContinueMealReport_Action());
        EXPECT_TRUE(ui().shown("The Meal Report was posted successfully."));
        EXPECT_FALSE(locked());
        EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), "0");
        // The run above used up the pending entry; the next block needs one to show that nothing
        // is posted.
        sale("101", "1");
    }
    {
        // The externals folder is gone: the lock is freed and the program ends, nothing posted.
        a().ExternalsLocation = documentsFolder() + "/Missing/";
        const QString before = state();
        RecordingPosting p;
        load(p);
        // The result is not checked; what counts is the request to quit, the free lock and the
        // unchanged data. The run ends before the list backup.
        p.ContinueMealReport_Action();
        EXPECT_TRUE(ui().shown("The program will now quit."));
        EXPECT_EQ(shell().quitRequests, 1);
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(locked());
        EXPECT_EQ(p.backups, 0);
    }
}

TEST_F(MealPostingRun, BulkRowsBecomeDepositsAndJoinTheTotals)
{
    RecordingPosting p;
    load(p);
    p.MT = "12";
    p.GC = "2";
    p.GA = "1";
    p.FW = "3";
    p.aQty[0] = "2";
    // The amount is set for row A alone, 2 x 0.75 = 1.5. Row B gets a quantity without an amount,
    // so it counts in AlaBulkQty (2 + 2 = 4) but adds no money.
    p.setBulkRowAmount(0);
    p.aQty[1] = "2";
    p.SumBulk();
    EXPECT_EQ(p.MilkAmount, "4.2");
    EXPECT_EQ(p.GuestChildAmount, "3");
    EXPECT_EQ(p.GuestAdultAmount, "4");
    EXPECT_EQ(p.AlaCarteAmount, "1.5");
    EXPECT_EQ(p.AlaBulkQty, "4");
    // The sum of the four amounts: 4.2 for 12 milks at .35, 3 for two guest children, 4 for one
    // guest adult and 1.5 a la carte.
    EXPECT_EQ(p.BulkAmt, "12.70");
    EXPECT_EQ(a().Status, "P1");
    ASSERT_TRUE(p.ContinueMealReport_Action());
    // There were no sales, so the four rows are the deposits the run itself stored, one for each
    // kind of bulk money. They carry the negative numbers -1 to -4 in place of an account and stay
    // pending after the run.
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), "4");
    EXPECT_EQ(scalar("SELECT group_concat(MealID || '=' || MealAmt || '=' || MealName, ';') FROM Meal"),
              "-1=4.2=Bulk MIlk Deposit;-2=3=Bulk Guest Child Deposit;-3=4=Bulk Guest Adult Deposit;"
              "-4=1.5=Bulk Ala Carte Deposit");
    EXPECT_EQ(p.AlaCount[0], 2);
    EXPECT_EQ(p.AlaCount[1], 2);
    EXPECT_EQ(p.MilkQty, "12");
    EXPECT_EQ(p.GCQty, "2");
    EXPECT_EQ(p.GAQty, "1");
    // The three trays are the free workers; the three guests stay in GCQty and GAQty. The tray
    // amount, however, is the guests' 3 + 4 = 7.
    EXPECT_EQ(p.TrayQty, "3");
    // The last report file holds the totals of the printout: the guests' money joined them first.
    EXPECT_EQ(p.trayAmtAtSave, "7");
    EXPECT_EQ(p.trayMilkAmtAtSave, "8.5");
    EXPECT_EQ(p.TrayAmt, "7");
}

TEST_F(MealPostingRun, TrialRunWritesNoBulkDeposits)
{
    // Written in lower case on purpose: the trial must be recognised whatever the case, or the
    // bulk milk would be stored as a deposit.
    a().Which = "trial lunch";
    RecordingPosting p;
    load(p);
    p.MT = "2";
    ASSERT_TRUE(p.ContinueMealReport_Action());
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), "0");
    EXPECT_EQ(a().MealPostError, 3);
}

TEST_F(MealPostingRun, BreakfastReport)
{
    // The meal kind is set in several places that must agree: the report name, the last report
    // number, the sale's type and the type passed to load.
    a().Which = "Breakfast Report";
    a().WhichLastReport = 2;
    addStudent(101, "Doe", "Jo", {{"Balance", "5.00"}, {"Status", "P1"}});
    sale("101", "1", {}, {}, "B");
    RecordingPosting p;
    load(p, "B");
    ASSERT_TRUE(p.ContinueMealReport_Action());
    EXPECT_EQ(history("Trans, Amount"), "B|1.25");
    EXPECT_EQ(students(101, "Breakfasts"), "1");
    EXPECT_TRUE(dump("Summaries").startsWith("B|"));
}

TEST_F(MealPostingRun, RebuildMarkedEntriesAreCountedButNotWrittenAgain)
{
    addStudent(101, "Doe", "Jo", {{"Balance", "5.00"}, {"Status", "P1"}});
    sale("101", "1");
    sale("101", "1");
    RecordingPosting p;
    load(p);
    // An "x" in column 8 marks the first entry as already written. On a rebuild it still counts as
    // a tray, but gets no second history row.
    m_list.setCell(0, 8, "x");
    p.Rebuild = true;
    ui().answers = {"No"};
    ASSERT_TRUE(p.ContinueMealReport_Action());
    EXPECT_EQ(history("TransNumber"), "2");
    EXPECT_EQ(p.TrayQty, "2");
    EXPECT_EQ(scalar("SELECT count(*) FROM Summaries"), "0");
    // The rebuild flag is cleared by the run, so the next report on the same object posts
    // normally.
    EXPECT_FALSE(p.Rebuild);
}

// ---------------------------------------------------------------------------------------------
// Summary records
// ---------------------------------------------------------------------------------------------

TEST_F(MealPostingRun, TrackRecordsFollowTheSchoolRecord)
{
    // The same counts are built into records for two stations, 0 being the master. The first
    // record is the school's; one follows for each track switched on, here 2 and 5, with its
    // number near the end.
    struct Case {
        qint64 station;
        QStringList expected;
    };
    const Case cases[] = {
        {0,
         {"L|D|1|2|||1|||||||||0|1|1|0|.00|",
          "L|D| | | | |1|0|0|0|0|0|0|0|0| | | |2| | ",
          "L|D| | | | |0|0|0|0|0|0|0|0|0| | | |5| | "}},
        {2,
         {"L|D|1|2|||1|||||||||0|1|1|0|.00|",
          "L|D|1|2|||1|0|0|0|0|0|0|0|0| | | |2| | ",
          "L|D| | | | |0|0|0|0|0|0|0|0|0| | | |5| | "}},
    };
    // The records differ in the worker fields alone: for station 2 its own track record repeats
    // the counts 1 and 2, while at the master the track records leave them blank.
    for (const Case& c : cases) {
        a().trackYesNo = true;
        a().TrackNo = QVector<qint64>(12);
        a().TrackNo[2] = 1;
        a().TrackNo[5] = 1;
        a().ActLike = c.station;
        RecordingPosting p;
        p.DateShort = "D";
        p.FW = "1";
        p.RW = "2";
        p.FreeQty = "1";
        p.MilkQty = "0";
        p.TrayQty = "1";
        p.TrayMilkQty = "1";
        // Books one free meal on track 2, which puts the 1 in that track's record and leaves a 0
        // in the record of track 5.
        p.IncEaten("f", "2");
        QStringList got = p.summaryRecords();
        // The fields of a record are joined with "*", which is why a typed worker count may not
        // contain one.
        for (QString& r : got)
            r.replace('*', '|');
        EXPECT_EQ(got, c.expected) << "station " << c.station;
    }
}

TEST_F(MealPostingRun, TracksOnAtTheMasterStoreSchoolAndTrackRecords)
{
    a().trackYesNo = true;
    a().TrackNo[1] = 1;
    addStudent(101, "Doe", "Jo", {{"Balance", "5.00"}, {"Status", "P1"}, {"Track", 1}});
    sale("101", "1");
    RecordingPosting p;
    load(p);
    ASSERT_TRUE(p.ContinueMealReport_Action());
    // One lunch gives two summary rows, the school's under track 0 and the student's under track
    // 1. Adding up all rows would count it twice.
    EXPECT_EQ(scalar("SELECT group_concat(Track || ':' || Pay1, ',') FROM Summaries"), "0:1,1:1");
}

// ---------------------------------------------------------------------------------------------
// Tallies
// ---------------------------------------------------------------------------------------------

TEST_F(MealPostingRun, TalliesOfTracksItemsAndRepeats)
{
    RecordingPosting p;
    // accuCount is indexed by status, then by track. Status case does not matter, an empty track
    // counts as 0, and the "A" entry lands under 0 although track 7 is passed.
    p.IncEaten("p1", "3");
    p.IncEaten("P0", "");
    p.IncEaten("A", "7");
    EXPECT_EQ(p.accuCount[4][3], 1);
    EXPECT_EQ(p.accuCount[0][0], 1);
    EXPECT_EQ(p.accuCount[7][0], 1);

    // Item letters may come in either case and in any order; each raises the counter at its
    // distance from A.
    p.AlaAdd("2:::B:*:Chips:*:1.25:::a:*:Cookie:*:0.75:::");
    EXPECT_EQ(p.AlaCount[1], 1);
    EXPECT_EQ(p.AlaCount[0], 1);
    EXPECT_TRUE(ui().messages.isEmpty());
    p.AlaAdd("");
    // A count past the items the text holds is said once, never once per missing item.
    p.AlaAdd("3:::C:*:Cake:*:1:::");
    EXPECT_EQ(p.AlaCount[2], 1);
    EXPECT_EQ(ui().messages.size(), 1);
    // An overstated count must end where the text ends: the one item present is counted and a
    // single message follows, not 4,999.
    p.AlaAdd("5000:::C:*:Cake:*:1:::");
    EXPECT_EQ(p.AlaCount[2], 2);
    EXPECT_EQ(ui().messages.size(), 2);
    // The two characters after Z in ASCII are valid item marks too and take the places 26 and 27.
    // The doubled backslash is a single character in the text.
    p.AlaAdd("2:::[:*:x:*:1:::\\:*:y:*:1:::");
    EXPECT_EQ(p.AlaCount[26], 1);
    EXPECT_EQ(p.AlaCount[27], 1);

    // The first call for an account records it and answers false; later calls answer true, even
    // with another account in between.
    EXPECT_FALSE(p.CheckMilkDup("101", "2"));
    EXPECT_FALSE(p.CheckMilkDup("102", "2"));
    EXPECT_TRUE(p.CheckMilkDup("101", "2"));
    EXPECT_TRUE(p.CheckMilkDup("101", "2"));
    // Accounts are compared as text, so "0101" and "101" differ. Meals are also tracked apart from
    // milks: 101 is already a repeated milk but not yet a repeated meal.
    EXPECT_FALSE(p.CheckMealDup("0101", "1"));
    EXPECT_FALSE(p.CheckMealDup("101", "1"));

    EXPECT_EQ(MealPosting::StatusCode("r2"), "Reduced 2");
    EXPECT_EQ(MealPosting::StatusCode("CG"), "");
}

// More than 4,000 entries post: the work table and the repeat checks have no fixed size. The
// accounts of 4,096 entries are read and written together; an account and a family charged on
// both sides of that stretch are charged in turn, each entry from what the one before left.
TEST_F(MealPostingRun, MoreThanFourThousandEntries)
{
    a().Flag2Meal = true;
    a().FamilyBalance = true;
    addStudent(101, "Doe", "Jo", {{"Balance", "0"}, {"Status", "F"}});
    addFamily(7, "Roe", "1:102:", {{"Family_Amt", "1000.00"}});
    addStudent(102, "Roe", "Al", {{"Balance", "5.00"}, {"Status", "P1"}, {"FamilyID", 7}});
    RecordingPosting p;
    // The rows go straight into the list instead of through sale. Account 102 comes first and
    // last, with 4,100 rows of account 101 between, so its two lunches fall more than 4,096
    // entries apart.
    m_list.addRow({"102", "Roe, Al", "Meal", "2026/12/16", "1", "0", "", "L", "", ""});
    for (int i = 0; i < 4100; ++i)
        m_list.addRow({"101", "Doe, Jo", "Meal", "2026/12/16", "1", QString::number(i + 1), "", "L", "", ""});
    m_list.addRow({"102", "Roe, Al", "Meal", "2026/12/16", "1", "4101", "", "L", "", ""});
    p.cTable = &m_list;
    p.Trans = "L";
    p.reportType = "Lunch";
    ASSERT_TRUE(p.ContinueMealReport_Action());
    EXPECT_EQ(p.TrayQty, "4102");
    // The 4,099 repeated lunches of account 101 plus the second one of account 102. Missing that
    // last one would mean the repeat check forgot what came before the stretch.
    EXPECT_EQ(p.AdultQty, "4100");
    EXPECT_EQ(a().Work.at(4100, 1), "101");
    // The first lunch free, 4,099 more at the adult 3.50; the family pays 2.50, then 3.50.
    EXPECT_EQ(students(101, "Balance"), "-14346.5");
    EXPECT_EQ(students(101, "Lunches"), "4100");
    EXPECT_EQ(students(102, "Balance"), "5");
    EXPECT_EQ(students(102, "Lunches"), "2");
    // 1000 - 2.50 - 3.50. If the second charge started from the stored balance instead of the one
    // left by the first, this would be 996.50.
    EXPECT_EQ(scalar("SELECT Family_Amt FROM Families WHERE FamilyID = 7"), "994");
    // One row for each of the 4,102 entries, plus a family row for each of the two lunches of
    // account 102.
    EXPECT_EQ(scalar("SELECT count(*) FROM History"), "4104");
    EXPECT_EQ(history("Balance", "HistoryID = 101 AND TransNumber = 4101"), "-14346.50");
    EXPECT_EQ(history("HistoryID || ':' || Trans || ':' || Balance || ':' || TransNumber",
                      "HistoryID = 7 OR HistoryID = 102"),
              "102:L::1\n7:L--Al:997.50:1\n102:L::4102\n7:L--Al:994.00:4102");
}

}  // namespace

namespace {

// A secondary station posts only its own entries; its track record carries its worker counts.
TEST_F(MealPostingRun, SecondaryStationPostsItsOwnEntriesWithTracks)
{
    a().trackYesNo = true;
    a().TrackNo[2] = 1;
    a().TrackNo[5] = 1;
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "R"}, {"Track", 5}});
    // An entry of the master, inserted directly with type L. Its type is how the station's load
    // must tell it from the station's own entries.
    exec("INSERT INTO Meal (MealType, MealID, MealAmt, MealTrans, MealDate, TransNumber) "
         "VALUES ('L', '101', 'Meal', 1, '2026/12/16', 1)");
    // The station number is set before the sale and before load, so both work as station 2.
    a().ActLike = 2;
    sale("101", "1");
    RecordingPosting p;
    load(p);
    ASSERT_EQ(m_list.rowCount(), 1);
    p.FW = "1";
    p.AutoDeposit = false;
    ASSERT_TRUE(p.ContinueMealReport_Action());
    // The master's entry is still pending after the station's run.
    EXPECT_EQ(scalar("SELECT group_concat(MealType) FROM Meal"), "L");
    // Three rows: the school's under track 0, the station's track 2 with its worker but no reduced
    // meal, and the student's track 5 with the reduced meal and a blank worker count.
    EXPECT_EQ(scalar("SELECT group_concat(Track || ':' || FW || ':' || Reduced, ',') FROM Summaries"),
              "0:1:1,2:1:0,5: :1");
}

}  // namespace

namespace {

// A report that cannot be printed leaves the committed posting in place and frees the lock.
TEST_F(MealPostingRun, AFailingPrintoutNeverUndoesACommittedPosting)
{
    // Printing can fail in two ways, by throwing or by returning false. Both come after the
    // commit, so neither may reach the code that rolls back.
    struct FailingPrint : RecordingPosting {
        bool doMealReport(qint64) override { throw std::runtime_error("printer gone"); }
    };
    struct CancelledPrint : RecordingPosting {
        bool doMealReport(qint64) override { return false; }
    };
    addStudent(101, "Doe", "Jo", {{"Balance", "10.00"}, {"Status", "P1"}});
    sale("101", "1");
    FailingPrint p;
    load(p);
    ASSERT_TRUE(p.ContinueMealReport_Action());
    EXPECT_TRUE(ui().shown("The Meal Report was posted successfully."));
    // Posted but not printed is said, with the last report file to print it from.
    EXPECT_TRUE(ui().shown("The Meal Report was posted, but it was not printed. Its last report file is "
                           "\"/reports/last.txt\"; it can be printed from the Last Report Manager."));
    EXPECT_EQ(students(101, "Balance"), "7.5");
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), "0");
    // The report file is saved before printing starts, which is what makes the later printout
    // named in the message possible.
    EXPECT_EQ(p.saves, 1);
    EXPECT_FALSE(locked());
    EXPECT_EQ(p.closes, 1);

    // A printout the operator cancelled is said the same way.
    ui().messages.clear();
    // The first run removed its pending entry, so the second needs a new one. Its charge builds on
    // the first: 7.50 - 2.50 = 5.00.
    sale("101", "1");
    CancelledPrint q;
    load(q);
    ASSERT_TRUE(q.ContinueMealReport_Action());
    EXPECT_EQ(students(101, "Balance"), "5");
    EXPECT_TRUE(ui().shown("The Meal Report was posted, but it was not printed."));
}

}  // namespace
