// The list wizard's searches against the store: the custom search's menus turned into a
// condition with bound values, the built-in searches' NULL rules and the designated students.
#include "lists/list_searches.h"
#include "store_fixture.h"

namespace {

using CustomSearch::Kind;

class ListWizardSearches : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        addStudent(1, QStringLiteral("O'Brien"), QStringLiteral("Al"), {{"Balance", 5.0}, {"Status", "F"}, {"Email", "al@x.org"}});
        addStudent(2, QStringLiteral("x' OR '1'='1"), QStringLiteral("Bo"), {{"Balance", -3.5}, {"Status", "R"}});
        addStudent(3, QStringLiteral("a_b"), QStringLiteral("Cy"), {{"Balance", 0}, {"Status", "f"}, {"Email", "none"}});
        addStudent(4, QStringLiteral("aXb"), QStringLiteral("Di"), {{"Balance", 1}, {"Status", "P1"}, {"Grade", ""}});
        addStudent(5, QStringLiteral("5%"), QStringLiteral("Ed"), {{"Balance", 2}, {"Pin", "0"}, {"Grade", "3"}});
        addStudent(512, QStringLiteral("Smith"), QStringLiteral("Fay"), {{"Balance", 2}, {"Pin", "77"}, {"Grade", "4"}});
        addFamily(7, QStringLiteral("Fam"), QStringLiteral("1:1:"), {{"Family_Amt", -2}});
        addFamily(8, QStringLiteral("Gam"), QStringLiteral("0:"), {{"Family_Amt", 4}});
    }
    // The IDs a search lists, in its order.
    QStringList ids(const QString& kind, const ListCondition& condition)
    {
        VectorRowSink rows;
        rdb().DisplayList(kind, rows, condition);
        QStringList out;
        for (const QStringList& r : rows.rows)
            out << r[0];
        return out;
    }
};

TEST_F(ListWizardSearches, CustomSearchBindsEveryValueAndKeepsLikeForEquals)
{
    // First menu rows: 1 Last, 2 ID, 3 Class, 4 Status, 7 Balance; 15 family Balance.
    struct Case {
        int field;
        int op;  // 0 "=", 1 "<", 2 ">", 3 "<>"
        const char* value;
        QStringList found;
    };
    const Case cases[] = {
        {1, 0, "o'brien", {"1"}},           // letter case ignored, the apostrophe a plain letter
        {1, 0, "x' OR '1'='1", {"2"}},      // only the account of that name
        {1, 0, "a_b", {"3", "4"}},          // "=" keeps LIKE's "_" and "%"
        {1, 0, "5%", {"5"}},
        {2, 0, "512", {"512"}},             // a number's text form
        {7, 0, "5%", {"1"}},                // 5.0 found by its text form
        {7, 1, "0", {"2"}},                 // numbers compared as numbers
        {4, 0, "f", {"1", "3"}},
        {4, 3, "f", {"1", "2", "4"}},       // "<>" compares by character code (NULL statuses: no)
    };
    for (const Case& c : cases) {
        const auto condition =
            CustomSearch::condition(Kind::Students, {{CustomSearch::firstColumn(c.field), CustomSearch::operatorOf(c.op),
                                                      QString::fromUtf8(c.value)}});
        ASSERT_TRUE(condition) << c.value;
        EXPECT_EQ(condition->values(), (db::Params{QString::fromUtf8(c.value)}));
        QStringList found = ids(QStringLiteral("Students"), *condition);
        found.sort();
        EXPECT_EQ(found, c.found) << c.field << " " << c.op << " " << c.value;
    }

    // Two terms with a fixed AND; the SQL holds placeholders only.
    const auto two = CustomSearch::condition(Kind::Students, {{"Last", CustomSearch::operatorOf(0), "%"},
                                                             {"Balance", CustomSearch::operatorOf(2), "1"}});
    ASSERT_TRUE(two);
    EXPECT_EQ(two->where(), QStringLiteral("CAST(Last AS TEXT) LIKE ? ESCAPE '\\' AND Balance > ?"));
    QStringList found = ids(QStringLiteral("Students"), *two);
    found.sort();
    EXPECT_EQ(found, (QStringList{"1", "5", "512"}));

    // A backslash is a letter on both back ends (the server would read it as an escape).
    addStudent(6, QStringLiteral("C:\\dir\\"), QStringLiteral("Gus"));
    for (const char* value : {"C:\\d%", "%\\"}) {
        const auto slash = CustomSearch::condition(Kind::Students, {{"Last", CustomSearch::operatorOf(0), value}});
        ASSERT_TRUE(slash);
        EXPECT_EQ(ids(QStringLiteral("Students"), *slash), QStringList{"6"}) << value;
    }

    // A family search on "Balance" tests the family's balance.
    const auto families = CustomSearch::condition(
        Kind::Families, {{CustomSearch::firstColumn(15), CustomSearch::operatorOf(1), "0"}});
    ASSERT_TRUE(families);
    EXPECT_EQ(ids(QStringLiteral("Families"), *families), QStringList{"7"});
}

TEST_F(ListWizardSearches, HeadingsAndSeparatorsNameNoColumn)
{
    for (int row : {-1, 0, 10, 11, 17})
        EXPECT_TRUE(CustomSearch::firstColumn(row).isEmpty()) << row;
    EXPECT_EQ(CustomSearch::firstColumn(3), QStringLiteral("Teacher"));
    EXPECT_EQ(CustomSearch::kindOfFirstRow(11), Kind::Students);
    EXPECT_EQ(CustomSearch::kindOfFirstRow(12), Kind::Families);
    EXPECT_TRUE(CustomSearch::secondColumn(Kind::Families, 0).isEmpty());
    EXPECT_EQ(CustomSearch::secondColumn(Kind::Families, 4), QStringLiteral("Family_Amt"));
    EXPECT_TRUE(CustomSearch::operatorOf(-1).isEmpty());
    EXPECT_FALSE(CustomSearch::condition(Kind::Students, {{"Last", "LIKE", "x"}, {QString(), "LIKE", "y"}}));
    EXPECT_FALSE(CustomSearch::condition(Kind::None, {{"Last", "LIKE", "x"}}));
}

TEST_F(ListWizardSearches, BuiltInSearchesFollowTheNullRules)
{
    const auto search = [this](const char* text) {
        const ListSearches::Item* item = ListSearches::findStudent(QString::fromUtf8(text));
        EXPECT_TRUE(item && item->condition) << text;
        QStringList found = item && item->condition ? ids(QStringLiteral("Students"), *item->condition) : QStringList();
        found.sort();
        return found;
    };
    // NULL e-mail: on neither list.
    EXPECT_EQ(search("Show All Accounts with Email"), QStringList{"1"});
    EXPECT_EQ(search("show all accounts WITHOUT email"), QStringList{"3"});
    EXPECT_EQ(search("Show Accounts with no PIN"), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(search("Show Accounts with no Grades"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(search("Show Accounts with Grades"), (QStringList{"5", "512"}));
    EXPECT_EQ(search("Show All Free Students"), QStringList{"1"});  // the code compared exactly
    EXPECT_EQ(ListSearches::listName(QStringLiteral("Show All Delinquent Accounts w/Email")),
              QStringLiteral("All Delinquent Accounts w/Email"));

    const ListSearches::Item* families = ListSearches::findFamily(QStringLiteral("Show Accounts with no PIN"));
    ASSERT_TRUE(families);
    EXPECT_EQ(ids(QStringLiteral("Family"), *families->condition), (QStringList{"7", "8"}));

    EXPECT_EQ(ids(QStringLiteral("Students"), ListSearches::classCondition(QStringLiteral("O'Hara"))), QStringList());
}

TEST_F(ListWizardSearches, DesignatedStudentsOneRowPerFamilyWithItsBalance)
{
    exec("UPDATE Students SET FamilyID = 7 WHERE ID = 1");
    exec("UPDATE Students SET FamilyID = 9 WHERE ID IN (3, 4)");
    exec("UPDATE Students SET FamilyID = 0 WHERE ID IN (2, 5, 512)");
    addFamily(9, QStringLiteral("Ham"), QStringLiteral("2:99:3:"), {{"Family_Amt", -12.5}});  // 99 names no account
    addFamily(10, QStringLiteral("Ivy"), QStringLiteral("2:4:3:"), {{"Family_Amt", -12.5}});
    VectorRowSink rows;
    QVector<std::pair<int, int>> steps;
    ListSearches::designatedStudents(rdb(), rows, [&steps](int done, int total) { steps.push_back({done, total}); });
    QStringList got;
    for (const QStringList& r : rows.rows)
        got << r[0] + QLatin1Char('|') + r[3] + QLatin1Char('|') + r[14] + QLatin1Char('|') + r[17];
    // Students without a family in name order, then the families in their order: Fam, Gam (no
    // members), Ham (first member missing), Ivy.
    EXPECT_EQ(got, (QStringList{"5|2.00|S|0", "512|2.00|S|0", "2|-3.50|S|0", "1|-2.00|S|7", "4|-12.50|S|9"}));
    EXPECT_EQ(steps, (QVector<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(ui().beeps, 2);  // the missing first member
}

}  // namespace
