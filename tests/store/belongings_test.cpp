// Every door that frees, moves or gives a number, against every belonging the store lists: a
// belonging added to the list later is planted and checked here for every door without a change
// to this file, so a door that does not carry it fails.
#include "store_fixture.h"

#include "store/account_forms.h"
#include "store/account_support.h"
#include "store/application_entries.h"
#include "store/family_forms.h"

#include <functional>

namespace {

using Belonging = VRN::Belonging;
using Holder = VRN::Holder;

class Belongings : public StoreFixture {
protected:
    void plant(const Belonging& b, qint64 number) { plantBelonging(b, number); }
    void plantAll(Holder holder, qint64 number, bool pending = true)
    {
        for (const Belonging& b : VRN::Belongings())
            if (b.holder == holder && (pending || b.onGo != Belonging::OnGo::Pending))
                plant(b, number);
    }
    qint64 under(const Belonging& b, qint64 number) { return rdb().CountBelonging(b, number).value_or(-1); }
    qint64 setApartAs(const Belonging& b, const QString& link)
    {
        return count(QStringLiteral("SELECT count(*) FROM ") + b.table + QStringLiteral(" WHERE ") + b.linkColumn() +
                         QStringLiteral(" = ?"),
                     {link});
    }
    static std::string name(const Belonging& b) { return (b.table + QLatin1Char('.') + b.column).toStdString(); }
    qint64 keyOf(qint64 id) { return rdb().AccountKey(id).value_or(0); }
};

// A record goes: what is pending or taken is gone, what is set apart stands under a link no number
// can be, what is unlisted or unlinked names it no more, what is kept stays under the number.
TEST_F(Belongings, EveryDoorThatDeletesCarriesEveryBelonging)
{
    struct Door {
        const char* name;
        std::function<bool(qint64 key)> run;  // deletes account 101 (key), in family 57
    };
    const Door doors[] = {
        {"Account Manager's Delete",
         [&](qint64 key) {
             AccountForms::Shown shown;
             shown.key = key;
             shown.id = 101;
             shown.balance = students(101, QStringLiteral("Balance"));
             shown.family = students(101, QStringLiteral("FamilyID"));
             shown.entries = AccountSupport::pendingEntryRows(rdb(), 101).value_or(QStringList());
             return AccountForms::Delete(rdb(), shown).result == VRN::FormSaved::Saved;
         }},
        {"list wizard's Delete", [&](qint64) { return rdb().DeleteRecord(QStringLiteral("101")); }},
        {"family delete with its members",
         [&](qint64 key) {
             const auto standing = rdb().GetFamilyStanding(QStringLiteral("57"));
             return standing && FamilyForms::Delete(rdb(), QStringLiteral("57"), rdb().FamilyKey(57).value_or(0), *standing,
                                                    true, {{101, key}})
                                        .result == VRN::FormSaved::Saved;
         }},
    };
    for (const Door& door : doors) {
        SCOPED_TRACE(door.name);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        for (const char* table : {"Families", "Meal", "History", "Pictures", "Application"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        addStudent(101, QStringLiteral("Smith"), QStringLiteral("Ann"), {{"FamilyID", 57}, {"Balance", 0}});
        addFamily(57, QStringLiteral("Smith"), QStringLiteral("1:101:"));
        const qint64 key = keyOf(101);
        const QString identity = students(101, QStringLiteral("Guid"));
        plantAll(Holder::Account, 101);
        ASSERT_TRUE(door.run(key));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 101")), 0);
        for (const Belonging& b : VRN::Belongings()) {
            if (b.holder != Holder::Account)
                continue;
            SCOPED_TRACE(name(b));
            EXPECT_EQ(under(b, 101), b.onGo == Belonging::OnGo::Keep ? 1 : 0);
            if (b.onGo == Belonging::OnGo::SetApart) {
                EXPECT_EQ(setApartAs(b, ApplicationListed::deletedLink(101, key, identity)), 1);
            }
        }
    }
}

// A household goes: with pending money it is refused and nothing goes; without, everything
// linked to it is unlinked, and its history stays.
TEST_F(Belongings, TheFamilyDeleteCarriesEveryBelongingOfAHousehold)
{
    addFamily(57, QStringLiteral("Smith"), QStringLiteral("0"));
    plantAll(Holder::Household, 57);
    auto standing = rdb().GetFamilyStanding(QStringLiteral("57"));
    ASSERT_TRUE(standing);
    EXPECT_NE(FamilyForms::Delete(rdb(), QStringLiteral("57"), rdb().FamilyKey(57).value_or(0), *standing, false, {}).result,
              VRN::FormSaved::Saved);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Families WHERE FamilyID = 57")), 1);
    // The restore's call: refused, in words, with nothing taken.
    const VRN::RecordGone refused =
        rdb().RecordGoes(Holder::Household, 57, rdb().FamilyKey(57).value_or(0), VRN::PendingOnGo::Refuse);
    EXPECT_EQ(refused.result, VRN::RecordGone::Refused);
    EXPECT_EQ(refused.refusal, QStringLiteral("Family 57 has 1 pending deposit."));
    for (const Belonging& b : VRN::Belongings())
        if (b.holder == Holder::Household) {
            EXPECT_EQ(under(b, 57), 1) << name(b);
        }

    exec(QStringLiteral("DELETE FROM Meal"));
    standing = rdb().GetFamilyStanding(QStringLiteral("57"));
    ASSERT_TRUE(standing);
    ASSERT_EQ(FamilyForms::Delete(rdb(), QStringLiteral("57"), rdb().FamilyKey(57).value_or(0), *standing, false, {}).result,
              VRN::FormSaved::Saved);
    for (const Belonging& b : VRN::Belongings())
        if (b.holder == Holder::Household && b.onGo != Belonging::OnGo::Pending) {
            EXPECT_EQ(under(b, 57), b.onGo == Belonging::OnGo::Keep ? 1 : 0) << name(b);
        }
}

// A number moves: everything under the old number is under the new one, through Change ID and
// through a swap of two IDs by way of a spare one.
TEST_F(Belongings, EveryDoorThatRenumbersCarriesEveryBelonging)
{
    struct Door {
        const char* name;
        std::function<bool()> run;
        qint64 to;  // where 101's belongings are afterwards
    };
    const Door doors[] = {
        {"Change ID", [&] { return rdb().ChangeAccountID(QStringLiteral("101"), QStringLiteral("501")); }, 501},
        {"two IDs swapped through a spare one",
         [&] {
             return rdb().ChangeAccountID(QStringLiteral("101"), QStringLiteral("999")) &&
                    rdb().ChangeAccountID(QStringLiteral("102"), QStringLiteral("101")) &&
                    rdb().ChangeAccountID(QStringLiteral("999"), QStringLiteral("102"));
         },
         102},
    };
    for (const Door& door : doors) {
        SCOPED_TRACE(door.name);
        exec(QStringLiteral("DELETE FROM Students WHERE ID > 0"));
        for (const char* table : {"Families", "Meal", "History", "Pictures", "Application"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        addStudent(101, QStringLiteral("Smith"), QStringLiteral("Ann"), {{"FamilyID", 0}});
        addStudent(102, QStringLiteral("Stone"), QStringLiteral("Bob"), {{"FamilyID", 0}});
        plantAll(Holder::Account, 101);
        ASSERT_TRUE(door.run());
        EXPECT_EQ(scalar(QStringLiteral("SELECT Last FROM Students WHERE ID = ?"), {door.to}), QStringLiteral("Smith"));
        for (const Belonging& b : VRN::Belongings()) {
            if (b.holder != Holder::Account)
                continue;
            SCOPED_TRACE(name(b));
            EXPECT_EQ(under(b, 101), 0);
            EXPECT_EQ(under(b, door.to), 1);
        }
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    }
}

// A number is given: what an account gone left under it is set apart or taken out, and what
// stays is told before; a record a restore brings back takes back what was set apart at its going.
TEST_F(Belongings, EveryDoorThatGivesANumberCarriesEveryBelonging)
{
    plantAll(Holder::Account, 101);
    // What a record gone left, and pending money as what it is.
    const QString told = rdb().LeftUnder(Holder::Account, 101) + rdb().PendingUnder(Holder::Account, 101);
    for (const Belonging& b : VRN::Belongings())
        if (b.holder == Holder::Account && b.toldOnGive) {
            EXPECT_TRUE(told.contains(b.one)) << name(b) << " in " << told.toStdString();
        }
    a().ID = QStringLiteral("101");
    a().Last = QStringLiteral("New");
    a().First = QStringLiteral("Nina");
    ASSERT_TRUE(rdb().AddRecord());
    for (const Belonging& b : VRN::Belongings()) {
        if (b.holder != Holder::Account)
            continue;
        SCOPED_TRACE(name(b));
        EXPECT_EQ(under(b, 101), b.toldOnGive ? 1 : 0);
        if (b.onGo == Belonging::OnGo::SetApart) {
            EXPECT_EQ(setApartAs(b, ApplicationListed::deletedLink(101, 0)), 1);
        }
    }

    // The Family Manager's Add tells what a household gone left under its number.
    plantAll(Holder::Household, 57);
    const QString family = rdb().LeftUnder(Holder::Household, 57) + rdb().PendingUnder(Holder::Household, 57);
    for (const Belonging& b : VRN::Belongings())
        if (b.holder == Holder::Household && b.toldOnGive) {
            EXPECT_TRUE(family.contains(b.one) || family.contains(b.many)) << name(b) << " in " << family.toStdString();
        }

    // Taken away by a restore and brought back under its key: its applications come back to it,
    // none of another child's with them. A record of another copy of the data file under the same
    // key (another identity) takes none of them.
    exec(QStringLiteral("DELETE FROM Meal"));
    const qint64 key = keyOf(101);
    const QString identity = students(101, QStringLiteral("Guid"));
    for (const Belonging& b : VRN::Belongings())
        if (b.holder == Holder::Account && b.onGo == Belonging::OnGo::SetApart)
            plant(b, 101);
    ASSERT_TRUE(rdb().RBData->begin(QStringLiteral("restore")));
    const VRN::RecordGone gone = rdb().RecordGoes(Holder::Account, 101, key, VRN::PendingOnGo::Refuse);
    ASSERT_EQ(gone.result, VRN::RecordGone::Done);
    EXPECT_TRUE(rdb().RBData->inTransaction()) << "the caller's transaction is its own to end";
    EXPECT_TRUE(gone.removed.contains(QStringLiteral("1 application set apart as \"") +
                                      ApplicationListed::deletedLink(101, key, identity) + QLatin1Char('"')))
        << gone.removed.join(QLatin1Char('|')).toStdString();
    for (const bool same : {false, true}) {
        SCOPED_TRACE(same);
        exec(QStringLiteral("DELETE FROM Students WHERE rowid = ?"), {key});
        exec(same ? QStringLiteral("INSERT INTO Students (rowid, ID, Last, First, Guid) VALUES (?, 101, 'New', 'Nina', ?)")
                  : QStringLiteral("INSERT INTO Students (rowid, ID, Last, First) VALUES (?, 101, 'New', 'Nina')"),
             same ? QVector<QVariant>{key, identity} : QVector<QVariant>{key});
        ASSERT_TRUE(rdb().NumberGiven(Holder::Account, 101, key));
        for (const Belonging& b : VRN::Belongings()) {
            if (b.holder == Holder::Account && b.onGo == Belonging::OnGo::SetApart) {
                EXPECT_EQ(under(b, 101), same ? 1 : 0) << name(b);
                EXPECT_EQ(setApartAs(b, ApplicationListed::deletedLink(101, 0)), 1) << name(b);
            }
        }
    }
    ASSERT_TRUE(rdb().RBData->commit());
}

}  // namespace
