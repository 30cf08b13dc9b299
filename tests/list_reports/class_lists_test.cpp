/*
 * Prints class lists to PDF files and reads the text back by page and height, then drives the
 * window where classes move between a list to choose from and a list to print. Two of the four
 * classes have no students, and the apostrophe in O'Hara must survive the lookup of its accounts.
 * The window is a shared instance opened by the menu command, so the fixture removes it after each
 * test to keep moved names out of the next one.
 */
#include "list_fixture.h"

#include "list_reports/class_list_print.h"
#include "list_reports/class_lists_window.h"
#include "main_window/launcher_windows_gui.h"
#include "main_window/menu_commands.h"
#include "support/offscreen.h"
#include "ui/sortable_listbox_widget.h"


namespace {

class ClassListTest : public ListFixture {
protected:
    ClassListTest()
    {
        a().Teachers = QStringList{QString(), "Ames", "Bell", "O'Hara", "Dunn"};
        addStudent(101, "Zorn", "Al", "Ames", 0, "-3.5");
        addStudent(102, "adams", "Bo", "Ames", 0, "12");
        addStudent(103, "Kerr", "Cy", "O'Hara");
    }
    ~ClassListTest() override { offscreen::deleteWorkingWindows(); }
    static QStringList column(SortableListbox* list)
    {
        QStringList out;
        for (int r = 0; r < list->ListCount(); ++r)
            out << list->Cell(r, 0);
        return out;
    }
};

TEST_F(ClassListTest, EachClassWithAccountsOnAPageOfItsOwn)
{
    // Bell (empty) between two classes, Dunn (empty) last: no pages for them, no blank sheet.
    ASSERT_TRUE(ClassListPrint::doClassLists({"Ames", "Bell", "O'Hara", "Dunn"}, true));
    const PdfPages pages = printed();
    ASSERT_EQ(pages.pageCount, 2);
    EXPECT_EQ(pages.lineAt(1, 10), "Class List For Ames");
    // 102 was stored as "adams" and is printed with a capital. It also comes before Zorn, where a
    // plain comparison of character codes would put the capital Z first.
    EXPECT_EQ(pages.lineAt(1, 78), "102 Adams, Bo 12.00");
    EXPECT_EQ(pages.lineAt(1, 90), "101 Zorn, Al -3.50");
    EXPECT_EQ(pages.lineAt(2, 10), "Class List For O'Hara");
    EXPECT_EQ(pages.lineAt(2, 78), "103 Kerr, Cy .00");
    EXPECT_NE(pdfText(printer->files.value(0)).indexOf("Entries = 2"), -1);

    ASSERT_TRUE(ClassListPrint::doClassLists({"Ames"}, false));
    EXPECT_EQ(printed(1).lineAt(1, 78), "102 Adams, Bo");

    // No names: two beeps and no dialog.
    EXPECT_FALSE(ClassListPrint::doClassLists({}, false));
    EXPECT_EQ(ui().beeps, 2);
    EXPECT_EQ(printer->printerDialogs, 2);
}

TEST_F(ClassListTest, ClassNameListShowsNamesOnly)
{
    ASSERT_TRUE(ClassListPrint::doClassLists({"Ames"}, true));
    ASSERT_TRUE(ClassListPrint::printClassNameList());
    const PdfPages pages = printed(1);
    EXPECT_EQ(pages.lineAt(1, 10), "Class Name List");
    EXPECT_EQ(pages.lineAt(1, 78), "Ames");
    EXPECT_EQ(pages.lineAt(1, 90), "Bell");
    // Lines are 12 apart starting at 78, so 114 is the fourth name; the blank first entry of
    // Teachers takes no line.
    EXPECT_EQ(pages.lineAt(1, 114), "Dunn");

    // With only the blank entry left the list is still printed, as the third file, with a count of
    // 0.
    a().Teachers = QStringList{QString()};
    ASSERT_TRUE(ClassListPrint::printClassNameList());
    EXPECT_NE(pdfText(printer->files.value(2)).indexOf("Entries = 0"), -1);
}

TEST_F(ClassListTest, AfterAHeadingSortTheDoubleClickMovesThePickedClass)
{
    WindowDirectory windows;
    ASSERT_TRUE(MenuCommands::run("ReportsClassLists", windows));
    ClassLists& w = ClassLists::instance();
    w.Teacherlist->Sort(0, SortableListbox::Text, true);  // O'Hara first
    ASSERT_EQ(column(w.Teacherlist), (QStringList{"O'Hara", "Dunn", "Bell", "Ames"}));
    // Row 1 is Dunn as displayed but was Bell before the sort, so a move by the old position would
    // take the wrong class.
    w.Teacherlist->SetListIndex(1);
    w.Teacherlist_DoubleClick();
    EXPECT_EQ(column(w.PrintList), QStringList{"Dunn"});
    EXPECT_EQ(column(w.Teacherlist), (QStringList{"O'Hara", "Bell", "Ames"}));
}

TEST_F(ClassListTest, WindowMovesNamesAndPrintsTheChosenClasses)
{
    WindowDirectory windows;
    ASSERT_TRUE(MenuCommands::run("ReportsClassLists", windows));  // the Reports menu's command
    ASSERT_TRUE(ClassLists::exists());
    ClassLists& w = ClassLists::instance();
    EXPECT_EQ(w.windowTitle(), "Class Lists");
    EXPECT_EQ(column(w.Teacherlist), (QStringList{"Ames", "Bell", "O'Hara", "Dunn"}));
    EXPECT_FALSE(w.PrintBalances->isChecked());

    w.Teacherlist->SetListIndex(0);
    w.Teacherlist_DoubleClick();
    // Ames has left the list, so row 1 is now O'Hara and no longer Bell.
    w.Teacherlist->SetListIndex(1);
    w.Teacherlist_DoubleClick();  // O'Hara
    EXPECT_EQ(column(w.PrintList), (QStringList{"Ames", "O'Hara"}));
    w.PrintList->SetListIndex(0);
    w.PrintList_DoubleClick();
    EXPECT_EQ(column(w.Teacherlist), (QStringList{"Bell", "Dunn", "Ames"}));  // back at the end

    // With no row selected the double-click beeps and moves nothing.
    w.PrintList->SetListIndex(-1);
    w.PrintList_DoubleClick();
    EXPECT_EQ(ui().beeps, 1);

    w.BevelButton3_Action();
    EXPECT_EQ(printed().lineAt(1, 10), "Class List For O'Hara");

    w.BevelButton1_Action();
    // Moving all the names restores the order of Teachers; O'Hara, already in the list, does not
    // stay first.
    EXPECT_EQ(column(w.PrintList), (QStringList{"Ames", "Bell", "O'Hara", "Dunn"}));
    EXPECT_TRUE(column(w.Teacherlist).isEmpty());
    w.BevelButton2_Action();
    EXPECT_TRUE(column(w.PrintList).isEmpty());
    EXPECT_EQ(column(w.Teacherlist).size(), 4);

    // Choosing Class Lists again brings the open window forward and changes nothing.
    EXPECT_TRUE(MenuCommands::run("ReportsClassLists", windows));
    EXPECT_EQ(&ClassLists::instance(), &w);
    EXPECT_EQ(shell().menuOffCalls, 0);

    // Taken before closing, because only a rise from this count shows that the close turned the
    // menu on.
    const int menuOn = shell().menuOnCalls;
    w.close();
    offscreen::settle();
    // The window is gone by now, so w must not be used from here on.
    EXPECT_FALSE(ClassLists::exists());
    EXPECT_GT(shell().menuOnCalls, menuOn);
}

}  // namespace
