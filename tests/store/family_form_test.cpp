/*
 * Checks that a family and its member accounts are saved together or not at all. An add takes the
 * family from the shared buffer and its members from a separate list of account numbers with their
 * keys; a delete and a balance correction are given the number and key and do not depend on the
 * buffer. Each test then reads Families, Students and History directly to see which rows changed
 * and which stayed.
 */
#include "store_fixture.h"
#include "store/family_forms.h"
#include "store/record_corrections.h"

namespace {

// The family manager's save and delete and the balance editor's correction, on the data file
// and on the server.
class FamilyForm : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // Starting values that differ from the buffer's make it visible which columns a save
        // copies into the accounts. FamilyID 0 means no family.
        for (qint64 id : {101, 102, 103})
            addStudent(id, QStringLiteral("Kid"), QString::number(id),
                       {{"Address", "old street"}, {"Email", "kid@x.org"}, {"Balance", 4.25}, {"FamilyID", 0}});
    }
    // members is the stored form, a count and then the numbers, as in "2:101:102:". It must name
    // the same accounts as the list passed to FamilyFormAdd. The balance, deposit total and note
    // stand for a family loaded earlier, and a new family must not take them over.
    void fillBuffer(const QString& id, const QString& members)
    {
        App& x = a();
        x.FamID = id;
        x.FamFirst = QStringLiteral("Ann");
        x.FamLast = QStringLiteral("Lee");
        x.FamAddress = QStringLiteral("1 Elm");
        x.FamCity = QStringLiteral("Town");
        x.FamState = QStringLiteral("ST");
        x.FamZip = QStringLiteral("12345");
        x.FamPhone = QStringLiteral("555");
        x.FamEmail = QStringLiteral("*|*b@c.org");
        x.FamStudents = members;
        x.FamPIN = QStringLiteral("9 9");
        x.FamStatus = QStringLiteral("p1");
        x.FamBalance = QStringLiteral("1.00");
        x.FamDepTotal = QStringLiteral("2");
        x.FamNote = QStringLiteral("note of the family loaded last");
    }
    QString family(qint64 id, const QString& column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM Families WHERE FamilyID = ?").arg(column), {id});
    }
    // The members as the family manager lists them: each account with its lasting key.
    QVector<VRN::ShownAccount> shown(const QList<qint64>& ids)
    {
        QVector<VRN::ShownAccount> members;
        // A number without an account gets key 0, and a lookup that yields no value is folded into
        // the same 0. That lets a test pass a member that does not exist.
        for (const qint64 id : ids)
            members.push_back({id, rdb().AccountKey(id).value_or(0)});
        return members;
    }
};

TEST_F(FamilyForm, AddLinksMembersWithOrWithoutTheirContactData)
{
    // The order matters: the pass with contact data overwrites the members' addresses, and nothing
    // restores "old street" afterwards, so the pass without it has to run first.
    for (bool contact : {false, true}) {
        SCOPED_TRACE(contact);
        const qint64 id = contact ? 60 : 50;
        // The first pass leaves 101 and 102 linked to family 50. Clearing the links makes sure
        // that the second pass sets them itself.
        exec(QStringLiteral("UPDATE Students SET FamilyID = 0"));
        fillBuffer(QString::number(id), QStringLiteral("2:101:102:"));
        ASSERT_EQ(rdb().FamilyFormAdd(shown({101, 102}), contact).result,
                  VRN::FormSaved::Saved);
        EXPECT_EQ(family(id, QStringLiteral("Students")), QStringLiteral("2:101:102:"));
        EXPECT_EQ(family(id, QStringLiteral("Note")), QString()) << "a new family has a note of its own";
        // The buffer held 1.00, but the new family starts without a balance.
        EXPECT_EQ(family(id, QStringLiteral("Family_Amt")), QString());
        for (qint64 member : {101, 102}) {
            EXPECT_EQ(students(member, QStringLiteral("FamilyID")), QString::number(id));
            EXPECT_EQ(students(member, QStringLiteral("Address")), contact ? QStringLiteral("1 Elm") : QStringLiteral("old street"));
            // The family's email text goes to the Marked column with its separators. The account's
            // own Email stays as it was, and so does its balance.
            EXPECT_EQ(students(member, QStringLiteral("Marked")), contact ? QStringLiteral("*|*b@c.org") : QString());
            EXPECT_EQ(students(member, QStringLiteral("Email")), QStringLiteral("kid@x.org"));
            EXPECT_EQ(students(member, QStringLiteral("Balance")), QStringLiteral("4.25"));
        }
    }
    EXPECT_EQ(students(103, QStringLiteral("FamilyID")), QStringLiteral("0"));
}

TEST_F(FamilyForm, AnAddThatCannotCompleteChangesNothing)
{
    // A member update the data file refuses takes the new family back out.
    failOn(QStringLiteral("UPDATE"), QStringLiteral("Students"));
    fillBuffer(QStringLiteral("9"), QStringLiteral("1:101:"));
    // The family row and the member links form one unit, so the refused account update must also
    // undo the insert into Families.
    EXPECT_EQ(rdb().FamilyFormAdd(shown({101}), false).result, VRN::FormSaved::Failed);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families")), 0);
    // A listed member without an account adds nothing and changes no other account.
    stopFailing(QStringLiteral("UPDATE"), QStringLiteral("Students"));
    // 999 stands before the valid 102, and contact data is requested, so a save that skipped the
    // missing member would show up as a link on 102.
    fillBuffer(QStringLiteral("9"), QStringLiteral("2:999:102:"));
    const VRN::FamilySaved added = rdb().FamilyFormAdd(shown({999, 102}), true);
    EXPECT_EQ(added.result, VRN::FormSaved::Failed);
    // The result names the member that stopped the save. No account holds 999, so
    // memberNumberTaken stays false.
    EXPECT_EQ(added.memberGone, QStringLiteral("999"));
    EXPECT_FALSE(added.memberNumberTaken);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE FamilyID = 9")), 0);
}

TEST_F(FamilyForm, DeleteRemovesOrUnlinksTheListedMembers)
{
    addFamily(5, QStringLiteral("Lee"), QStringLiteral("1:102:"));
    // Account 101 is listed by family 6 but will point to family 5, so the two records of
    // membership disagree. Deleting family 5 has to clear that link as well as the one of its
    // listed member 102.
    addFamily(6, QStringLiteral("Other"), QStringLiteral("2:101:103:"));
    exec(QStringLiteral("UPDATE Students SET FamilyID = 5 WHERE ID IN (101, 102)"));
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans) VALUES (101, 'L')"));
    // The standing and the keys are read anew on each call because family 5 is deleted and added
    // again in between, which gives it another key. Without a standing the lambda returns false.
    const auto deleted = [&](bool removeStudents) {
        const auto standing = rdb().GetFamilyStanding(QStringLiteral("5"));
        // The members as the family manager lists them: each account with its lasting key.
        QHash<qint64, qint64> listed;
        // The map holds more accounts than family 5 lists. It supplies keys and does not choose
        // what to delete: family 6 still names 103 at the end.
        for (qint64 id : {101, 102, 103})
            listed.insert(id, rdb().AccountKey(id).value_or(0));
        return standing && FamilyForms::Delete(rdb(), QStringLiteral("5"), rdb().FamilyKey(5).value_or(0), *standing,
                                               removeStudents, listed)
                                   .result == VRN::FormSaved::Saved;
    };
    ASSERT_TRUE(deleted(false));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 5")), 0);
    EXPECT_EQ(students(102, QStringLiteral("FamilyID")), QStringLiteral("0"));
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("0")) << "not listed, yet naming the family";

    // With removal: the account goes (its history stays), and no list names it any more, whatever
    // family the shared buffer last held.
    addFamily(5, QStringLiteral("Lee"), QStringLiteral("1:101:"));
    // The first delete set this link to 0, so it is made again before the delete with removal.
    exec(QStringLiteral("UPDATE Students SET FamilyID = 5 WHERE ID = 101"));
    a().FamID = QStringLiteral("6");
    ASSERT_TRUE(deleted(true));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 101")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID = 101")), 1);
    // Both parts of the list are corrected: "2:101:103:" loses the number 101, and its count drops
    // to 1.
    EXPECT_EQ(family(6, QStringLiteral("Students")), QStringLiteral("1:103:"));
    EXPECT_EQ(a().FamID, QStringLiteral("6"));
    EXPECT_EQ(ui().beeps, 0);
}

TEST_F(FamilyForm, StandingAndBalanceCorrection)
{
    addFamily(5, QStringLiteral("Lee"), QStringLiteral("0:"), {{"Family_Amt", -3}, {"Dep_Total", "9"}});
    // Only the entry whose MealID is exactly F and the family number counts as pending. "F55"
    // belongs to another number, and a plain "5" has no F.
    exec(QStringLiteral("INSERT INTO Meal (MealID, MealAmt) VALUES ('F5', '20.00'), ('F55', '1'), ('5', '2')"));
    const auto standing = rdb().GetFamilyStanding(QStringLiteral("5"));
    ASSERT_TRUE(standing);
    // Amounts are compared in whole cents, so a stored -3 becomes -300.
    EXPECT_EQ(standing->balanceCents, -300);
    EXPECT_EQ(standing->pendingDeposits, 1);
    EXPECT_FALSE(rdb().GetFamilyStanding(QStringLiteral("4")));

    // The balance passed as the earlier one is read right before the call, so it matches the
    // stored value and Ask has no change to ask about.
    ASSERT_EQ(RecordCorrections::saveFamilyBalance(rdb(), rdb().FamilyKey(5).value_or(0), QStringLiteral("5"),
                                                   family(5, QStringLiteral("Family_Amt")), QStringLiteral("7.00"),
                                                   VRN::OnChangedElsewhere::Ask)
                  .result,
              VRN::FormSaved::Saved);
    // Compared as cents because the column's text may be written differently from the "7.00" that
    // was entered.
    EXPECT_EQ(CentsValue(family(5, QStringLiteral("Family_Amt"))), 700);
    EXPECT_EQ(family(5, QStringLiteral("Dep_Total")), QStringLiteral("9"));
    // History has a single row here, so the query needs no condition. Amount holds the new
    // balance, 7.00, and not the difference of 10.00 from the old -3.
    for (const auto& [column, value] : {std::pair{"HistoryID", "5"}, {"Trans", "CFB"}, {"Amount", "7.00"},
                                        {"Balance", "7.00"}, {"TransNumber", "0"}})
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM History").arg(QLatin1String(column))), QLatin1String(value))
            << column;
    // No family, no correction and no history row.
    EXPECT_EQ(RecordCorrections::saveFamilyBalance(rdb(), rdb().FamilyKey(4).value_or(0), QStringLiteral("4"),
                                                   QString(), QStringLiteral("1.00"), VRN::OnChangedElsewhere::Overwrite)
                  .result,
              VRN::FormSaved::Missing);
    // The one row comes from family 5. Even Overwrite does not write a correction for a family
    // that is not there.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), 1);
}

}  // namespace
