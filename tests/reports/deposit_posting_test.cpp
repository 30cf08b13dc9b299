// The deposit report run on a real data file: posting, trial, leaving, retries, files, printout.
#include "reports/deposit_report_fixture.h"
#include "support/other_station.h"
#include "support/pdf_pages.h"

#include <gtest/gtest.h>

TEST_F(DepositReportFixture, RealRunCreditsAccountsWritesHistorySummaryAndFiles)
{
    a().FamilyBalance = true;
    pend(QStringLiteral("1001"), QStringLiteral("10.00"), QStringLiteral("CHK 101"));
    pend(QStringLiteral("F57"), QStringLiteral("20.00"));
    pend(QStringLiteral("f57"), QStringLiteral("2.50"));
    pend(QStringLiteral("-5"), QStringLiteral("3.00"));
    pend(QStringLiteral("1001"), QStringLiteral("1.25"));
    RecordingDepositPosting p;
    a().RDB->DepLoadReport(list);
    // Stored after the list was loaded: not listed, so not posted and not removed.
    const qint64 late = pend(QStringLiteral("1003"), QStringLiteral("7.00"));

    ASSERT_TRUE(run(p));

    EXPECT_TRUE(p.committed());
    EXPECT_EQ(a().MealPostError, 0);
    EXPECT_EQ(balance(1001), QStringLiteral("16.75"));
    EXPECT_EQ(familyBalance(57), QStringLiteral("62.5"));
    EXPECT_EQ(scalar("SELECT group_concat(CAST(rowid AS TEXT)) FROM (SELECT rowid FROM Meal ORDER BY rowid) AS m"), QString::number(late));
    // One row per credited account entry; the bulk "-5" has none. Family rows carry 57 for F57 and f57.
    auto h = a().RDB->RBData->select(QStringLiteral(
        "SELECT HistoryID, Trans, Amount, Balance, TransDate, MealDate, AlaCarte, TransNumber, Eligibility "
        "FROM History ORDER BY rowid"));
    QStringList rows;
    for (h->moveFirst(); !h->eof(); h->moveNext()) {
        QStringList c;
        for (int i = 0; i < 9; ++i)
            c << h->text(i);
        rows << c.join('|');
    }
    EXPECT_EQ(rows, (QStringList{"1001|D|10.00|15.50|2026-12-01 10:30:00|2026-12-15 09:00:00|CHK 101|0|",
                                 "57|D|20.00|60.00|2026-12-01 10:30:00|2026-12-15 09:00:00||0|",
                                 "57|D|2.50|62.50|2026-12-01 10:30:00|2026-12-15 09:00:00||0|",
                                 "1001|D|1.25|16.75|2026-12-01 10:30:00|2026-12-15 09:00:00||0|"}));
    // Totals: P1 student 11.25, family of status F 22.50, milk tickets 3, all 36.75.
    EXPECT_EQ(p.summaryRecord(), QStringLiteral("D*2026-12-01* * * * *22.5***11.25******3*0*36.75*0**"));
    EXPECT_EQ(scalar("SELECT Type || '|' || Date || '|' || Free || '|' || Pay1 || '|' || Milk || '|' || Total FROM "
                     "Summaries"),
              QStringLiteral("D|2026-12-01|22.5|11.25|3|36.75"));
    EXPECT_TRUE(ui().shown(QStringLiteral("The deposit report was posted successfully.")));
    EXPECT_EQ(p.closes, 1);
    EXPECT_EQ(p.hides, 1);

    // The list backup: header and one line per listed row, "D" for a real run.
    const QStringList backups = filesIn(QStringLiteral("RptBackup"));
    ASSERT_EQ(backups, QStringList{QStringLiteral("Deposit-2026-12-16 10_30_00.txt")});
    const QStringList backup = lines(a().ExternalsLocation + QStringLiteral("RptBackup/") + backups[0]);
    ASSERT_EQ(backup.size(), 6);
    EXPECT_EQ(backup[0], QStringLiteral("mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte"));
    EXPECT_EQ(backup[1], QStringLiteral("10.00\t1001\tName 1001\t0\tD\t2026-12-15 09:00:00\t1\tCHK 101"));
    EXPECT_EQ(backup[2].section('\t', 1, 1), QStringLiteral("F57"));

    // The last deposit report file: 17 lines and four per entry.
    const QStringList report = lines(a().ExternalsLocation + QStringLiteral("Deposit/2026-12-01 10_30_00"));
    ASSERT_EQ(report.size(), 17 + 4 * 5);
    EXPECT_EQ(report[0], QStringLiteral("2026-12-16"));
    EXPECT_EQ(report[3], QStringLiteral("Deposit"));
    EXPECT_EQ(report[4], QStringLiteral("22.5"));
    EXPECT_EQ(report[5], QString());
    EXPECT_EQ(report[15], QStringLiteral("36.75"));
    EXPECT_EQ(report[16], QStringLiteral("5"));
    EXPECT_EQ(report.mid(17, 8), (QStringList{"1001", "Name 1001", "10.00", "15.50", "57", "Name F57", "20.00", "60.00"}));
    EXPECT_EQ(report.mid(29, 4), (QStringList{"-5", "Name -5", "3.00", ""}));
}

TEST_F(DepositReportFixture, TrialChangesNothingAndStillPrintsAndSaves)
{
    a().Which = QStringLiteral("Trial");
    pend(QStringLiteral("1001"), QStringLiteral("10.00"));
    pend(QStringLiteral("1001"), QStringLiteral("5.00"));
    const QString before = state();
    RecordingDepositPosting p;

    ASSERT_TRUE(run(p));

    EXPECT_EQ(state(), before);
    EXPECT_EQ(a().MealPostError, 3);
    EXPECT_FALSE(p.committed());
    EXPECT_FALSE(ui().shown(QStringLiteral("posted successfully")));
    const QStringList report = lines(a().ExternalsLocation + QStringLiteral("Deposit/2026-12-01 10_30_00"));
    ASSERT_EQ(report.size(), 25);
    EXPECT_EQ(report[3], QStringLiteral("Trial"));
    // Each trial row shows the stored balance plus its own amount only.
    EXPECT_EQ(NumericValue(report[20]), 15.5);
    EXPECT_EQ(NumericValue(report[24]), 10.5);
    const QStringList backup =
        lines(a().ExternalsLocation + QStringLiteral("RptBackup/Deposit-2026-12-16 10_30_00.txt"));
    ASSERT_EQ(backup.size(), 3);
    EXPECT_EQ(backup[1].section('\t', 4, 4), QStringLiteral("T"));
    ASSERT_EQ(m_printer->files.size(), 1);
}

TEST_F(DepositReportFixture, ExitAtTheFifthEntryLeavesTheDataFileAsItWas)
{
    for (int i = 0; i < 10; ++i)
        pend(i == 4 ? QStringLiteral("1999") : QStringLiteral("1001"), QStringLiteral("1.00"));
    const QString before = state();
    ui().answers = {QStringLiteral("Exit Post Process")};
    RecordingDepositPosting p;

    ASSERT_TRUE(run(p));

    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_TRUE(ui().questions[0].message.startsWith(QStringLiteral("There is no student account # 1999")));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(a().MealPostError, 1);
    EXPECT_TRUE(p.left());
    EXPECT_TRUE(filesIn(QStringLiteral("Deposit")).isEmpty());
    EXPECT_TRUE(m_printer->files.isEmpty());
    EXPECT_FALSE(a().RDB->RBData->inTransaction());
    EXPECT_EQ(p.closes, 1);
}

TEST_F(DepositReportFixture, SkippedAndMissingDepositsStayPending)
{
    pend(QStringLiteral("1001"), QStringLiteral("4.00"));
    const qint64 missing = pend(QStringLiteral("1999"), QStringLiteral("6.00"));
    const qint64 noFamily = pend(QStringLiteral("F404"), QStringLiteral("8.00"));
    ui().answers = {QStringLiteral("Skip"), QStringLiteral("Skip")};
    RecordingDepositPosting p;

    ASSERT_TRUE(run(p));

    EXPECT_TRUE(p.committed());
    EXPECT_EQ(balance(1001), QStringLiteral("9.5"));
    ASSERT_EQ(ui().questions.size(), 2);
    EXPECT_EQ(ui().questions[1].message.left(35), QStringLiteral("There is no family account # 404, s"));
    EXPECT_EQ(ui().questions[1].buttons, (QStringList{"Skip", "Exit Post Process"}));
    EXPECT_EQ(scalar("SELECT group_concat(CAST(rowid AS TEXT)) FROM (SELECT rowid FROM Meal ORDER BY rowid) AS m"), QString::number(missing) + ',' + QString::number(noFamily));
    EXPECT_EQ(scalar("SELECT Total FROM Summaries"), QStringLiteral("4"));
    EXPECT_EQ(a().Work.at(2, 4), QStringLiteral("Not posted"));
}

// A question of the deposit posting waits with nothing held: meanwhile another station takes the
// posting lock, writes an account of the report and deletes one of its deposits. The posting,
// begun again with the answer, credits what is pending then and says what was taken off meanwhile.
TEST_F(DepositReportFixture, ADepositPostingQuestionWaitsWithNothingHeld)
{
    pend(QStringLiteral("1001"), QStringLiteral("4.00"));
    const qint64 missing = pend(QStringLiteral("1999"), QStringLiteral("6.00"));
    const qint64 deleted = pend(QStringLiteral("1003"), QStringLiteral("2.00"));
    auto other = otherStation();
    ASSERT_TRUE(other);
    ui().whileAsking = [&](const platform::Question&) {
        anotherStationWrites(*other, {{QStringLiteral("UPDATE Students SET Phone = '555' WHERE ID = 1001"), {}},
                                      {QStringLiteral("DELETE FROM Meal WHERE rowid = ?"), {deleted}}});
    };
    ui().answers = {QStringLiteral("Skip")};
    RecordingDepositPosting p;

    ASSERT_TRUE(run(p));

    EXPECT_TRUE(p.committed());
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(balance(1001), QStringLiteral("9.5"));
    EXPECT_EQ(balance(1003), QStringLiteral("0"));
    EXPECT_EQ(scalar("SELECT Phone FROM Students WHERE ID = 1001"), QStringLiteral("555"));
    EXPECT_EQ(scalar("SELECT group_concat(CAST(rowid AS TEXT)) FROM Meal"), QString::number(missing));
    EXPECT_EQ(scalar("SELECT count(*) FROM History WHERE Trans = 'D'"), QStringLiteral("1"));
    EXPECT_TRUE(ui().shown(QStringLiteral("1 deposit was not credited: it was taken off the pending deposits after "
                                          "the list was loaded")))
        << ui().messages.join('|').toStdString();
}

// What the posting asks comes in the order of its entries: a history row it could not write is
// asked about before the missing account of a later deposit.
TEST_F(DepositReportFixture, QuestionsComeInTheOrderOfTheEntries)
{
    refuseInserts(QStringLiteral("History"), QStringLiteral("HistoryID"), QStringLiteral("1001"));
    pend(QStringLiteral("1001"), QStringLiteral("4.00"));
    pend(QStringLiteral("1999"), QStringLiteral("6.00"));
    ui().answers = {QStringLiteral("Skip"), QStringLiteral("Skip")};
    RecordingDepositPosting p;

    ASSERT_TRUE(run(p));

    ASSERT_EQ(ui().questions.size(), 2);
    EXPECT_EQ(ui().questions[0].message, QStringLiteral("I'm having trouble posting the history for account # 1001"));
    EXPECT_EQ(ui().questions[1].message.left(36), QStringLiteral("There is no student account # 1999, "));
    EXPECT_EQ(balance(1001), QStringLiteral("9.5"));
}

// History rows that cannot be written together are written one by one, each with its deposit's
// identity.
TEST_F(DepositReportFixture, HistoryRowsWrittenOneByOneCarryTheirDepositsIdentities)
{
    refuseInserts(QStringLiteral("History"), QStringLiteral("HistoryID"), QStringLiteral("1003"));
    const qint64 first = pend(QStringLiteral("1001"), QStringLiteral("4.00"));
    pend(QStringLiteral("1003"), QStringLiteral("2.00"));
    const QString identity = scalar(QStringLiteral("SELECT Guid FROM Meal WHERE rowid = ?"), {first});
    ASSERT_EQ(identity.size(), 32);
    ui().answers = {QStringLiteral("Skip")};
    RecordingDepositPosting p;

    ASSERT_TRUE(run(p));

    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions[0].message, QStringLiteral("I'm having trouble posting the history for account # 1003"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(HistoryID || '|' || EntryGuid) FROM History")),
              QStringLiteral("1001|") + identity);
}

// The accounts of 4,096 deposits are read and written together: an account and a family credited
// on both sides of that stretch are credited in turn, each deposit on what the one before left,
// and exactly the pending rows credited go.
TEST_F(DepositReportFixture, DepositsOnBothSidesOfAStretchAreCreditedInTurn)
{
    QVector<db::Params> rows;
    for (int i = 0; i < 4100; ++i)
        rows.push_back({QStringLiteral("D"), QStringLiteral("0.01"), i % 2 ? QStringLiteral("1001") : QStringLiteral("F57"),
                        QStringLiteral("Name"), 0, QStringLiteral("2026-12-15 09:00:00"), i, QString()});
    db::Connection& c = *a().RDB->RBData;
    ASSERT_TRUE(c.begin());
    ASSERT_TRUE(c.executeEach(QStringLiteral("INSERT INTO Meal (MealType, MealAmt, MealID, MealName, MealTrans, MealDate, "
                                             "TransNumber, AlaCarte) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                              rows));
    ASSERT_TRUE(c.commit());
    a().RDB->DepLoadReport(list);
    // Stored after the list was loaded: not listed, so not credited and not removed.
    const qint64 late = pend(QStringLiteral("1001"), QStringLiteral("7.00"));
    RecordingDepositPosting p;

    ASSERT_TRUE(run(p));

    EXPECT_TRUE(p.committed());
    EXPECT_EQ(balance(1001), QStringLiteral("26"));
    EXPECT_EQ(familyBalance(57), QStringLiteral("60.5"));
    EXPECT_EQ(scalar("SELECT count(*) FROM History"), QStringLiteral("4100"));
    EXPECT_EQ(scalar("SELECT Balance FROM History WHERE HistoryID = 1001 ORDER BY rowid DESC LIMIT 1"),
              QStringLiteral("26.00"));
    EXPECT_EQ(scalar("SELECT Balance FROM History WHERE HistoryID = 57 ORDER BY rowid LIMIT 1"), QStringLiteral("40.01"));
    EXPECT_EQ(scalar("SELECT group_concat(CAST(rowid AS TEXT)) FROM Meal"), QString::number(late));
}

// A deposit another station posted while this list was open is left out; the rest is posted,
// and the closing message names what was left and counts what is pending now.
TEST_F(DepositReportFixture, ADepositPostedElsewhereMeanwhileIsNotCreditedTwice)
{
    pend(QStringLiteral("1001"), QStringLiteral("4.00"));
    const qint64 gone = pend(QStringLiteral("1002"), QStringLiteral("6.00"));
    a().RDB->DepLoadReport(list);
    // The other station's posting: the pending row goes, the account's history holds the deposit.
    exec(QStringLiteral("DELETE FROM Meal WHERE rowid = ?"), {gone});
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, MealDate, TransDate) VALUES "
                        "(1002, 'D', '6.00', '2026-12-15 09:00:00', '2026-12-15 12:00:00')"));
    pend(QStringLiteral("1003"), QStringLiteral("1.00"));  // added after the list was loaded
    const QString before1002 = balance(1002);
    RecordingDepositPosting p;

    ASSERT_TRUE(run(p));

    EXPECT_TRUE(p.committed());
    EXPECT_EQ(balance(1001), QStringLiteral("9.5"));
    EXPECT_EQ(balance(1002), before1002);
    EXPECT_EQ(scalar("SELECT count(*) FROM History WHERE Trans = 'D'"), QStringLiteral("2"));
    EXPECT_EQ(scalar("SELECT MealID FROM Meal"), QStringLiteral("1003"));
    EXPECT_TRUE(ui().shown(QStringLiteral(
        "The deposit report was posted successfully.\r1 deposit had been posted at another station and was not "
        "credited again: # 1002 Name 1002 6.00.\r1 deposit is still pending.")))
        << ui().messages.join('|').toStdString();
    EXPECT_EQ(a().Work.at(2, 4), QStringLiteral("Posted elsewhere"));
    EXPECT_EQ(scalar("SELECT Track FROM Students WHERE ID = -1"), QStringLiteral("0"));
}

// Another program's posting took the listed deposit, and its till then stored a deposit of the
// same account on the same day: the later one has an id of its own and is not taken for the
// listed one (which would credit 5.00 twice and lose the 7.00).
TEST_F(DepositReportFixture, ADepositStoredAfterThePostingElsewhereIsNotTakenForTheListedOne)
{
    const qint64 listed = pend(QStringLiteral("1001"), QStringLiteral("5.00"));
    a().RDB->DepLoadReport(list);
    exec(QStringLiteral("DELETE FROM Meal WHERE rowid = ?"), {listed});
    const qint64 later = a().RDB->AddMealRecord(QStringLiteral("D"), QStringLiteral("7.00"), QStringLiteral("1001"),
                                                QStringLiteral("Name 1001"), 0, QStringLiteral("2026-12-15 09:00:00"), 1,
                                                QString());
    EXPECT_NE(later, listed);
    const QString before = state();
    RecordingDepositPosting p;

    ASSERT_TRUE(run(p));

    EXPECT_FALSE(p.committed());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(scalar("SELECT MealAmt FROM Meal"), QStringLiteral("7.00"));
    EXPECT_TRUE(ui().shown(QStringLiteral("No deposit of this report was still pending, so nothing was posted.")));
}

TEST_F(DepositReportFixture, AListOfNothingStillPendingPostsNothing)
{
    const qint64 gone = pend(QStringLiteral("1001"), QStringLiteral("4.00"));
    a().RDB->DepLoadReport(list);
    exec(QStringLiteral("DELETE FROM Meal WHERE rowid = ?"), {gone});
    const QString before = state();
    RecordingDepositPosting p;

    ASSERT_TRUE(run(p));

    EXPECT_FALSE(p.committed());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(ui().lastMessage(),
              QStringLiteral("1 deposit was not credited: it was taken off the pending deposits after the list was "
                             "loaded (deleted or cleared, or its account deleted): # 1001 Name 1001 4.00. No deposit of "
                             "this report was still pending, so nothing was posted."));
}

TEST_F(DepositReportFixture, HistoryRetriesSkipOrGiveUpAfterTenAttempts)
{
    refuseInserts(QStringLiteral("History"), QStringLiteral("Trans"), QStringLiteral("D"));
    pend(QStringLiteral("1001"), QStringLiteral("4.00"));
    pend(QStringLiteral("1003"), QStringLiteral("2.00"));
    for (int i = 0; i < 10; ++i)
        ui().answers.push_back(QStringLiteral("Try Again"));
    ui().answers.push_back(QStringLiteral("Skip"));
    RecordingDepositPosting p;

    ASSERT_TRUE(run(p));

    int asked = 0;
    for (const auto& q : ui().questions)
        asked += q.message.startsWith(QStringLiteral("I'm having trouble posting the history for account # ")) ? 1 : 0;
    EXPECT_EQ(asked, 11);
    // Credited without their history rows; the run commits.
    EXPECT_TRUE(p.committed());
    EXPECT_EQ(balance(1001), QStringLiteral("9.5"));
    EXPECT_EQ(balance(1003), QStringLiteral("2"));
    EXPECT_EQ(scalar("SELECT count(*) FROM History"), QStringLiteral("0"));
    // Not "successfully": the closing message counts the missing history rows and names the accounts.
    EXPECT_EQ(ui().questions[0].message, QStringLiteral("I'm having trouble posting the history for account # 1001"));
    EXPECT_FALSE(ui().shown(QStringLiteral("posted successfully")));
    EXPECT_TRUE(ui().shown(QStringLiteral("The deposit report was posted, but 2 history rows could not be written, "
                                          "for account # 1001, # 1003.")));
}

TEST_F(DepositReportFixture, TenRefusedSummariesEndTheRunRolledBack)
{
    refuseInserts(QStringLiteral("Summaries"), QStringLiteral("Type"), QStringLiteral("D"));
    pend(QStringLiteral("1001"), QStringLiteral("4.00"));
    const QString before = state();
    for (int i = 0; i < 10; ++i)
        ui().answers.push_back(QStringLiteral("Try Again"));
    RecordingDepositPosting p;

    ASSERT_TRUE(run(p));

    ASSERT_EQ(ui().questions.size(), 10);
    EXPECT_EQ(ui().questions[0].buttons, (QStringList{"Try Again", "Exit Post Process"}));
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(p.committed());
    EXPECT_TRUE(ui().shown(QStringLiteral("could not be saved after ten attempts")));
    EXPECT_TRUE(filesIn(QStringLiteral("Deposit")).isEmpty());
}

TEST_F(DepositReportFixture, AReportFileThatCannotBeWrittenLosesNoPosting)
{
    pend(QStringLiteral("1001"), QStringLiteral("4.00"));
    // A folder where the report file would go.
    QDir().mkpath(a().ExternalsLocation + QStringLiteral("Deposit/2026-12-01 10_30_00"));
    RecordingDepositPosting p;

    ASSERT_TRUE(run(p));

    EXPECT_TRUE(p.committed());
    EXPECT_EQ(balance(1001), QStringLiteral("9.5"));
    EXPECT_EQ(scalar("SELECT count(*) FROM Meal"), QStringLiteral("0"));
    EXPECT_TRUE(ui().shown(QStringLiteral("There was an error: ")));
    EXPECT_TRUE(ui().shown(QStringLiteral("We were unable to create the Last Deposit Report.")));
    EXPECT_FALSE(a().ending());
    EXPECT_EQ(m_printer->files.size(), 1);
}

TEST_F(DepositReportFixture, AReportDateThatIsNoDateStartsNothing)
{
    pend(QStringLiteral("1001"), QStringLiteral("4.00"));
    const QString before = state();
    for (const QString& date : {QStringLiteral("2026-02-30"), QStringLiteral("2026-1-5"), QStringLiteral("")}) {
        RecordingDepositPosting p;
        EXPECT_FALSE(run(p, date)) << date.toStdString();
        EXPECT_EQ(p.hides, 0);
        list.clear();
    }
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(filesIn(QStringLiteral("RptBackup")).isEmpty());
    EXPECT_TRUE(ui().shown(QStringLiteral("is not a date")));
}

TEST_F(DepositReportFixture, PrintedReportTitlesNotesAndEntries)
{
    struct Case {
        QString which;
        bool online;
        QString title;
    };
    const Case cases[] = {{"Deposit", false, "DEPOSIT REPORT"},
                          {"Trial", false, "DEPOSIT REPORT. . . . This a trial report not to be used as an official report"},
                          {"Deposit", true, "QEV-DEPOSIT REPORT"}};
    int job = 0;
    for (const Case& c : cases) {
        a().Which = c.which;
        a().QEVdeposit = c.online;
        list.clear();
        if (c.online)
            list.addRow({"1001", "Smith, Anna", "12.00", "2026-12-10", "0", "0", QStringLiteral("REF-%1").arg(job), ""});
        else
            pend(QStringLiteral("1001"), QStringLiteral("12.00"));
        RecordingDepositPosting p;
        ASSERT_TRUE(run(p));
        ASSERT_EQ(m_printer->files.size(), ++job);
        const PdfPages pdf = readPdf(m_printer->files.last());
        EXPECT_EQ(pdf.pageCount, 2) << c.title.toStdString();
        EXPECT_EQ(pdf.lineAt(1, 10), c.title);
        EXPECT_EQ(pdf.lineAt(1, 22), QStringLiteral("Hill School"));
        EXPECT_TRUE(pdf.lineAt(1, 34).endsWith(QStringLiteral("1 ENTRIES"))) << pdf.lineAt(1, 34).toStdString();
        EXPECT_EQ(pdf.lineAt(1, 104), QStringLiteral("Pay 1 12.00"));
        EXPECT_EQ(pdf.lineAt(1, 222), QStringLiteral("DEPOSIT TOTAL 12.00"));
        const bool trial = c.which == "Trial";
        EXPECT_EQ(pdf.lineAt(1, 700) == QStringLiteral("Balances on trial reports will not be acurate for second entries."),
                  trial);
        EXPECT_EQ(pdf.lineAt(1, 712) == QStringLiteral("True posting takes place on the regular report."), trial);
        EXPECT_EQ(pdf.lineAt(2, 10), c.title);
        EXPECT_TRUE(pdf.lineAt(2, 46).endsWith(QStringLiteral("Entries = 1")));
        const QString entry = pdf.lineAt(2, 78);
        EXPECT_TRUE(entry.startsWith(QStringLiteral("1001 ")) && entry.contains(QStringLiteral(" 12.00")))
            << entry.toStdString();
        exec(QStringLiteral("DELETE FROM Meal"));
    }
}

TEST_F(DepositReportFixture, TwoMasterPagesAndACancelledPrinterDialog)
{
    a().Master2Pages = true;
    pend(QStringLiteral("1001"), QStringLiteral("1.00"));
    RecordingDepositPosting p;
    ASSERT_TRUE(run(p));
    ASSERT_EQ(m_printer->files.size(), 1);
    const PdfPages pdf = readPdf(m_printer->files[0]);
    EXPECT_EQ(pdf.pageCount, 3);
    EXPECT_EQ(pdf.lineAt(1, 222), pdf.lineAt(2, 222));
    EXPECT_EQ(m_printer->jobNames, QStringList{QStringLiteral("Deposit Report 2026-12-16 10_30_00")});

    pend(QStringLiteral("1001"), QStringLiteral("1.00"));
    m_printer->printerAnswers = {false};
    list.clear();
    a().ReportName.clear();
    RecordingDepositPosting q;
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(11, 0)));
    ASSERT_TRUE(run(q));
    EXPECT_EQ(m_printer->files.size(), 1);
    EXPECT_EQ(a().ReportName, QStringLiteral("DEPOSIT REPORT"));
    EXPECT_EQ(filesIn(QStringLiteral("Deposit")).size(), 2);
    EXPECT_TRUE(q.committed());
    // The cancelled printout is said, with the file to print it from.
    EXPECT_TRUE(ui().shown(QStringLiteral("The deposit report was posted, but it was not printed. Its last report "
                                          "file is \"") +
                           q.depositReportPath() + QStringLiteral("\"; it can be printed from the Last Report Manager.")));
}

// ---- Online payments ----

class OnlineDepositTest : public DepositReportFixture {
protected:
    void SetUp() override
    {
        DepositReportFixture::SetUp();
        a().QEVdeposit = true;
        a().QEVLast = QStringLiteral("2026-11-20 08:00:00");
        a().RDB->PerfAdd(QStringLiteral("412"), a().QEVLast);
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, AlaCarte) VALUES (1002, 'D', '5.00', "
                            "'REF-OLD')"));
        pending = pend(QStringLiteral("1003"), QStringLiteral("7.00"));
    }
    // A line of the payment service: the account's number and its holder's name.
    void payment(const QString& account, const QString& amount, const QString& date, const QString& reference)
    {
        const bool family = account.startsWith(QLatin1Char('F'));
        const QString name = scalar(family ? QStringLiteral("SELECT Last || ', ' || First FROM Families WHERE FamilyID = ?")
                                           : QStringLiteral("SELECT Last || ', ' || First FROM Students WHERE ID = ?"),
                                    {account.mid(family ? 1 : 0).toLongLong()});
        list.addRow({account, name.isEmpty() ? QStringLiteral("Payer ") + account : name, amount, date, "0", "0",
                     reference, QString()});
    }
    QString setting412() { return scalar(QStringLiteral("SELECT PValue FROM Prefs WHERE PNumber = '412'")); }
    qint64 pending = 0;
};

TEST_F(OnlineDepositTest, EachPaymentIsCreditedOnceAndTheLastImportStaysBeforeAnUnpostedOne)
{
    payment("1001", "25.00", "2026-12-01 14:02:00", "REF-A");
    payment("1001", "25.00", "2026-12-01 14:02:00", "REF-A");  // listed twice by the service
    payment("1002", "5.00", "2026-11-25", "REF-OLD");           // posted by an earlier run
    payment("4444", "9.00", "2026-12-10", "REF-B");             // no such account: skipped
    payment("F57", "10.00", "2026-12-11", "REF-C");
    ui().answers = {QStringLiteral("Skip")};
    RecordingDepositPosting p;

    ASSERT_TRUE(run(p));

    EXPECT_TRUE(p.committed());
    EXPECT_EQ(balance(1001), QStringLiteral("30.5"));
    EXPECT_EQ(balance(1002), QStringLiteral("3"));
    EXPECT_EQ(familyBalance(57), QStringLiteral("50"));
    EXPECT_EQ(scalar("SELECT group_concat(AlaCarte) FROM (SELECT AlaCarte FROM History WHERE rowid > 1 ORDER BY rowid) AS h"), QStringLiteral("REF-A,REF-C"));
    // The pending deposits are not touched by an online run.
    EXPECT_EQ(scalar("SELECT group_concat(CAST(rowid AS TEXT)) FROM (SELECT rowid FROM Meal ORDER BY rowid) AS m"), QString::number(pending));
    // The next import starts on the day of the payment that was not posted.
    EXPECT_EQ(setting412(), QStringLiteral("2026-12-10 00:00:00"));
    EXPECT_EQ(a().QEVLast, setting412());
    EXPECT_EQ(shell().qevLast, setting412());
    EXPECT_EQ(p.onlinePosted, 1);
    EXPECT_EQ(a().Work.at(2, 4), QStringLiteral("Already posted"));
}

// The name on a line is the payer's, never compared: a family's payment carrying a child's name,
// or a line under a number that no event has moved since the record of holders began, goes to
// the account that holds the number now.
TEST_F(OnlineDepositTest, ANumberTheRecordOfHoldersDoesNotKnowIsItsHoldersNow)
{
    list.addRow({"F57", "Small, Bob", "10.00", "2026-12-01", "0", "0", "REF-F", QString()});
    list.addRow({"1001", "Cole, Cy", "9.00", "2026-12-02", "0", "0", "REF-X", QString()});
    list.addRow({"1002", "Small, Bob", "5.00", "2026-11-25", "0", "0", "REF-OLD", QString()});  // posted before
    RecordingDepositPosting p;
    ASSERT_TRUE(run(p));
    EXPECT_TRUE(p.committed());
    EXPECT_EQ(familyBalance(57), QStringLiteral("50"));
    EXPECT_EQ(balance(1001), QStringLiteral("14.5"));
    EXPECT_EQ(balance(1002), QStringLiteral("3"));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("The deposit report was posted successfully."));
}

TEST_F(OnlineDepositTest, AllPostedRecordsTheStartOfThePosting)
{
    payment("1001", "25.00", "2026-12-01", "REF-A");
    RecordingDepositPosting p;
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(14, 5, 9)));
    ASSERT_TRUE(run(p));
    EXPECT_EQ(setting412(), QStringLiteral("2026-12-16 14:05:09"));
    EXPECT_EQ(p.postingStart(), QDateTime(QDate(2026, 12, 16), QTime(14, 5, 9)));
}

TEST_F(OnlineDepositTest, AHistoryRowThatCannotBeWrittenOffersNoSkipAndARollbackKeepsTheLastImport)
{
    refuseInserts(QStringLiteral("History"), QStringLiteral("AlaCarte"), QStringLiteral("REF-A"));
    payment("1003", "4.00", "2026-12-01", "REF-Z");
    payment("1001", "25.00", "2026-12-01", "REF-A");
    const QString before = state();
    ui().answers = {QStringLiteral("Try Again"), QStringLiteral("Exit Post Process")};
    RecordingDepositPosting p;

    ASSERT_TRUE(run(p));

    ASSERT_EQ(ui().questions.size(), 2);
    EXPECT_EQ(ui().questions[0].buttons, (QStringList{"Try Again", "Exit Post Process"}));
    EXPECT_FALSE(p.committed());
    EXPECT_EQ(state(), before);
    EXPECT_EQ(setting412(), QStringLiteral("2026-11-20 08:00:00"));
    EXPECT_EQ(a().QEVLast, QStringLiteral("2026-11-20 08:00:00"));
    EXPECT_TRUE(shell().qevLast.isEmpty());
    EXPECT_EQ(p.onlinePosted, 0);
}

namespace {

// A pending list that cannot be read is said, never shown as an empty list of no deposits.
TEST_F(DepositReportFixture, AFailedLoadOfThePendingDepositsIsSaid)
{
    pend(QStringLiteral("1001"), QStringLiteral("5.00"));
    exec(QStringLiteral("ALTER TABLE Meal RENAME TO MealElsewhere"));
    const std::pair<void (VRN::*)(RowSink&), QString> loads[] = {{&VRN::DepLoadReport, QStringLiteral("error DepLoadReport")},
                                                                 {&VRN::DepLoadDep, QStringLiteral("error DepLoadDep")}};
    for (const auto& [load, message] : loads) {
        const int beeps = ui().beeps;
        VectorRowTable rows;
        (a().RDB.get()->*load)(rows);
        EXPECT_EQ(rows.rowCount(), 0);
        EXPECT_EQ(ui().lastMessage(), message);
        EXPECT_EQ(ui().beeps, beeps + 1);
    }
}

}  // namespace

namespace {

// A credit that would carry a balance past what the arithmetic holds is refused, never wrapped.
TEST_F(DepositReportFixture, ACreditThatWouldOverflowIsRefused)
{
    exec(QStringLiteral("UPDATE Students SET Balance = '92233720368547758.07' WHERE ID = 1003"));
    pend(QStringLiteral("1003"), QStringLiteral("1.00"));
    pend(QStringLiteral("1001"), QStringLiteral("2.00"));
    const QString huge = balance(1003);
    ui().answers = {QStringLiteral("Skip")};
    RecordingDepositPosting p;
    ASSERT_TRUE(run(p));
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions[0].message, QStringLiteral("The program experienced trouble posting to student account # 1003"));
    EXPECT_EQ(p.notPosted(), QVector<int>{0});
    EXPECT_EQ(balance(1003), huge);
    EXPECT_EQ(balance(1001), QStringLiteral("7.5"));
}

}  // namespace

namespace {

// A deposit typed with the move's reference text is a deposit like any other; only the entries
// the move wrote are moved balances, and those change balances but no deposit figure.
TEST_F(DepositReportFixture, OnlyTheMoveMakesMovedBalancesAndAMoveIsNoDeposit)
{
    a().FamilyBalance = true;
    exec(QStringLiteral("UPDATE Students SET Last_Deposit = '5.00', Deposit_Total = '5.00', "
                        "Last_Deposit_Date = '2026-11-01' WHERE ID = 1002"));
    exec(QStringLiteral("UPDATE Families SET Students = '1:1002:', Dep_Total = '20.00' WHERE FamilyID = 57"));
    a().RDB->MoveMoney();  // Bob's 3.00 into family 57
    // Typed after the move (a typed deposit with the move's reference would stop a move, as an
    // earlier version's unposted move does).
    pend(QStringLiteral("1001"), QStringLiteral("10.00"), VRN::MovedBalanceReference());
    pend(QStringLiteral("1001"), QStringLiteral("5.00"));
    ASSERT_EQ(scalar("SELECT count(*) FROM Meal"), "4");

    RecordingDepositPosting p;
    ASSERT_TRUE(run(p));
    ASSERT_TRUE(p.committed());

    // Both typed deposits are taken in: in the total, the Pay 1 line and the summary.
    EXPECT_EQ(CentsValue(p.TotalDeposit), 1500);
    EXPECT_EQ(CentsValue(p.Pay1Amt), 1500);
    EXPECT_EQ(CentsValue(p.MovedAmt), 300);
    EXPECT_EQ(CentsValue(scalar("SELECT Total FROM Summaries")), 1500);
    EXPECT_EQ(CentsValue(scalar("SELECT Pay1 FROM Summaries")), 1500);
    EXPECT_EQ(CentsValue(balance(1001)), 2050);
    EXPECT_EQ(CentsValue(scalar("SELECT Last_Deposit FROM Students WHERE ID = 1001")), 500);
    EXPECT_EQ(CentsValue(scalar("SELECT Deposit_Total FROM Students WHERE ID = 1001")), 1500);

    // The move: balances moved, deposit figures as they were.
    EXPECT_EQ(CentsValue(balance(1002)), 0);
    EXPECT_EQ(CentsValue(scalar("SELECT Last_Deposit FROM Students WHERE ID = 1002")), 500);
    EXPECT_EQ(CentsValue(scalar("SELECT Deposit_Total FROM Students WHERE ID = 1002")), 500);
    EXPECT_EQ(scalar("SELECT Last_Deposit_Date FROM Students WHERE ID = 1002"), "2026-11-01");
    EXPECT_EQ(CentsValue(familyBalance(57)), 4300);
    EXPECT_EQ(CentsValue(scalar("SELECT Dep_Total FROM Families WHERE FamilyID = 57")), 2000);
}

}  // namespace
