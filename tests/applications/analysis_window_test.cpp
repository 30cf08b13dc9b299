// The application analysis window, its roster window, the preview and the printed information
// sheet with the roster behind it, on a real data file, printed to PDF and read back.
#include "applications/application_analyze_window.h"
#include "applications/application_roster_window.h"
#include "main_window/launcher_windows_gui.h"
#include "platform/printer.h"
#include "store/store_fixture.h"
#include "support/offscreen.h"
#include "support/pdf_pages.h"
#include "ui/report_data_list_box_widget.h"
#include "ui/report_window.h"
#include "ui/sortable_listbox_widget.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

// Drives the analysis window, the roster window it fills and the printing behind them, on three
// students and three application entries stored afresh for each test. A test opens the analysis
// window with open(), calls its month action to fill the roster window, then prints or previews
// from there. Print output goes to a PDF printer whose file list the tests read back. The windows
// are reached through instance(), so TearDown deletes them before the next test starts.
class AnalysisWindow : public StoreFixture {
protected:
    // Not owned: SetUp moves the printer into a() and keeps this pointer only to read its files
    // and queue page setup answers.
    platform::PdfPrinter* printer = nullptr;

    void SetUp() override
    {
        StoreFixture::SetUp();
        // The expected titles spell out English month names, so the result must not depend on the
        // machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // December 2026 fixes the current school year as 2026-2027 and decides how far the grid
        // carries a status forward.
        clock().set(QDateTime(QDate(2026, 12, 16), QTime(10, 30)));
        auto pdf = std::make_unique<platform::PdfPrinter>(programFolder());
        printer = pdf.get();
        a().setPrinter(std::move(pdf));
        a().SchoolName = QStringLiteral("Hillside School");
        a().trackYesNo = true;
        // Track 2 is left unnamed on purpose, to show that a gap does not renumber track 3.
        a().Tracks[1] = QStringLiteral("North");
        a().Tracks[3] = QStringLiteral("South");
        // Al's account says F but his latest entry says R; the roster figures below follow the
        // entry. Cy has no entry at all, so he counts in the enrollment but gets no grid row.
        addStudent(1, QStringLiteral("Ames"), QStringLiteral("Al"), {{QStringLiteral("Track"), 1}, {QStringLiteral("Status"), QStringLiteral("F")}});
        addStudent(2, QStringLiteral("Bell"), QStringLiteral("Bo"), {{QStringLiteral("Track"), 3}, {QStringLiteral("Status"), QStringLiteral("R")}});
        addStudent(3, QStringLiteral("Cole"), QStringLiteral("Cy"), {{QStringLiteral("Track"), 3}, {QStringLiteral("Status"), QStringLiteral("P1")}});
        entry(1, "2026-09-02", "F", "INCOME");
        entry(1, "2026-09-20", "R", "CATEGORICALLY");  // same month, stored later: this one shows
        entry(2, "2026-10-05", "R", "DC");
    }
    void TearDown() override
    {
        offscreen::deleteWorkingWindows();
        offscreen::settle();
    }
    void entry(int id, const char* date, const char* status, const char* method)
    {
        exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationDate, ApplicationStatus, ApplicationMethod, "
                            "ApplicationYear) VALUES (?, ?, ?, ?, '2026-2027')"),
             {QString::number(id), QLatin1String(date), QLatin1String(status), QLatin1String(method)});
    }
    // Opens the window by name, as the launcher does. The check is an EXPECT because a gtest
    // ASSERT cannot be used in a function that returns a value.
    ApplicationAnalyze& open()
    {
        WindowDirectory().show(QStringLiteral("ApplicationAnalyze"));
        offscreen::settle();
        EXPECT_TRUE(ApplicationAnalyze::exists());
        return ApplicationAnalyze::instance();
    }
    // Finds a row by the student number in its tag, so the tests do not depend on the grid's sort
    // order; -1 when the student has no row.
    static int rowOf(ApplicationAnalyze& w, const QString& id)
    {
        for (int r = 0; r < w.AppStats->ListCount(); ++r)
            if (w.AppStats->RowTag(r).toString() == id)
                return r;
        return -1;
    }
    // The row must exist, because the item is used without a check; callers test rowOf's result
    // first.
    static bool bold(ApplicationAnalyze& w, int row, int column)
    {
        return w.AppStats->topLevelItem(row)->font(column).bold();
    }
};

TEST_F(AnalysisWindow, GridOfTheSchoolYearAndTheGroup)
{
    ApplicationAnalyze& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Application Analysis"));
    ASSERT_EQ(w.CBApplicationYear->count(), 4);
    EXPECT_EQ(w.CBApplicationYear->currentText(), QStringLiteral("2026-2027"));
    EXPECT_EQ(w.CBApplicationYear->itemText(3), QStringLiteral("2023-2024"));
    // Track 2 has no name: no entry; the others keep their own numbers.
    ASSERT_EQ(w.POPGroup->count(), 4);
    EXPECT_EQ(w.POPGroup->itemText(2), QStringLiteral("1-North"));
    EXPECT_EQ(w.POPGroup->itemText(3), QStringLiteral("3-South"));

    // Two rows for three students: the one without an entry is left out.
    ASSERT_EQ(w.AppStats->ListCount(), 2);
    const int ames = rowOf(w, QStringLiteral("1"));
    ASSERT_GE(ames, 0);
    EXPECT_EQ(w.AppStats->Cell(ames, 0), QStringLiteral("Ames, Al"));
    EXPECT_EQ(w.AppStats->Cell(ames, 2), QString());
    // Column 3 is September and column 4 October. The method is cut to five letters, so
    // CATEGORICALLY shows as R-CATEG. Bold marks the month the entry was made in; later months
    // repeat it in plain type up to the clock's month, December in column 6, and January in column
    // 7 stays empty.
    EXPECT_EQ(w.AppStats->Cell(ames, 3), QStringLiteral("R-CATEG"));
    EXPECT_TRUE(bold(w, ames, 3));
    EXPECT_EQ(w.AppStats->Cell(ames, 6), QStringLiteral("R-CATEG"));
    EXPECT_FALSE(bold(w, ames, 6));
    EXPECT_EQ(w.AppStats->Cell(ames, 7), QString());
    EXPECT_EQ(w.AppStats->Cell(rowOf(w, QStringLiteral("2")), 4), QStringLiteral("R-DC"));

    // South holds Bo and Cy, and only Bo has an entry, so one row remains.
    w.POPGroup->setCurrentIndex(3);
    w.PushButton1->click();
    ASSERT_EQ(w.AppStats->ListCount(), 1);
    EXPECT_EQ(w.AppStats->RowTag(0).toString(), QStringLiteral("2"));
    w.PushButton1->click();  // rows are replaced, not added
    EXPECT_EQ(w.AppStats->ListCount(), 1);

    // A typed year outside the four offered is accepted, and the grid empties because no entry
    // carries it.
    w.CBApplicationYear->setEditText(QStringLiteral("2016-2017"));
    w.PushButton1->click();
    EXPECT_EQ(w.AppStats->ListCount(), 0);

    // The launcher shows the same window again, unchanged.
    WindowDirectory().show(QStringLiteral("ApplicationAnalyze"));
    EXPECT_EQ(&ApplicationAnalyze::instance(), &w);
    EXPECT_EQ(w.CBApplicationYear->currentText(), QStringLiteral("2016-2017"));
}

TEST_F(AnalysisWindow, MonthMenuBuildsTheRosterAndPrintsItBehindTheSheet)
{
    // Only the first three records may reach the October sheet. The November one is outside the
    // month, and the last, with a 3 in its second to last field, must stay out even after group 3
    // is chosen below: its 70 would show in the figures at once.
    ASSERT_EQ(rdb().AddSummaryRecord(QStringLiteral("L*2026-10-03*1*0*0*0*10*4*1*20*0*0*0*0*0*0*0*0*0*0*")), 1);
    ASSERT_EQ(rdb().AddSummaryRecord(QStringLiteral("L*2026-10-03*0*0*0*5*2*0*0*1*0*0*0*0*0*0*0*0*0*0*")), 1);
    ASSERT_EQ(rdb().AddSummaryRecord(QStringLiteral("L*2026-10-04*0*0*0*0*1*0*0*0*0*0*0*0*0*0*0*0*0*0*")), 1);
    ASSERT_EQ(rdb().AddSummaryRecord(QStringLiteral("L*2026-11-04*0*0*0*0*50*0*0*0*0*0*0*0*0*0*0*0*0*0*")), 1);
    ASSERT_EQ(rdb().AddSummaryRecord(QStringLiteral("L*2026-10-05*0*0*0*0*70*0*0*0*0*0*0*0*0*0*0*0*3*0*")), 1);

    ApplicationAnalyze& w = open();
    // The argument is a menu position, not a calendar month: 3 gives October and 6 gives January.
    w.BtnReportMonth_Action(3);  // October
    ASSERT_TRUE(ApplicationRoster::exists());
    ApplicationRoster& roster = ApplicationRoster::instance();
    EXPECT_EQ(w.EFWhen->text(), QStringLiteral("2026-10-00"));
    EXPECT_EQ(roster.ReportName->text(), QStringLiteral("Free and Reduced Report for October, 2026 Current and Previous Month"));
    // Al's entries are from September, the previous month, and Bo's from October. Al has two
    // entries but takes one row.
    ASSERT_EQ(roster.PrintableListBox->ListCount(), 2);

    // A second roster replaces the first.
    w.BtnReportMonth_Action(3);
    ASSERT_EQ(roster.PrintableListBox->ListCount(), 2);
    // The status is matched whatever its case: a small r finds both R rows.
    EXPECT_EQ(roster.Enrolled(QStringLiteral("r")), 2);
    EXPECT_EQ(roster.Enrolled(QStringLiteral("F")), 0);

    // The group changed after the roster was made does not change the sheet's figures.
    w.POPGroup->setCurrentIndex(3);
    roster.PrintButton->click();
    ASSERT_EQ(printer->files.size(), 1);
    const QString text = pdfText(printer->files.last());
    // The extracted text separates pages with form feeds; the sheet comes first and the roster
    // follows in the same file.
    const QStringList pages = text.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2);
    const QString sheet = pages.at(0);
    EXPECT_TRUE(sheet.contains(QStringLiteral("FREE AND REDUCED REPORT FOR OCTOBER, 2026 CURRENT AND PREVIOUS MONTH")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("Hillside School")));
    // Returns the word after the label at its zero-based occurrence, since the meal labels appear
    // twice, lunch before breakfast. The label is escaped because "Enrollment:*" holds a regular
    // expression character. With fewer matches than asked for, the last one found is returned, or
    // an empty string if there is none.
    auto value = [&](const QString& label, int occurrence) {
        const QRegularExpression line(QRegularExpression::escape(label) + QStringLiteral("\\s+(\\S+)"));
        auto it = line.globalMatch(sheet);
        QString found;
        for (int i = 0; i <= occurrence && it.hasNext(); ++i)
            found = it.next().captured(1);
        return found;
    };
    EXPECT_EQ(value(QStringLiteral("Approved to Receive Free Meals:"), 0), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("Approved to Receive Reduced Meals:"), 0), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("Authorized Sites Participating:"), 0), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("Enrollment:*"), 0), QStringLiteral("3"));
    // Two records share October 3 and one is from October 4, so three records make two days.
    EXPECT_EQ(value(QStringLiteral("Number Operating Days:"), 0), QStringLiteral("2"));  // whole school, October only
    EXPECT_EQ(value(QStringLiteral("Free Meals Served:"), 0), QStringLiteral("14"));
    EXPECT_EQ(value(QStringLiteral("Reduced Priced Meals Served:"), 0), QStringLiteral("5"));
    EXPECT_EQ(value(QStringLiteral("Full Paid Meals Served:"), 0), QStringLiteral("21"));
    // 14 free, 5 reduced and 21 full paid add up to 40.
    EXPECT_EQ(value(QStringLiteral("Total Meals Served:"), 0), QStringLiteral("40"));
    EXPECT_EQ(value(QStringLiteral("Number Operating Days:"), 1), QStringLiteral("0"));  // no breakfast
    EXPECT_EQ(value(QStringLiteral("Total Meals Served:"), 1), QStringLiteral("0"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("*Enrollment figure is based on when report was printed")));

    const QString rosterPage = pages.at(1);
    EXPECT_TRUE(rosterPage.contains(QStringLiteral("Change Date")));
    EXPECT_TRUE(rosterPage.contains(QStringLiteral("Free and Reduced Report for October, 2026")));
    EXPECT_TRUE(rosterPage.contains(QStringLiteral("Ames, Al")));
    EXPECT_TRUE(rosterPage.contains(QStringLiteral("CATEGORICALLY")));
    EXPECT_TRUE(rosterPage.contains(QStringLiteral("Bell, Bo")));

    // Cancelling the page setup prints nothing.
    printer->pageSetupAnswers.push_back(false);
    roster.PrintButton->click();
    EXPECT_EQ(printer->files.size(), 1);
}

TEST_F(AnalysisWindow, RosterColumnsShareTheListWidthFromTheFirstShow)
{
    ApplicationAnalyze& w = open();
    w.BtnReportMonth_Action(3);
    offscreen::settle();
    ApplicationRoster& roster = ApplicationRoster::instance();
    auto expectShares = [&roster](const char* when) {
        SCOPED_TRACE(when);
        const ReportDataListBox* list = roster.PrintableListBox;
        const int width = list->viewport()->width();
        // On a very narrow list a two-pixel tolerance would let wrong shares pass.
        ASSERT_GT(width, 300);
        // Name 20%, Teacher 15%, Grade 7%; all eight fill the list's width.
        EXPECT_NEAR(list->columnWidth(0), width * 20 / 100, 2);
        EXPECT_NEAR(list->columnWidth(1), width * 15 / 100, 2);
        EXPECT_NEAR(list->columnWidth(2), width * 7 / 100, 2);
        int sum = 0;
        for (int c = 0; c < ReportDataListBox::Columns; ++c)
            sum += list->columnWidth(c);
        // Eight shares each rounded down could together lose up to seven pixels, so the layout has
        // to give the remainder to some column to stay within two.
        EXPECT_NEAR(sum, width, 2);
    };
    expectShares("as first shown");
    roster.resize(1100, 600);
    // The resize has to be processed before the widths are measured.
    offscreen::settle();
    expectShares("after a resize");
}

TEST_F(AnalysisWindow, PreviewOpensAPagedReportAndTheSheetNeedsARoster)
{
    ApplicationAnalyze& w = open();
    w.BtnReportMonth_Action(6);  // January: nobody yet
    ApplicationRoster& roster = ApplicationRoster::instance();
    EXPECT_EQ(roster.PrintableListBox->ListCount(), 0);
    ReportWindow* first = roster.PrintPreviewButton_Action();
    ASSERT_TRUE(first);
    // An empty roster still makes one page.
    EXPECT_EQ(first->RptDoc()->PageCount(), 1);
    EXPECT_EQ(first->PageLabel->text(), QStringLiteral("Page 1 of 1"));

    // Rows are added straight to the list, enough to overflow a page without storing 60 students.
    for (int i = 0; i < 60; ++i)
        roster.PrintableListBox->AddRow({QStringLiteral("Student %1").arg(i), QString(), QString(), QStringLiteral("F")});
    ReportWindow* second = roster.PrintPreviewButton_Action();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_GT(second->RptDoc()->PageCount(), 1);
    // Each preview keeps its own document, so rows added later do not change one already open.
    EXPECT_EQ(first->RptDoc()->PageCount(), 1);

    // A roster window that holds no roster's month refuses to print figures of every month.
    roster.close();
    // Lets the closed window go away, so that instance() gives a new one with no month; the old
    // reference must not be used after this.
    offscreen::settle();
    ApplicationRoster& fresh = ApplicationRoster::instance();
    fresh.PrintButton->click();
    EXPECT_TRUE(ui().shown(QStringLiteral("Prepare the roster from the Application Analysis window")));
    EXPECT_TRUE(printer->files.isEmpty());
    // The refusal comes before the page setup is even shown.
    EXPECT_EQ(printer->pageSetupDialogs, 0);
}

}  // namespace
