// The Account Manager's list picks the child its row showed, whatever another station did to the
// numbers since, and its FamilyID box keeps an account in one family's member list at most.
#include "data_window_fixture.h"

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

// A child moved to another household through the FamilyID box leaves the list of the one it
// stood in, so that no later child given its number is linked there; the user is told.
TEST_F(AccountPicks, TheFamilyIdBoxTakesTheAccountOutOfTheListItStoodIn)
{
    addStudent(101, QStringLiteral("Smith"), QStringLiteral("Ann"),
               {{"Status", "P1"}, {"Balance", 0}, {"FamilyID", 57}, {"Teacher", "Smith"}, {"Track", 0}});
    addFamily(57, QStringLiteral("Smith"), QStringLiteral("2:101:103:"));
    addFamily(60, QStringLiteral("Jones"), QStringLiteral("0"));
    Data& w = open();
    offscreen::doubleClickRow(w.ListAccounts, rowOf(w, QStringLiteral("Smith")));
    ASSERT_EQ(w.ID->text(), QStringLiteral("101"));
    w.EFFamilyID->setText(QStringLiteral("60"));
    w.SaveNew->click();
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("60"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 57")), QStringLiteral("1:103:"));
    EXPECT_EQ(ui().messages, QStringList{VRN::TakenOutOfList(QStringLiteral("101"), QStringLiteral("57"))});
}

}  // namespace
