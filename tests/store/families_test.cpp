/*
 * Checks how family rows are written from the shared buffer, loaded, listed, counted and deleted,
 * and how account links are rebuilt from member lists. The buffer is what a() returns, while
 * scalar() and count() query the tables directly, so a test can tell what was stored from what the
 * buffer still holds. A family and its members are tied twice: by the Students text, a count
 * followed by account numbers, and by FamilyID in the account row. syncronizeFamilyID brings the
 * two back in line, taking the lists as the source of the links.
 */
#include "store_fixture.h"
#include "store/family_forms.h"

namespace {

class FamilyRecords : public StoreFixture {
protected:
    // The values are chosen to stress the store: names and an address too long for their columns,
    // quotes of both kinds, and a balance and deposit total that an add must not store. Tests
    // change single fields after this call, since it overwrites them.
    void fillBuffer()
    {
        App& x = a();
        x.FamID = QStringLiteral("12");
        x.FamFirst = QStringLiteral("Mary-Catherine Elizab");        // 21 characters
        x.FamLast = QStringLiteral("O'Donnell-Featherstonehaugh");   // 27 characters
        x.FamAddress = QStringLiteral("1234 Long Meadow Lane, Apartment 56B, Rear");
        x.FamCity = QStringLiteral("Coeur d'Alene");
        x.FamState = QStringLiteral("ID");
        x.FamZip = QStringLiteral("83814");
        x.FamPhone = QStringLiteral("555-0100");
        x.FamEmail = QStringLiteral("a@b.org*|*c@d.org");
        x.FamStudents = QStringLiteral("2:101:102:");
        x.FamPIN = QStringLiteral("12 34");
        x.FamStatus = QStringLiteral("r2");
        x.FamNote = QStringLiteral("says \"hi\"");
        x.FamBalance = QStringLiteral("99");
        x.FamDepTotal = QStringLiteral("77");
    }
    // Looks for number 12 only, so it fits rows added from the unchanged buffer.
    QString family(const QString& column) { return scalar(QStringLiteral("SELECT %1 FROM Families WHERE FamilyID = 12").arg(column)); }
};

TEST_F(FamilyRecords, AddStoresTheBufferItsOwnWay)
{
    fillBuffer();
    ASSERT_TRUE(rdb().FamilyAdd());
    // Overlong text is cut, not refused: both names keep 19 characters and the address 34, ending
    // in the "5" of "56B". Family_Amt and Dep_Total read back empty although the buffer held 99
    // and 77, so a new family does not inherit money from the one loaded before it.
    const std::pair<const char*, const char*> cases[] = {
        {"First", "Mary-Catherine Eliz"},
        {"Last", "O'Donnell-Featherst"},
        {"Address", "1234 Long Meadow Lane, Apartment 5"},
        {"City", "Coeur d'Alene"},
        {"Note", "says \"hi\""},
        {"FamilyPIN", "12 34"},
        {"Status", "r2"},
        {"Family_Amt", ""},
        {"Dep_Total", ""},
        {"Email", "a@b.org*|*c@d.org"},
    };
    for (const auto& [column, added] : cases)
        EXPECT_EQ(family(QLatin1String(column)).toStdString(), added) << column;

    // A family added and loaded again has no balance and no deposit total yet.
    a().FamBalance = QStringLiteral("x");
    // The balance was just set to "x" and the deposit total is still 77, so the empty values below
    // show that the load overwrites both fields even when the row has nothing in them.
    ASSERT_TRUE(rdb().FamilyGet(QStringLiteral("12")));
    EXPECT_EQ(a().FamBalance, QString());
    EXPECT_EQ(a().FamDepTotal, QString());
    EXPECT_EQ(a().FamStatus, QStringLiteral("r2"));
    EXPECT_EQ(a().FamLast, QStringLiteral("O'Donnell-Featherst"));
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(FamilyRecords, FamilyNumbers)
{
    fillBuffer();
    // The fraction is dropped, not rounded: 12.7 is stored as family 12.
    a().FamID = QStringLiteral("12.7");
    ASSERT_TRUE(rdb().FamilyAdd());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 12")), 1);
    // A number must come out above zero. Text, zero, a negative and an empty number are each
    // refused, and the final count shows that none of them left a row behind.
    for (const char* id : {"abc", "0", "-4", ""}) {
        a().FamID = QString::fromUtf8(id);
        EXPECT_FALSE(rdb().FamilyAdd()) << id;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families")), 1);
}

TEST_F(FamilyRecords, AMissEmptiesTheWholeFamilyBuffer)
{
    fillBuffer();
    ASSERT_TRUE(rdb().FamilyAdd());
    // Loading an existing family first gives the miss something to clear. The beep count below
    // runs over the whole test, so a further call that beeps would change it.
    ASSERT_TRUE(rdb().FamilyGet(QStringLiteral("12")));
    EXPECT_FALSE(rdb().FamilyGet(QStringLiteral("13")));
    EXPECT_EQ(ui().beeps, 2);
    // A miss empties the whole family buffer: no other family's members or names are left.
    for (const QString& left : {a().FamID, a().FamStudents, a().FamLast, a().FamFirst, a().FamBalance, a().FamPIN,
                                a().FamEmail, a().FamAddress})
        EXPECT_TRUE(left.isEmpty()) << left.toStdString();
}

TEST_F(FamilyRecords, CountAndDelete)
{
    fillBuffer();
    ASSERT_TRUE(rdb().FamilyAdd());
    ASSERT_TRUE(rdb().FamilyAdd());  // no key: two rows may share a number
    addStudent(101, QStringLiteral("Kid"), QStringLiteral("One"), {{"FamilyID", 12}});
    EXPECT_EQ(rdb().FamilyCount(QStringLiteral("SELECT rowid FROM Families WHERE FamilyID = ?"), {12}), 2);
    EXPECT_EQ(rdb().FamilyCount(QStringLiteral("SELECT rowid FROM Families WHERE FamilyID = ?"), {13}), 0);
    EXPECT_TRUE(ui().messages.isEmpty());
    // A failing query also returns 0, the same as a query with no matches. Only the message tells
    // the two apart, which is why the messages are checked to be empty just before.
    EXPECT_EQ(rdb().FamilyCount(QStringLiteral("SELECT rowid FROM NoFamilies")), 0);
    EXPECT_TRUE(ui().shown(QStringLiteral("there is an error in :countFamilyCursor")));
    auto rows = rdb().FamilyRecordset(QStringLiteral("SELECT Students, Family_Amt FROM Families ORDER BY Last"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rowCount(), 2);

    // Every row with the number goes; the member the family holds is unlinked with it.
    const auto standing = rdb().GetFamilyStanding(QStringLiteral("12"));
    ASSERT_TRUE(standing);
    // One key is passed, yet both rows numbered 12 go. The account is unlinked even though the map
    // of listed accounts is empty, and the buffer's list also named 102, which has no account
    // here, without stopping the delete.
    ASSERT_EQ(FamilyForms::Delete(rdb(), QStringLiteral("12"), rdb().FamilyKey(12).value_or(0), *standing, false, {})
                  .result,
              VRN::FormSaved::Saved);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families")), 0);
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("0"));
}

TEST_F(FamilyRecords, ListsAndSiblingNames)
{
    addFamily(3, QStringLiteral("Brown"), QStringLiteral("0"), {{"First", "Al"}});
    addFamily(1, QStringLiteral("Adams"), QStringLiteral("0"), {{"First", "Bea"}});
    addFamily(0, QStringLiteral("Zero"), QStringLiteral("0"));
    addStudent(101, QStringLiteral("Lee"), QStringLiteral("Ann"));
    VectorRowSink list;
    // A leftover row shows that a display call replaces the sink's contents and does not append to
    // them.
    list.rows = {{"old"}};
    // The first selected column, rowid, is left out of the rows, so the query must keep it in
    // front. Family 0 is skipped.
    ASSERT_TRUE(rdb().FamilyDisplay(QStringLiteral("Select rowid,  FamilyID, Last, First FROM Families Order by Last"), {}, list));
    EXPECT_EQ(list.rows, (QVector<QStringList>{{"1", "Adams", "Bea"}, {"3", "Brown", "Al"}}));
    // The pattern matches only family 0, so the list ends up empty. This still counts as a fill,
    // which clears the rows of the previous query.
    ASSERT_TRUE(rdb().FamilyDisplay(QStringLiteral("Select rowid, FamilyID, Last, First FROM Families WHERE Last LIKE ?"), {"Z%"}, list));
    EXPECT_TRUE(list.rows.isEmpty());
    EXPECT_EQ(list.fills, 2);

    // Five columns are selected but three are shown: the rowid in front and the repeated last name
    // at the end are dropped.
    ASSERT_TRUE(rdb().FamDisplayData(QStringLiteral("Select rowid,id, Last, first, last from Students  WHERE ID >0 order by Last"), {}, list));
    EXPECT_EQ(list.rows, (QVector<QStringList>{{"101", "Lee", "Ann"}}));
    ASSERT_TRUE(rdb().FamDisplayData(QStringLiteral("Select rowid,id, Last, first from Students"), {}, list));
    EXPECT_EQ(list.rows.size(), 1);  // never the lock row

    // The account is found by value, 101, but the text is returned as it was typed, with its
    // leading zero. An unknown number and the lock row's -1 both give an empty string.
    EXPECT_EQ(rdb().GetSibling(QStringLiteral("0101")), QStringLiteral("0101 Ann Lee"));
    EXPECT_EQ(rdb().GetSibling(QStringLiteral("102")), QString());
    EXPECT_EQ(rdb().GetSibling(QStringLiteral("-1")), QString());
    EXPECT_EQ(ui().beeps, 4);
}

// Accounts start out linked to family 55, which has no row. A link that still reads 55 was
// therefore not touched by the sync.
class FamilySync : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        for (qint64 id : {101, 102, 103, 105})
            addStudent(id, QStringLiteral("O'Kid"), QString::number(id),
                       {{"FamilyID", 55}, {"Balance", 7.5}, {"Note", "it's \"fine\""}, {"Status", "p1"}});
    }
    QString list(qint64 family) { return scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = ?"), {family}); }
    QString link(qint64 id) { return students(id, QStringLiteral("FamilyID")); }
};

TEST_F(FamilySync, ListsAreTheAuthority)
{
    addFamily(1, QStringLiteral("One"), QStringLiteral("2:101:999:"));   // 999 is gone
    addFamily(2, QStringLiteral("Two"), QStringLiteral("3:102:103:"));   // count too high
    addFamily(3, QStringLiteral("Three"), QStringLiteral("1:105:103:")); // count too low
    addFamily(4, QStringLiteral("Four"), QStringLiteral("0:"));
    // The links follow the counts as stored, while the lists are rewritten to fit their entries.
    // Family 3 says 1 but names 105 and 103, so only 105 is linked in this run, and its list
    // becomes "2:105:103:".
    ASSERT_TRUE(rdb().syncronizeFamilyID());
    EXPECT_EQ(list(1), QStringLiteral("1:101:"));
    EXPECT_EQ(list(2), QStringLiteral("2:102:103:"));
    EXPECT_EQ(list(3), QStringLiteral("2:105:103:"));
    EXPECT_EQ(list(4), QStringLiteral("0"));
    EXPECT_EQ(link(101), QStringLiteral("1"));
    EXPECT_EQ(link(102), QStringLiteral("2"));
    EXPECT_EQ(link(103), QStringLiteral("2"));  // beyond family 3's count this time
    EXPECT_EQ(link(105), QStringLiteral("3"));
    // Only the links changed: names, notes, status and balances are as they were.
    EXPECT_EQ(students(101, QStringLiteral("Last")), QStringLiteral("O'Kid"));
    EXPECT_EQ(students(101, QStringLiteral("Note")), QStringLiteral("it's \"fine\""));
    EXPECT_EQ(students(101, QStringLiteral("Status")), QStringLiteral("p1"));
    EXPECT_EQ(students(101, QStringLiteral("Balance")), QStringLiteral("7.5"));
    // A second run links what the corrected count now names; a later family wins.
    ASSERT_TRUE(rdb().syncronizeFamilyID());
    EXPECT_EQ(link(103), QStringLiteral("3"));
    // Unlinked accounts get 0, but the lock row, ID -1, must keep its NULL.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = -1 AND FamilyID IS NULL")), 1);
}

TEST_F(FamilySync, NoFamiliesUnlinksEveryone)
{
    addFamily(0, QStringLiteral("Zero"), QStringLiteral("1:101:"));
    ASSERT_TRUE(rdb().syncronizeFamilyID());
    for (qint64 id : {101, 102, 103, 105})
        EXPECT_EQ(link(id), QStringLiteral("0"));
    EXPECT_EQ(list(0), QStringLiteral("1:101:"));
}

TEST_F(FamilySync, HasNoLimitOnFamilies)
{
    // Clears the four accounts from SetUp but leaves the lock row, whose ID is below zero.
    exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
    // One transaction around the 4200 inserts spares a commit for each row.
    ASSERT_TRUE(a().RDB->RBData->begin());
    for (int f = 1; f <= 2100; ++f) {
        addStudent(10000 + f, QStringLiteral("K"), QString::number(f));
        // Family f lists the single account 10000 + f, so family 2100 names account 12100. The
        // last count checks that relation for the whole set.
        addFamily(f, QStringLiteral("F"), QStringLiteral("1:%1:").arg(10000 + f));
    }
    ASSERT_TRUE(a().RDB->RBData->commit());
    ASSERT_TRUE(rdb().syncronizeFamilyID());
    EXPECT_EQ(link(12100), QStringLiteral("2100"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE FamilyID = ID - 10000")), 2100);
}

TEST_F(FamilySync, AFailureLeavesLinksAndListsAsTheyWere)
{
    addFamily(1, QStringLiteral("One"), QStringLiteral("2:101:999:"));
    // Only updates of Families are refused. A completed sync would have linked 101 to family 1, so
    // links still at 55 show that the account updates do not outlive a failed list update.
    failOn(QStringLiteral("UPDATE"), QStringLiteral("Families"));
    EXPECT_FALSE(rdb().syncronizeFamilyID());
    EXPECT_TRUE(ui().shown(QStringLiteral("there is an error in :SyncFamilyID")));
    EXPECT_EQ(list(1), QStringLiteral("2:101:999:"));
    for (qint64 id : {101, 102, 103, 105})
        EXPECT_EQ(link(id), QStringLiteral("55"));
}

}  // namespace
