// The custom search window offscreen: opening over the list wizard and closing, the layout, the
// query from the menus, and moving found accounts into the list wizard.
#include "support/offscreen.h"
#include "lists/list_wizard_search_window.h"
#include "lists_fixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

namespace {

// Three students and one family, chosen so that a search has something to tell apart: 1 and 2
// share a last name in different case, 3 has another name, and family 7 bears the same name as the
// students. The class name contains an apostrophe, which a query must carry without breaking.
class ListWizardSearchTest : public ListsFixture {
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        addStudent(1, QStringLiteral("Smith"), QStringLiteral("Al"),
                   {{"Balance", 5.0}, {"Marked", "X"}, {"Pin", "11"}, {"FamilyID", 7}, {"Teacher", "O'Hara"}});
        addStudent(2, QStringLiteral("SMITH"), QStringLiteral("Bo"), {{"Balance", -3.5}});
        addStudent(3, QStringLiteral("Jones"), QStringLiteral("Cy"), {{"Balance", 1}});
        addFamily(7, QStringLiteral("Smith"), QStringLiteral("1:1:"), {{"Family_Amt", -2}});
    }
    // Opens the search from the wizard's button, so the wizard exists behind it. Tests that need
    // another setting, such as the small layout, must make it before this call.
    ListWizardSearch& fromLists()
    {
        open().PushButton1->click();
        offscreen::settle();
        return ListWizardSearch::instance();
    }
    // Calls the change handler directly after setting the row, so the state of the buttons follows
    // at once.
    static void field(ListWizardSearch& s, int row)
    {
        s.SearchField0->setCurrentIndex(row);
        s.SearchField0_Change();
    }
    // One search: first field row, operator row, value.
    static void search(ListWizardSearch& s, int row, int op, const QString& value)
    {
        // The field comes first, since choosing it decides whether the search button is enabled; a
        // click on a disabled button does nothing.
        field(s, row);
        s.CompareSearch0->setCurrentIndex(op);
        s.CompareField0->setText(value);
        s.BeginListSearch->click();
    }
};

TEST_F(ListWizardSearchTest, OpensModalOverTheListWizardAndLeavesItsMenusOff)
{
    ListWizardSearch& s = fromLists();
    Lists& lists = *Lists::instance();
    EXPECT_EQ(s.windowTitle(), QStringLiteral("List Wizard Search"));
    EXPECT_EQ(s.windowModality(), Qt::ApplicationModal);
    // The search window stands at the same height as the wizard.
    EXPECT_EQ(s.y(), lists.y());
    EXPECT_EQ(s.SearchField0->currentText(), QStringLiteral("Student Search Options"));
    EXPECT_EQ(s.CompareSearch0->currentText(), QStringLiteral("="));
    EXPECT_FALSE(s.BeginListSearch->isEnabled());
    // The second condition and the class picker wait until they are asked for. Visibility is
    // tested relative to the window, so the result does not depend on the window itself being
    // shown.
    for (QWidget* hidden : {static_cast<QWidget*>(s.SearchField1), static_cast<QWidget*>(s.CompareSearch1),
                            static_cast<QWidget*>(s.CompareField1), static_cast<QWidget*>(s.ClassOptions0)})
        EXPECT_FALSE(hidden->isVisibleTo(&s)) << hidden->objectName().toStdString();
    EXPECT_EQ(s.ClassOptions0->count(), 3);

    // The list wizard is still the working window when the search closes.
    lists.setGeometry(QRect(QPoint(210, 57), lists.size()));
    s.close();
    offscreen::settle();
    // Closing the search must not turn the menus on while the wizard is still open; only closing
    // the wizard does, and it also sets WhichWindow back to 0.
    EXPECT_EQ(shell().menuOnCalls, 0);
    EXPECT_EQ(a().WhichWindow, 12);
    EXPECT_EQ(a().WndListsL, QStringLiteral("210"));
    EXPECT_EQ(a().WndListsT, QStringLiteral("57"));
    lists.close();
    offscreen::settle();
    EXPECT_EQ(shell().menuOnCalls, 1);
    EXPECT_EQ(a().WhichWindow, 0);
}

TEST_F(ListWizardSearchTest, FromTheLauncherItOpensTheListWizardBehindIt)
{
    // Opened without the wizard, the search brings it up itself, but then does not block the other
    // windows.
    WindowDirectory().show(QStringLiteral("ListWizardSearch"));
    offscreen::settle();
    ASSERT_TRUE(Lists::exists());
    EXPECT_EQ(ListWizardSearch::instance().windowModality(), Qt::NonModal);
    // Closing the list wizard first: the search's closing hands the menus back.
    Lists::instance()->close();
    ListWizardSearch::instance().close();
    offscreen::settle();
    EXPECT_FALSE(Lists::exists());
    EXPECT_EQ(a().WhichWindow, 0);
}

TEST_F(ListWizardSearchTest, CompactLayout)
{
    // Set before the window is made, because the layout is checked as it stands on opening.
    a().smallWindow = true;
    ListWizardSearch& s = fromLists();
    EXPECT_EQ(s.size(), QSize(374, 640));
    EXPECT_EQ(s.SearchList->geometry(), QRect(0, 0, 374, 317));
    EXPECT_EQ(s.SearchField0->pos(), QPoint(10, 329));
    EXPECT_EQ(s.SearchClause->pos(), QPoint(186, 355));
    EXPECT_EQ(s.ClassOptions0->pos(), QPoint(10, 410));
    EXPECT_EQ(s.BeginListSearch->pos(), QPoint(10, 438));
    EXPECT_EQ(s.MoveFound->pos(), QPoint(186, 438));
    EXPECT_EQ(s.ResetSearchList->pos(), QPoint(186, 465));
}

TEST_F(ListWizardSearchTest, HeadingSeparatorAndEmptyRowsNeverReachTheStore)
{
    ListWizardSearch& s = fromLists();
    // With a value already filled in, only the chosen row can be the reason for a refusal.
    s.CompareField0->setText(QStringLiteral("Smith"));
    // Headings are refused with two beeps; the separator has no text, which is one beep.
    for (const auto& [row, beeps] : {std::pair{0, 2}, std::pair{10, 1}, std::pair{11, 2}}) {
        field(s, row);
        EXPECT_FALSE(s.BeginListSearch->isEnabled()) << row;
        ui().beeps = 0;
        // Called directly because the button is disabled; this reaches the check that the action
        // makes for itself.
        s.BeginListSearch_Action();
        EXPECT_EQ(ui().beeps, beeps) << row;
    }
    // A second condition with no field chosen.
    field(s, 1);
    EXPECT_TRUE(s.BeginListSearch->isEnabled());
    // The added condition has no field yet, so the button goes off again although the first
    // condition is complete.
    s.SearchClause->click();
    EXPECT_TRUE(s.SearchField1->isVisibleTo(&s));
    EXPECT_FALSE(s.BeginListSearch->isEnabled());
    // Row 0 is a heading, which is no more a field than an empty choice.
    s.SearchField1->setCurrentIndex(0);
    s.SearchField1_Change();
    EXPECT_FALSE(s.BeginListSearch->isEnabled());
    EXPECT_TRUE(ui().messages.isEmpty()) << "no rejected statement reported";
    EXPECT_EQ(s.SearchList->ListCount(), 0);

    // An empty value: one beep.
    s.SearchClause->click();
    s.CompareField0->clear();
    ui().beeps = 0;
    s.BeginListSearch->click();
    EXPECT_EQ(ui().beeps, 1);
}

TEST_F(ListWizardSearchTest, SearchesByMenuRowsAndLeavesTheListKindAlone)
{
    ListWizardSearch& s = fromLists();
    Lists& lists = *Lists::instance();
    // Field row 1 is the student's last name and operator row 0 is "=". The comparison ignores
    // case, so both 1 and 2 are found.
    search(s, 1, 0, QStringLiteral("smith"));
    EXPECT_EQ(column(s.SearchList, 0), (QStringList{"1", "2"}));
    EXPECT_TRUE(lists.SearchType->text().isEmpty()) << "set only when rows are moved";

    // The class picker fills the value; two conditions joined by AND.
    field(s, 3);
    EXPECT_TRUE(s.ClassOptions0->isVisibleTo(&s));
    s.ClassOptions0->setCurrentIndex(2);
    s.ClassOptions0_Change();
    // The name arrives in the value field as it is stored, apostrophe included; the search below
    // then has to find the account by it.
    EXPECT_EQ(s.CompareField0->text(), QStringLiteral("O'Hara"));
    s.SearchClause->click();
    s.SearchField1->setCurrentIndex(7);  // Balance
    s.SearchField1_Change();
    s.CompareSearch1->setCurrentIndex(2);  // >
    s.CompareField1->setText(QStringLiteral("4"));
    s.BeginListSearch->click();
    // Account 1 has the class and a balance of 5, which is over 4.
    EXPECT_EQ(column(s.SearchList, 0), QStringList{"1"});

    // Families: "Balance" is the family's.
    s.SearchClause->click();
    search(s, 15, 1, QStringLiteral("0"));
    // Family 7 holds -2. Account 2 has a negative balance as well but must not appear, since the
    // row belongs to the family half of the menu.
    EXPECT_EQ(column(s.SearchList, 0), QStringList{"7"});
    EXPECT_EQ(s.SearchList->Cell(0, Lists::ColType), QStringLiteral("F"));
    EXPECT_TRUE(lists.SearchType->text().isEmpty());
}

TEST_F(ListWizardSearchTest, AfterAHeadingSortADoubleClickMovesThePickedRowWhole)
{
    ListWizardSearch& s = fromLists();
    Lists& lists = *Lists::instance();
    search(s, 1, 0, QStringLiteral("smith"));
    // The first click on the heading sorts upwards and the second downwards, so the shown order
    // differs from the order in which the rows were found.
    offscreen::clickHeading(s.SearchList->header(), Lists::ColFirst);
    offscreen::clickHeading(s.SearchList->header(), Lists::ColFirst);  // Bo before Al
    ASSERT_EQ(column(s.SearchList, 0), (QStringList{"2", "1"}));
    // Copied before the double-click, because the move takes the row out of the search list.
    QStringList picked;
    for (int c = 0; c < Lists::ColumnCount; ++c)
        picked << s.SearchList->Cell(1, c);
    s.SearchList->SetListIndex(1);
    s.SearchList_DoubleClick();
    ASSERT_EQ(lists.STable->ListCount(), 1);
    // Row 1 on screen is account 1. If the sort moved only the visible cells, or the move used the
    // old row number, values of account 2 would turn up here.
    EXPECT_EQ(lists.rowAt(0).mid(0, 13), picked.mid(0, 13));
    EXPECT_EQ(lists.rowAt(0)[Lists::ColFirst], QStringLiteral("Al"));
    EXPECT_EQ(column(s.SearchList, 0), QStringList{"2"});
}

TEST_F(ListWizardSearchTest, MovingFoundRowsSetsTheKindAndNeverMixesKinds)
{
    ListWizardSearch& s = fromLists();
    Lists& lists = *Lists::instance();
    search(s, 1, 0, QStringLiteral("smith"));
    // The first row is copied while it is still in the search list; the move empties that list.
    const QStringList found = [&] {
        QStringList r;
        for (int c = 0; c < Lists::ColumnCount; ++c)
            r << s.SearchList->Cell(0, c);
        return r;
    }();
    ASSERT_EQ(found[Lists::ColMarked], QStringLiteral("X"));
    s.MoveFound->click();
    EXPECT_EQ(s.SearchList->ListCount(), 0);
    EXPECT_EQ(lists.Display->text(), QStringLiteral("Custom Search"));
    EXPECT_EQ(lists.SearchType->text(), QStringLiteral("Students"));
    ASSERT_EQ(lists.STable->ListCount(), 2);
    QStringList moved = lists.rowAt(0);
    // The mark does not travel with the row. It is put back into the copy afterwards, so one
    // comparison covers all the other cells.
    EXPECT_TRUE(moved[Lists::ColMarked].isEmpty());
    moved[Lists::ColMarked] = found[Lists::ColMarked];
    EXPECT_EQ(moved, found);

    // Found again: appended again. A double-click moves one row; with Shift it only drops it.
    search(s, 1, 0, QStringLiteral("smith"));
    // Row 1 is account 2, which now stands on the wizard's list a second time; the list does not
    // filter out duplicates.
    s.SearchList->SetListIndex(1);
    s.SearchList_DoubleClick();
    EXPECT_EQ(column(lists.STable, 0), (QStringList{"1", "2", "2"}));
    ui().shift = true;
    s.SearchList->SetListIndex(0);
    // The wizard's list stays at three rows while the search list runs empty.
    s.SearchList_DoubleClick();
    EXPECT_EQ(s.SearchList->ListCount(), 0);
    EXPECT_EQ(lists.STable->ListCount(), 3);
    ui().shift = false;
    ui().beeps = 0;
    // With no row left to take, the double-click only beeps.
    s.SearchList_DoubleClick();
    EXPECT_EQ(ui().beeps, 1);

    // Families onto a student list: refused, and the found rows stay in the search.
    search(s, 12, 0, QStringLiteral("smith"));
    s.MoveFound->click();
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("Reset the list first")));
    EXPECT_EQ(s.SearchList->ListCount(), 1);
    EXPECT_EQ(lists.STable->ListCount(), 3);
    EXPECT_EQ(lists.SearchType->text(), QStringLiteral("Students"));

    // After Reset they move, and the list becomes a family list.
    lists.BevelButton2_Action();
    s.MoveFound->click();
    EXPECT_EQ(column(lists.STable, 0), QStringList{"7"});
    EXPECT_EQ(lists.SearchType->text(), QStringLiteral("Families"));
}

TEST_F(ListWizardSearchTest, ARefusedMoveOfMixedRowsChangesNothing)
{
    ListWizardSearch& s = fromLists();
    Lists& lists = *Lists::instance();
    // Read before the attempt, since a successful move would rename the list to "Custom Search".
    const QString title = lists.Display->text();
    search(s, 1, 0, QStringLiteral("smith"));
    const int found = s.SearchList->ListCount();
    ASSERT_GT(found, 0);
    // A family row among the students found.
    QStringList familyRow(18);
    familyRow[0] = QStringLiteral("7");
    familyRow[Lists::ColType] = QStringLiteral("F");
    s.SearchList->AddRow(familyRow);

    s.MoveFound->click();
    // The kinds are checked over all rows before the first one is moved: the students are not
    // taken either, and the search list keeps all its rows, the added one included.
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("both students and families"))) << ui().lastMessage().toStdString();
    EXPECT_EQ(lists.Display->text(), title);
    EXPECT_EQ(lists.STable->ListCount(), 0);
    EXPECT_EQ(s.SearchList->ListCount(), found + 1);

    // Nothing found, nothing moved: the list keeps its name too.
    s.ResetSearchList_Action();
    s.MoveFound->click();
    EXPECT_EQ(lists.Display->text(), title);
}

}  // namespace

namespace {

// Found twice and moved twice, an account stands twice on the list: a change or a delete takes it
// once, and only an account another station changed since is named.
TEST_F(ListWizardSearchTest, AnAccountListedTwiceIsTakenOnceAndNeverNamedAsChangedElsewhere)
{
    ListWizardSearch& s = fromLists();
    Lists& lists = *Lists::instance();
    // Statements run through this object stand for changes made at another station while the list
    // is open here.
    auto other = otherStation();
    // Starts from a reset list and moves the same search result twice, so each of the two accounts
    // has two rows. The numbers are sorted before the check because they arrive as 1, 2, 1, 2.
    const auto listTwice = [&] {
        lists.BevelButton2_Action();
        for (int k = 0; k < 2; ++k) {
            search(s, 1, 0, QStringLiteral("smith"));
            s.MoveFound->click();
        }
        QStringList ids = column(lists.STable, 0);
        ids.sort();
        ASSERT_EQ(ids, (QStringList{"1", "1", "2", "2"}));
    };

    listTwice();
    // Changed after the rows were listed, so both rows of account 2 are out of date while those of
    // account 1 still match the store.
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Status = 'R' WHERE ID = 2")));
    ui().messages.clear();
    ui().answers = {QStringLiteral("Change Status to P1")};
    choose(lists.BtnSpecial, QStringLiteral("Change Status to P1"));
    // Account 1 must not be taken for changed elsewhere when its second row is reached, although
    // the first row has just changed it.
    EXPECT_EQ(students(1, "Status"), QStringLiteral("P1"));
    EXPECT_EQ(students(2, "Status"), QStringLiteral("R"));
    // One entry for account 1 in spite of its two rows, and none for account 2, which was left
    // alone.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM History WHERE Trans = 'Change Status'")), 1);
    ASSERT_EQ(ui().messages.size(), 1) << ui().messages.join('\n').toStdString();
    // Account 2 is named once, not once per row.
    EXPECT_EQ(ui().messages.first(), QStringLiteral("These accounts were changed since the list was made and were left "
                                                    "as they are; search again to include them:\r2 SMITH, Bo"));

    // Listing again picks up the new status of both accounts, so only the balance set next makes
    // account 2 out of date.
    listTwice();
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Balance = 9 WHERE ID = 2")));
    ui().messages.clear();
    ui().answers = {QStringLiteral("Delete Records")};
    lists.BtnDelete->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID = 2")), 1);
    ASSERT_EQ(ui().messages.size(), 1) << ui().messages.join('\n').toStdString();
    // The number at the start counts accounts and not rows: two rows of account 2 still give 1.
    // Account 1 is deleted at its first row, and its second row is not reported.
    EXPECT_EQ(ui().messages.first(), QStringLiteral("1 of the listed accounts changed at another station since the list "
                                                    "was made and were not deleted: 2 SMITH, Bo. Search again to see "
                                                    "them as they are now."));
}

// Found before and after the number 2 was given to another student (SMITH, Bo deleted at another
// station, Smith, Di enrolled under 2), the list holds 2 twice under other names: the delete takes
// the student 2 names now, and the closing lines say so truly of the other row, whichever row
// comes first; they never say that nothing was deleted for 2.
TEST_F(ListWizardSearchTest, ADeleteOverOneNumberListedUnderOtherNamesTellsTheOtherRowTruly)
{
    ListWizardSearch& s = fromLists();
    Lists& lists = *Lists::instance();
    auto other = otherStation();
    // Each pass builds the list anew and differs only in which row for number 2 comes first.
    for (const bool storedFirst : {false, true}) {
        SCOPED_TRACE(storedFirst ? "stored row first" : "older row first");
        // Clears what the pass before left behind, so both students can be added under the same
        // numbers again.
        exec(QStringLiteral("DELETE FROM Students WHERE ID IN (1, 2)"));
        addStudent(1, QStringLiteral("Smith"), QStringLiteral("Al"), {{"Balance", 5.0}, {"FamilyID", 7}});
        addStudent(2, QStringLiteral("SMITH"), QStringLiteral("Bo"), {{"Balance", -3.5}});
        lists.BevelButton2_Action();
        search(s, 1, 0, QStringLiteral("smith"));
        s.MoveFound->click();
        // The old row is already on the wizard's list, so from here on it names an account that is
        // gone, while its number is about to be used again.
        ASSERT_TRUE(other->execute(QStringLiteral("DELETE FROM Students WHERE ID = 2")));
        ASSERT_TRUE(other->execute(QStringLiteral("INSERT INTO Students (ID, Last, First, Balance, FamilyID) "
                                                  "VALUES (?, ?, ?, ?, ?)"),
                                   {2, QStringLiteral("Smith"), QStringLiteral("Di"), 1, 0}));
        // Finds account 1 and the new holder of number 2 and adds them below the old rows; the
        // list then shows the numbers 1, 2, 1, 2.
        search(s, 1, 0, QStringLiteral("smith"));
        s.MoveFound->click();
        if (storedFirst) {
            // Two clicks sort the first names downwards, which puts Di before Bo.
            offscreen::clickHeading(lists.STable->header(), Lists::ColFirst);
            offscreen::clickHeading(lists.STable->header(), Lists::ColFirst);
        }
        QStringList order;
        // Only the rows for number 2 matter here; the check makes sure the pass really has the
        // order it is meant to test.
        for (int r = 0; r < lists.STable->ListCount(); ++r)
            if (lists.STable->Cell(r, Lists::ColID) == QLatin1String("2"))
                order << lists.STable->Cell(r, Lists::ColFirst);
        ASSERT_EQ(order, storedFirst ? (QStringList{"Di", "Bo"}) : (QStringList{"Bo", "Di"}));

        ui().messages.clear();
        ui().answers = {QStringLiteral("Delete Records")};
        lists.BtnDelete->click();
        // Both numbers are gone from the store: the row that matches the current holder of 2 is
        // carried out, even when the old row was met before it.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID IN (1, 2)")), 0);
        // One message and no other: the old row is named with the name it lists, and the doubled
        // row of account 1 is passed over in silence.
        EXPECT_EQ(ui().messages, QStringList{QStringLiteral(
                                     "The row 2 SMITH, Bo lists an account that is no longer stored; that row was left.")});
    }
}

}  // namespace
