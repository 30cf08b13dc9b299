// A link the Family Manager makes or takes away leaves the child's FamilyID and the household's
// member list saying the same, so that its "Resyncronize and Close", which takes the lists as the
// truth, keeps every child where the save put her.
#include "families_fixture.h"

#include <functional>

namespace {

class FamilyLinks : public FamiliesFixture {};

TEST_F(FamilyLinks, AFamilySaveAndThenResynchroniseKeepEveryChildWhereTheSavePutHer)
{
    struct Case {
        const char* name;
        int annBefore;  // Ann's (101) FamilyID as stored
        const char* list57;
        const char* list60;
        std::function<void(Families&)> edit;  // what the user does to family 60 before Save
        int annAfter;
        const char* then57;
        const char* then60;
        bool toldOut;  // told Ann left family 57's list
    };
    const Case cases[] = {
        {"a member typed in", 0, "1:103:", "1:105:", [](Families& w) { typeMember(w, QStringLiteral("101")); }, 60,
         "1:103:", "2:105:101:", false},
        {"a member another list still names typed in", 0, "2:101:103:", "1:105:",
         [](Families& w) { typeMember(w, QStringLiteral("101")); }, 60, "1:103:", "2:105:101:", true},
        {"a member taken off", 60, "1:103:", "2:105:101:",
         [](Families& w) {
             w.ListStudents->SetListIndex(rowOf(w.ListStudents, QStringLiteral("101")));
             w.ListStudents_DoubleClick();
         },
         0, "1:103:", "1:105:", false},
        // Only the contact data changes: the members the list names are linked again, each leaving
        // every other list that still names her.
        {"the household's telephone sent to its members", 60, "2:101:103:", "2:105:101:",
         [](Families& w) {
             w.addressetc->setChecked(true);
             w.PhoneEF->setText(QStringLiteral("555-0100"));
         },
         60, "1:103:", "2:105:101:", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        exec(QStringLiteral("DELETE FROM Families"));
        addStudent(101, QStringLiteral("Smith"), QStringLiteral("Ann"), {{"FamilyID", c.annBefore}, {"Status", "P1"}});
        addStudent(103, QStringLiteral("Smith"), QStringLiteral("Cal"), {{"FamilyID", 57}, {"Status", "P1"}});
        addStudent(105, QStringLiteral("Jones"), QStringLiteral("Eve"), {{"FamilyID", 60}, {"Status", "P1"}});
        // Family 60 first: the resynchronisation lets a later list win, and 57 is the later one.
        addFamily(60, QStringLiteral("Jones"), QLatin1String(c.list60), {{"Status", "P1"}});
        addFamily(57, QStringLiteral("Smith"), QLatin1String(c.list57), {{"Status", "P1"}});
        Families& w = open();
        openFamily(w, QStringLiteral("60"));
        ASSERT_EQ(w.LastEf->text(), QStringLiteral("Jones"));
        ui().messages.clear();
        c.edit(w);
        w.AddFamily->click();
        EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QString::number(c.annAfter));
        EXPECT_EQ(family(57, QStringLiteral("Students")), QLatin1String(c.then57));
        EXPECT_EQ(family(60, QStringLiteral("Students")), QLatin1String(c.then60));
        EXPECT_EQ(ui().messages, c.toldOut ? QStringList{VRN::TakenOutOfList(QStringLiteral("101"), QStringLiteral("57"))}
                                           : QStringList{});

        QPointer<Families> shown(&w);
        w.ClearFamily1->click();
        settle();
        EXPECT_TRUE(shown.isNull() || !shown->isVisible()) << "the Family Manager stays open";
        EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QString::number(c.annAfter));
        EXPECT_EQ(students(103, QStringLiteral("FamilyID")), QStringLiteral("57"));
        EXPECT_EQ(students(105, QStringLiteral("FamilyID")), QStringLiteral("60"));
        EXPECT_EQ(family(57, QStringLiteral("Students")), QLatin1String(c.then57));
        EXPECT_EQ(family(60, QStringLiteral("Students")), QLatin1String(c.then60));
        offscreen::deleteWorkingWindows();
        settle();
    }
}

}  // namespace
