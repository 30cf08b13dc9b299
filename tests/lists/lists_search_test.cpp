// The list wizard's built-in searches and class and grade selections, chosen from their menus.
#include "lists_fixture.h"
#include "ui/progress.h"

#include <QMenu>
#include <functional>

namespace {

// Runs the wizard's searches from their menus and then its bulk changes and deletes, checking
// table, captions, messages and stored rows. SetUp stores four students and one family that the
// tests share, some adding accounts of their own. The tests of bulk work follow one order: search,
// change an account through a second station, then run the action on the list, which by then is
// out of date. Accounts changed in between must stay as they are and be named, while the others
// are still processed.
class ListsSearchTest : public ListsFixture {
protected:
    void SetUp() override
    {
        ListsFixture::SetUp();
        // Each account has a part to play: 1 and 4 have no family, 2 and 3 share family 7.
        // "O'Hara" puts a quote into a class name, and "Smith 2" begins with another class's name.
        addStudent(1, QStringLiteral("Alone"), QStringLiteral("A"), {{"Balance", 0.5}, {"FamilyID", 0}, {"Teacher", "O'Hara"}});
        addStudent(2, QStringLiteral("Member"), QStringLiteral("B"), {{"Balance", 0}, {"FamilyID", 7}, {"Teacher", "Smith"}});
        addStudent(3, QStringLiteral("Rich"), QStringLiteral("C"), {{"Balance", 5}, {"FamilyID", 7}, {"Teacher", "Smith 2"}});
        addStudent(4, QStringLiteral("Owing"), QStringLiteral("D"), {{"Balance", -1}, {"FamilyID", 0}, {"Grade", "4"}});
        // Two members, 2 and 3, with 2 first. The family's -20 differs from both members' own
        // balances, so a shown balance tells where it came from.
        addFamily(7, QStringLiteral("Fam"), QStringLiteral("2:2:3:"), {{"Family_Amt", -20}});
    }
};

// Account 2 has 0.00 of its own but is listed with the -20.00 its family owes. Account 3 belongs
// to the same family, yet its own 5.00 keeps it off the list.
TEST_F(ListsSearchTest, DelinquentConsideringTheFamilyShowsTheBalanceThatCounts)
{
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Delinquent consider Family"));
    // 1 (0.50, no family) is taken and dropped again; 3 (5.00) is never taken.
    EXPECT_EQ(column(w.STable, 0), (QStringList{"2", "4"}));
    EXPECT_EQ(column(w.STable, Lists::ColBal), (QStringList{"-20.00", "-1.00"}));
    EXPECT_EQ(w.SearchType->text(), QStringLiteral("Students"));
    // The list's name is the menu text without its leading "Show".
    EXPECT_EQ(w.Display->text(), QStringLiteral("All Delinquent consider Family"));
    EXPECT_EQ(w.BtnStudentSearch->text(), QStringLiteral("Select Student Search"));
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 2"));
}

// Another station changed a listed account after the list was made: the delete leaves it alone
// and names it, and deletes the others, also a row that shows its family's balance in place of
// the account's own.
TEST_F(ListsSearchTest, DeleteLeavesAnAccountChangedSinceTheListWasMadeAndNamesIt)
{
    Lists& w = open();
    auto other = otherStation();
    struct Case {
        const char* search;
        const char* elsewhere;  // at the other station, on account 4
    };
    // Each case changes a different stored field of account 4 (balance, status, family), so a
    // delete that compared only one of them would fail the other cases.
    const Case cases[] = {
        {"Show All Delinquent consider Family", "UPDATE Students SET Balance = 9.5 WHERE ID = 4"},
        {"Show All Students", "UPDATE Students SET Status = 'F' WHERE ID = 4"},
        {"Show All Students", "UPDATE Students SET FamilyID = 7 WHERE ID = 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elsewhere);
        // The round before deleted account 2 and changed account 4, so both are stored anew.
        // Account 4 starts with status P1 and family 0, which makes each statement of the cases a
        // real change.
        exec(QStringLiteral("DELETE FROM Students WHERE ID IN (2, 4)"));
        addStudent(2, QStringLiteral("Member"), QStringLiteral("B"), {{"Balance", 0}, {"FamilyID", 7}});
        addStudent(4, QStringLiteral("Owing"), QStringLiteral("D"), {{"Balance", -1}, {"FamilyID", 0}, {"Status", "P1"}});
        choose(w.BtnStudentSearch, QLatin1String(c.search));
        // Asked with contains() because the searches may list other accounts too; only 2 and 4
        // matter here.
        ASSERT_TRUE(column(w.STable, 0).contains(QStringLiteral("2")));
        ASSERT_TRUE(column(w.STable, 0).contains(QStringLiteral("4")));
        ASSERT_TRUE(other->execute(QLatin1String(c.elsewhere)));
        // Cleared after the search, so that the single message expected below can only come from
        // the delete.
        ui().messages.clear();
        // Queued before the click, as the answer to the question the delete asks.
        ui().answers = {QStringLiteral("Delete Records")};
        w.BtnDelete->click();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 2")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 4")), 1);
        ASSERT_EQ(ui().messages.size(), 1) << ui().messages.join('\n').toStdString();
        EXPECT_EQ(ui().messages.first(), QStringLiteral("1 of the listed accounts changed at another station since the "
                                                        "list was made and were not deleted: 4 Owing, D. Search again "
                                                        "to see them as they are now."));
    }
}

// The family search leaves one row behind, so the empty result that follows must clear it and also
// switch the kind from Families to Students.
TEST_F(ListsSearchTest, ASearchReplacesTheListEvenWhenItFindsNothing)
{
    Lists& w = open();
    choose(w.BtnFamilySearch, QStringLiteral("Show Accounts with no PIN"));
    EXPECT_EQ(column(w.STable, 0), QStringList{"7"});
    EXPECT_EQ(w.SearchType->text(), QStringLiteral("Families"));
    EXPECT_EQ(w.BtnFamilySearch->text(), QStringLiteral("Select Family Search"));

    choose(w.BtnStudentSearch, QStringLiteral("Show All Adults"));
    EXPECT_EQ(w.STable->ListCount(), 0);
    // One search has come up empty by now, and two beeps are counted.
    EXPECT_EQ(ui().beeps, 2);
    EXPECT_EQ(w.SearchType->text(), QStringLiteral("Students"));
    EXPECT_EQ(w.Display->text(), QStringLiteral("All Adults"));
}

// What the progress windows showed: "kind title", once per new title.
class ShownProgress : public ProgressHandle::Display {
public:
    // Both references must outlive this object: it writes straight into the test's own list and
    // owns nothing.
    ShownProgress(ProgressHandle& handle, QStringList& seen) : m_handle(handle), m_seen(seen) {}
    void showState(const ProgressState& state, bool) override
    {
        const QString line = (m_handle.kind() == ProgressHandle::Kind::Uploading ? QStringLiteral("uploading ")
                                                                                 : QStringLiteral("progress ")) +
                             state.title;
        // The state may be shown many times under one title; only a change of kind or title adds a
        // line.
        if (m_seen.isEmpty() || m_seen.last() != line)
            m_seen << line;
    }

private:
    ProgressHandle& m_handle;
    QStringList& m_seen;
};

TEST_F(ListsSearchTest, DesignatedStudentsKeepTheirCaptionAndCountThemselves)
{
    Lists& w = open();
    QStringList seen;
    // The factory refers to the local "seen", so it is taken out again right after the search; a
    // progress window opened later must not write to that list.
    ProgressHandle::setDisplayFactory([&seen](ProgressHandle& h) -> std::unique_ptr<ProgressHandle::Display> {
        return std::make_unique<ShownProgress>(h, seen);
    });
    choose(w.BtnStudentSearch, QStringLiteral("Show Designated Students"));
    ProgressHandle::setDisplayFactory({});
    // The search shows the "Uploading..." window under its own title, and no other progress.
    EXPECT_TRUE(seen.contains(QStringLiteral("uploading Finding designated student..."))) << seen.join(" / ").toStdString();
    // A single line of the ordinary progress kind would fail here, even if the right window was
    // shown as well.
    for (const QString& line : seen)
        EXPECT_TRUE(line.startsWith(QLatin1String("uploading "))) << line.toStdString();
    EXPECT_FALSE(ProgressHandle::sharedUploading().isOpen());
    // The accounts without a family come first, then the family's first member. Account 3, the
    // second member, is left out, so the family is listed once.
    EXPECT_EQ(column(w.STable, 0), (QStringList{"1", "4", "2"}));
    // Row 2, counted from 0, is account 2: stored with 0.00, shown with its family's -20.00.
    EXPECT_EQ(w.STable->Cell(2, Lists::ColBal), QStringLiteral("-20.00"));
    EXPECT_EQ(w.Display->text(), QStringLiteral("Designated Students"));
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 3"));
    // Unlike the other student searches, this one leaves its own item as the button's caption.
    EXPECT_EQ(w.BtnStudentSearch->text(), QStringLiteral("Show Designated Students"));
}

// A family's first member is listed with the family's balance shown; the delete compares what
// the account itself stored, so it goes like any other listed account.
TEST_F(ListsSearchTest, DesignatedStudentsAreDeletedLikeAnyListedAccount)
{
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show Designated Students"));
    ASSERT_EQ(column(w.STable, 0), (QStringList{"1", "4", "2"}));
    auto other = otherStation();
    // Changes an account without a family, so the one refusal expected below has nothing to do
    // with a family balance shown in the list.
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Balance = 3 WHERE ID = 1")));
    ui().messages.clear();
    ui().answers = {QStringLiteral("Delete Records")};
    w.BtnDelete->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID IN (2, 4)")), 0);
    // 1 stays because it changed after the search, 3 because it was never listed.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID IN (1, 3)")), 2);
    // Deleting a member also updates its family: "2:2:3:" becomes "1:3:", with the count lowered
    // and account 2 taken out.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 7")), QStringLiteral("1:3:"));
    ASSERT_EQ(ui().messages.size(), 1) << ui().messages.join('\n').toStdString();
    EXPECT_EQ(ui().messages.first(), QStringLiteral("1 of the listed accounts changed at another station since the "
                                                    "list was made and were not deleted: 1 Alone, A. Search again "
                                                    "to see them as they are now."));
}

// The list's delete keeps each deleted account's meal applications, apart from its number: a
// child given the number later lists none of them.
TEST_F(ListsSearchTest, DeletedAccountsKeepTheirApplicationsApartFromTheirNumbers)
{
    // Account 4 has two applications, so the count at the end shows that all of an account's
    // applications move, not just the first.
    exec(QStringLiteral("INSERT INTO Application (ApplicationLink, ApplicationStatus) VALUES ('2', 'F'), ('4', 'R'), "
                        "('4', 'F')"));
    // The key and the Guid are read before the delete, because the row that holds them is gone
    // afterwards.
    const QString key = scalar(QStringLiteral("SELECT rowid FROM Students WHERE ID = 4"));
    const QString identity = scalar(QStringLiteral("SELECT Guid FROM Students WHERE ID = 4"));
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Delinquent consider Family"));
    ASSERT_EQ(column(w.STable, 0), (QStringList{"2", "4"}));
    ui().answers = {QStringLiteral("Delete Records")};
    w.BtnDelete->click();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID IN (2, 4)")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Application WHERE ApplicationLink IN ('2', '4')")), 0);
    // The new link is made of the old number, the row's key and its Guid, as in "Deleted 4 #key
    // @guid". A later account 4 has a Guid of its own and so does not match it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Application WHERE ApplicationLink = ?"),
                    {QStringLiteral("Deleted 4 #") + key + QStringLiteral(" @") + identity}),
              2);
}

// Move Grades Forward advances each listed student from the grade the list showed: a grade set
// at another station since the list was made stays, and the student is named.
TEST_F(ListsSearchTest, MoveGradesForwardAdvancesFromTheGradeTheListShowed)
{
    // Three students in grade 3, so that one can be changed elsewhere while its neighbours in the
    // list still advance.
    for (const auto& [id, last] : {std::pair{10, "Ames"}, {11, "Boyd"}, {12, "Cole"}})
        addStudent(id, QLatin1String(last), QStringLiteral("Kid"), {{"Grade", "3"}});
    Lists& w = open();
    choose(w.BtnSelectGrade, QStringLiteral("3"));
    ASSERT_EQ(column(w.STable, 0), (QStringList{"10", "11", "12"}));
    auto other = otherStation();
    // The other station does by hand what the run is about to do. Starting from the stored 4
    // instead of the listed 3 would advance account 11 a second time.
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Grade = '4' WHERE ID = 11")));
    ui().messages.clear();
    ui().answers = {QStringLiteral("Advance Grades")};
    choose(w.BtnSpecial, QStringLiteral("Move Grades Forward"));
    EXPECT_EQ(students(10, "Grade"), QStringLiteral("4"));
    EXPECT_EQ(students(11, "Grade"), QStringLiteral("4"));  // not moved on past the last grade
    EXPECT_EQ(students(12, "Grade"), QStringLiteral("4"));
    EXPECT_EQ(students(4, "Grade"), QStringLiteral("4"));  // not listed
    ASSERT_EQ(ui().messages.size(), 1) << ui().messages.join('\n').toStdString();
    // Accounts that were left alone are named one to a line, separated by a carriage return.
    EXPECT_EQ(ui().messages.first(), QStringLiteral("These accounts were changed since the list was made and were left "
                                                    "as they are; search again to include them:\r11 Boyd, Kid"));
    // The run empties the list, so its old grades cannot be used for a second advance.
    EXPECT_EQ(w.STable->ListCount(), 0);
}

TEST_F(ListsSearchTest, ClassAndGradeListExactlyThatName)
{
    Lists& w = open();
    // Two entries, although the stored students have three different teachers.
    EXPECT_EQ(w.BtnSelectClass->menu()->actions().size(), 2);
    choose(w.BtnSelectClass, QStringLiteral("Smith"));
    EXPECT_EQ(column(w.STable, 0), QStringList{"2"});  // not "Smith 2"
    EXPECT_EQ(w.Display->text(), QStringLiteral("Smith"));
    EXPECT_EQ(w.BtnSelectClass->text(), QStringLiteral("Select Class"));
    // The quote must reach the query as part of the name, neither ending the text early nor being
    // dropped.
    choose(w.BtnSelectClass, QStringLiteral("O'Hara"));
    EXPECT_EQ(column(w.STable, 0), QStringList{"1"});
    // No student is in grade 3: the row for O'Hara goes, and the list still takes the name of the
    // grade.
    choose(w.BtnSelectGrade, QStringLiteral("3"));
    EXPECT_EQ(w.STable->ListCount(), 0);
    EXPECT_EQ(ui().beeps, 2);
    EXPECT_EQ(w.Display->text(), QStringLiteral("3"));
    choose(w.BtnSelectGrade, QStringLiteral("4"));
    EXPECT_EQ(column(w.STable, 0), QStringList{"4"});
    EXPECT_EQ(w.BtnSelectGrade->text(), QStringLiteral("Select Grade"));
}

// The changes of the listed accounts compare with what the search found: an account changed
// since (here at another station) is left as it is and named.
TEST_F(ListsSearchTest, ListChangesLeaveAccountsChangedSinceTheSearchAndNameThem)
{
    // A number typed into a class cell is an index into this list: 1 is Smith, 2 is O'Hara and 3
    // is Bell.
    a().Teachers = {QString(), QStringLiteral("Smith"), QStringLiteral("O'Hara"), QStringLiteral("Bell")};
    for (const auto& [id, last] : {std::pair{10, "Ames"}, {11, "Boyd"}, {12, "Cole"}})
        addStudent(id, QLatin1String(last), QStringLiteral("Kid"), {{"Teacher", "Smith"}, {"Status", "F"}, {"Track", 1}});
    Lists& w = open();
    choose(w.BtnSelectClass, QStringLiteral("Smith"));
    // Ordered by last name: Ames, Boyd, Cole, then Member, the account 2 that SetUp placed in the
    // same class.
    ASSERT_EQ(column(w.STable, 0), (QStringList{"10", "11", "12", "2"}));
    auto other = otherStation();
    // Only the status changes; account 11 stays in the class and on the list, where its row still
    // holds F.
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Status = 'R' WHERE ID = 11")));
    ui().answers = {QStringLiteral("Change Status to P1")};
    choose(w.BtnSpecial, QStringLiteral("Change Status to P1"));
    EXPECT_EQ(students(10, "Status"), QStringLiteral("P1"));
    EXPECT_EQ(students(11, "Status"), QStringLiteral("R"));
    EXPECT_EQ(students(12, "Status"), QStringLiteral("P1"));
    // An account left alone gets no history entry, so 11 is missing from the count.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM History WHERE Trans = 'Change Status'")), 3);  // 10, 2, 12
    EXPECT_TRUE(ui().shown(QStringLiteral("11 Boyd, Kid")));
    EXPECT_FALSE(ui().shown(QStringLiteral("10 Ames, Kid")));

    // A class typed into a row, then Change All: each compares with the class the row holds.
    choose(w.BtnSelectClass, QStringLiteral("Smith"));
    ui().answers = {QStringLiteral("Change Track")};  // the rows' cells open for typing
    choose(w.BtnSpecial, QStringLiteral("Change Track"));
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Teacher = 'O''Hara' WHERE ID = 10")));
    // Typing 3 asks for Bell, but the row holds Smith while O'Hara is stored. Nothing is written,
    // and the cell goes back to Smith.
    w.STable->SetCell(0, Lists::ColClass, QStringLiteral("3"));  // 10: changed since
    EXPECT_EQ(students(10, "Teacher"), QStringLiteral("O'Hara"));
    EXPECT_EQ(w.STable->Cell(0, Lists::ColClass), QStringLiteral("Smith"));
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("10 Ames, Kid")));
    // Here row and store agree on Smith, so Bell is saved and the row holds Bell from now on.
    // Change All relies on that: had the row kept Smith, account 11 would look like one changed
    // elsewhere.
    w.STable->SetCell(1, Lists::ColClass, QStringLiteral("3"));  // 11
    EXPECT_EQ(students(11, "Teacher"), QStringLiteral("Bell"));
    // Account 12's row still holds Smith, so Change All must pass it over.
    ASSERT_TRUE(other->execute(QStringLiteral("UPDATE Students SET Teacher = 'Bell' WHERE ID = 12")));
    ui().answers = {QStringLiteral("Change Class")};
    choose(w.BtnSpecial, QStringLiteral("Change Class"));
    choose(w.BtnClassList, QStringLiteral("O'Hara"));
    // Four rows are compared: 11 (Bell in both) and 2 (Smith in both) change to O'Hara, while 10
    // and 12 still hold Smith against a stored O'Hara and Bell and are left.
    w.BtnChangeClass->click();
    EXPECT_EQ(students(11, "Teacher"), QStringLiteral("O'Hara"));  // as typed, then changed
    EXPECT_EQ(students(2, "Teacher"), QStringLiteral("O'Hara"));
    EXPECT_EQ(students(12, "Teacher"), QStringLiteral("Bell"));
    EXPECT_TRUE(ui().shown(QStringLiteral("12 Cole, Kid")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM History WHERE Trans = 'CT'")), 3);  // 11 twice, 2
}

// A list made before its number was given to another student: every bulk run over it leaves the
// student the number names now (or its absence) alone, says so plainly, and goes on with the rest.
TEST_F(ListsSearchTest, BulkRunsLeaveTheStudentANumberNamesSinceTheListWasMade)
{
    // Set before the window opens; the Track run later chooses "2 - North" from the list this
    // fills.
    a().TrackNo[2] = 1;
    a().Tracks[2] = QStringLiteral("North");
    Lists& w = open();
    auto other = otherStation();
    // The enrolment defaults (0.00, P1, no family), so that nothing but the names tells the new
    // student 101 from the listed one.
    const QVector<std::pair<QString, QVariant>> defaults{
        {"Balance", 0}, {"Status", "P1"}, {"FamilyID", 0}, {"Track", 1}, {"Grade", "3"}};
    const QStringList columns{"Last", "First", "Balance", "Status", "FamilyID", "Teacher", "Track", "Grade"};
    // Reads the named columns of one account as texts, so that its state before and after a run
    // can be compared in one step.
    auto stored = [&](qint64 id) {
        QStringList texts;
        for (const QString& c : columns)
            texts << students(id, c);
        return texts;
    };
    // Looks the row up by ID each time it is needed, as the run before may have left the table in
    // another order; -1 means the ID is not listed.
    auto rowOf = [&](const QString& id) { return static_cast<int>(column(w.STable, Lists::ColID).indexOf(id)); };
    // One bulk action: how to start it, the word its messages use for what was not done, and a
    // query that gives 1 when account 102 was processed.
    struct Run {
        const char* name;
        const char* notDone;
        std::function<void()> run;
        const char* restDone;  // 102 changed as the run changes a listed account; empty: not listed for it
    };
    // Every query must give 1 on success. For the delete that is 1 - COUNT(*): 1 - 0 = 1 once
    // account 102 is gone, and 0 while it is still stored.
    const Run runs[] = {
        {"Delete", "deleted",
         [&] {
             ui().answers = {QStringLiteral("Delete Records")};
             w.BtnDelete->click();
         },
         "SELECT 1 - COUNT(*) FROM Students WHERE ID = 102"},
        {"Change Status", "changed",
         [&] {
             // 101 has status P1 already and 102 has F, so this run has something to change only
             // in the account it may touch.
             ui().answers = {QStringLiteral("Change Status to P1")};
             choose(w.BtnSpecial, QStringLiteral("Change Status to P1"));
         },
         "SELECT COUNT(*) FROM Students WHERE ID = 102 AND Status = 'P1'"},
        {"Class", "changed",
         [&] {
             ui().answers = {QStringLiteral("Change Class")};
             choose(w.BtnSpecial, QStringLiteral("Change Class"));
             choose(w.BtnClassList, QStringLiteral("Smith"));
             w.BtnChangeClass->click();
         },
         "SELECT COUNT(*) FROM Students WHERE ID = 102 AND Teacher = 'Smith'"},
        {"Track", "changed",
         [&] {
             ui().answers = {QStringLiteral("Change Track")};
             choose(w.BtnSpecial, QStringLiteral("Change Track"));
             choose(w.BtnClassList, QStringLiteral("2 - North"));
             w.BtnChangeClass->click();
         },
         "SELECT COUNT(*) FROM Students WHERE ID = 102 AND Track = 2"},
        {"typed class", "changed",
         [&] {
             ui().answers = {QStringLiteral("Change Track")};  // the rows' cells open for typing
             choose(w.BtnSpecial, QStringLiteral("Change Track"));
             // The typed class is refused for 101 and the cell returns to empty, since the listed
             // student had no class. The same entry for 102 right after it must go through.
             w.STable->SetCell(rowOf(QStringLiteral("101")), Lists::ColClass, QStringLiteral("1"));
             EXPECT_EQ(w.STable->Cell(rowOf(QStringLiteral("101")), Lists::ColClass), QString());
             w.STable->SetCell(rowOf(QStringLiteral("102")), Lists::ColClass, QStringLiteral("1"));
         },
         "SELECT COUNT(*) FROM Students WHERE ID = 102 AND Teacher = 'Smith'"},
        {"Move Grades Forward", "changed",
         [&] {
             ui().answers = {QStringLiteral("Advance Grades")};
             choose(w.BtnSpecial, QStringLiteral("Move Grades Forward"));
         },
         "SELECT COUNT(*) FROM Students WHERE ID = 102 AND Grade = '4'"},
    };
    // What became of the listed 101 in the meantime, and whether its number was given out again.
    struct Since {
        const char* name;
        const char* elsewhere;  // at the other station, after the list was made
        bool enrolled;          // a new student 101 enrolled there then
        const char* told;       // what the run says of the listed 101
    };
    // The %1 takes the run's own word: for the delete, the first text ends in "nothing was
    // deleted.".
    const Since sinces[] = {
        {"renumbered", "UPDATE Students SET ID = 1101 WHERE ID = 101", true,
         "The account 101 is now numbered 1101; nothing was %1."},
        {"deleted", "DELETE FROM Students WHERE ID = 101", true, "101 is now another student's account; nothing was %1."},
        {"deleted, none enrolled", "DELETE FROM Students WHERE ID = 101", false,
         "No account 101 is stored any more; nothing was %1."},
    };
    // Each of the six runs meets each of the three situations, 18 passes in all, and the trace
    // names the pair that failed.
    for (const Run& r : runs) {
        for (const Since& since : sinces) {
            SCOPED_TRACE(std::string(r.name) + ", " + since.name);
            // This also removes the students from SetUp, so the list is exactly 101 and 102; with
            // History emptied, entries of earlier passes cannot be counted.
            exec(QStringLiteral("DELETE FROM Students"));
            exec(QStringLiteral("DELETE FROM History"));
            addStudent(101, QStringLiteral("Old"), QStringLiteral("Ann"), defaults);
            addStudent(102, QStringLiteral("Roe"), QStringLiteral("Al"),
                       {{"Balance", 0}, {"Status", "F"}, {"FamilyID", 0}, {"Track", 1}, {"Grade", "3"}});
            // The list must be made before the other station acts; a later search would pick up
            // the new student and leave nothing to test.
            choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
            ASSERT_EQ(column(w.STable, Lists::ColID), (QStringList{"101", "102"}));
            ASSERT_TRUE(other->execute(QLatin1String(since.elsewhere)));
            if (since.enrolled) {
                // The new 101 has the same balance, status, family, track and grade as the listed
                // one. A run that compared only those values would take Bea New for Ann Old.
                ASSERT_TRUE(other->execute(QStringLiteral("INSERT INTO Students (ID, Last, First, Balance, Status, "
                                                          "FamilyID, Track, Grade) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                           {101, QStringLiteral("New"), QStringLiteral("Bea"), 0, QStringLiteral("P1"), 0,
                                            1, QStringLiteral("3")}));
            }
            // Taken after the enrolment: what must survive is whoever has the number now, not the
            // student who was listed.
            const QStringList before = stored(101);
            ui().messages.clear();
            r.run();
            EXPECT_EQ(stored(101), before);
            // A history entry under 101 would put the run on the new student's record even if the
            // account's own fields were untouched.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM History WHERE HistoryID = ?"), {QStringLiteral("101")}), 0);
            // 102 was not changed elsewhere, so the trouble with 101 must not stop the run before
            // or after it.
            EXPECT_EQ(count(QLatin1String(r.restDone)), 1);
            const QString told = QString::fromLatin1(since.told).arg(QLatin1String(r.notDone));
            EXPECT_TRUE(ui().messages.contains(told)) << ui().messages.join('\n').toStdString();
            // A number that changed hands has its own message. The general texts for accounts that
            // were changed or could not be processed must not appear as well, since they would
            // suggest that the listed account still has that number.
            for (const QString& m : ui().messages) {
                EXPECT_FALSE(m.contains(QStringLiteral("since the list was made")) || m.contains(QStringLiteral("could not be")))
                    << m.toStdString();
            }
        }
    }
}

}  // namespace
