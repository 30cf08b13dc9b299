// The application range search over the list wizard's table, on a real data file.
#include "applications/application_range_window.h"
#include "lists/lists_window.h"
#include "store/store_fixture.h"
#include "support/offscreen.h"
#include "ui/sortable_listbox_widget.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// The tests share six students, each with a status and at least one application, chosen so that
// each of the others fails the August INCOME search for a different reason. A search starts in the
// range window, which closes, and its result is read from the table of the list window.
class RangeSearch : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        for (const auto& [id, last, status] : {std::tuple{1, "Ames", "F"}, {2, "Bell", "R"}, {3, "Cole", "R2"},
                                               {4, "Dunn", "P1"}, {5, "Ely", "F"}, {6, "Ford", "F"}})
            addStudent(id, QLatin1String(last), QStringLiteral("Kid"), {{QStringLiteral("Status"), QLatin1String(status)}});
        // The date lies a year before the others, so finding this student under August shows that
        // the month alone is compared.
        entry(1, "2025-08-20", "INCOME");
        entry(2, "2026-08-03", "INCOME");
        entry(2, "2026-08-09", "INCOME");  // two matches: listed once
        entry(3, "2026-08-03", "DC");
        entry(4, "2026-08-03", "INCOME");  // paid: not a candidate
        entry(5, "2026-08-03", "11-Income");  // another method text
        entry(6, "2026-09-03", "INCOME");
    }
    // Both windows are reached through instance(), so one left open would be met by the next test
    // with its old contents.
    void TearDown() override
    {
        offscreen::deleteWorkingWindows();
        offscreen::settle();
    }
    // Every entry is stored as 'F', so the different outcomes come from the status of the student:
    // number 4 has a free application but is P1 and is left out.
    void entry(int id, const char* date, const char* method)
    {
        exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationDate, ApplicationStatus, ApplicationMethod, "
                            "ApplicationYear) VALUES (?, ?, 'F', ?, '2026-2027')"),
             {QString::number(id), QLatin1String(date), QLatin1String(method)});
    }
    // The method travels in the window's text field and the range as the argument of the action.
    // IDs are returned in table order, so the callers check the order too.
    QStringList search(const QString& method, const QString& range)
    {
        ApplicationRange& w = ApplicationRange::instance();
        w.ApplicationType->setText(method);
        w.show();
        w.BTNApplicationSearch_Action(range);
        offscreen::settle();
        // The reference w must not be used after this point; the next search gets its window from
        // instance() again.
        EXPECT_FALSE(ApplicationRange::exists()) << "the window closes after its search";
        QStringList ids;
        for (int r = 0; r < Lists::instance()->STable->ListCount(); ++r)
            ids << Lists::instance()->STable->Cell(r, 0);
        return ids;
    }
};

TEST_F(RangeSearch, KeepsStudentsWithAnApplicationOfTheMethodInTheMonthOfAnyYear)
{
    EXPECT_EQ(ApplicationRange::rangeEntries().size(), 15);
    EXPECT_EQ(search(QStringLiteral("INCOME"), QStringLiteral("08-August")), (QStringList{"1", "2"}));
    Lists* lists = Lists::instance();
    EXPECT_EQ(lists->Display->text(), QStringLiteral("Application by INCOME for August"));
    EXPECT_EQ(lists->SearchType->text(), QStringLiteral("Students"));

    // The whole database drops the month condition only: student 6 with the September entry joins,
    // while 4 and 5 stay out for their status and method text.
    EXPECT_EQ(search(QStringLiteral("INCOME"), QStringLiteral("Entire Database")), (QStringList{"1", "2", "6"}));
    EXPECT_EQ(lists->Display->text(), QStringLiteral("All Application by INCOME"));
    EXPECT_EQ(search(QStringLiteral("DC"), QStringLiteral("Entire Database")), QStringList{"3"});

    // An empty result still replaces the earlier list and its heading.
    EXPECT_TRUE(search(QStringLiteral("INCOME"), QStringLiteral("07-July")).isEmpty());
    EXPECT_EQ(lists->Display->text(), QStringLiteral("Application by INCOME for July"));
}

// The search's list is a list like any other: a class number typed into a row during a track
// change compares with the class the search found, never with the typed text.
TEST_F(RangeSearch, AClassTypedIntoARowOfItsListIsStored)
{
    // A class number is a position in this list, and position 0 is blank, so the "2" typed below
    // means Bell.
    a().Teachers = {QString(), QStringLiteral("Ames"), QStringLiteral("Bell")};
    ASSERT_EQ(search(QStringLiteral("INCOME"), QStringLiteral("08-August")), (QStringList{"1", "2"}));
    Lists* lists = Lists::instance();
    // The answer has to be queued before the action is triggered, because the question comes up
    // during the trigger.
    ui().answers = {QStringLiteral("Change Track")};
    for (QAction* action : Lists::menuOf(lists->BtnSpecial)->actions())
        if (action->text() == QLatin1String("Change Track"))
            action->trigger();
    // Messages up to here are dropped so that the last check sees only what the typed class
    // causes.
    ui().messages.clear();
    // Row 1 is the second row found, student 2.
    lists->STable->SetCell(1, Lists::ColClass, QStringLiteral("2"));
    EXPECT_EQ(students(2, QStringLiteral("Teacher")), QStringLiteral("Bell"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM History WHERE HistoryID = '2' AND Trans = 'CT'")), 1);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
}

// The way an office reaches the search: the list wizard's application button, over a family list.
TEST_F(RangeSearch, TheListWizardsApplicationButtonOpensTheRangeWindowWithTheMethodChosen)
{
    // Starting from a family list shows that the search switches the window from Families to
    // Students.
    addFamily(501, QStringLiteral("Zorn"), QStringLiteral("6"), {});
    Lists* lists = Lists::instance();
    lists->BtnFamilySearch_Action(0);
    ASSERT_EQ(lists->SearchType->text(), QStringLiteral("Families"));

    QStringList captions;
    for (QAction* action : Lists::menuOf(lists->BtnApplicationInfo)->actions())
        captions << action->text();
    // The order matters as well as the words, since the picks below go by position.
    EXPECT_EQ(captions, (QStringList{"INCOME", "DC", "CATEGORICALLY", "Any"}));
    EXPECT_TRUE(lists->BtnApplicationInfo->isEnabled());

    Lists::menuOf(lists->BtnApplicationInfo)->actions().at(1)->trigger();  // "DC"
    ASSERT_TRUE(ApplicationRange::exists());
    EXPECT_TRUE(ApplicationRange::instance().isVisible());
    EXPECT_EQ(ApplicationRange::instance().ApplicationType->text(), QStringLiteral("DC"));
    // Another method picked while the window is open: the newest one applies.
    Lists::menuOf(lists->BtnApplicationInfo)->actions().at(3)->trigger();  // "Any"
    EXPECT_EQ(ApplicationRange::instance().ApplicationType->text(), QStringLiteral("Any"));

    // The action is called directly because the search helper would write the method text itself
    // and hide what the menu had set.
    ApplicationRange::instance().BTNApplicationSearch_Action(QStringLiteral("08-August"));
    offscreen::settle();
    QStringList ids;
    for (int r = 0; r < lists->STable->ListCount(); ++r)
        ids << lists->STable->Cell(r, 0);
    // Any method in August, "11-Income" included; the paid account is no candidate.
    EXPECT_EQ(ids, (QStringList{"1", "2", "3", "5"}));
    EXPECT_EQ(lists->SearchType->text(), QStringLiteral("Students"));
    EXPECT_EQ(lists->Display->text(), QStringLiteral("Application by Any for August"));
    EXPECT_EQ(lists->SearchDisplayed->text(), QStringLiteral("Records on List: 4"));
}

}  // namespace
