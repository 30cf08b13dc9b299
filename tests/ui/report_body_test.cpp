/*
 * Prints report bodies into PDF files and reads the words back with their page and position, so
 * that both text and layout can be checked. A test first fills the Work table and the settings
 * reached through a(), then prints, then looks at the parsed pages and at what the print left
 * behind in a(). Table rows count from 1; column 0 carries a school code where one is needed, and
 * columns 1 to 6 carry what is printed. Settings and rows stay in place between two prints of one
 * test, so a test that prints again has to reset whatever the first print changed.
 */
#include "print_fixture.h"

namespace {

// A shell whose meal report window asks for school-by-school printing.
class SchoolShell : public RecordingShell {
public:
    bool printSpecial = false;
    // Counts the calls, so a test can tell "answered no" from "was not asked at all".
    int asked = 0;
    bool mealReportPrintSpecial() override
    {
        ++asked;
        return printSpecial;
    }
};

// Sets up a() as a plain lunch report of one school, with school-by-school printing off until a
// test sets the shell's flag.
class ReportBodyTest : public PrintFixture {
protected:
    ReportBodyTest()
    {
        // Only the address is handed over, which is why the shell is a member of the fixture and
        // not a local of the constructor.
        a().setShell(&schoolShell);
        a().SchoolName = QStringLiteral("Maple Grove School");
        a().ReportName = QStringLiteral("Lunch Report");
        a().Which = QStringLiteral("Lunch Report");
        // Index 0 stays unset: the first school is Tracks[1] and the last Tracks[6], which gives
        // School1 to School6 as page headings.
        for (int t = 1; t <= 6; ++t)
            a().Tracks[t] = QStringLiteral("School%1").arg(t);
    }

    // Rows 1..n: column 1 "R<i>", column 2 a name, column 3 "Meal", column 4 a balance.
    void fillRows(int n)
    {
        // Columns 0, 5 and 6 are left alone, so codes or statuses set earlier in the same test
        // survive a refill.
        for (int i = 1; i <= n; ++i) {
            a().Work(i, 1) = QStringLiteral("R%1").arg(i);
            a().Work(i, 2) = QStringLiteral("SMITH, ANN");
            a().Work(i, 3) = QStringLiteral("Meal");
            a().Work(i, 4) = QStringLiteral("12.50");
        }
    }

    // The last row and the entries figure are separate because the report takes them separately;
    // they differ when a table holds blank or total rows.
    PdfPages printBody(qint64 lastRow, qint64 entries)
    {
        return readPdf(print([&](platform::Graphics& g) { a().ReportBody(&g, lastRow, entries); }));
    }

    // Page and position of a row's column 1.
    static void expectRowAt(const PdfPages& pages, int row, int page, double x, double y)
    {
        // Asking for a single match catches a row that is missing or printed twice. It relies on
        // whole words being matched, since R1 is also the start of R10.
        const QVector<PdfWord> w = pages.find(QStringLiteral("R%1").arg(row));
        // Guards the w[0] below against an empty result. A failed ASSERT leaves only this helper;
        // the calling test goes on.
        ASSERT_EQ(w.size(), 1) << "row " << row;
        EXPECT_EQ(w[0].page, page) << "row " << row;
        EXPECT_NEAR(w[0].xMin, x, 0.05) << "row " << row;
        EXPECT_NEAR(w[0].baseline(), y, 0.2) << "row " << row;
    }

    SchoolShell schoolShell;
};

TEST_F(ReportBodyTest, RowsFillTwoColumnsUnderAHeaderOnEveryPage)
{
    fillRows(220);
    // With the flag down the date line comes from the current clock and not from the stored date
    // strings.
    a().LastReportFlag = false;
    const PdfPages pages = printBody(220, 220);
    // Page 1 takes 105 rows and page 2 takes 106, so rows 212 to 220 are left for page 3.
    ASSERT_EQ(pages.pageCount, 3);
    EXPECT_EQ(pages.lineAt(1, 10), QStringLiteral("Lunch Report"));
    EXPECT_NEAR(pages.first(QStringLiteral("Lunch")).xMin, 10, 0.05);
    EXPECT_EQ(pages.lineAt(1, 22), QStringLiteral("Maple Grove School"));
    const QString dateLine = pages.lineAt(1, 34);
    EXPECT_TRUE(dateLine.contains(QStringLiteral("16 December 2026"))) << dateLine.toStdString();
    EXPECT_TRUE(dateLine.contains(QStringLiteral("10:30:00"))) << dateLine.toStdString();
    EXPECT_EQ(pages.lineAt(1, 46), QStringLiteral("Page 1 Entries = 220"));
    EXPECT_NEAR(pages.first(QStringLiteral("Entries")).xMin, 400, 0.05);
    for (int p = 2; p <= 3; ++p) {
        EXPECT_EQ(pages.lineAt(p, 10), QStringLiteral("Lunch Report"));
        EXPECT_EQ(pages.lineAt(p, 22), QStringLiteral("Maple Grove School"));
        EXPECT_EQ(pages.lineAt(p, 34), dateLine);
        EXPECT_EQ(pages.lineAt(p, 46), QStringLiteral("Page %1").arg(p));  // no entries line
    }
    // Rows are 12 points apart from 78 down. The first column of page 1 holds 52 rows, its last at
    // 78 + 51 * 12 = 690; the other columns hold 53 and end at 78 + 52 * 12 = 702. Each pair of
    // checks below sits on such a border, where a count wrong by one shows.
    expectRowAt(pages, 1, 1, 10, 78);
    expectRowAt(pages, 52, 1, 10, 690);
    expectRowAt(pages, 53, 1, 290, 78);
    expectRowAt(pages, 105, 1, 290, 702);
    expectRowAt(pages, 106, 2, 10, 78);
    expectRowAt(pages, 158, 2, 10, 702);
    expectRowAt(pages, 159, 2, 290, 78);
    expectRowAt(pages, 211, 2, 290, 702);
    expectRowAt(pages, 212, 3, 10, 78);
    EXPECT_EQ(pages.lineAt(1, 78), QStringLiteral("R1 Smith, Ann Meal 12.50 R53 Smith, Ann Meal 12.50"));
    // Column 2 at x0 + 50, column 3 at x0 + 160, column 4 ending at x0 + 235.
    const QVector<PdfWord> smith = pages.find(QStringLiteral("Smith,"), 1);
    const QVector<PdfWord> meal = pages.find(QStringLiteral("Meal"), 1);
    const QVector<PdfWord> balance = pages.find(QStringLiteral("12.50"), 1);
    // One name for each of the 105 rows of page 1, both columns together.
    ASSERT_EQ(smith.size(), 105);
    EXPECT_NEAR(smith[0].xMin, 60, 0.05);
    EXPECT_NEAR(meal[0].xMin, 170, 0.05);
    // Amounts are right-aligned, so the right edge is what is checked. Together with the next line
    // it may lie between 244.9 and 246.05: hardly short of the column's end, but up to a point
    // beyond it.
    EXPECT_NEAR(balance[0].xMax, 245, 1.05);
    EXPECT_GE(balance[0].xMax, 244.9);
    EXPECT_FALSE(a().LastReportFlag);
}

// A last row of zero or below must still give one page with its header, and must still use up the
// reprint flag.
TEST_F(ReportBodyTest, NoRowsStillPrintsTheHeader)
{
    a().LastReportFlag = true;
    a().DateLongDate = QStringLiteral("Monday, March 2, 2026");
    a().DateLongTime = QStringLiteral("1:05:00 PM");
    // The flag is raised once, before the loop: the first pass shows that it is cleared even
    // without rows, the second starts with it already down.
    for (qint64 last : {0, -3}) {
        const PdfPages pages = printBody(last, 0);
        EXPECT_EQ(pages.pageCount, 1);
        EXPECT_EQ(pages.lineAt(1, 46), QStringLiteral("Page 1 Entries = 0"));
        EXPECT_TRUE(pages.find(QStringLiteral("Smith,")).isEmpty());
        EXPECT_FALSE(a().LastReportFlag);
    }
}

TEST_F(ReportBodyTest, EntriesCountIsTheCallersNotTheRows)
{
    // A list report: ten accounts, two empty rows and the total row.
    fillRows(10);
    a().Work(13, 1) = QStringLiteral("TOTAL LIST BALANCE = $125.00");
    const PdfPages pages = printBody(13, 10);
    EXPECT_EQ(pages.lineAt(1, 46), QStringLiteral("Page 1 Entries = 10"));
    // Row 13 stands 12 steps below the first, at 222, so the two empty rows keep their space
    // instead of closing up.
    EXPECT_EQ(pages.lineAt(1, 78 + 12 * 12), QStringLiteral("TOTAL LIST BALANCE = $125.00"));
}

TEST_F(ReportBodyTest, LongReportsPrintEveryRow)
{
    // Past the 4,000 rows the table once had.
    fillRows(4500);
    const PdfPages pages = printBody(4500, 4500);
    // 105 rows on the first page, 106 on each later one.
    EXPECT_EQ(pages.pageCount, 43);
    // Row r from 106 on: page 2 + (r - 106) / 106, then 53 rows to a column.
    for (int r : {4000, 4001, 4047, 4500}) {
        // Place of the row on its page, counted from 0. For row 4000: 3894 / 106 gives 36, so page
        // 38, and the remainder 78 is past 53, so second column, 25 steps down, at 378.
        const int offset = (r - 106) % 106;
        expectRowAt(pages, r, 2 + (r - 106) / 106, offset >= 53 ? 290 : 10, 78 + 12 * (offset % 53));
    }
    // The same row as the loop's last one, with its numbers written out, so that a slip in the
    // formula above can't hide: 4394 is 41 * 106 + 48, hence page 43 and 78 + 48 * 12 = 654.
    expectRowAt(pages, 4500, 43, 10, 654);
    EXPECT_EQ(pages.lineAt(43, 46), QStringLiteral("Page 43"));
}

TEST_F(ReportBodyTest, TrialReportsCarryTheTrailerOnEveryPage)
{
    const QString trailer = QStringLiteral(". . . . This a trial report not to be used as an official report");
    // The first two members go into Which and ReportName. One title appears with and without the
    // trailer, which shows that Which decides, in upper or lower case.
    struct Case {
        QString which, title;
        bool trailer;
    };
    const Case cases[] = {
        {QStringLiteral("Trial"), QStringLiteral("DEPOSIT REPORT"), true},
        {QStringLiteral("trial"), QStringLiteral("DEPOSIT REPORT"), true},
        // Trial meal reports get it too.
        {QStringLiteral("Trial Lunch"), QStringLiteral("Trial Lunch"), true},
        {QStringLiteral("Deposit"), QStringLiteral("DEPOSIT REPORT"), false},
        {QStringLiteral("Lunch Report"), QStringLiteral("Lunch Report"), false},
    };
    // Enough for a second page: 105 rows and then 15.
    fillRows(120);
    for (const Case& c : cases) {
        a().Which = c.which;
        a().ReportName = c.title;
        const PdfPages pages = printBody(120, 120);
        ASSERT_EQ(pages.pageCount, 2);
        for (int p = 1; p <= 2; ++p) {
            const QString title = pages.lineAt(p, 10);
            if (c.trailer)
                EXPECT_TRUE(title.endsWith(QStringLiteral("used as an official report"))) << title.toStdString();
            else
                EXPECT_EQ(title, c.title);
        }
        // Takes the last word of the title, so "DEPOSIT REPORT" must show up as "REPORT. . . ." in
        // the text of the file just printed.
        if (c.trailer) {
            // Appended directly, with no blank between.
            EXPECT_TRUE(pdfText(printer().files.last()).contains(c.title.section(' ', -1) + QStringLiteral(". . . .")));
        }
    }
}

TEST_F(ReportBodyTest, AReprintShowsTheStoredDateOnEveryPageThenTheCurrentOne)
{
    // Five rows spill onto page 2. The flag therefore has to stay up until the last page is done,
    // or page 2 would carry the current date.
    fillRows(110);
    a().LastReportFlag = true;
    a().DateLongDate = QStringLiteral("Monday, March 2, 2026");
    a().DateLongTime = QStringLiteral("1:05:00 PM");
    PdfPages pages = printBody(110, 110);
    EXPECT_EQ(pages.lineAt(1, 34), QStringLiteral("Monday, March 2, 2026 1:05:00 PM"));
    EXPECT_EQ(pages.lineAt(2, 34), QStringLiteral("Monday, March 2, 2026 1:05:00 PM"));
    EXPECT_FALSE(a().LastReportFlag);
    // The flag was used up by the print before, so this one shows the clock's time again.
    pages = printBody(1, 1);
    EXPECT_TRUE(pages.lineAt(1, 34).contains(QStringLiteral("10:30:00")));
}

TEST_F(ReportBodyTest, StatusOptionAndTitleCase)
{
    a().Work(1, 1) = QStringLiteral("101");
    // Title case starts a new capital after a blank or a hyphen but not after an apostrophe:
    // O'neil-Smith.
    a().Work(1, 2) = QStringLiteral("O'NEIL-SMITH, MARY ANNE");
    a().Work(1, 3) = QStringLiteral("Meal");
    a().Work(1, 6) = QStringLiteral("Free");
    a().Work(2, 1) = QStringLiteral("102");
    a().Work(2, 3) = QStringLiteral("Milk");
    a().PrintStatus = true;
    const PdfPages pages = printBody(2, 2);
    EXPECT_EQ(pages.lineAt(1, 78), QStringLiteral("101 O'neil-Smith, Mary Anne Meal Free"));
    EXPECT_EQ(pages.lineAt(1, 90), QStringLiteral("102 Milk"));
    // An empty status still gets its blank: the PDF holds "Milk " (pdftotext drops trailing blanks),
    // so only the presence of column 3 and the absence of anything after it are visible.
    EXPECT_NEAR(pages.first(QStringLiteral("Free")).xMin,
                pages.first(QStringLiteral("Meal")).xMax + 2.78, 0.3);
}

TEST_F(ReportBodyTest, MasterFamilyListBoldsFamilyRowsAndKeepsMembersIndented)
{
    // The layout is recognised although the name is in lower case.
    a().ReportName = QStringLiteral("master family list");
    a().PrintStatus = true;
    a().Work(1, 1) = QStringLiteral("ABCD");
    a().Work(1, 2) = QStringLiteral("JONES, PAT");
    a().Work(2, 1) = QStringLiteral("ABCD");
    // The five leading blanks are the member's indent, so changing the case of the name must not
    // trim them.
    a().Work(2, 2) = QStringLiteral("     JONES, KIM");
    a().Work(2, 3) = QStringLiteral("North");
    a().Work(2, 4) = QStringLiteral("3.00");
    a().Work(2, 6) = QStringLiteral("Paid");
    const PdfPages pages = printBody(2, 2);
    const QVector<PdfWord> ids = pages.find(QStringLiteral("ABCD"));
    ASSERT_EQ(ids.size(), 2);
    // "ABCD" is 2.889 em wide in bold, 2.778 em plain.
    EXPECT_NEAR(ids[0].xMax - ids[0].xMin, 28.89, 0.1);
    EXPECT_NEAR(ids[1].xMax - ids[1].xMin, 27.78, 0.1);
    EXPECT_NEAR(pages.first(QStringLiteral("Jones,")).xMin, 60, 0.05);
    // Five blanks of 2.78 points each.
    EXPECT_NEAR(pages.find(QStringLiteral("Jones,"))[1].xMin, 60 + 13.9, 0.1);
    // The status follows column 3 directly, and the amount keeps its place at the right edge,
    // though it comes from column 4 and the status from column 6.
    EXPECT_EQ(pages.lineAt(1, 90), QStringLiteral("ABCD Jones, Kim North Paid 3.00"));
}

TEST_F(ReportBodyTest, DepositLayoutFormatsAmountsAndNeverPrintsStatus)
{
    a().PrintStatus = true;
    a().Work(1, 1) = QStringLiteral("101");
    a().Work(1, 2) = QStringLiteral("Lee, Sam");
    // One decimal on purpose: the deposit layout turns it into 12.50, the standard layout prints
    // it as it stands.
    a().Work(1, 3) = QStringLiteral("12.5");
    a().Work(1, 4) = QStringLiteral("40.25");
    a().Work(1, 6) = QStringLiteral("Free");
    a().ReportName = QStringLiteral("DEPOSIT REPORT");
    PdfPages pages = printBody(1, 1);
    EXPECT_EQ(pages.lineAt(1, 78), QStringLiteral("101 Lee, Sam 12.50 40.25"));
    // In this layout column 3 is an amount ending at x0 + 190, not a text starting at x0 + 160.
    EXPECT_NEAR(pages.first(QStringLiteral("12.50")).xMax, 200, 1.05);
    EXPECT_GE(pages.first(QStringLiteral("12.50")).xMax, 199.9);
    EXPECT_NEAR(pages.first(QStringLiteral("40.25")).xMax, 245, 1.05);

    // Online payments print in the standard layout.
    a().ReportName = QStringLiteral("QEV-DEPOSIT REPORT");
    // This name contains the whole deposit title, so looking for that title anywhere in the name
    // would pick the wrong layout.
    pages = printBody(1, 1);
    EXPECT_EQ(pages.lineAt(1, 78), QStringLiteral("101 Lee, Sam 12.5 Free 40.25"));
    EXPECT_NEAR(pages.first(QStringLiteral("12.5")).xMin, 170, 0.05);
}

TEST_F(ReportBodyTest, SchoolBySchoolStartsAPageAtEachRiseOfTheSchool)
{
    a().MealReportOpen = true;
    schoolShell.printSpecial = true;
    // The first page is headed by SchoolName as it stands at the call, so it has to start at the
    // first school.
    a().SchoolName = a().Tracks[1];
    const QStringList codes = {QStringLiteral("L1"), QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L2"),
                               QStringLiteral("L3")};
    fillRows(codes.size());
    for (int i = 0; i < codes.size(); ++i)
        a().Work(i + 1, 0) = codes[i];
    PdfPages pages = printBody(codes.size(), codes.size());
    ASSERT_EQ(pages.pageCount, 3);
    EXPECT_EQ(pages.lineAt(1, 22), QStringLiteral("School1"));
    EXPECT_EQ(pages.lineAt(2, 22), QStringLiteral("School2"));
    EXPECT_EQ(pages.lineAt(3, 22), QStringLiteral("School3"));
    EXPECT_EQ(pages.lineAt(2, 46), QStringLiteral("Page 2"));
    expectRowAt(pages, 3, 2, 10, 78);
    expectRowAt(pages, 4, 2, 10, 90);
    expectRowAt(pages, 5, 3, 10, 78);
    // The print moves SchoolName on and does not put it back, so a caller that prints again must
    // set it anew.
    EXPECT_EQ(a().SchoolName, QStringLiteral("School3"));
}

TEST_F(ReportBodyTest, SchoolBySchoolEdgeCases)
{
    a().MealReportOpen = true;
    schoolShell.printSpecial = true;

    // A change while the rows are in the second column opens the next page in its first column; a
    // new school's page holds 52 rows in its first column again.
    fillRows(200);
    for (int i = 1; i <= 200; ++i)
        a().Work(i, 0) = i <= 60 ? QStringLiteral("L1") : QStringLiteral("L2");
    a().SchoolName = a().Tracks[1];
    PdfPages pages = printBody(200, 200);
    // Row 60 is the eighth of the second column, which starts with row 53.
    expectRowAt(pages, 60, 1, 290, 78 + 12 * 7);
    expectRowAt(pages, 61, 2, 10, 78);
    // Rows 61 to 112 fill the 52 places of the first column. The second takes 113 to 165, and the
    // remaining 35 rows make page 3.
    expectRowAt(pages, 113, 2, 290, 78);
    EXPECT_EQ(pages.pageCount, 3);

    // The master station's code reads as school 0; a fall starts no page; a rise of two moves on one
    // name; after five changes the rest stays on the sixth school.
    const QStringList codes = {"L", "L1", "L3", "L2", "L4", "L5", "L6", "L7", "L8"};
    // Removes the 200 rows of the first print, whose codes would otherwise stay in the table.
    a().ClearWork();
    fillRows(codes.size());
    for (int i = 0; i < codes.size(); ++i)
        a().Work(i + 1, 0) = codes[i];
    a().SchoolName = a().Tracks[1];
    pages = printBody(codes.size(), codes.size());
    // The five rises are L to L1, L1 to L3, L2 to L4, L4 to L5 and L5 to L6. Names follow the
    // count of rises and not the code, so L1 is headed School2 here.
    ASSERT_EQ(pages.pageCount, 6);
    const QStringList heads = {"School1", "School2", "School3", "School4", "School5", "School6"};
    for (int p = 1; p <= 6; ++p)
        EXPECT_EQ(pages.lineAt(p, 22), heads[p - 1]) << p;
    expectRowAt(pages, 2, 2, 10, 78);   // L1 after L
    expectRowAt(pages, 4, 3, 10, 90);   // L2 after L3: same page
    expectRowAt(pages, 9, 6, 10, 102);  // L7, L8 stay with the sixth
}

// The codes rise at each row, so a print that wrongly went school by school would give three pages
// instead of one.
TEST_F(ReportBodyTest, SchoolBySchoolNeedsTheOpenWindowAndItsFlag)
{
    fillRows(3);
    a().Work(1, 0) = QStringLiteral("L1");
    a().Work(2, 0) = QStringLiteral("L2");
    a().Work(3, 0) = QStringLiteral("L3");
    schoolShell.printSpecial = true;
    a().MealReportOpen = false;
    EXPECT_EQ(printBody(3, 3).pageCount, 1);
    EXPECT_EQ(schoolShell.asked, 0);  // the window is not asked while it is closed
    a().MealReportOpen = true;
    schoolShell.printSpecial = false;
    EXPECT_EQ(printBody(3, 3).pageCount, 1);
    // Outside this mode the school's name is left untouched.
    EXPECT_EQ(a().SchoolName, QStringLiteral("Maple Grove School"));
}

// The exception must come before the flag is cleared, so that a later try still prints the stored
// date, and the report itself shows no message.
TEST_F(ReportBodyTest, NoGraphicsIsPassedToTheCaller)
{
    a().LastReportFlag = true;
    EXPECT_THROW(a().ReportBody(nullptr, 5, 5), platform::NilObjectException);
    EXPECT_TRUE(a().LastReportFlag);
    EXPECT_TRUE(ui().messages.isEmpty());
}

}  // namespace
