/*
 * Prints a filled meal posting to a PDF and reads the pages back, so the checks are on the printed
 * text and where it stands on the page. The input comes from two places: the posting handed to
 * MealReportPrint::doMealReport, and the shared App state with the school, tracks, item names and
 * entry rows. A real run, a trial run and a cancelled printer dialog are covered. The expected
 * figures rest on the data set up before each test, so a change there shifts them.
 */
#include "report_files_fixture.h"

#include "platform/printer.h"
#include "reports/meal_report_print.h"
#include "support/pdf_pages.h"

namespace {

class MealReportPrinting : public ReportFilesFixture {
protected:
    // Owned by the App once setPrinter has taken it; kept here only to read its files and job
    // names and to set its answers, so it must not be deleted.
    platform::PdfPrinter* printer = nullptr;
    MealPosting p;

    void SetUp() override
    {
        auto pdf = std::make_unique<platform::PdfPrinter>(programFolder());
        // Taken before the move below, which leaves pdf empty.
        printer = pdf.get();
        a().setPrinter(std::move(pdf));
        App& s = a();
        s.SchoolName = "Hillside School";
        s.SchoolAddrs = "1 Main St";
        s.Which = "Lunch Report";
        s.Tracks[1] = "North";
        s.Tracks[2] = "South";
        // The letter follows the index: 0 is printed as A and 2 as C.
        s.AlaItem[0] = "Cookie";
        s.AlaItem[2] = "Juice";
        // Starts true so that the real run can show that printing clears it.
        s.LastReportFlag = true;
        s.DateLongDate = "Tuesday, December 15, 2026";
        s.DateLongTime = "10:30:00 AM";
        fill(p);
        p.which = s.Which;
        p.DateLong = s.DateLongDate;
        p.DateTime = s.DateLongTime;
        p.FW = "2";
        p.WorkersQty = "2";
        // Printed as the 4 on the Reduced line, second place, under North, because None comes
        // first.
        p.accuCount[2][1] = 4;
        s.Work(1, 0) = "1";
        s.Work(1, 1) = "101";
        s.Work(1, 2) = "Doe, Jo";
        s.Work(1, 3) = "Meal";
        s.Work(1, 4) = "7.15";
    }
    // The flag goes in through a variable because doMealReport resets it: passed as true, it must
    // still come back false. If nothing was printed, value(0) gives an empty path.
    QString print(bool special = false)
    {
        bool printSpecial = special;
        EXPECT_TRUE(MealReportPrint::doMealReport(p, 1, printSpecial));
        EXPECT_FALSE(printSpecial);
        EXPECT_EQ(a().SchoolName, "Hillside School");
        return printer->files.value(0);
    }
};

TEST_F(MealReportPrinting, RealRunSummaryBlocksThenTheEntryList)
{
    const PdfPages pages = readPdf(print());
    ASSERT_EQ(pages.pageCount, 2);
    EXPECT_EQ(pages.lineAt(1, 25, 18), "LUNCH REPORT");
    EXPECT_EQ(pages.lineAt(1, 112), "Free 150 .00 Free Workers 2");
    // Tray count takes in the workers whatever the posting left.
    EXPECT_EQ(pages.lineAt(1, 244), "Tray Count 174 21.40 Total Pay3 Qualifying Meals 7 .01");
    EXPECT_EQ(p.TrayQty, "174");
    EXPECT_EQ(pages.lineAt(1, 220), "Milk 0 .00 Total Pay1 Qualifying Meals 0 .00");
    // 152 is the 150 free meals plus the 2 workers, and 3.04 is 152 times 0.02.
    EXPECT_EQ(pages.lineAt(1, 184), "Adult .00 Total Free Qualifying Meals 152 3.04");
    EXPECT_EQ(pages.lineAt(1, 342), "Total Adult Enrolled");
    EXPECT_EQ(pages.lineAt(1, 378), "Total Enrolled 3055");
    EXPECT_EQ(pages.lineAt(1, 328), "A Cookie 2");
    EXPECT_EQ(pages.lineAt(1, 340), "C Juice 1");
    EXPECT_EQ(pages.lineAt(1, 700), "Workers are added in to the total tray count.");
    EXPECT_TRUE(pages.find("Track").isEmpty());
    // Spelt as in the trial foot line, so finding none shows that a real run leaves that line out.
    EXPECT_TRUE(pages.find("acurate").isEmpty());
    // The entry list under the report's own date.
    EXPECT_FALSE(pages.find("Doe,", 2).isEmpty());
    EXPECT_FALSE(pages.find("Tuesday,", 2).isEmpty());
    EXPECT_FALSE(a().LastReportFlag);
    // Printed to a file, the report is named by its kind, date and time.
    EXPECT_EQ(printer->jobNames, QStringList{"Lunch Report 2026-12-16 10_30_00"});
}

TEST_F(MealReportPrinting, TrialBannerFootLinesTwoSummaryPagesAndTracks)
{
    // The report's own kind is printed, whatever the shared selector holds meanwhile.
    p.which = "tRiAl Lunch";
    a().Which = "Deposit";
    // Gives the summary a second page, which moves the entry list from page 2 to page 3.
    a().Master2Pages = true;
    a().trackYesNo = true;
    const PdfPages pages = readPdf(print(true));
    ASSERT_EQ(pages.pageCount, 3);
    for (int page : {1, 2}) {
        EXPECT_EQ(pages.lineAt(page, 25, 18), "TRIAL LUNCH. . . . not to be used as an official report");
        EXPECT_EQ(pages.lineAt(page, 724), "Balances on trial reports will not be acurate for second entries.");
        EXPECT_EQ(pages.lineAt(page, 736), "True posting takes place on the regular report.");
        EXPECT_EQ(pages.lineAt(page, 538), "Track Counts None North South");
        EXPECT_EQ(pages.lineAt(page, 562), "Reduced 0 4 0 0 0 0 0");
    }
    EXPECT_TRUE(pages.find("Doe,", 1).isEmpty());
    EXPECT_FALSE(pages.find("Doe,", 3).isEmpty());
    // The first page of the entry list is headed with track 1.
    EXPECT_FALSE(pages.find("North", 3).isEmpty());
    EXPECT_EQ(a().Which, "Deposit");
}

TEST_F(MealReportPrinting, ACancelledDialogPrintsNothing)
{
    // Makes the printer dialog answer no; ReportName is set even so.
    printer->printerAnswers = {false};
    bool special = true;
    EXPECT_FALSE(MealReportPrint::doMealReport(p, 1, special));
    EXPECT_TRUE(printer->files.isEmpty());
    EXPECT_EQ(a().ReportName, "Lunch Report");
    EXPECT_EQ(a().SchoolName, "Hillside School");
}

}  // namespace
