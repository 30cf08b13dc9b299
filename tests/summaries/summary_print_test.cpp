// The summary report and the money summary, printed from the summaries window into PDF files
// and read back.
#include "main_window/launcher_windows_gui.h"
#include "platform/printer.h"
#include "store/store_fixture.h"
#include "summaries/summaries_window.h"
#include "summaries/summary_print.h"
#include "support/pdf_pages.h"
#include "support/scripted_ui.h"
#include "ui/sortable_listbox_widget.h"
#include "support/offscreen.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>

namespace {

// Handling one event can queue others, such as a repaint after a show, so several rounds run. The
// fixed count also ends the wait if something keeps posting events.
void settlePrint()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class SummaryPrintTest : public StoreFixture {
protected:
    // Not owned: SetUp moves the printer into the application and keeps this pointer to read the
    // dialog count, file list and job names that printing leaves behind.
    platform::PdfPrinter* printer = nullptr;

    void SetUp() override
    {
        StoreFixture::SetUp();
        // Fixes today's date inside September 2026, the month the records below are dated in and
        // the one list() picks by default.
        clock().set(QDateTime(QDate(2026, 9, 20), QTime(10, 0)));
        auto pdf = std::make_unique<platform::PdfPrinter>(programFolder());
        // The pointer has to be taken before the move, which leaves pdf empty.
        printer = pdf.get();
        a().setPrinter(std::move(pdf));
        a().SchoolName = QStringLiteral("Hillside");
    }
    // Runs before the fixture's destructor, so the windows go while the objects the fixture holds
    // still exist; the extra event rounds let queued work finish.
    void TearDown() override
    {
        offscreen::deleteWorkingWindows();
        settlePrint();
    }
    // Takes one star-separated record, and the store must answer exactly 1. A failed ASSERT leaves
    // only this helper: the test body goes on with a row missing.
    void add(const QString& record) { ASSERT_EQ(rdb().AddSummaryRecord(record), 1); }
    // Deleting first leaves one row for the number whether or not it was there before.
    void setPref(int number, const QString& value)
    {
        exec(QStringLiteral("DELETE FROM Prefs WHERE PNumber = ?"), {number});
        exec(QStringLiteral("INSERT INTO Prefs (PNumber, PValue) VALUES (?, ?)"), {number, value});
    }
    // Drives the window as a user would: show it, pick type, month and year by their visible text,
    // search. The first settling lets the window finish opening before its boxes are set. A text
    // that is not in a box gives index -1, which clears the choice instead of failing here.
    SummariesWnd& list(const QString& type, const QString& month = QStringLiteral("September"))
    {
        WindowDirectory().show(QStringLiteral("SummariesWnd"));
        settlePrint();
        SummariesWnd& w = SummariesWnd::instance();
        w.Type->setCurrentIndex(w.Type->findText(type));
        w.Month->setCurrentIndex(w.Month->findText(month));
        w.Year->setCurrentIndex(w.Year->findText(QStringLiteral("2026")));
        w.Search->click();
        settlePrint();
        return w;
    }
    // The EXPECT does not stop the function, so the second check is still needed: last() must not
    // be called on an empty list. The caller then gets an empty result to fail on.
    PdfPages lastPdf()
    {
        EXPECT_FALSE(printer->files.isEmpty());
        return printer->files.isEmpty() ? PdfPages{} : readPdf(printer->files.last());
    }
    // Builds a deposit of the given amount in the FR column plus 1 in the P1 column, with their
    // sum as the total, so the row adds up. deposit(5, "12.5") is dated 2026-09-05 and totals
    // 13.5. The day is padded to two digits to keep the date well formed.
    static QString deposit(int day, const QString& free)
    {
        return QStringLiteral("D*2026-09-%1 14:00*0*0*0*0*%2*0*0*1*0*0*0*0*0*0*0*%3*0*0*")
            .arg(day, 2, 10, QLatin1Char('0'))
            .arg(free, App::AddStrs(free, QStringLiteral("1")));
    }
};

TEST_F(SummaryPrintTest, DepositLayoutBreaksPagesByRowNumberAndEndsWithTheWindowsTotals)
{
    // 1 + n % 27 stays within days 1 to 27, so record 42 alone falls on the 28th. Its late date
    // makes it the last row, and its -3 makes it easy to recognise on page 2.
    for (int n = 1; n <= 42; ++n)
        add(deposit(n == 42 ? 28 : 1 + n % 27, n == 42 ? QStringLiteral("-3") : QStringLiteral("12.5")));
    SummariesWnd& w = list(QStringLiteral("Deposit"));
    ASSERT_EQ(w.SumList->ListCount(), 42);
    w.PrintSummary->click();

    ASSERT_EQ(printer->printerDialogs, 1);
    ASSERT_TRUE(printer->lastLayout);
    EXPECT_EQ(printer->lastLayout->orientation(), QPageLayout::Landscape);
    const PdfPages pages = lastPdf();
    ASSERT_EQ(pages.pageCount, 2);
    EXPECT_EQ(pages.lineAt(1, 25), "DEPOSIT SUMMARY REPORT");
    EXPECT_EQ(pages.lineAt(1, 37), "Hillside FOR PERIOD: September, 2026");
    EXPECT_EQ(pages.lineAt(1, 61), "Page 1");
    EXPECT_EQ(pages.lineAt(1, 79), "Date FR RE R2 P1 P2 P3 AD GC GA Milk AC Total");
    // Row 41 is the last of page 1; row 42 stands alone on page 2 under the later header.
    EXPECT_FALSE(pages.lineAt(1, 93 + 40 * 11).isEmpty());
    // Rows start at 93 and step by 11 points: row 41 is at 93 + 440 = 533, and 544, where a row 42
    // would stand, has to be empty.
    EXPECT_TRUE(pages.lineAt(1, 93 + 41 * 11).isEmpty());
    EXPECT_EQ(pages.lineAt(2, 37), "Hillside");
    EXPECT_EQ(pages.lineAt(2, 61), "Page 2");
    const QString last = pages.lineAt(2, 93);
    // Only the end of the line is compared, which leaves out the date cell. The total is -3.00 +
    // 1.00 = -2.00.
    EXPECT_TRUE(last.endsWith("-3.00 .00 .00 1.00 .00 .00 .00 .00 .00 .00 .00 -2.00")) << last.toStdString();
    // 41 x 12.50 - 3 = 509.50; the totals row prints the window's labels 26 points below.
    const QString totals = pages.lineAt(2, 119);
    EXPECT_EQ(totals, "TOTALS 509.50 .00 .00 42.00 .00 .00 .00 .00 .00 .00 .00 551.50") << totals.toStdString();
    // The money values end at their columns' right edges.
    const PdfWord total = pages.find("551.50", 2).value(0);
    EXPECT_NEAR(total.xMax, 733, 1.5);
}

TEST_F(SummaryPrintTest, MealLayoutBlanksZeroCountsAndAddsEnrolmentAndTheTrackPage)
{
    a().trackYesNo = true;
    a().Tracks[1] = QStringLiteral("North");
    a().Tracks[2] = QStringLiteral("South");
    // The only student, with status F, is what gives F-1 in the enrolment line; the other statuses
    // count 0.
    addStudent(1, QStringLiteral("A"), QStringLiteral("a"), {{QStringLiteral("Status"), QStringLiteral("F")}});
    add(QStringLiteral("L*2026-09-02 11:00*1*0*0*0*12*3*0*4*0*0*0*0*0*0*20*21*0*1.25*"));
    add(QStringLiteral("L*2026-09-03*0*0*0*0*-3*1*0*4*0*0*0*0*0*2*35*37*0*12.5*"));
    // The field before the last is the track. With the two records above, track 0 has four lunches
    // and track 2 has two, yet the list shows 4 rows: track 2's lunches appear only on the track
    // page.
    for (const QString& track : {QStringLiteral("0"), QStringLiteral("2")}) {
        add(QStringLiteral("L*2026-09-04*0*0*0*0*10*1*1*1*1*1*1*1*1*0*0*0*%1*0*").arg(track));
        add(QStringLiteral("L*2026-09-05*0*0*0*0*12*1*1*1*1*1*1*1*1*0*0*0*%1*0*").arg(track));
    }
    // A breakfast on track 2 with a count of 50, far from the others: if it were taken for a
    // lunch, South's 22 would become 72.
    add(QStringLiteral("B*2026-09-05*0*0*0*0*50*1*1*1*1*1*1*1*1*0*0*0*2*0*"));
    SummariesWnd& w = list(QStringLiteral("Lunch"));
    ASSERT_EQ(w.SumList->ListCount(), 4);
    w.PrintSummary->click();

    const PdfPages pages = lastPdf();
    ASSERT_EQ(pages.pageCount, 2);
    EXPECT_EQ(pages.lineAt(1, 25), "Lunch Summary Report -- All Entries");
    EXPECT_TRUE(pages.lineAt(1, 49, 9).startsWith("Printed on: ")) << pages.lineAt(1, 49, 9).toStdString();
    EXPECT_EQ(pages.lineAt(1, 79, 9), "Date FW RW PW AW FR RE R2 P1 P2 P3 AD GC GA Milk Meals Total AC");
    // Zero counts print as nothing, so the words close up when read back: 1 is FW, 12 is FR, 3 is
    // RE, 4 is P1, then Meals, Total and AC. The time of day is dropped.
    EXPECT_EQ(pages.lineAt(1, 93, 9), "2026-09-02 1 12 3 4 20 21 1.25");
    EXPECT_EQ(pages.lineAt(1, 104, 9), "2026-09-03 -3 1 4 2 35 37 12.50");
    // The AC amount prints even at zero, as .00, unlike the counts before it.
    EXPECT_EQ(pages.lineAt(1, 115, 9), "2026-09-04 10 1 1 1 1 1 1 1 1 .00");
    // Totals 26 points below the last row, the enrolment line 15 below them.
    EXPECT_EQ(pages.lineAt(1, 152, 9), "TOTALS 1 31 6 2 10 2 2 2 2 2 2 55 58 13.75");
    EXPECT_EQ(pages.lineAt(1, 167, 9), "Enrollment Figures F-1 R-0 R2-0 P1-0 P2-0 P3-0 A-0");
    // The track page: every track number 0 to 6, totals of the month's lunch records of each.
    EXPECT_EQ(pages.lineAt(2, 61), "Page 2");
    EXPECT_EQ(pages.lineAt(2, 79), "TRACK FREE RED R-2 P1 P2 P3 AD GC GA");
    // Track n stands at 93 + 15 * n. FREE is 12 - 3 + 10 + 12 = 31, the same as in the totals row
    // of page 1.
    EXPECT_EQ(pages.lineAt(2, 93), "31 6 2 10 2 2 2 2 2");  // track 0, all entries, has no name
    EXPECT_EQ(pages.lineAt(2, 108), "North");
    // 10 + 12 = 22 from track 2's two lunches; the other columns are 1 + 1.
    EXPECT_EQ(pages.lineAt(2, 123), "South 22 2 2 2 2 2 2 2 2");
    EXPECT_EQ(pages.find("North").size(), 1);
}

// The two cases stop at different points: an empty list beeps twice and never reaches the printer
// dialog, while a cancelled dialog is counted but leaves no file. Neither shows a message.
TEST_F(SummaryPrintTest, NothingPrintsForAnEmptyListOrACancelledDialog)
{
    auto& u = ui();
    SummariesWnd& w = list(QStringLiteral("Lunch"));
    ASSERT_EQ(w.SumList->ListCount(), 0);
    const int beeps = u.beeps;
    w.PrintSummary->click();
    EXPECT_EQ(u.beeps, beeps + 2);
    EXPECT_EQ(printer->printerDialogs, 0);

    add(QStringLiteral("L*2026-09-02*0*0*0*0*12*3*0*4*0*0*0*0*0*0*20*21*0*1.25*"));
    list(QStringLiteral("Lunch"));
    // The answer has to be queued before the click, because the dialog is asked for while the
    // click is handled.
    printer->printerAnswers.push_back(false);
    w.PrintSummary->click();
    EXPECT_EQ(printer->printerDialogs, 1);
    EXPECT_TRUE(printer->files.isEmpty());
    EXPECT_TRUE(u.messages.isEmpty());
}

TEST_F(SummaryPrintTest, MoneyTablePricesMealsAtTodaysRatesAndNetsThemAgainstDeposits)
{
    a().RatesLunch[1] = QStringLiteral("0.40");
    a().RatesLunch[3] = QStringLiteral("2.50");
    a().RatesMilk[3] = QStringLiteral(".50");
    // Makes a row of 20 fields, all "0" but the first and those named. cells alternates field
    // number and value, so its length must be even or cells[i + 1] reads past the end.
    auto row = [](const QString& type, QVector<QString> cells) {
        QStringList r(20, QStringLiteral("0"));
        r[0] = type;
        for (int i = 0; i < cells.size(); i += 2)
            r[cells[i].toInt()] = cells[i + 1];
        return r;
    };
    auto adjustment = row("D", {"9", "3.00", "17", "999"});
    // Text in field 19 marks the row as an adjustment. Without it, the 999 against 3.00 would
    // count as money of another status.
    adjustment[19] = QStringLiteral("late cheque");
    const QVector<QStringList> rows = {
        // A posted report of 85.00, 20.00 of it to a family without a status: in no category.
        row("D", {"7", "10.00", "9", "50.00", "15", "5.00", "17", "85.00"}),
        // An adjustment is entered by category: its total adds nothing of its own.
        adjustment,
        row("L", {"7", "3", "9", "10", "15", "20", "18", "12.50", "5", "7"}),
        row("l", {"7", "1", "9", "6", "15", "4", "18", "7.25"}),
    };
    // Rows of type L and l are added together: 3 + 1 = 4 in field 7, 10 + 6 = 16 in field 9, 20 +
    // 4 = 24 in field 15, and 12.50 + 7.25 = 19.75.
    EXPECT_EQ(SummaryPrint::ReadMoneyMealSmry(rows, 1),
              "7.00:.00:4.00:.00:16.00:.00:.00:.00:.00:.00:24.00:.00:.00:19.75:");
    // This sum takes the totals as they stand, 85 + 999 = 1084, so it cannot serve as the net
    // deposit; the table's 8800 is built from the categories plus the other-status money.
    EXPECT_EQ(SummaryPrint::ReadMoneyDeposit(rows), ".00:10.00:.00:53.00:.00:.00:.00:.00:.00:5.00:.00:1084.00");
    // In cents: 85.00 - (10.00 + 50.00 + 5.00) = 20.00.
    EXPECT_EQ(SummaryPrint::OtherStatusDeposits(rows), 2000);
    const SummaryPrint::MoneyTable t = SummaryPrint::moneyTable(rows);
    const int other = SummaryPrint::OtherStatusLine;
    const std::tuple<int, int, qint64> expected[] = {
        {1, 2, 1000},  {1, 4, 5300},  {1, 10, 500},  {1, other, 2000}, {1, 12, 8800},
        {2, 2, -160},  {2, 4, -4000}, {2, 10, -1200}, {2, 11, -1975}, {2, other, 0}, {2, 12, -7335},
        {5, 2, 840},   {5, 4, 1300},  {5, 10, -700}, {5, 11, -1975}, {5, other, 2000}, {5, 12, 1465},
        {3, 12, 0},    {4, 12, 0},
    };
    for (const auto& [k, r, c] : expected)
        EXPECT_EQ(t[k][r], c) << "kind " << k << " line " << r;
}

TEST_F(SummaryPrintTest, MoneySummaryPrintsCategoriesThenStudentAndFamilyBalances)
{
    // Here the lunch rate comes from the Prefs table, not from a().RatesLunch as in the test
    // above. Three reduced lunches at 0.40 give the -1.20 printed below.
    setPref(102, QStringLiteral("0.40"));
    add(QStringLiteral("D*2026-09-03 14:05*0*0*0*0*0*10*0*0*0*0*0*0*0*0*0*10*0*0*"));
    add(QStringLiteral("L*2026-09-03*0*0*0*0*0*3*0*0*0*0*0*0*0*0*3*3*0*0*"));
    const QString F = QStringLiteral("F");
    addStudent(1, "A", "a", {{"Status", F}, {"Balance", -5.0}});
    addStudent(2, "B", "b", {{"Status", F}, {"Balance", -2.5}});
    addStudent(3, "C", "c", {{"Status", F}, {"Balance", 4.0}});
    // A zero balance counts in QTY but on neither side, hence "Reduced 1 0 .00 0 .00".
    addStudent(4, "D", "d", {{"Status", QStringLiteral("R")}, {"Balance", 0.0}});
    addStudent(5, "E", "e", {{"Status", QStringLiteral("f")}, {"Balance", 9.0}});  // no such status: a row of its own
    addFamily(7, "Fam", "", {{"Status", F}, {"Family_Amt", -12.0}});
    addFamily(8, "Gam", "", {{"Status", QStringLiteral("R")}, {"Family_Amt", 30.0}});

    // Both rounds print the same records, so the category and student parts must match; the flag
    // only adds the family part.
    for (const bool families : {false, true}) {
        a().FamilyBalance = families;
        SummariesWnd& w = list(QStringLiteral("All"));
        ASSERT_TRUE(w.MoneySummary->isVisibleTo(&w));
        w.MoneySummary->click();
        const PdfPages pages = lastPdf();
        ASSERT_EQ(pages.pageCount, 1);
        EXPECT_EQ(pages.lineAt(1, 10), "Money Summary");
        EXPECT_EQ(a().ReportName, "Money Summary");
        EXPECT_TRUE(printer->jobNames.last().startsWith("Money Summary 20")) << printer->jobNames.last().toStdString();
        EXPECT_EQ(pages.lineAt(1, 68), "CATEGORIES DEPOSIT (+) LUNCH (-) BREAKFAST (-) SNACK(-) TOTALS (-/+)");
        EXPECT_EQ(pages.lineAt(1, 110), "Reduced 10.00 -1.20 .00 .00 8.80");
        EXPECT_EQ(pages.lineAt(1, 230), "Other Status .00 .00 .00 .00 .00");
        EXPECT_EQ(pages.lineAt(1, 252), "TOTALS 10.00 -1.20 .00 .00 8.80");
        EXPECT_EQ(pages.lineAt(1, 328), "STUDENT ACCOUNTS QTY QTY<0 AMT<0 QTY>0 AMT>0");
        EXPECT_EQ(pages.lineAt(1, 352), "Free 3 2 -7.50 1 4.00");
        EXPECT_EQ(pages.lineAt(1, 364), "Reduced 1 0 .00 0 .00");
        EXPECT_EQ(pages.lineAt(1, 460), "Other Status 1 0 .00 1 9.00");
        EXPECT_EQ(pages.lineAt(1, 472), "TOTALS 5 2 -7.50 2 13.00");
        // 13.00 - 7.50 = 5.50: the net is the two amount columns of the totals row added together.
        EXPECT_EQ(pages.lineAt(1, 496), "NET TOTAL STUDENT MONEY 5.50");
        if (families) {
            EXPECT_EQ(pages.lineAt(1, 552), "FAMILY ACCOUNTS QTY QTY<0 AMT<0 QTY>0 AMT>0");
            EXPECT_EQ(pages.lineAt(1, 684), "Other Status 0 0 .00 0 .00");
            EXPECT_EQ(pages.lineAt(1, 696), "TOTALS 2 1 -12.00 1 30.00");
            EXPECT_EQ(pages.lineAt(1, 718), "NET TOTAL FAMILY MONEY 18.00");
        } else {
            EXPECT_TRUE(pages.find("FAMILY").isEmpty());
        }
    }

    // Balances that cannot be read stop the statement, with the database's report, before the
    // printer dialog: no page of zeros.
    exec(QStringLiteral("DROP TABLE Families"));
    const int dialogs = printer->printerDialogs;
    const qsizetype shown = ui().messages.size();
    // FamilyBalance is still true from the loop's last round, so this print needs the Families
    // table that has just been dropped.
    SummariesWnd::instance().MoneySummary->click();
    EXPECT_EQ(printer->printerDialogs, dialogs);
    EXPECT_GT(ui().messages.size(), shown);
}

}  // namespace
