// Narrowing the list wizard's list: the Remove menu, Remove Selected, My School, family balances,
// family classes and Reset.
#include "lists_fixture.h"

namespace {

using ListsNarrowingTest = ListsFixture;

// Each menu item removes the rows it describes, so "kept" lists the IDs that do not match it.
TEST_F(ListsNarrowingTest, RemoveMenuByPosition)
{
    a().Tracks[2] = QStringLiteral("North");
    Lists& v = open();
    // The rows sit on the edges of the rules. -5.00 meets ">=-5" and goes, -5.01 stays; ".00"
    // counts as zero. Status "f" is free like "F", but "R2" is not taken for reduced. An empty
    // e-mail cell and "none" both count as no address.
    const QVector<QStringList> rows = {
        row({{0, "1"}, {Lists::ColBal, "-5.00"}, {Lists::ColStatus, "f"}, {Lists::ColTrack, "2"}, {Lists::ColEmail, "a@b"}}),
        row({{0, "2"}, {Lists::ColBal, "-5.01"}, {Lists::ColStatus, "R2"}, {Lists::ColTrack, "1"}}),
        row({{0, "3"}, {Lists::ColBal, ".00"}, {Lists::ColStatus, "R"}, {Lists::ColEmail, "none"}}),
        row({{0, "4"}, {Lists::ColBal, "2.50"}, {Lists::ColStatus, "F"}, {Lists::ColTrack, "2"}}),
    };
    struct Case {
        const char* item;
        QStringList kept;
    };
    const Case cases[] = {
        {"Balance>=-5", {"2"}},
        {"Balance>=0", {"1", "2"}},
        {"Free Accounts", {"2", "3"}},
        {"Reduced Accounts", {"1", "2", "4"}},
        {"Accounts with email", {"2", "3", "4"}},
        {"Accounts without email", {"1"}},
    };
    for (const Case& c : cases) {
        // The table is filled afresh for each item, as the removal before it has taken rows away.
        v.STable->DeleteAllRows();
        for (const QStringList& r : rows)
            v.STable->AddRow(r);
        choose(v.BtnRemove, QString::fromUtf8(c.item));
        EXPECT_EQ(column(v.STable, 0), c.kept) << c.item;
        EXPECT_EQ(v.SearchDisplayed->text(), QStringLiteral("Records on List: %1").arg(c.kept.size())) << c.item;
        EXPECT_EQ(v.BtnRemove->text(), QStringLiteral("Remove"));
    }
    // The second track row removes track 2, whatever its name.
    v.STable->DeleteAllRows();
    for (const QStringList& r : rows)
        v.STable->AddRow(r);
    EXPECT_EQ(v.BtnRemove->menu()->actions().at(20)->text(), QStringLiteral("North"));
    v.BtnRemove->menu()->actions().at(20)->trigger();
    EXPECT_EQ(column(v.STable, 0), (QStringList{"2", "3"}));

    // Neither balance left (-5.01 and .00) reaches 7, so the count alone would not show the
    // refusal; the message does.
    v.RemoveBalance(QStringLiteral(">=7"));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Unable to remove rows"));
    EXPECT_EQ(v.STable->ListCount(), 2);
}

TEST_F(ListsNarrowingTest, SelectedRowsAndMySchool)
{
    a().ActLike = 2;
    Lists& w = open();
    // The IDs come from the count before each row is added, giving 1 to 5 for the tracks 2, 0, 1,
    // 2 and empty.
    for (const char* track : {"2", "0", "1", "2", ""})
        w.STable->AddRow(row({{0, QString::number(w.STable->ListCount() + 1)}, {Lists::ColTrack, QString::fromUtf8(track)}}));
    // Indexes 1 and 3 are accounts 2 and 4. Of the rest only account 1 has track 2, the ActLike
    // value, so My School drops 3 (track 1) and 5 (no track).
    w.STable->topLevelItem(1)->setSelected(true);
    w.STable->topLevelItem(3)->setSelected(true);
    w.BevelButton3->click();
    EXPECT_EQ(column(w.STable, 0), (QStringList{"1", "3", "5"}));
    w.BtnMySchool->click();
    EXPECT_EQ(column(w.STable, 0), QStringList{"1"});
    EXPECT_EQ(w.SearchDisplayed->text(), QStringLiteral("Records on List: 1"));
}

TEST_F(ListsNarrowingTest, FamilyBalancesAndClassesNeverComeFromAnotherRecord)
{
    addStudent(1, QStringLiteral("Member"), QStringLiteral("A"), {{"Balance", 3}, {"FamilyID", 7}, {"Teacher", "Smith"}});
    addStudent(2, QStringLiteral("Alone"), QStringLiteral("B"), {{"Balance", 1}, {"FamilyID", 0}, {"Teacher", "Jones"}});
    addStudent(3, QStringLiteral("Zed"), QStringLiteral("C"), {{"Balance", 2}, {"FamilyID", 99}});  // no family 99
    // The member text starts with the number of members, then their IDs: "1:1:" is one member,
    // account 1, and "0:" is none.
    addFamily(7, QStringLiteral("Fam"), QStringLiteral("1:1:"), {{"Family_Amt", -12.5}});
    addFamily(8, QStringLiteral("Empty"), QStringLiteral("0:"));
    Lists& w = open();
    choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
    ASSERT_EQ(column(w.STable, 0), (QStringList{"2", "1", "3"}));
    // Account 2 has family 0, so its own 1.00 stays; account 1 takes its family's -12.50 in place
    // of 3.00.
    w.BtnAddFamilyBalance->click();
    // Account 3's family is missing: it keeps its own balance, not family 7's loaded before it.
    EXPECT_EQ(column(w.STable, Lists::ColBal), (QStringList{"1.00", "-12.50", "2.00"}));

    // Family rows get their first member's class; a family without members gets none.
    w.STable->AddRow(row({{0, "7"}, {Lists::ColType, "f"}}));
    // The "stale" class shows that a family without members has its cell emptied, not merely
    // skipped.
    w.STable->AddRow(row({{0, "8"}, {Lists::ColType, "F"}, {Lists::ColClass, "stale"}}));
    w.BevelButton1->click();
    EXPECT_EQ(column(w.STable, Lists::ColClass), (QStringList{"Jones", "Smith", "", "Smith", ""}));

    // Reset empties the list and its name, not its kind.
    w.BevelButton2->click();
    EXPECT_EQ(w.STable->ListCount(), 0);
    EXPECT_TRUE(w.Display->text().isEmpty());
    EXPECT_EQ(w.SearchType->text(), QStringLiteral("Students"));
}

}  // namespace
