/*
 * Runs bulk changes over the rows of a search list (status, class, track, grade and deletion)
 * against a test database, and checks both the result handed back and what is then stored. The
 * fixture seeds two students and a family and builds a mixed list, with rows that must be left
 * alone beside rows that must change. A run reports through its RunResult: changes, failures, a
 * refusal of the whole list, and messages or names for rows it left. The tests read the tables
 * again with SQL, so a correct count with a wrong write still fails. Lists are taken before or
 * after an account changes on purpose, because a row is a snapshot that the run has to match to a
 * stored account.
 */
#include "../list_reports/list_fixture.h"

#include "list_changes/bulk_changes.h"
#include "ui/zrm.h"

#include <functional>

namespace {

class BulkChangeTest : public ListFixture {
protected:
    BulkChangeTest()
    {
        // The blank entry at index 0 makes class numbers start at 1: 1 is Ames and 2 is Bell. The
        // typed-number test relies on these positions.
        a().Teachers = QStringList{QString(), "Ames", "Bell"};
        a().TrackNo[2] = 1;
        a().TrackNo[3] = 1;
        // The name itself holds " - ", the same text that parts number from name in a menu
        // caption, so the number has to be read from the front of the caption.
        a().Tracks[2] = "North - East";
        a().Tracks[3] = "South";
        addStudent(101, "Doe", "Jo", "Ames", 1);
        addStudent(102, "Roe", "Al", "Ames", 1);
        // A family's student list is text: a count, then the student numbers, each ended by a
        // colon. "1:101:" is one student, 101.
        addFamily(7, "Doe", "Ann", "1:101:");
        // The accounts must be added before this line, because listed() gives a row for the
        // account as stored at the time of the call. student() and family() build rows from the
        // text passed in, which lets 999 be listed with no account behind it.
        mixed = {listed(101), family("7", "Doe", "Ann"), listed(102), student("999", "Gone", "Gus")};
    }
    // A mixed list: two students, a family, and a student deleted since the search.
    ListRows::Rows mixed;
    QString history() { return dump("History"); }
    // Counts history rows of all kinds for one number, student or family, and returns the count as
    // text, so the tests compare it with "1" and not 1.
    QString historyOf(const QString& id)
    {
        return scalar("SELECT COUNT(*) FROM History WHERE HistoryID = ?", {id});
    }
};

// The family row is passed over without a message, and the missing account gets a message but is
// not counted as a failure: four rows give 2 changed, 0 failed and one entry in otherRecords.
TEST_F(BulkChangeTest, StatusP1ChangesStudentRowsOnlyEachWithOneHistoryRow)
{
    const ListChanges::RunResult result = ListChanges::ChangeToP1(mixed);
    EXPECT_EQ(result.changed, 2);
    EXPECT_EQ(result.failed, 0);
    // 999: no account, so no history row for it either, and the run says so plainly.
    EXPECT_EQ(result.otherRecords, QStringList{"No account 999 is stored any more; nothing was changed."});
    EXPECT_EQ(scalar("SELECT Status FROM Students WHERE ID = 101"), "P1");
    EXPECT_EQ(scalar("SELECT Status FROM Students WHERE ID = 102"), "P1");
    EXPECT_EQ(historyOf("101"), "1");
    EXPECT_EQ(historyOf("7"), "0");
    EXPECT_EQ(historyOf("999"), "0");
    // One joined string checks five columns at once. COALESCE is needed because a single NULL
    // would turn the whole concatenation into NULL. In the expected text the two empty places are
    // Balance and Eligibility.
    EXPECT_EQ(scalar("SELECT Trans || '|' || Amount || '|' || COALESCE(Balance, '') || '|' || COALESCE(Eligibility, '') || "
                     "'|' || TransNumber FROM History WHERE HistoryID = 102"),
              "Change Status|P1|||0");
}

TEST_F(BulkChangeTest, ClassAndTrackChangesTakeOnlyValidChoices)
{
    EXPECT_EQ(ListChanges::ClassMenuItems(), (QStringList{"Ames", "Bell"}));
    EXPECT_EQ(ListChanges::TrackMenuItems(), (QStringList{"2 - North - East", "3 - South"}));
    // An empty optional means the caption is no choice of that kind. A class caption must
    // therefore give no track and a track caption no class, and the menu titles must give neither.
    struct Case {
        QString caption;
        std::optional<QString> cls, track;
    };
    const QVector<Case> cases = {
        {"Bell", "Bell", std::nullopt},
        {"Class List", std::nullopt, std::nullopt},
        {"Choose A Track", std::nullopt, std::nullopt},
        {"2 - North - East", std::nullopt, "2"},
        {"5 - Old", std::nullopt, std::nullopt},  // a track not in use
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListChanges::ClassChoice(c.caption), c.cls) << c.caption.toStdString();
        EXPECT_EQ(ListChanges::TrackChoice(c.caption), c.track) << c.caption.toStdString();
    }

    EXPECT_EQ(ListChanges::ChangeAllClass(mixed, "Bell").changed, 2);
    EXPECT_EQ(scalar("SELECT Teacher FROM Students WHERE ID = 102"), "Bell");
    EXPECT_EQ(scalar("SELECT Trans || '|' || Amount FROM History WHERE HistoryID = 101"), "CT|Bell");
    EXPECT_EQ(historyOf("999"), "0");

    // The run takes the track number as text, as TrackChoice returns it, and not the whole
    // caption.
    EXPECT_EQ(ListChanges::ChangeAllTrack(mixed, "3").changed, 2);
    EXPECT_EQ(scalar("SELECT Track FROM Students WHERE ID = 101"), "3");
    // The run also leaves the chosen track in this shared value, not just in the Students rows.
    EXPECT_EQ(ZRM::Track, "3");
    EXPECT_EQ(historyOf("101"), "1");  // a track change writes no history
}

// The account update and its history row stand or fall together. The class change writes the new
// class into History.Amount, so refusing "Bell" there blocks the second half of the change, and
// the teacher must go back to Ames.
TEST_F(BulkChangeTest, ARefusedHistoryRowUndoesTheAccountsChange)
{
    refuseInserts("History", "Amount", "Bell");
    const ListChanges::RunResult result = ListChanges::ChangeAllClass(mixed, "Bell");
    EXPECT_EQ(result.changed, 0);
    // Both students are counted, so the first refusal does not end the run. The family row and 999
    // are not failures.
    EXPECT_EQ(result.failed, 2);
    EXPECT_EQ(scalar("SELECT Teacher FROM Students WHERE ID = 101"), "Ames");
    EXPECT_EQ(historyOf("101"), "0");
    EXPECT_FALSE(ui().messages.isEmpty());  // the store's error report
}

// A typed number is a position in Teachers. With blank, Ames, Bell, " 1 " is trimmed and gives
// Ames, 0 lands on the blank entry and is rejected, and 3 is past the end. Fractions, negatives
// and class names are rejected too, and a family row takes no class even for a valid number.
TEST_F(BulkChangeTest, TypedClassNumbersMustNameAClass)
{
    struct Case {
        QString typed;
        bool familyRow;
        std::optional<QString> cls;
    };
    const QVector<Case> cases = {
        {"2", false, "Bell"},         {" 1 ", false, "Ames"},       {"0", false, std::nullopt},
        {"0.5", false, std::nullopt}, {"3", false, std::nullopt},   {"-1", false, std::nullopt},
        {"Ames", false, std::nullopt}, {"2", true, std::nullopt},
    };
    for (const Case& c : cases) {
        const QStringList row = c.familyRow ? family("7", "Doe", "Ann") : student("101", "Doe", "Jo");
        EXPECT_EQ(ListChanges::ClassForTypedNumber(row, c.typed), c.cls) << c.typed.toStdString();
    }
    // The single-row change reports an outcome instead of a RunResult, but it writes the same "CT"
    // history row as the run over a list.
    EXPECT_EQ(ListChanges::ChangeOneClass(listed(102), "Bell"), ListChanges::RowOutcome::Changed);
    EXPECT_EQ(scalar("SELECT Teacher FROM Students WHERE ID = 102"), "Bell");
    EXPECT_EQ(scalar("SELECT Amount FROM History WHERE HistoryID = 102 AND Trans = 'CT'"), "Bell");
}

TEST_F(BulkChangeTest, GradesMoveToTheNextGradeOfTheList)
{
    // "1" is listed twice to show that the first match counts: it moves to "2", where the second
    // one would give "8".
    const QStringList grades = {"", "K", "1", "2", "1", "8"};
    struct Case {
        QString grade;
        std::optional<QString> next;
    };
    // Case is ignored, so "k" moves like "K". The last grade, "8", moves to an empty grade, which
    // is a real result and differs from nullopt. An unknown grade gives nullopt, and so does an
    // empty one, although the list holds a blank with "K" after it.
    const QVector<Case> cases = {{"K", "1"}, {"k", "1"}, {"1", "2"}, {"8", ""}, {"9", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(ListChanges::NextGrade(grades, c.grade), c.next) << c.grade.toStdString();

    a().Grades = QStringList{"", "K", "1", "2"};
    exec("UPDATE Students SET Grade = 'k' WHERE ID = 101");
    exec("UPDATE Students SET Grade = '2' WHERE ID = 102");
    addStudent(103, "Poe", "Ed");
    exec("UPDATE Students SET Grade = '9' WHERE ID = 103");
    addStudent(7, "Seven", "Sy");
    exec("UPDATE Students SET Grade = 'K' WHERE ID = 7");
    // The whole table is kept as text, so a change to any student, listed or not, would show after
    // the refused run.
    const QString before = dump("Students");

    // A family row (7) would advance student 7: the whole list is refused, nothing changes.
    const ListRows::Rows withFamily{student("101", "Doe", "Jo"), family("7", "Doe", "Ann")};
    const ListChanges::RunResult refused = ListChanges::AdvanceGrades(withFamily);
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(refused.changed, 0);
    EXPECT_TRUE(ui().lastMessage().contains("holds family rows")) << ui().lastMessage().toStdString();
    EXPECT_EQ(dump("Students"), before);

    // 101 listed twice (once with a leading zero) moves up once; 999 names no account.
    QStringList again = listed(101);
    // The two rows must be matched as numbers, not as text. Taken as two accounts, 101 would go
    // from K to 1 and then on to 2.
    again[ListRows::ID] = QStringLiteral("0101");
    const ListRows::Rows rows{listed(101), again, listed(102), listed(103), student("999", "Gone", "Gus")};
    // The two changes are 101, from K to 1, and 102, from 2 to blank. 103 stays because "9" is not
    // in the list of grades.
    EXPECT_EQ(ListChanges::AdvanceGrades(rows).changed, 2);
    EXPECT_EQ(scalar("SELECT Grade FROM Students WHERE ID = 101"), "1");
    // COALESCE lets the blank grade be stored either as NULL or as empty text.
    EXPECT_EQ(scalar("SELECT COALESCE(Grade, '') FROM Students WHERE ID = 102"), "");
    EXPECT_EQ(scalar("SELECT Grade FROM Students WHERE ID = 103"), "9");
    EXPECT_EQ(scalar("SELECT Grade FROM Students WHERE ID = 7"), "K");

    // With nothing but the blank entry there is no grade to move to, so the run changes nobody.
    a().Grades = QStringList{""};
    EXPECT_EQ(ListChanges::AdvanceGrades(rows).changed, 0);
}

// A run that fails part-way leaves every grade as it was: run again, no student advances twice.
TEST_F(BulkChangeTest, AGradeRunIsWholeOrAbsent)
{
    a().Grades = QStringList{"", "K", "1", "2"};
    exec("UPDATE Students SET Grade = 'K' WHERE ID IN (101, 102)");
    // Both branches make an update of student 102 fail while 101 can still be updated. PostgreSQL
    // needs a separate trigger function, while SQLite takes the body inside the trigger.
    if (onServer()) {
        exec("CREATE FUNCTION refuse_102() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql");
        exec("CREATE TRIGGER refuse_102 BEFORE UPDATE ON Students FOR EACH ROW WHEN (NEW.ID = 102) "
             "EXECUTE FUNCTION refuse_102()");
    } else {
        exec("CREATE TRIGGER refuse_102 BEFORE UPDATE ON Students WHEN NEW.ID = 102 "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    const ListRows::Rows rows{listed(101), listed(102)};
    const ListChanges::RunResult failed = ListChanges::AdvanceGrades(rows);
    EXPECT_EQ(failed.changed, 0);
    // The test asks just for a failure to be reported, not for a particular count.
    EXPECT_GT(failed.failed, 0);
    EXPECT_EQ(scalar("SELECT Grade FROM Students WHERE ID = 101"), "K");  // undone with the rest

    // PostgreSQL drops a trigger by name and table, SQLite by name alone.
    exec(onServer() ? "DROP TRIGGER refuse_102 ON Students" : "DROP TRIGGER refuse_102");
    EXPECT_EQ(ListChanges::AdvanceGrades(rows).changed, 2);
    // Reads both grades in one query. Had the failed run kept its change to 101, this second run
    // would have taken it to 2 and given "2|1".
    EXPECT_EQ(scalar("SELECT Grade || '|' || (SELECT Grade FROM Students WHERE ID = 102) FROM Students WHERE ID = 101"),
              "1|1");
}

// Run again after a crash, Mark P1 writes no second status row for an account already P1.
TEST_F(BulkChangeTest, StatusP1WritesAHistoryRowOnlyForAChange)
{
    exec("UPDATE Students SET Status = 'F' WHERE ID = 101");
    exec("UPDATE Students SET Status = 'P1' WHERE ID = 102");
    ListChanges::RunResult first = ListChanges::ChangeToP1({listed(101), listed(102)});
    EXPECT_EQ(first.changed, 1);
    EXPECT_EQ(first.failed, 0);
    // An account already at P1 is neither a change nor a failure, and it is not reported as
    // changed since listing, although 101 did change after the first run.
    ListChanges::RunResult again = ListChanges::ChangeToP1({listed(101), listed(102)});
    EXPECT_EQ(again.changed, 0);
    EXPECT_EQ(again.failed, 0);
    EXPECT_TRUE(again.changedSince.isEmpty());
    EXPECT_EQ(historyOf("101"), "1");
    EXPECT_EQ(historyOf("102"), "0");
    // "p1" as written is another status: it changes to "P1" with its row.
    exec("UPDATE Students SET Status = 'p1' WHERE ID = 102");
    EXPECT_EQ(ListChanges::ChangeToP1({listed(102)}).changed, 1);
    EXPECT_EQ(historyOf("102"), "1");
}

// A list that holds 101 as it was (Doe, Jo) and, found again after 101 was renumbered and the
// number given to a new student, the new 101 as well: each run changes the new student once, from
// its own row, and names the old row once as the row left, whatever the order of the rows: never
// "nothing was changed" (or deleted) of a number the run changed.
TEST_F(BulkChangeTest, RowsOfOneNumberListedUnderOtherNamesAreOtherAccounts)
{
    a().Grades = QStringList{"", "K", "1"};
    exec("UPDATE Students SET Grade = 'K', Status = 'F'");
    // This row must be taken before the renumbering below, so that it keeps the number 101
    // together with the name Doe, Jo.
    const QStringList old = listed(101);
    exec("UPDATE Students SET ID = 1101 WHERE ID = 101");
    addStudent(101, "Nye", "Bo", "Ames", 1);
    exec("UPDATE Students SET Grade = 'K' WHERE ID = 101");
    const QStringList now = listed(101);
    // The row listed before the renumber is still Ames's, under 1101 now: the run, which acts by
    // the listed number and changed the new 101 from its own row, leaves it and names the row.
    const QString said = "The row 101 Doe, Jo lists the account now numbered 1101; that row was left.";
    // Each case pairs a run with the column it writes and the value expected there, so four
    // different runs go through the same checks. The lambdas fix the class or track and leave the
    // rows as the one argument.
    struct Case {
        const char* name;
        std::function<ListChanges::RunResult(const ListRows::Rows&)> run;
        const char* column;
        const char* after;
    };
    const QVector<Case> cases = {
        {"P1", [](const ListRows::Rows& r) { return ListChanges::ChangeToP1(r); }, "Status", "P1"},
        {"class", [](const ListRows::Rows& r) { return ListChanges::ChangeAllClass(r, "Bell"); }, "Teacher", "Bell"},
        {"track", [](const ListRows::Rows& r) { return ListChanges::ChangeAllTrack(r, "3"); }, "Track", "3"},
        {"grades", [](const ListRows::Rows& r) { return ListChanges::AdvanceGrades(r); }, "Grade", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old row is listed twice, yet one message is expected.
        const ListRows::Rows rows{now, old, old};
        // Read afresh for each case, since the column differs. The name goes in through arg()
        // because SQL cannot bind a column name as a parameter.
        const QString oldBefore = scalar(QStringLiteral("SELECT %1 FROM Students WHERE ID = 1101").arg(c.column));
        const ListChanges::RunResult result = c.run(rows);
        EXPECT_EQ(result.changed, 1);
        EXPECT_EQ(result.otherRecords, QStringList{said});
        EXPECT_TRUE(result.changedSince.isEmpty()) << result.changedSince.join('|').toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM Students WHERE ID = 101").arg(c.column)), c.after);
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM Students WHERE ID = 1101").arg(c.column)), oldBefore);
    }

    // The new student changed since its row was listed: it stays, so nothing was deleted for 101.
    exec("UPDATE Students SET Balance = 9 WHERE ID = 101");
    // The balance was changed after "now" was listed, so deletion leaves the account and names it
    // in changedSince. As nothing was removed under 101, the old row's message may say that
    // nothing was deleted, unlike the message in the runs above.
    const ListChanges::RunResult left = ListChanges::DeleteRightList("Students", {now, old});
    EXPECT_EQ(left.changed, 0);
    EXPECT_EQ(left.otherRecords, QStringList{"The account 101 is now numbered 1101; nothing was deleted."});
    EXPECT_EQ(left.changedSince, QStringList{"101 Nye, Bo"});

    // A fresh listed(101) carries the new balance, matches the stored account and is deleted. The
    // old rows before and after it show that their place makes no difference, and Doe stays under
    // 1101.
    const ListChanges::RunResult deleted = ListChanges::DeleteRightList("Students", {old, listed(101), old});
    EXPECT_EQ(deleted.changed, 1);
    EXPECT_EQ(deleted.otherRecords, QStringList{said});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Students WHERE ID IN (101, 1101)"), "1");
    EXPECT_EQ(scalar("SELECT Last FROM Students WHERE ID = 1101"), "Doe");
}

// A name corrected since the list was made is the same child: every run acts on it.
TEST_F(BulkChangeTest, AnAccountRenamedSinceTheListWasMadeIsStillTheListedAccount)
{
    a().Grades = QStringList{"", "K", "1"};
    exec("UPDATE Students SET Grade = 'K', Status = 'F'");
    const QStringList row = listed(101);
    // The rename is made through a second station's connection, as if another user had corrected
    // the name while this list was open.
    auto office = otherStation();
    ASSERT_TRUE(office->execute("UPDATE Students SET Last = 'Ames-Nye', First = 'Al' WHERE ID = 101"));
    struct Case {
        const char* name;
        std::function<ListChanges::RunResult(const ListRows::Rows&)> run;
        const char* column;
        const char* after;
    };
    const QVector<Case> cases = {
        {"P1", [](const ListRows::Rows& r) { return ListChanges::ChangeToP1(r); }, "Status", "P1"},
        {"class", [](const ListRows::Rows& r) { return ListChanges::ChangeAllClass(r, "Bell"); }, "Teacher", "Bell"},
        {"track", [](const ListRows::Rows& r) { return ListChanges::ChangeAllTrack(r, "3"); }, "Track", "3"},
        {"grades", [](const ListRows::Rows& r) { return ListChanges::AdvanceGrades(r); }, "Grade", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same row, still reading Doe, Jo, serves all four runs. Its other values go stale too
        // as the runs change the account, and that must not stop the later ones.
        const ListChanges::RunResult result = c.run({row});
        EXPECT_EQ(result.changed, 1);
        EXPECT_TRUE(result.otherRecords.isEmpty()) << result.otherRecords.join('|').toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM Students WHERE ID = 101").arg(c.column)), c.after);
    }
}

// Adds what a deletion has to clean up or keep: two families with their student lists, history for
// students and for a family, and a meal row.
class DeleteListTest : public BulkChangeTest {
protected:
    DeleteListTest()
    {
        addStudent(103, "Poe", "Ed");
        addFamily(8, "Poe", "Pat", "1:103:");
        // Membership is stored twice, in the family's text list and in each student's FamilyID, so
        // both sides are set to agree: 101 and 102 in family 7, 103 in family 8.
        exec("UPDATE Families SET Students = '2:101:102:' WHERE FamilyID = 7");
        exec("UPDATE Students SET FamilyID = 7 WHERE ID IN (101, 102)");
        exec("UPDATE Students SET FamilyID = 8 WHERE ID = 103");
        for (const char* id : {"101", "103", "7"})
            exec("INSERT INTO History (HistoryID, Trans, Amount) VALUES (?, 'D', '1.00')", {QString::fromLatin1(id)});
        exec("INSERT INTO Meal (MealID, MealType, MealAmt) VALUES ('101', 'L', '2.00')");
    }
};

TEST_F(DeleteListTest, FamilyAndMixedListsAreRefused)
{
    struct Case {
        QString searchType;
        ListRows::Rows rows;
        ListChanges::DeleteRefusal refusal;
    };
    using R = ListChanges::DeleteRefusal;
    // The list kind is checked first and without regard to case: a Families list is refused even
    // when empty. For other kinds the rows decide, and one family row is enough to refuse. An
    // empty kind with student rows is accepted, as is an empty Students list.
    const QVector<Case> cases = {
        {"Families", {family("7", "Doe", "Ann")}, R::Families},
        {"FAMILIES", {}, R::Families},
        {"Students", {student("101", "Doe", "Jo"), family("7", "Doe", "Ann")}, R::NotStudents},
        {"Students", {family("7", "Doe", "Ann")}, R::NotStudents},  // a stale list kind
        {"", {student("101", "Doe", "Jo")}, R::None},
        {"Students", {}, R::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListChanges::CheckDeletable(c.searchType, c.rows), c.refusal) << c.searchType.toStdString();

    const QString before = dump("Students") + dump("History") + dump("Families");
    // The refusal covers the whole list: the two students in it are not deleted either, and the
    // user sees the message for that refusal.
    EXPECT_EQ(ListChanges::DeleteRightList("Students", mixed).changed, 0);
    EXPECT_EQ(ui().lastMessage(), ListChanges::RefusalMessage(R::NotStudents));
    EXPECT_EQ(dump("Students") + dump("History") + dump("Families"), before);
}

TEST_F(DeleteListTest, EachAccountGoesWithItsRowsAndLeavesItsOwnFamilyKeepingItsHistory)
{
    // The loaded family is 8, but 101 belongs to 7. The deletion must use the student's own
    // family, or 101 would stay in the list of family 7.
    a().FamID = "8";  // left by whatever was loaded last
    const ListChanges::RunResult result =
        ListChanges::DeleteRightList("Students", {listed("103"), listed("101")});
    EXPECT_EQ(result.changed, 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Students WHERE ID IN (101, 103)"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Students WHERE ID = 102"), "1");
    EXPECT_EQ(historyOf("101"), "1");  // history outlives the account
    EXPECT_EQ(historyOf("7"), "1");    // the family's own history stays
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Meal WHERE MealID = '101'"), "0");
    // The count is rewritten with the list: "2:101:102:" without 101 becomes "1:102:". A family
    // left with no students holds a bare "0" with no colon.
    EXPECT_EQ(scalar("SELECT Students FROM Families WHERE FamilyID = 7"), "1:102:");
    EXPECT_EQ(scalar("SELECT Students FROM Families WHERE FamilyID = 8"), "0");
    // Two accounts were deleted but there is one beep, so it belongs to the run and not to each
    // account.
    EXPECT_EQ(ui().beeps, 1);
}

}  // namespace
