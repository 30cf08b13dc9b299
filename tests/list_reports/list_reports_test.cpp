/*
 * Checks how list rows become report lines, first in the application's Work table and then on the
 * printed page. StuffWork and StuffMasterFamilyWork fill Work from row 1 and return the last row
 * used; RunPrintReport picks a report by its menu text and prints it. Work is shared and keeps its
 * contents between fills, so some tests plant old text in it to see that a fill clears what it
 * does not write.
 */
#include "list_fixture.h"

#include "list_reports/list_report_print.h"

namespace {

using ListReportTest = ListFixture;
using namespace ListReports;

TEST_F(ListReportTest, TotalsAreSummedInCentsAndPrintedOnlyWhenNotZero)
{
    struct Case {
        QStringList balances;
        QString total;  // "" for no total line
    };
    // Balances may come without a leading zero, but the total is printed with one, and a minus
    // goes before the dollar sign: -1.10 + .70 gives -$0.40.
    const QVector<Case> cases = {
        {{"10.00", "-10.00"}, ""},
        {{".25", ".25"}, "TOTAL LIST BALANCE = $0.50"},
        {{"-1.10", ".70"}, "TOTAL LIST BALANCE = -$0.40"},
        // Added as floating-point numbers these leave a speck that printed "-$0.00".
        {{".10", ".20", "-.30"}, ""},
        {{"1234.56", "-.06"}, "TOTAL LIST BALANCE = $1234.50"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        Rows rows;
        for (int i = 0; i < c.balances.size(); ++i)
            rows << student(QString::number(101 + i), "Doe", "Jo", c.balances[i]);
        const int n = static_cast<int>(rows.size());
        const int last = StuffWork(rows, 0, 4);
        if (c.total.isEmpty()) {
            EXPECT_EQ(last, n) << c.balances.join(',').toStdString();
        } else {
            // The total stands three rows below the last account: with two accounts it is in row
            // 5.
            EXPECT_EQ(last, n + 3);
            EXPECT_EQ(a().Work.at(n + 3, 1), c.total);
            EXPECT_EQ(work(n + 1), "|||");
        }
    }
}

TEST_F(ListReportTest, ColumnPairsPickTheTableColumnsAndTheNumericListHasNoTotal)
{
    // The empty first name shows that the name cell keeps its comma and space, as in "Doe, ".
    QStringList s = student("101", "Doe", "", "-5.00", "Ames");
    s[ListRows::Status] = "F";
    s[ListRows::Track] = "2";
    s[ListRows::Phone] = "555-0101";
    s[ListRows::PIN] = "4321";
    s[ListRows::FamilyID] = "7";
    const Rows rows{s};
    struct Case {
        int third, fourth;
        QString row;
        int last;
    };
    // The numbers choose what goes in cells 3 and 4, and 0 leaves a cell blank. A fourth of 4
    // shows the balance and adds a total, so one account ends at row 1 + 3 = 4. The pair 5, 5 is a
    // case of its own: the balance moves to cell 2 in place of the name, and no total follows.
    const QVector<Case> cases = {
        {0, 0, "101|Doe, ||", 1},       {9, 0, "101|Doe, |555-0101|", 1}, {17, 0, "101|Doe, |4321|", 1},
        {18, 0, "101|Doe, |7|", 1},     {6, 4, "101|Doe, |F|-5.00", 4},   {5, 4, "101|Doe, |Ames|-5.00", 4},
        {7, 0, "101|Doe, |2|", 1},      {5, 5, "101|-5.00||", 1},
    };
    for (const Case& c : cases) {
        a().Work(1, 3) = "left over";
        // work() joins only cells 1 to 4, so cell 6 needs its own check below.
        a().Work(1, 6) = "old status";
        EXPECT_EQ(StuffWork(rows, c.third, c.fourth), c.last) << c.third << "," << c.fourth;
        EXPECT_EQ(work(1), c.row) << c.third << "," << c.fourth;
        EXPECT_EQ(a().Work.at(1, 6), "");
    }
}

TEST_F(ListReportTest, PrintedReportCarriesTitleEntriesAndTotal)
{
    // The name "X" gives way to the list's description, while another name is used alone and the
    // description is dropped.
    EXPECT_EQ(ReportTitle("X", "", "Grade 3"), " -- Grade 3");
    EXPECT_EQ(ReportTitle("Lunch list", "", "Grade 3"), "Lunch list");

    // The names are in lower case here and are expected as "Doe, Jo" in print.
    const Rows rows{student("101", "doe", "jo", ".25"), student("102", "Roe", "Al", ".25")};
    ReportContext context{rows, "X", "", "Grade 3"};
    ASSERT_TRUE(RunPrintReport("Alpha/Numeric/Balances", context));
    const PdfPages pages = printed();
    ASSERT_EQ(pages.pageCount, 1);
    EXPECT_EQ(pages.lineAt(1, 10), "-- Grade 3");
    EXPECT_FALSE(pages.find("Entries").isEmpty());
    EXPECT_EQ(pages.first("Entries", 1).page, 1);
    EXPECT_EQ(pages.lineAt(1, 78), "101 Doe, Jo .25");
    // Lines are 12 apart from the first at 78. The total is in work row 5, hence 4 * 12.
    EXPECT_EQ(pages.lineAt(1, 78 + 4 * 12), "TOTAL LIST BALANCE = $0.50");
    // The blank rows and the total row are not counted as entries.
    EXPECT_NE(pdfText(printer->files.value(0)).indexOf("Entries = 2"), -1);

    // A cancelled dialog prints nothing and says nothing; "Email Message" names no report.
    printer->printerAnswers = {false};
    // The result tells whether the name is a report, not whether anything was printed, so a
    // cancelled dialog still gives true.
    EXPECT_TRUE(RunPrintReport("Alpha/Numeric/No Balances", context));
    EXPECT_FALSE(RunPrintReport("Email Message", context));
    EXPECT_EQ(printer->files.size(), 1);
    // One dialog for the report printed above and one for the cancelled report; "Email Message"
    // opens none.
    EXPECT_EQ(printer->printerDialogs, 2);
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(ListReportTest, MenusHoldTheirItemsWithSeparators)
{
    EXPECT_EQ(StudentItems().size(), 17);
    EXPECT_EQ(StudentItems().count("-"), 3);
    EXPECT_EQ(FamilyItems().last(), "Family List with Tracks");
    EXPECT_EQ(FamilyItems().indexOf("Email Message"), 8);
}

// Families whose stored member texts differ from the students on file. The text is a count
// followed by member numbers, each ended by a colon, so "2:101:102:" names two. Family 8 names a
// student who is not stored, family 10 has no members, family 11 counts fewer than it names, and
// family 9 is listed without being stored.
class MasterFamilyList : public ListFixture {
protected:
    MasterFamilyList()
    {
        a().Tracks[2] = "North";
        addStudent(101, "Smith", "Tom", "", 2);
        addStudent(102, "Smith", "Amy", "", 0);
        addStudent(103, "Jones", "Kim", "", 9);
        addFamily(7, "Smith", "Ann", "2:101:102:");
        addFamily(8, "Jones", "Lee", "3:103:104:");  // 104 is gone; the count says three
        addFamily(10, "Empty", "Ed", "0:");
        addFamily(11, "Short", "Sal", "1:101:102:");
        // Listed once the families are stored, each with its lasting key.
        rows = {family("7", "Smith", "Ann"), family("8", "Jones", "Lee"), family("9", "Gone", "Gus"),
                family("10", "Empty", "Ed"), family("11", "Short", "Sal")};
    }
    Rows rows;
};

TEST_F(MasterFamilyList, FamiliesWithTheirExistingMembers)
{
    a().Work(2, 4) = "12.00";  // left by an earlier balance report
    const int r = StuffMasterFamilyWork(rows, true);
    // Family 11 counts one member, so only 101 is taken from "1:101:102:", and 101 appears a
    // second time because family 7 has it too. Four families and four member lines make the eight
    // rows.
    const QStringList expected = {
        "7|Smith, Ann||", "101|     Smith, Tom|North|", "102|     Smith, Amy||",
        "8|Jones, Lee||", "103|     Jones, Kim||",  // track 9 has no name
        // Family 9 is no longer stored: left out, never family 8's members again.
        "10|Empty, Ed||", "11|Short, Sal||", "101|     Smith, Tom|North|",
    };
    // Stops the test on a wrong count, since the loop below indexes expected by r.
    ASSERT_EQ(r, expected.size());
    for (int i = 0; i < r; ++i)
        EXPECT_EQ(work(i + 1), expected[i]) << i + 1;

    // Without tracks the rows are the same in number and only the track name is left out.
    EXPECT_EQ(StuffMasterFamilyWork(rows, false), r);
    EXPECT_EQ(work(2), "101|     Smith, Tom||");
}

TEST_F(MasterFamilyList, PrintsUnderItsTitleWithEveryRowCounted)
{
    // Starts as true so that the false expected below must have been written by the report; the
    // second report then has to turn it back.
    bool trackFlag = true;
    ReportContext context{rows.mid(0, 1), "", "", ""};
    ASSERT_TRUE(RunPrintReport("Master Family List", context, &trackFlag));
    EXPECT_FALSE(trackFlag);
    EXPECT_EQ(a().ReportName, "Master Family List");
    const QString text = pdfText(printer->files.value(0));
    // One family and its two members: member lines count as entries here.
    EXPECT_NE(text.indexOf("Entries = 3"), -1);
    const PdfPages pages = printed();
    EXPECT_EQ(pages.lineAt(1, 90), "101 Smith, Tom");
    ASSERT_TRUE(RunPrintReport("Family List with Tracks", context, &trackFlag));
    EXPECT_TRUE(trackFlag);
    EXPECT_EQ(printed(1).lineAt(1, 90), "101 Smith, Tom North");
}

}  // namespace
