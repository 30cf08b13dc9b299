#include "account_fix_fixture.h"

namespace {

class ChangeID : public AccountFixFixture {
protected:
    void SetUp() override
    {
        AccountFixFixture::SetUp();
        addStudent(102, QStringLiteral("Two"), QStringLiteral("Tess"), {{"FamilyID", 3}});
        addStudent(105, QStringLiteral("Five"), QStringLiteral("Finn"), {{"FamilyID", 3}});
        addFamily(3, QStringLiteral("Family"), QStringLiteral("3:101:102:103:"));
        addFamily(300, QStringLiteral("Big"), QStringLiteral("0:"));
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans) VALUES (102, 'L'), (102, 'D'), (3, 'D'), (300, 'D')"));
        exec(QStringLiteral("INSERT INTO Meal (MealID, MealType) VALUES ('102', 'L'), ('F3', 'D')"));
        exec(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (102, ?)"), {jpeg()});
        exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationStatus) VALUES ('102', 'F')"));
    }
    ChangeIDWnd& open() { return fromMenu<ChangeIDWnd>("UtilitiesChangeAccountID"); }
    void save(ChangeIDWnd& w, const QString& oldID, const QString& newID)
    {
        w.OldID->setText(oldID);
        w.NewID->setText(newID);
        w.Save_Action();
    }
    QString where(qint64 id)
    {
        return scalar(QStringLiteral("SELECT (SELECT count(*) FROM Students WHERE ID = ?) || ':' || (SELECT count(*) FROM "
                                     "History WHERE HistoryID = ?) || ':' || (SELECT count(*) FROM Meal WHERE MealID = ?) "
                                     "|| ':' || (SELECT count(*) FROM Pictures WHERE PictureID = ?) || ':' || (SELECT "
                                     "count(*) FROM Application WHERE ApplicationLink = ?)"),
                      {id, id, QString::number(id), id, QString::number(id)});
    }
    QString members() { return scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 3")); }
};

TEST_F(ChangeID, TheAccountAndEverythingFiledUnderItMoves)
{
    ChangeIDWnd& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Change ID"));
    EXPECT_FALSE(w.Save->isVisibleTo(&w));
    // Tab in the old ID names the holder; the shared family buffer is then changed by another
    // window, which Save must not follow.
    w.OldID->setText(QStringLiteral("102"));
    offscreen::key(w.OldID, Qt::Key_Tab);
    EXPECT_EQ(w.AccountName->text(), QStringLiteral("Tess Two"));
    a().FamID = QStringLiteral("300");
    offscreen::type(w.NewID, QStringLiteral("2"));
    EXPECT_FALSE(w.Save->isVisibleTo(&w)) << "shown only once the field held a character before the key";
    offscreen::type(w.NewID, QStringLiteral("05"));
    EXPECT_TRUE(w.Save->isVisibleTo(&w));
    ASSERT_EQ(w.NewID->text(), QStringLiteral("205"));
    w.Save_Action();

    EXPECT_EQ(where(102), QStringLiteral("0:0:0:0:0"));
    EXPECT_EQ(where(205), QStringLiteral("1:2:1:1:1"));
    EXPECT_EQ(members(), QStringLiteral("3:101:205:103:"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 300")), QStringLiteral("0:"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = 'F3'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 3")), 1);
    EXPECT_TRUE(w.OldID->text().isEmpty());
    EXPECT_TRUE(w.NewID->text().isEmpty());
    EXPECT_EQ(w.AccountName->text(), QStringLiteral("Account Holder Name"));
    EXPECT_TRUE(w.Save->isVisibleTo(&w));
    EXPECT_TRUE(ui().messages.isEmpty());
}

// The name Tab showed is the account the change is for: a number given to another student since
// (the shown one renumbered or deleted at another station, a new child enrolled under it) changes
// nothing, and the user is told so.
TEST_F(ChangeID, ANumberGivenToAnotherStudentSinceTabNamedItIsNotChanged)
{
    auto other = otherStation();
    ASSERT_TRUE(other && other->isOpen());
    struct Case {
        const char* name;
        const char* elsewhere;
        qint64 newID;  // a number of its own: the change that follows moves 102's history there
        const char* said;
    };
    const Case cases[] = {
        {"renumbered", "UPDATE Students SET ID = 902 WHERE ID = 102", 205,
         "The account 102 is now numbered 902; nothing was changed."},
        {"deleted", "DELETE FROM Students WHERE ID = 102", 206,
         "102 is now another student's account; nothing was changed."},
    };
    ChangeIDWnd& w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM Students WHERE ID IN (102, 902, 205)"));
        // The list names 102 again: the change of the case before took its place in it along.
        exec(QStringLiteral("UPDATE Families SET Students = '3:101:102:103:' WHERE FamilyID = 3"));
        addStudent(102, QStringLiteral("Two"), QStringLiteral("Tess"), {{"FamilyID", 3}});
        ui().messages.clear();
        w.OldID->setText(QStringLiteral("102"));
        offscreen::key(w.OldID, Qt::Key_Tab);
        ASSERT_EQ(w.AccountName->text(), QStringLiteral("Tess Two"));
        ASSERT_TRUE(other->execute(QLatin1String(c.elsewhere))) << other->errorMessage().toStdString();
        ASSERT_TRUE(other->execute(
            QStringLiteral("INSERT INTO Students (ID, Last, First, Balance, Status) VALUES (102, 'New', 'Nina', 0, 'P1')")));
        w.NewID->setText(QString::number(c.newID));
        w.Save_Action();
        EXPECT_EQ(ui().messages, QStringList{QLatin1String(c.said)});
        EXPECT_EQ(scalar(QStringLiteral("SELECT Last FROM Students WHERE ID = 102")), QStringLiteral("New"));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = ?"), {c.newID}), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealID = ?"), {QString::number(c.newID)}), 0);
        EXPECT_EQ(members(), QStringLiteral("3:101:102:103:"));
        EXPECT_EQ(w.AccountName->text(), QStringLiteral("Account Holder Name"));
        // Tab names the holder of the number now; the change then goes to that account.
        offscreen::key(w.OldID, Qt::Key_Tab);
        EXPECT_EQ(w.AccountName->text(), QStringLiteral("Nina New"));
        w.Save_Action();
        EXPECT_EQ(scalar(QStringLiteral("SELECT Last FROM Students WHERE ID = ?"), {c.newID}), QStringLiteral("New"));
        EXPECT_EQ(ui().messages.size(), 1) << ui().lastMessage().toStdString();
    }
}

// A name corrected at another station after Tab named the account is the same child: its ID is
// changed.
TEST_F(ChangeID, ANameCorrectedSinceTabNamedItIsTheSameAccount)
{
    auto other = otherStation();
    ASSERT_TRUE(other && other->isOpen());
    ChangeIDWnd& w = open();
    w.OldID->setText(QStringLiteral("102"));
    offscreen::key(w.OldID, Qt::Key_Tab);
    ASSERT_FALSE(w.AccountName->text().isEmpty());
    const QString first = scalar(QStringLiteral("SELECT First FROM Students WHERE ID = 102"));
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Last = 'Corrected' WHERE ID = 102")));
    w.NewID->setText(QStringLiteral("207"));
    w.Save_Action();
    EXPECT_EQ(ui().messages, QStringList{});
    EXPECT_EQ(scalar(QStringLiteral("SELECT Last || '|' || First FROM Students WHERE ID = 207")),
              QStringLiteral("Corrected|") + first);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 102")), 0);
}

TEST_F(ChangeID, UnusableOrTakenIdsChangeNothing)
{
    ChangeIDWnd& w = open();
    struct Case {
        const char* oldID;
        const char* newID;
        const char* said;
    };
    const Case cases[] = {
        {"102", "0", "Check IDs and try again."},   {"102", "", "Check IDs and try again."},
        {"102", "-3", "Check IDs and try again."},  {"102", "12a", "Check IDs and try again."},
        {"102", "4.5", "Check IDs and try again."}, {"0", "400", "Check IDs and try again."},
        {"", "400", "Check IDs and try again."},    {"105", "105", "Duplicate ID Number!!"},
        {"102", "1000000000000", "Check IDs and try again."}, {"102", "9007199254740993", "Check IDs and try again."},
        {"102", "9223372036854775807", "Check IDs and try again."},
        {"102", "105", "Duplicate ID Number!!"},    {"102", "300", "Duplicate ID Number!!"},
        // A family's ID is no student's: its history must not move.
        {"300", "400", "There is no student or adult account with the ID 300."},
        {"999", "400", "There is no student or adult account with the ID 999."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.oldID) + " -> " + c.newID);
        ui().messages.clear();
        save(w, QLatin1String(c.oldID), QLatin1String(c.newID));
        ASSERT_EQ(ui().messages.size(), 1);
        EXPECT_TRUE(ui().lastMessage().startsWith(QLatin1String(c.said))) << ui().lastMessage().toStdString();
        EXPECT_EQ(w.OldID->text(), QLatin1String(c.oldID));
    }
    EXPECT_EQ(where(102), QStringLiteral("1:2:1:1:1"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 300")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 400")), 0);
    EXPECT_EQ(members(), QStringLiteral("3:101:102:103:"));

    // A failing step undoes the whole change.
    failOn(QStringLiteral("UPDATE"), QStringLiteral("Families"));
    ui().messages.clear();
    save(w, QStringLiteral("102"), QStringLiteral("400"));
    EXPECT_FALSE(ui().messages.isEmpty());
    EXPECT_EQ(where(102), QStringLiteral("1:2:1:1:1"));
    EXPECT_EQ(w.NewID->text(), QStringLiteral("400"));
}

// An ID that still has the history of a deleted account is named before an account is moved
// onto it.
TEST_F(ChangeID, ANewIdWithHistoryOfItsOwnIsNamedFirst)
{
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans) VALUES (500, 'L')"));
    ChangeIDWnd& w = open();
    ui().answers.push_back(QStringLiteral("Cancel"));
    save(w, QStringLiteral("102"), QStringLiteral("500"));
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions[0].message, QStringLiteral("The ID 500 still has 1 history row from an account that was deleted."));
    EXPECT_EQ(where(102), QStringLiteral("1:2:1:1:1"));
    EXPECT_EQ(where(500), QStringLiteral("0:1:0:0:0"));

    ui().answers.push_back(QStringLiteral("Change ID"));
    save(w, QStringLiteral("102"), QStringLiteral("500"));
    EXPECT_EQ(where(500), QStringLiteral("1:3:1:1:1"));
}

// Applications an older version left under a number when it deleted that number's account are
// that child's: an account renumbered onto the number takes none of them with its own, and they
// stay kept, apart.
TEST_F(ChangeID, ApplicationsOfADeletedAccountUnderTheNewIdStayApart)
{
    exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationStatus, ApplicationDate) VALUES "
                        "('205', 'R', '2026-09-01'), ('205', 'F', '2026-10-01')"));
    ChangeIDWnd& w = open();
    save(w, QStringLiteral("102"), QStringLiteral("205"));
    EXPECT_EQ(where(205), QStringLiteral("1:2:1:1:1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ApplicationStatus FROM Application WHERE ApplicationLink = '205'")),
              QStringLiteral("F"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Application WHERE ApplicationLink = 'Deleted 205' AND "
                                   "ApplicationDate IN ('2026-09-01', '2026-10-01')")),
              2);
}

TEST_F(ChangeID, AccountNotInItsFamilyListStillMovesAndSaysSo)
{
    ChangeIDWnd& w = open();
    save(w, QStringLiteral("105"), QStringLiteral("505"));
    EXPECT_TRUE(ui().shown(QStringLiteral("The family record did not contain a student with that ID.")));
    EXPECT_EQ(where(505), QStringLiteral("1:0:0:0:0"));
    EXPECT_EQ(members(), QStringLiteral("3:101:102:103:"));
}

}  // namespace

namespace {

// An account another household's list still names (a child moved household through the Account
// Manager's FamilyID box) is renumbered in that list too: no list keeps the old number for the
// next child given it.
TEST_F(ChangeID, EveryFamilyListNamingTheAccountFollowsIt)
{
    exec(QStringLiteral("UPDATE Families SET Students = '1:102:' WHERE FamilyID = 300"));
    ChangeIDWnd& w = open();
    w.OldID->setText(QStringLiteral("102"));
    offscreen::key(w.OldID, Qt::Key_Tab);
    offscreen::type(w.NewID, QStringLiteral("205"));
    ASSERT_TRUE(w.Save->isVisibleTo(&w));
    w.Save->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Last FROM Students WHERE ID = 205")), QStringLiteral("Two"));
    EXPECT_EQ(members(), QStringLiteral("3:101:205:103:"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 300")), QStringLiteral("1:205:"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE Students LIKE '%:102:%'")), 0);
}

}  // namespace
