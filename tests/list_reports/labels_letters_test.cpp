/*
 * Prints labels and letters through the fixture's PDF printer, then reads the files back and
 * compares text by page and height, with some horizontal positions as well. Barcodes are decoded
 * from the printed file instead of being compared as text. Each successful print adds one file,
 * and printed(n) reads them in that order, so the job numbers in a test follow its print calls.
 */
#include "list_fixture.h"

#include "list_reports/list_labels.h"
#include "list_reports/list_letters.h"

namespace {

using LabelTest = ListFixture;
using LetterTest = ListFixture;

TEST_F(LabelTest, LabelsFillColumnsOfTenThenANewSheet)
{
    struct Case {
        int label;  // counted from 1
        QPoint origin;
    };
    // Rows are 72 apart, so the tenth label sits at 66 + 9 * 72 = 714. The columns start at 54,
    // 254 and 452, steps of 200 and 198, so a single column width would not reproduce them. Label
    // 31 is index 30 and returns to the place of label 1.
    const QVector<Case> cases = {
        {1, {54, 66}}, {10, {54, 714}}, {11, {254, 66}}, {20, {254, 714}}, {21, {452, 66}}, {30, {452, 714}}, {31, {54, 66}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListLabels::LabelOrigin(c.label - 1), c.origin) << c.label;
}

TEST_F(LabelTest, BarcodeSheetsScanAsTheListedIDs)
{
    ListRows::Rows rows;
    for (int i = 0; i < 31; ++i) {
        // Stored before student() is called, because that helper looks up the account's rowid
        // while it builds the row.
        addStudent(1001 + i, "Doe", "Jo", "Ames");
        rows << student(QString::number(1001 + i), "Doe", "Jo", "1.00", "Ames");
    }
    ASSERT_TRUE(ListLabels::BarcodeLabels("barcodes", rows, QString()));
    const PdfPages pages = printed();
    // Thirty to a sheet: the 31st stands alone at the top of the left column of sheet 2.
    ASSERT_EQ(pages.pageCount, 2);
    EXPECT_EQ(pages.lineAt(2, 61), "JO DOE #1031");
    // Labels 10, 20 and 30 share this height, so one line of the page holds the school and class
    // three times.
    EXPECT_EQ(pages.lineAt(1, 51 + 72 * 9, 7), "HILLSIDE--AMES HILLSIDE--AMES HILLSIDE--AMES");
    QStringList scanned = readBarcodes(printer->files.value(0));
    // Sorting removes any dependence on the order the reader finds the codes in. The numbers all
    // have four digits, so text order is also number order.
    scanned.sort();
    ASSERT_EQ(scanned.size(), 31);
    EXPECT_EQ(scanned.first(), "CODE-39:1001");
    EXPECT_EQ(scanned.last(), "CODE-39:1031");
}

TEST_F(LabelTest, AccountInfoAndMailingLabelsCarryTheirLines)
{
    addStudent(101, "Doe", "Jo", "Ames");
    addFamily(7, "Roe", "Ann", "0:");
    QStringList s = student("101", "Doe", "Jo", "-2.50", "Ames");
    s[ListRows::PIN] = "4321";
    s[ListRows::Address] = "1 Elm St";
    s[ListRows::City] = "Troy";
    s[ListRows::State] = "NY";
    s[ListRows::Zip] = "12180";
    const ListRows::Rows rows{s, family("7", "Roe", "Ann", "3.00")};
    // Formatted through QLocale so that the expected text follows the locale the test runs under.
    const QString date = QLocale().toString(QDate(2026, 12, 16), QLocale::ShortFormat);

    ASSERT_TRUE(ListLabels::BarcodeLabels("Account Info Labels", rows, QString()));
    PdfPages pages = printed(0);
    EXPECT_EQ(pages.lineAt(1, 53, 9), "Account#: 101--Hillside");
    EXPECT_EQ(pages.lineAt(1, 64, 9), "Name: Jo Doe");
    EXPECT_EQ(pages.lineAt(1, 76, 9), "Class: Ames");
    EXPECT_EQ(pages.lineAt(1, 87, 9), "Date: " + date);
    EXPECT_EQ(pages.lineAt(1, 99, 9), "Balance: -2.50");
    // The second label is 72 lower in the same column, so its class line is at 76 + 72.
    EXPECT_EQ(pages.lineAt(1, 76 + 72, 9), "Class:");  // a family has no class
    // The caption ends near x 70 and its value begins near 74, so the two meet at a fixed gap.
    EXPECT_NEAR(pages.first("Account#:").xMax, 70, 1);
    EXPECT_NEAR(pages.first("101--Hillside").xMin, 74, 1);

    ASSERT_TRUE(ListLabels::BarcodeLabels("Account Info Labels with PIN", rows, QString()));
    // With this kind the PIN takes the height that the class had in the plain account labels.
    EXPECT_EQ(printed(1).lineAt(1, 76, 9), "PIN: 4321");

    ASSERT_TRUE(ListLabels::BarcodeLabels("Mailing Labels", rows, QString()));
    pages = printed(2);
    EXPECT_EQ(pages.lineAt(1, 56), "");  // no report name: the first line stays blank
    EXPECT_EQ(pages.lineAt(1, 67), "Jo Doe");
    EXPECT_EQ(pages.lineAt(1, 79), "1 Elm St");
    EXPECT_EQ(pages.lineAt(1, 90), "Troy NY 12180");
    EXPECT_NEAR(pages.first("Jo").xMin, 34, 1);
    EXPECT_EQ(pages.lineAt(1, 67 + 72), "Ann Roe");
    // Each printout's file is named by its kind and time, never one name for all.
    EXPECT_EQ(printer->jobNames.last(), "Mailing Labels 2026-12-16 10_30_00");
}

TEST_F(LabelTest, MarginsMoveTheGridToThePaperEdgesAndCancelPrintsNothing)
{
    addStudent(101, "Doe", "Jo");
    printer->pageSetupChoice = QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(18, 24, 18, 24),
                                           QPageLayout::Point);
    ASSERT_TRUE(ListLabels::BarcodeLabels("Mailing Labels", {student("101", "Doe", "Jo")}, "Parents of"));
    const PdfPages pages = printed();
    EXPECT_EQ(pages.lineAt(1, 56), "Parents of");
    // The same 34 that the mailing label test expects without choosing a page setup.
    EXPECT_NEAR(pages.first("Parents").xMin, 34, 1);

    // A refusal is queued for the page setup dialog and then one for the printer dialog. Both
    // calls must return false without a message, and the file count stays at the one printed
    // above.
    printer->pageSetupAnswers = {false};
    EXPECT_FALSE(ListLabels::BarcodeLabels("Barcodes", {student("101", "Doe", "Jo")}, QString()));
    printer->printerAnswers = {false};
    EXPECT_FALSE(ListLabels::BarcodeLabels("Barcodes", {student("101", "Doe", "Jo")}, QString()));
    EXPECT_EQ(printer->files.size(), 1);
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(LetterTest, LettersFillSlotsAndStartAPageOnlyForALetterToCome)
{
    exec("INSERT INTO Message (Notes) VALUES ('Please send lunch money.')");
    struct Case {
        int perPage, rows, pages;
    };
    // Pages are the rows divided by the letters per page, rounded up: 4 rows at 3 a page need 2,
    // while 3 rows fill one page and must not open a blank second. An empty list still gives one
    // page.
    const QVector<Case> cases = {{3, 3, 1}, {3, 4, 2}, {2, 2, 1}, {2, 3, 2}, {3, 0, 1}};
    int job = 0;
    for (const Case& c : cases) {
        ListRows::Rows rows;
        for (int i = 0; i < c.rows; ++i)
            rows << student(QString::number(101 + i), "Doe", "Jo", "4.00", "Ames");
        ASSERT_TRUE(ListLetters::PrintMessages(rows, c.perPage));
        const PdfPages pages = printed(job++);
        EXPECT_EQ(pages.pageCount, c.pages) << c.perPage << "/" << c.rows;
        EXPECT_EQ(printer->jobNames.last(), "Letters 2026-12-16 10_30_00");
        // With no rows there is no last letter, and (0 - 1) % 3 is -1, which is no valid slot
        // index.
        if (c.rows == 0)
            continue;
        const QVector<int> anchors = ListLetters::SlotAnchors(c.perPage);
        // The slot of the last letter on the last page: for 4 rows at 3 a page, (4 - 1) % 3 = 0,
        // the top slot of page 2. Its account number is 100 + 4, since numbering starts at 101.
        const int lastSlot = (c.rows - 1) % c.perPage;
        EXPECT_EQ(pages.lineAt(c.pages, anchors[lastSlot] - 13),
                  QStringLiteral("Account#: %1--Hillside").arg(100 + c.rows));
        EXPECT_EQ(pages.lineAt(c.pages, anchors[lastSlot] + 56), "Please send lunch money.");
    }
    // Job 1 is the case of 4 rows at 3 a page, so page 1 is full. The heights 55, 319 and 583 are
    // 264 apart, and each check adds its line's own offset.
    const PdfPages three = printed(1);
    EXPECT_EQ(three.lineAt(1, 319 - 2), "Name: Jo Doe");
    EXPECT_EQ(three.lineAt(1, 583 + 21), "Balance: 4.00");
    // "Date:" ends where the date begins, at x 412.
    const QString date = QLocale().toString(QDate(2026, 12, 16), QLocale::ShortFormat);
    EXPECT_EQ(three.lineAt(1, 55 + 10), "Class: Ames Date:" + date);
    EXPECT_NEAR(three.first("Class:").xMax, 108, 1);
}

}  // namespace
