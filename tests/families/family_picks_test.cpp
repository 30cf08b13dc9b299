// The Family Manager's lists pick the record their row showed, whatever another station did to
// the numbers since the list was filled, and say so when the number moved.
#include "families_fixture.h"

namespace {

class FamilyPicks : public FamiliesFixture {};

TEST_F(FamilyPicks, TheSchoolListPicksTheChildTheRowShowed)
{
    auto other = otherStation();
    ASSERT_TRUE(other && other->isOpen());
    struct Case {
        const char* name;
        QStringList elsewhere;
        const char* listed;  // the member row afterwards; empty: nothing listed
        const char* said;
    };
    const Case cases[] = {
        {"two IDs swapped through a spare one",
         {"UPDATE Students SET ID = 999 WHERE ID = 101", "UPDATE Students SET ID = 101 WHERE ID = 102",
          "UPDATE Students SET ID = 102 WHERE ID = 999"},
         "102 Ann Smith", "The account 101 is now numbered 102; it is called up under its number now."},
        {"renumbered", {"UPDATE Students SET ID = 501 WHERE ID = 101"}, "501 Ann Smith",
         "The account 101 is now numbered 501; it is called up under its number now."},
        {"deleted and its number given again",
         {"DELETE FROM Students WHERE ID = 101",
          "INSERT INTO Students (ID, Last, First, Balance, Status) VALUES (101, 'New', 'Nina', 0, 'P1')"},
         "", "The account listed as 101 is gone, and 101 is another student's account now; nothing was called up."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        exec(QStringLiteral("DELETE FROM Families"));
        addStudent(101, QStringLiteral("Smith"), QStringLiteral("Ann"), {{"FamilyID", 0}, {"Status", "P1"}});
        addStudent(102, QStringLiteral("Stone"), QStringLiteral("Bob"), {{"FamilyID", 0}, {"Status", "P1"}});
        Families& w = open();
        w.FamilyIDEF->setText(QStringLiteral("70"));
        w.LastEf->setText(QStringLiteral("Smith"));
        w.StatusEF->setText(QStringLiteral("P1"));
        const int row = rowOf(w.ListAccounts, QStringLiteral("101"));
        ASSERT_GE(row, 0);
        for (const QString& sql : c.elsewhere)
            ASSERT_TRUE(other->execute(sql)) << other->errorMessage().toStdString();
        ui().messages.clear();
        offscreen::doubleClickRow(w.ListAccounts, row);
        EXPECT_EQ(ui().messages, QStringList{QLatin1String(c.said)});
        if (!*c.listed) {
            EXPECT_EQ(w.ListStudents->ListCount(), 0);
        } else {
            ASSERT_EQ(rows(w.ListStudents), QStringList{QLatin1String(c.listed)});
            // The family saved is Ann's, under the number she has now; Bob is in no family.
            ui().messages.clear();
            w.AddFamily->click();
            const QString ann = QString::fromLatin1(c.listed).section(QLatin1Char(' '), 0, 0);
            EXPECT_EQ(family(70, QStringLiteral("Students")), QStringLiteral("1:") + ann + QLatin1Char(':'));
            EXPECT_EQ(scalar(QStringLiteral("SELECT FamilyID FROM Students WHERE Last = 'Smith'")), QStringLiteral("70"));
            EXPECT_EQ(scalar(QStringLiteral("SELECT FamilyID FROM Students WHERE Last = 'Stone'")), QStringLiteral("0"));
        }
        offscreen::deleteWorkingWindows();
        settle();
    }
}

TEST_F(FamilyPicks, TheFamilyListPicksTheHouseholdTheRowShowed)
{
    auto other = otherStation();
    ASSERT_TRUE(other && other->isOpen());
    addFamily(57, QStringLiteral("Smith"), QStringLiteral("0"));
    addFamily(58, QStringLiteral("Stone"), QStringLiteral("0"));
    Families& w = open();
    const int smith = rowOf(w.FamilyList, QStringLiteral("57"));
    ASSERT_GE(smith, 0);
    // Another station gives the Smiths a new number, and their old one to a new household.
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Families SET FamilyID = 157 WHERE FamilyID = 57")));
    ASSERT_TRUE(other->execute(QStringLiteral("INSERT INTO Families (FamilyID, Last, Students) VALUES (57, 'New', '0')")));
    offscreen::doubleClickRow(w.FamilyList, smith);
    EXPECT_EQ(ui().messages,
              QStringList{QStringLiteral("The family 57 is now numbered 157; it is called up under its number now.")});
    EXPECT_EQ(w.LastEf->text(), QStringLiteral("Smith"));
    EXPECT_EQ(w.FamilyIDEF->text(), QStringLiteral("157"));

    // The Stones' row once the Stones are gone and their number is another household's.
    ASSERT_TRUE(other->execute(QStringLiteral("DELETE FROM Families WHERE FamilyID = 58")));
    ASSERT_TRUE(other->execute(QStringLiteral("INSERT INTO Families (FamilyID, Last, Students) VALUES (58, 'Other', '0')")));
    ui().messages.clear();
    w.ClearFamily->click();
    offscreen::doubleClickRow(w.FamilyList, rowOf(w.FamilyList, QStringLiteral("58")));
    EXPECT_EQ(ui().messages, QStringList{QStringLiteral(
                                 "The family listed as 58 is gone, and 58 is another family now; nothing was called up.")});
    EXPECT_NE(w.LastEf->text(), QStringLiteral("Other"));
}

// A child another household's list still names (moved through the Account Manager's FamilyID
// box by an older version) joins this household at its save and leaves that list: its PIN, its
// lunches and the other family's status copies stay with one household. The user is told.
TEST_F(FamilyPicks, TheFamilySaveTakesAMemberOutOfTheListItStoodIn)
{
    addStudent(101, QStringLiteral("Smith"), QStringLiteral("Ann"), {{"FamilyID", 0}, {"Status", "P1"}});
    addFamily(57, QStringLiteral("Smith"), QStringLiteral("1:101:"));
    addFamily(60, QStringLiteral("Jones"), QStringLiteral("0"), {{"Status", "P1"}});
    Families& w = open();
    offscreen::doubleClickRow(w.FamilyList, rowOf(w.FamilyList, QStringLiteral("60")));
    ASSERT_EQ(w.LastEf->text(), QStringLiteral("Jones"));
    typeMember(w, QStringLiteral("101"));
    ASSERT_EQ(w.ListStudents->ListCount(), 1);
    w.AddFamily->click();
    EXPECT_EQ(family(60, QStringLiteral("Students")), QStringLiteral("1:101:"));
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("60"));
    EXPECT_EQ(family(57, QStringLiteral("Students")), QStringLiteral("0"));
    EXPECT_EQ(ui().messages, QStringList{VRN::TakenOutOfList(QStringLiteral("101"), QStringLiteral("57"))});
}

}  // namespace
