/*
 * Checks the queries that fill account lists: the manager list, the list wizard, class lists,
 * counts and sums, along with a teacher change and a single look-up. Rows arrive in a
 * VectorRowSink, which keeps the cells, the selected row and the number of fills, so a test can
 * tell an emptied list from one that was left alone. Conditions travel as SQL with bound values,
 * and those from a user's search are first checked by ListCondition::search. The tests also pin
 * down what each method does when nothing matches, because the methods differ in this.
 */
#include "store_fixture.h"

namespace {

// The data sits on the edges: a name with an apostrophe, balances of zero, just below zero and
// with three decimals, and a family numbered 0 that must not be listed.
class AccountLists : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        addStudent(12, QStringLiteral("Zed"), QStringLiteral("Amy"),
                   {{"Balance", 0}, {"Teacher", "O'Hara"}, {"Status", "F"}, {"Track", 1}, {"FamilyID", 0},
                    {"Pin", "0042"}, {"Email", "z@x.org"}, {"Last_Transaction_Date", "2026-12-01"}, {"Grade", "K"}});
        addStudent(3, QStringLiteral("Adams"), QStringLiteral("Bo"),
                   {{"Balance", -0.25}, {"Teacher", "Smith"}, {"Status", "P"}, {"Track", 2}});
        addStudent(40, QStringLiteral("Moe"), QStringLiteral("Cy"), {{"Balance", 12345.678}, {"Teacher", "Smith"}});
        addFamily(7, QStringLiteral("Family"), QStringLiteral("1:12:"),
                  {{"First", "Pat"}, {"Family_Amt", 0.5}, {"Status", "R"}, {"FamilyPIN", "99"}, {"Phone", "555"}});
        addFamily(0, QStringLiteral("Nobody"), QStringLiteral("0"));
    }
};

TEST_F(AccountLists, AccountManagerListShowsRealAccountsSortedByLastName)
{
    VectorRowSink list;
    // An old row is put in first to show that the list is replaced and not added to.
    list.rows = {{"stale", "row", "x"}};
    // The query asks for ID order, which would give 3, 12, 40. The list comes out by last name
    // instead: Adams, Moe, Zed. The leading rowid is not shown as a cell.
    const auto shown = rdb().DisplayData(QStringLiteral("SELECT rowid, ID, Last, First FROM Students ORDER BY ID"), {}, list);
    ASSERT_TRUE(shown);
    EXPECT_EQ(*shown, 3);
    EXPECT_EQ(VRN::RecordsShowing(*shown), QStringLiteral("3 Records Showing"));
    ASSERT_EQ(list.rows.size(), 3);
    EXPECT_EQ(list.rows[0], (QStringList{"3", "Adams", "Bo"}));
    EXPECT_EQ(list.rows[2], (QStringList{"12", "Zed", "Amy"}));
    // The rows are handed over in one fill rather than one by one.
    EXPECT_EQ(list.fills, 1);

    // A typed name with an apostrophe is a bound value like any other.
    const auto one = rdb().DisplayData(
        QStringLiteral("SELECT rowid, ID, Last, First FROM Students WHERE Teacher LIKE ? ORDER BY Last"), {"O'H%"}, list);
    ASSERT_TRUE(one);
    EXPECT_EQ(VRN::RecordsShowing(*one), QStringLiteral("1 Records Showing"));
    // A query that runs but finds nothing returns 0 and empties the list, unlike the failing query
    // below, which returns no value and leaves it.
    const auto none = rdb().DisplayData(
        QStringLiteral("SELECT rowid, ID, Last, First FROM Students WHERE Last = ?"), {"Nobody"}, list);
    EXPECT_EQ(*none, 0);
    EXPECT_TRUE(list.rows.isEmpty());

    // A query the file cannot run leaves the list as it was.
    list.rows = {{"kept"}};
    EXPECT_FALSE(rdb().DisplayData(QStringLiteral("SELECT ID FROM NoSuchTable"), {}, list));
    EXPECT_EQ(list.rows.size(), 1);
    EXPECT_TRUE(ui().shown(QStringLiteral("there is an error in :DisplayData")));
}

TEST_F(AccountLists, ListWizardStudentAndFamilyRows)
{
    VectorRowSink list;
    // The table name is matched without regard to case. The condition carries its own order, which
    // puts Adams before Zed.
    ASSERT_TRUE(rdb().DisplayList(QStringLiteral("sTuDeNtS"), list,
                                  ListCondition::fixed("Teacher = ? OR ID = ? order by Last, First", {"O'Hara", 3})));
    ASSERT_EQ(list.rows.size(), 2);
    EXPECT_EQ(list.selected, 0);
    // The last cells, hidden in the list, are the balance, the grade and the names as stored, and
    // the account's lasting key.
    const auto key = [this](const char* table, const char* column, int id) {
        return scalar(QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column)),
                      {id});
    };
    // The balance appears twice. Cell 3 is for display, with two decimals and no zero before the
    // point (-.25), and cell 18 is the stored value (-0.25). Cell 14 is S for a student row and F
    // for a family row.
    EXPECT_EQ(list.rows[0], (QStringList{"3", "Adams", "Bo", "-.25", "Smith", "P", "2", "", "", "", "", "", "", "", "S",
                                         "", "", "", "-0.25", "", "Adams", "Bo", key("Students", "ID", 3)}));
    EXPECT_EQ(list.rows[1], (QStringList{"12", "Zed", "Amy", ".00", "O'Hara", "F", "1", "2026-12-01", "", "", "", "",
                                         "", "", "S", "z@x.org", "0042", "0", "0", "K", "Zed", "Amy",
                                         key("Students", "ID", 12)}));

    VectorRowSink families;
    ASSERT_TRUE(rdb().DisplayList(QStringLiteral("Family"), families, ListCondition::fixed("1 = 1 order by Last")));
    ASSERT_EQ(families.rows.size(), 1);  // family 0 is no family account
    // Family rows use the same 23 cells as student rows, so a cell means the same in both: the
    // family amount stands where the balance does and FamilyPIN where the PIN does. Cells a family
    // has no value for stay empty.
    EXPECT_EQ(families.rows[0], (QStringList{"7", "Family", "Pat", ".50", "", "R", "", "", "555", "", "", "", "", "",
                                             "F", "", "99", "", "0.5", "", "Family", "Pat",
                                             key("Families", "FamilyID", 7)}));

    VectorRowSink big;
    ASSERT_TRUE(rdb().DisplayList(QStringLiteral("Students"), big, ListCondition::fixed("ID = ?", {40}), true));
    // 12345.678 is rounded to two decimals and shown without thousands separators.
    EXPECT_EQ(big.rows[0][3], QStringLiteral("12345.68"));
    // An account without a family has an empty cell here, while account 12, stored with family 0,
    // shows 0.
    EXPECT_EQ(big.rows[0][17], QString());  // no family recorded
}

TEST_F(AccountLists, ListWizardLeavesTheListAloneWhenNothingMatches)
{
    VectorRowSink list;
    list.rows = {{"kept"}};
    // Here no match returns false and keeps the old rows, where DisplayData would have emptied the
    // list.
    EXPECT_FALSE(rdb().DisplayList(QStringLiteral("Students"), list, ListCondition::fixed("Last = ?", {"None"})));
    // A row with ID -1 does exist, so the refusal comes from leaving out the lock row and not from
    // an empty table.
    EXPECT_FALSE(rdb().DisplayList(QStringLiteral("Students"), list, ListCondition::fixed("ID = -1")));
    EXPECT_EQ(list.rows, (QVector<QStringList>{{"kept"}}));
    EXPECT_TRUE(ui().messages.isEmpty());
    // A condition the file rejects is reported and lists nothing.
    EXPECT_FALSE(rdb().DisplayList(QStringLiteral("Students"), list, ListCondition::fixed("NoColumn = 1")));
    EXPECT_TRUE(ui().shown(QStringLiteral("there are no matches")));
    EXPECT_EQ(list.rows.size(), 1);
}

// A user's search: columns and operators come from fixed lists, typed text only as values.
TEST_F(AccountLists, UserSearchesAreBuiltFromCheckedPartsOnly)
{
    using Term = ListCondition::Term;
    struct Case {
        const char* table;
        QVector<Term> terms;
        const char* join;
        bool accepted;
    };
    // The accepted cases show that column names and the joining word may be in any case. Each
    // refused one has a single bad part: the column, the operator, the joining word, the table, or
    // a column (Teacher) that Students has and Families does not.
    const Case cases[] = {
        {"Students", {{"last", "LIKE", "zed"}}, "AND", true},
        {"Students", {{"Balance", "<", "0"}, {"Teacher", "=", "Smith"}}, "and", true},
        {"Families", {{"Family_Amt", ">=", "0"}}, "OR", true},
        {"Students", {{"Last; DROP TABLE Students", "=", "x"}}, "AND", false},
        {"Students", {{"Last", "= 1 OR 1 =", "x"}}, "AND", false},
        {"Students", {{"Student Search Options", "=", "x"}}, "AND", false},
        {"Students", {{"Last", "=", "x"}, {"First", "=", "y"}}, "AND 1=1 OR", false},
        {"Nowhere", {{"Last", "=", "x"}}, "AND", false},
        {"Families", {{"Teacher", "=", "x"}}, "AND", false},
    };
    for (const Case& c : cases) {
        const auto condition = ListCondition::search(QLatin1String(c.table), c.terms, QLatin1String(c.join));
        // The first column name is printed on failure to tell which case of the table it was.
        EXPECT_EQ(condition.has_value(), c.accepted) << c.terms[0].column.toStdString();
    }

    VectorRowSink list;
    const auto byName = ListCondition::search(QStringLiteral("Students"), {{"Last", "LIKE", "zED"}});
    ASSERT_TRUE(rdb().DisplayList(QStringLiteral("Students"), list, *byName));
    EXPECT_EQ(list.rows.size(), 1);
    list.clear();
    // The text is accepted because it is only a value. Bound as such it is a last name nobody has;
    // pasted into the SQL, it would match each account.
    const auto injected = ListCondition::search(QStringLiteral("Students"), {{"Last", "=", "x' OR '1'='1"}});
    EXPECT_FALSE(rdb().DisplayList(QStringLiteral("Students"), list, *injected));
    // Of the balances 0, -0.25 and 12345.678 only account 3's is below zero, so 12 must not
    // appear. The sort columns are checked against the list too and written out again with a space
    // after the comma.
    const auto negative = ListCondition::search(QStringLiteral("Students"), {{"Balance", "<", "0"}}, "AND", "Last,First");
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->orderBy(), QStringLiteral("Last, First"));
    ASSERT_TRUE(rdb().DisplayList(QStringLiteral("Students"), list, *negative));
    EXPECT_EQ(list.rows.size(), 1);
    EXPECT_EQ(list.rows[0][0], QStringLiteral("3"));
    EXPECT_FALSE(ListCondition::search(QStringLiteral("Students"), {{"Last", "=", "x"}}, "AND", "Last; DELETE"));
}

TEST_F(AccountLists, CountsLeaveOutTheLockRow)
{
    EXPECT_EQ(rdb().CountStudentCursor(QStringLiteral("SELECT rowid, ID FROM Students")), 3);
    EXPECT_EQ(rdb().CountStudentCursor(QStringLiteral("SELECT rowid, ID FROM Students WHERE Teacher = ?"), {"Smith"}), 2);
    EXPECT_EQ(rdb().CountStudentCursor(QStringLiteral("SELECT rowid FROM Students WHERE Teacher = ?"), {"None"}), 0);
    EXPECT_TRUE(ui().messages.isEmpty());
    // A failing query counts as 0, just like one without matches, but shows two messages, while
    // the query without matches above shows none.
    EXPECT_EQ(rdb().CountStudentCursor(QStringLiteral("SELECT rowid FROM Nowhere")), 0);
    EXPECT_EQ(ui().messages.size(), 2);
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("there are no matches"));
}

TEST_F(AccountLists, AddStudentCursorCountsAndSumsTheThirdColumn)
{
    exec(QStringLiteral("UPDATE Students SET Ala_Carte = 1.5 WHERE ID = 12"));
    exec(QStringLiteral("UPDATE Students SET Ala_Carte = 2 WHERE ID = 3"));
    exec(QStringLiteral("UPDATE Students SET Ala_Carte = 0.5 WHERE ID = 40"));
    // The result is the count, a colon and the sum: three accounts with 1.5, 2 and 0.5 give 3:4.
    EXPECT_EQ(rdb().AddStudentCursor(QStringLiteral("SELECT rowid, ID, Ala_Carte FROM Students")), QStringLiteral("3:4"));
    // Without rows there is no sum, so nothing follows the colon; it does not read 0:0.
    EXPECT_EQ(rdb().AddStudentCursor(QStringLiteral("SELECT rowid, ID, Ala_Carte FROM Students WHERE ID = 999")),
              QStringLiteral("0:"));
    EXPECT_EQ(rdb().AddStudentCursor(QStringLiteral("SELECT rowid FROM Nowhere")), QStringLiteral("0:"));
    EXPECT_EQ(rdb().AddStudentCursor(QStringLiteral("SELECT rowid, ID FROM Students")), QStringLiteral("0:0"));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("there are no matches"));
}

TEST_F(AccountLists, ClassListRowsWithOrWithoutBalances)
{
    VectorRowSink list;
    rdb().DisplayClassList(ListCondition::fixed("Teacher = ?", {"Smith"}), list, false);
    ASSERT_EQ(list.rows.size(), 2);
    // ID, last and first name make three cells; asking for balances adds a fourth in the display
    // form, such as -.25.
    EXPECT_EQ(list.rows[0].size(), 3);
    EXPECT_EQ(list.selected, 0);
    list.clear();
    rdb().DisplayClassList(ListCondition::fixed("Teacher = ?", {"O'Hara"}), list, true);
    EXPECT_EQ(list.rows, (QVector<QStringList>{{"12", "Zed", "Amy", ".00"}}));
    list.clear();
    rdb().DisplayClassList(ListCondition::fixed("Teacher = ?", {"Smith"}), list, true);
    EXPECT_EQ(list.rows[0][3], QStringLiteral("-.25"));

    VectorRowSink empty;
    rdb().DisplayClassList(ListCondition::fixed("Teacher = ?", {"Nobody"}), empty, true);
    EXPECT_TRUE(empty.rows.isEmpty());
    // No fill and a selection still at -1 show that the list was not touched at all.
    EXPECT_EQ(empty.fills, 0);
    EXPECT_EQ(empty.selected, -1);
}

TEST_F(AccountLists, TeacherChangeTouchesOneColumnOfOneAccount)
{
    // Account 3 has a value in each of these columns. One NULL would make the whole joined text
    // NULL, and comparing it before and after would prove nothing.
    const QString before = scalar(QStringLiteral("SELECT Last || Status || Balance FROM Students WHERE ID = 3"));
    EXPECT_TRUE(rdb().ChangeTeacher(QStringLiteral("3"), QStringLiteral("Mr. D'Arcy")));
    EXPECT_EQ(students(3, QStringLiteral("Teacher")), QStringLiteral("Mr. D'Arcy"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Last || Status || Balance FROM Students WHERE ID = 3")), before);
    EXPECT_EQ(students(12, QStringLiteral("Teacher")), QStringLiteral("O'Hara"));
    // A change of teacher is not entered in History.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), 0);
    EXPECT_FALSE(rdb().ChangeTeacher(QStringLiteral("999"), QStringLiteral("X")));
    EXPECT_FALSE(rdb().ChangeTeacher(QStringLiteral("-1"), QStringLiteral("X")));
    // The lock row exists, so only this count shows that the call with -1 did not write to it.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE Teacher = 'X'")), 0);

    // The look-up goes by number, so 012 finds account 12.
    EXPECT_TRUE(rdb().SearchSingle(QStringLiteral("012")));
    EXPECT_FALSE(rdb().SearchSingle(QStringLiteral("-1")));
}

}  // namespace
