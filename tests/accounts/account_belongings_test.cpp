// The Account Manager's list picks the child its row showed, whatever another station did to the
// numbers since, and its FamilyID box keeps an account in the member list of its household only.
#include "data_window_fixture.h"
#include "support/family_resync.h"

namespace {

class AccountPicks : public DataWindowFixture {
protected:
    static int rowOf(Data& w, const QString& last)
    {
        for (int i = 0; i < w.ListAccounts->ListCount(); ++i)
            if (w.ListAccounts->Cell(i, 1) == last)
                return i;
        return -1;
    }
};

TEST_F(AccountPicks, ADoubleClickOpensTheChildTheRowShowedAndSaysWhenItsNumberMoved)
{
    auto other = otherStation();
    ASSERT_TRUE(other && other->isOpen());
    struct Case {
        const char* name;
        QStringList elsewhere;  // another station's statements, after the list was filled
        const char* opened;     // the ID the form shows afterwards; empty: nothing opened
        const char* said;
    };
    const Case cases[] = {
        {"two IDs swapped through a spare one",
         {"UPDATE Students SET ID = 999 WHERE ID = 101", "UPDATE Students SET ID = 101 WHERE ID = 102",
          "UPDATE Students SET ID = 102 WHERE ID = 999"},
         "102", "The account 101 is now numbered 102; it is called up under its number now."},
        {"renumbered", {"UPDATE Students SET ID = 501 WHERE ID = 101"}, "501",
         "The account 101 is now numbered 501; it is called up under its number now."},
        {"deleted and its number given again",
         {"DELETE FROM Students WHERE ID = 101",
          "INSERT INTO Students (ID, Last, First, Balance, Status) VALUES (101, 'New', 'Nina', 0, 'P1')"},
         "", "The account listed as 101 is gone, and 101 is another student's account now; nothing was called up."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        addStudent(101, QStringLiteral("Smith"), QStringLiteral("Ann"), {{"Status", "P1"}, {"Balance", 0}});
        addStudent(102, QStringLiteral("Stone"), QStringLiteral("Bob"), {{"Status", "P1"}, {"Balance", 0}});
        Data& w = open();
        const int row = rowOf(w, QStringLiteral("Smith"));
        ASSERT_GE(row, 0);
        ASSERT_EQ(w.ListAccounts->Cell(row, 0), QStringLiteral("101"));
        for (const QString& sql : c.elsewhere)
            ASSERT_TRUE(other->execute(sql)) << other->errorMessage().toStdString();
        ui().messages.clear();
        offscreen::doubleClickRow(w.ListAccounts, row);
        EXPECT_EQ(ui().messages, QStringList{QLatin1String(c.said)});
        if (*c.opened) {
            EXPECT_EQ(w.ID->text(), QLatin1String(c.opened));
            EXPECT_EQ(w.Last->text(), QStringLiteral("Smith"));
            EXPECT_EQ(w.ListAccounts->Cell(row, 0), QLatin1String(c.opened));
        } else {
            EXPECT_TRUE(w.ID->text().isEmpty());
            EXPECT_TRUE(w.Last->text().isEmpty());
        }
        offscreen::deleteWorkingWindows();
        settle();
    }
}

// A link made through the FamilyID box leaves the child in the member list of the household she
// is linked to and in no other, so that "Resyncronize and Close", which takes the lists as the
// truth, keeps her where the box put her (her lunches stay charged to that household).
TEST_F(AccountPicks, TheFamilyIdBoxPutsTheAccountInTheListOfItsHouseholdOnly)
{
    struct Case {
        const char* name;
        int before;       // her FamilyID as stored
        const char* box;  // what the user types into the FamilyID box
        const char* list57;
        const char* list60;
        int after;  // her FamilyID after the save and after the resynchronisation
        const char* then57;
        const char* then60;
        bool toldOut;  // told she left family 57's list
    };
    const Case cases[] = {
        {"moved to another household", 57, "60", "2:101:103:", "0", 60, "1:103:", "1:101:", true},
        {"joined a household", 0, "60", "1:103:", "1:105:", 60, "1:103:", "2:105:101:", false},
        {"joined a household whose count is short", 0, "60", "0", "1:105:107:", 60, "0", "3:105:107:101:", false},
        {"joined a household that lists her past its count", 0, "60", "0", "1:105:101:", 60, "0", "2:105:101:", false},
        {"moved while the other list still named her", 0, "60", "2:101:103:", "1:105:", 60, "1:103:", "2:105:101:",
         true},
        {"taken out of her household", 57, "", "2:101:103:", "1:105:", 0, "1:103:", "1:105:", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        exec(QStringLiteral("DELETE FROM Families"));
        addStudent(101, QStringLiteral("Smith"), QStringLiteral("Ann"),
                   {{"Status", "P1"}, {"Balance", 0}, {"FamilyID", c.before}, {"Teacher", "Smith"}, {"Track", 0}});
        for (const qint64 other : {103, 105, 107})
            addStudent(other, QStringLiteral("Other"), QString::number(other), {{"Status", "P1"}, {"Balance", 0}});
        // Family 60 first: the resynchronisation lets a later list win, and 57 is the later one.
        addFamily(60, QStringLiteral("Jones"), QLatin1String(c.list60));
        addFamily(57, QStringLiteral("Smith"), QLatin1String(c.list57));
        ui().messages.clear();
        Data& w = open();
        offscreen::doubleClickRow(w.ListAccounts, rowOf(w, QStringLiteral("Smith")));
        ASSERT_EQ(w.ID->text(), QStringLiteral("101"));
        w.EFFamilyID->setText(QLatin1String(c.box));
        w.SaveNew->click();
        EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QString::number(c.after));
        EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 57")), QLatin1String(c.then57));
        EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 60")), QLatin1String(c.then60));
        EXPECT_EQ(ui().messages, c.toldOut ? QStringList{VRN::TakenOutOfList(QStringLiteral("101"), QStringLiteral("57"))}
                                           : QStringList{});
        offscreen::deleteWorkingWindows();
        settle();

        EXPECT_TRUE(pressResynchronizeAndClose());
        EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QString::number(c.after));
        EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 57")), QLatin1String(c.then57));
        EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 60")), QLatin1String(c.then60));
    }
}

// A new account added with a family number in its FamilyID box stands in that household's list
// (once, also where a list left by an account gone still names its number) and in no other.
TEST_F(AccountPicks, ANewAccountAddedWithAFamilyIdStandsInItsHouseholdsListOnly)
{
    struct Case {
        const char* name;
        const char* list57;
        const char* list60;
        const char* then57;
        const char* then60;
    };
    const Case cases[] = {
        {"a household that does not list it", "1:103:", "1:105:", "1:103:", "2:105:110:"},
        {"lists left by an account gone under its number", "2:110:103:", "2:105:110:", "1:103:", "2:105:110:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        exec(QStringLiteral("DELETE FROM Families"));
        addStudent(103, QStringLiteral("Other"), QStringLiteral("Cal"), {{"Status", "P1"}, {"FamilyID", 57}});
        addStudent(105, QStringLiteral("Other"), QStringLiteral("Eve"), {{"Status", "P1"}, {"FamilyID", 60}});
        addFamily(60, QStringLiteral("Jones"), QLatin1String(c.list60));
        addFamily(57, QStringLiteral("Smith"), QLatin1String(c.list57));
        Data& w = open();
        type(w, QStringLiteral("110"), QStringLiteral("New"), QStringLiteral("Nina"));
        w.EFFamilyID->setText(QStringLiteral("60"));
        w.SaveNew->click();
        ASSERT_EQ(students(110, QStringLiteral("Last")), QStringLiteral("New"));
        offscreen::deleteWorkingWindows();
        settle();
        for (const bool resynchronised : {false, true}) {
            SCOPED_TRACE(resynchronised ? "after the resynchronisation" : "after the add");
            EXPECT_EQ(students(110, QStringLiteral("FamilyID")), QStringLiteral("60"));
            EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 57")), QLatin1String(c.then57));
            EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 60")), QLatin1String(c.then60));
            if (!resynchronised) {
                ASSERT_TRUE(pressResynchronizeAndClose());
            }
        }
    }
}

}  // namespace
