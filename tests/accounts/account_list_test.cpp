// The account list's filters, name search, status and track displays.
#include "data_window_fixture.h"

#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

namespace {

using AccountList = DataWindowFixture;

// Each key handed to FindName_KeyDown lengthens the prefix kept in the field and fills the list
// again, so the steps build on one another and their order matters.
TEST_F(AccountList, NameSearchNarrowsWithEveryKeyAndBackspaceListsAll)
{
    // Three last names share "Sm" and one of them goes on with "i", so "S" and "Sm" each leave
    // three rows and "Smi" leaves one. Adams has the first name Sam for the search by first name
    // further down.
    addStudent(101, "Smith", "Al");
    addStudent(102, "Smothers", "Bo");
    addStudent(103, "Small", "Cy");
    addStudent(104, "O'Neil", "Di");
    addStudent(105, "Adams", "Sam");
    Data& w = open();
    // Keys typed into the search field reach the search, not the field's own editing.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, "S");
    QApplication::sendEvent(w.FindName, &key);
    EXPECT_EQ(w.View->text(), "3 Records Showing");
    w.FindName_KeyDown("m");
    EXPECT_EQ(rows(w), (QStringList{"103 Small Cy", "101 Smith Al", "102 Smothers Bo"}));
    w.FindName_KeyDown("i");
    EXPECT_EQ(rows(w), QStringList{"101 Smith Al"});
    EXPECT_EQ(w.FindName->text(), "Smi");
    // The typed prefix stands selected in the field, though "m" and "i" were added to it and did
    // not replace it.
    EXPECT_EQ(w.FindName->selectedText(), "Smi");
    w.FindName_KeyDown("\t");
    EXPECT_TRUE(w.FindName->text().isEmpty());
    EXPECT_EQ(rows(w), QStringList{"101 Smith Al"}) << "Tab leaves the list";
    // Tab emptied the field but left one row listed, so this key has to fill the list again
    // although there is no text left to shorten.
    w.FindName_KeyDown("\b");
    EXPECT_EQ(w.ListAccounts->ListCount(), 5) << "never the lock row";
    w.FindName->clear();
    w.FindName_KeyDown("O");
    // The quote is part of the name looked for. If it ended a string in the SQL, the query would
    // fail; the check for no messages at the end of the test covers this too.
    w.FindName_KeyDown("'");
    EXPECT_EQ(rows(w), QStringList{"104 O'Neil Di"});

    // Switching the searched column empties the field and lists every account, so the "s" below
    // starts a new prefix. It finds Sam only, as the last names in S no longer count.
    w.Srch_Action();
    EXPECT_EQ(w.Srch->text(), "First");
    EXPECT_TRUE(w.FindName->text().isEmpty());
    EXPECT_EQ(w.ListAccounts->ListCount(), 5);
    w.FindName_KeyDown("s");
    EXPECT_EQ(rows(w), QStringList{"105 Adams Sam"});
    w.FindName_KeyDown("x");
    EXPECT_EQ(w.ListAccounts->ListCount(), 0);
    EXPECT_EQ(w.View->text(), "0 Records Showing");
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(" / ").toStdString();
}

// Children of one last name stand by first name, then ID, in every fill and after a save: the row
// an office picks next is the child it shows.
TEST_F(AccountList, ChildrenOfOneLastNameKeepTheirPlacesAfterASave)
{
    // The rows are stored out of order on purpose: 104 goes in before 101 and both are Ben, so
    // only a sort that falls back on the ID puts 101 first. Cole has the highest ID and still
    // leads by last name.
    for (const auto& [id, first] : {std::pair{104, "Ben"}, {102, "Amy"}, {103, "Cy"}, {101, "Ben"}, {105, "Al"}})
        addStudent(id, "Doe", first, {{"Teacher", "Smith"}, {"Status", "P1"}});
    addStudent(106, "Cole", "Zed", {{"Teacher", "Smith"}, {"Status", "P1"}});
    Data& w = open();
    const QStringList order{"106 Cole Zed", "105 Doe Al", "102 Doe Amy", "101 Doe Ben", "104 Doe Ben", "103 Doe Cy"};
    EXPECT_EQ(rows(w), order);
    // One save from inside the Doe rows, one of the two Bens and the last row: in each case the
    // saved row must stay where it was.
    for (const char* id : {"102", "101", "103"}) {
        SCOPED_TRACE(id);
        openAccount(w, id);
        w.EFNotes->setPlainText(QStringLiteral("seen"));
        w.SaveNew->click();
        EXPECT_EQ(students(QString(id).toLongLong(), "Note"), "seen");
        EXPECT_EQ(rows(w), order);
    }
    // The next pick loads the child its row shows.
    openAccount(w, "104");
    EXPECT_EQ(w.ID->text(), "104");
    EXPECT_EQ(w.First->text(), "Ben");
    // This turns the search to first names and refills the list, yet the order stays last name,
    // first name, ID.
    w.Srch_Action();
    EXPECT_EQ(rows(w), order) << "a fill again";
}

TEST_F(AccountList, TypedWildcardsAndBackslashesFindOnlyThemselves)
{
    // Each special character has a near twin that only a wildcard would match: "O_" read as a
    // pattern would also find ONeil, and "A%" would also find Al.
    addStudent(101, "O_Neil", "A%l", {{"Teacher", "Rm_1"}});
    addStudent(102, "ONeil", "Al", {{"Teacher", "RmX1"}});
    addStudent(103, "Back\\", "Bo");
    addStudent(104, "Backs", "Cy");
    a().Teachers = QStringList{QString(), "Rm_1", "RmX1"};
    Data& w = open();
    struct Case {
        const char* search;  // "Last" or "First"
        const char* typed;
        QStringList found;
    };
    // "Back\\" is a single backslash once compiled, so five keys are typed. A lone "%" or "_" must
    // find nothing, where a wildcard would list every account.
    const Case cases[] = {
        {"Last", "%", {}},  {"Last", "_", {}},  {"Last", "O_", {"101 O_Neil A%l"}},
        {"Last", "Back\\", {"103 Back\\ Bo"}},  {"First", "A%", {"101 O_Neil A%l"}},
    };
    for (const Case& c : cases) {
        // Srch_Action toggles between the two columns, so it is called only when the button shows
        // the other one.
        if (w.Srch->text() != QLatin1String(c.search))
            w.Srch_Action();
        w.FindName->clear();
        for (const QChar ch : QString::fromUtf8(c.typed))
            w.FindName_KeyDown(QString(ch));
        EXPECT_EQ(rows(w), c.found) << c.search << " " << c.typed;
    }
    // A class picked from the menu lists that class only, "_" in its name included.
    w.ShowClass_Action(0);
    // Entry 0 is Rm_1, because the empty first element of Teachers gets no menu entry. As a
    // wildcard the "_" would bring in 102 from RmX1.
    EXPECT_EQ(rows(w), QStringList{"101 O_Neil A%l"});
}

TEST_F(AccountList, ClassGradeTrackAndStatusMenusFilterTheList)
{
    // The empty first element is left out of the menu and the second Smith is kept, which gives
    // three entries; menu position n stands for Teachers[n + 1].
    a().Teachers = QStringList{QString(), "Smith", "Jones", "Smith"};
    a().Tracks[1] = "Blue";
    a().Tracks[3] = "Green";
    addStudent(101, "A", "a", {{"Teacher", "Smith"}, {"Grade", "K"}, {"Track", 3}, {"Status", "R"}});
    addStudent(102, "B", "b", {{"Teacher", "Smithson"}, {"Grade", "1"}, {"Track", 0}, {"Status", "R2"}});
    addStudent(103, "C", "c", {{"Teacher", "Jones"}, {"Grade", "K"}, {"Track", 1}, {"Status", "AG"}});
    Data& w = open();
    ASSERT_EQ(w.ShowClass->menu()->actions().size(), 3);
    EXPECT_EQ(w.Teacher->count(), 3) << "duplicates kept";
    w.ShowClass->menu()->actions().at(0)->trigger();
    EXPECT_EQ(rows(w), (QStringList{"101 A a", "102 B b"})) << "a class name is a prefix";
    w.ShowClass_Action(1);
    EXPECT_EQ(rows(w), QStringList{"103 C c"});
    w.ShowGrade_Action(0);
    // 101 is back although the list showed only Jones before: a new filter replaces the last one
    // and does not narrow it further.
    EXPECT_EQ(rows(w), (QStringList{"101 A a", "103 C c"}));

    QStringList tracks;
    for (QAction* act : w.BevelButton5->menu()->actions())
        tracks << act->text();
    // Tracks without a name are skipped, so a menu position is not a track number: position 2 is
    // track 3.
    EXPECT_EQ(tracks, (QStringList{"Track 0", "1-Blue", "3-Green"}));
    w.BevelButton5_Action(2);
    EXPECT_EQ(rows(w), QStringList{"101 A a"});
    w.BevelButton5_Action(0);
    EXPECT_EQ(rows(w), QStringList{"102 B b"});

    QStringList statuses;
    for (QAction* act : w.ShowStatus->menu()->actions())
        statuses << act->text();
    EXPECT_EQ(statuses, (QStringList{"Free", "Reduced", "Reduced 2", "Pay 1", "Pay 2", "Pay 3", "Adult", "X-ed Out"}));
    w.ShowStatus_Action(1);
    // Reduced takes in R2 as well as R, and Adult below finds the status AG.
    EXPECT_EQ(rows(w), (QStringList{"101 A a", "102 B b"}));
    w.ShowStatus_Action(6);
    EXPECT_EQ(rows(w), QStringList{"103 C c"});
    w.ShowAll_Action();
    EXPECT_EQ(w.ListAccounts->ListCount(), 3);
}

// The status filter marks the accounts whose application of the current school year disagrees;
// the school year turns on 1 July.
TEST_F(AccountList, StatusFilterMarksDisagreeingApplicationsAroundTheYearsTurn)
{
    // 101 has a matching application, 102 one that differs and 103 none at all, which counts as
    // disagreeing. 104 is R2 with an application for R.
    addStudent(101, "Agrees", "a", {{"Status", "F"}});
    addStudent(102, "Reduced", "b", {{"Status", "F"}});
    addStudent(103, "None", "c", {{"Status", "F"}});
    addStudent(104, "Two", "d", {{"Status", "R2"}});
    exec("INSERT INTO Application (ApplicationDate, ApplicationStatus, ApplicationLink, ApplicationYear) VALUES "
         "('2025-09-01', 'F', '101', '2025-2026'), ('2025-09-01', 'R', '102', '2025-2026'), "
         "('2025-09-02', 'R', '104', '2025-2026')");
    const auto marked = [](Data& w) {
        QStringList out;
        for (int i = 0; i < w.ListAccounts->ListCount(); ++i)
            if (w.ListAccounts->RowTag(i).toString() == "X")
                out << w.ListAccounts->Cell(i, 0);
        out.sort();
        return out;
    };
    clock().set(QDateTime(QDate(2026, 6, 30), QTime(16, 0)));
    Data& w = open();
    w.ShowStatus_Action(0);
    EXPECT_EQ(marked(w), (QStringList{"102", "103"}));
    // The list stands by last name as Agrees, None, Reduced, so row 1 is 103.
    EXPECT_EQ(w.ListAccounts->Cell(1, 0), "103");
    EXPECT_EQ(w.ListAccounts->topLevelItem(1)->foreground(0).color(), QColor(153, 0, 0));
    // Sorting keeps each mark with its row.
    w.ListAccounts->Sort(0, SortableListbox::Number, false);
    EXPECT_EQ(marked(w), (QStringList{"102", "103"}));
    EXPECT_EQ(w.ListAccounts->topLevelItem(0)->foreground(0).color() == QColor(153, 0, 0), false) << "101 agrees";
    w.ShowStatus_Action(2);
    EXPECT_TRUE(marked(w).isEmpty()) << "Reduced 2 checks for R";
    w.ShowStatus_Action(3);
    EXPECT_TRUE(marked(w).isEmpty());

    // The window stays open while the clock moves, so the year has to be worked out at each fill.
    // No application is stored for 2026-2027, and so even 101 is marked.
    clock().set(QDateTime(QDate(2026, 7, 1), QTime(8, 0)));
    w.ShowStatus_Action(0);
    EXPECT_EQ(marked(w), (QStringList{"101", "102", "103"}));
}

TEST_F(AccountList, StatusAndTrackNames)
{
    a().Tracks[3] = "Green";
    Data& w = open();
    // Codes match in either case, but a leading blank is not trimmed: " F" is as unknown as "P0"
    // or an empty field.
    const std::tuple<const char*, const char*, const char*, int> statuses[] = {
        // code, name on load, name on leaving the field, beeps on leaving
        {"r2", "Reduced-2", "Reduced2", 0}, {"F", "Free", "Free", 0},   {"cg", "Child Guest", "Child Guest", 0},
        {"P0", "", "", 2},                  {" F", "", "", 2},          {"", "", "", 2},
    };
    for (const auto& [code, loaded, typed, beeps] : statuses) {
        SCOPED_TRACE(code);
        w.Status->setText(code);
        // The beep counter runs on through the whole test, so each check compares it with its
        // value just before. Loading an unknown code is silent; leaving the field with one beeps
        // twice.
        const int before = ui().beeps;
        w.ShowStatus1();
        EXPECT_EQ(w.StaticStatus->text(), loaded);
        EXPECT_EQ(ui().beeps, before);
        w.Status_LostFocus();
        EXPECT_EQ(w.StaticStatus->text(), typed);
        EXPECT_EQ(ui().beeps, before + beeps);
    }
    // Leaving the field by Tab checks it; a message box taking the window's focus does not.
    w.Status->setText("Q");
    int before = ui().beeps;
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(w.Status, &away);
    EXPECT_EQ(ui().beeps, before);
    QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w.Status, &tab);
    EXPECT_EQ(ui().beeps, before + 2);

    w.Track->setText("0");
    w.Track_LostFocus();
    EXPECT_EQ(w.StaticTrack->text(), "Track Zero");
    w.Track->setText("3");
    w.Track_LostFocus();
    EXPECT_EQ(w.StaticTrack->text(), "Green");
    // Tracks not in use: a track of no number is emptied, the name kept.
    w.Track->setText("01");
    w.Track_LostFocus();
    EXPECT_TRUE(w.Track->text().isEmpty());
    EXPECT_EQ(w.StaticTrack->text(), "Green");
    // With tracks in use, 7 stays in the field although this test names only track 3, and the name
    // shown is still the one from before.
    a().trackYesNo = true;
    w.Track->setText("7");
    w.Track_LostFocus();
    EXPECT_EQ(w.Track->text(), "7");
    EXPECT_EQ(w.StaticTrack->text(), "Green");
}

}  // namespace
