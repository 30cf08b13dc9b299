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
    // Who held the number on a day (its last second), as the record of holders says.
    VRN::NumberHeld heldOn(Holder holder, qint64 number, QDate day)
    {
        const auto held = rdb().NumberHolderAt(holder, number, QDateTime(day, QTime(23, 59, 59)));
        EXPECT_TRUE(held);
        return held.value_or(VRN::NumberHeld{});
    }
    QDate today() { return clock().now().date(); }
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
        for (const char* table : {"Families", "Meal", "History", "Pictures", "Application", "NumberHolders"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        addStudent(101, QStringLiteral("Smith"), QStringLiteral("Ann"), {{"FamilyID", 57}, {"Balance", 0}});
        addFamily(57, QStringLiteral("Smith"), QStringLiteral("1:101:"));
        const qint64 key = keyOf(101);
        const QString identity = students(101, QStringLiteral("Guid"));
        plantAll(Holder::Account, 101);
        ASSERT_TRUE(door.run(key));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 101")), 0);
        // The number stands free, and a line of the day before still names the record gone.
        const VRN::NumberHeld held = heldOn(Holder::Account, 101, today().addDays(-1));
        EXPECT_TRUE(held.known);
        EXPECT_EQ(held.identity, identity);
        EXPECT_TRUE(held.gone);
        EXPECT_FALSE(heldOn(Holder::Account, 101, today()).changedHands);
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
        for (const char* table : {"Families", "Meal", "History", "Pictures", "Application", "NumberHolders"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        addStudent(101, QStringLiteral("Smith"), QStringLiteral("Ann"), {{"FamilyID", 0}});
        addStudent(102, QStringLiteral("Stone"), QStringLiteral("Bob"), {{"FamilyID", 0}});
        plantAll(Holder::Account, 101);
        const QString identity = students(101, QStringLiteral("Guid"));
        ASSERT_TRUE(door.run());
        EXPECT_EQ(scalar(QStringLiteral("SELECT Last FROM Students WHERE ID = ?"), {door.to}), QStringLiteral("Smith"));
        // A line of the day before under her old number reaches her under her new one; today 101
        // passed to another child in the swap, and is nobody else's after Change ID.
        const VRN::NumberHeld held = heldOn(Holder::Account, 101, today().addDays(-1));
        EXPECT_TRUE(held.known);
        EXPECT_EQ(held.identity, identity);
        EXPECT_FALSE(held.gone);
        EXPECT_EQ(held.numberNow, door.to);
        EXPECT_EQ(held.shown, QStringLiteral("Smith, Ann"));
        EXPECT_EQ(heldOn(Holder::Account, 101, today()).changedHands, door.to == 102);
        EXPECT_EQ(heldOn(Holder::Account, door.to, today().addDays(1)).identity, identity);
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

    EXPECT_EQ(heldOn(Holder::Account, 101, today()).identity, students(101, QStringLiteral("Guid")));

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
    EXPECT_TRUE(heldOn(Holder::Account, 101, today()).gone);
    for (const bool same : {false, true}) {
        SCOPED_TRACE(same);
        exec(QStringLiteral("DELETE FROM Students WHERE rowid = ?"), {key});
        exec(same ? QStringLiteral("INSERT INTO Students (rowid, ID, Last, First, Guid) VALUES (?, 101, 'New', 'Nina', ?)")
                  : QStringLiteral("INSERT INTO Students (rowid, ID, Last, First) VALUES (?, 101, 'New', 'Nina')"),
             same ? QVector<QVariant>{key, identity} : QVector<QVariant>{key});
        ASSERT_TRUE(rdb().NumberGiven(Holder::Account, 101, key));
        EXPECT_EQ(heldOn(Holder::Account, 101, today()).identity, students(101, QStringLiteral("Guid")));
        for (const Belonging& b : VRN::Belongings()) {
            if (b.holder == Holder::Account && b.onGo == Belonging::OnGo::SetApart) {
                EXPECT_EQ(under(b, 101), same ? 1 : 0) << name(b);
                EXPECT_EQ(setApartAs(b, ApplicationListed::deletedLink(101, 0)), 1) << name(b);
            }
        }
    }
    ASSERT_TRUE(rdb().RBData->commit());
}

// Every door that gives a number records who holds it from then, in the change that gives it:
// the Add, the import's Add (numbers with and without belongings), the Family Manager's Add and
// the giving of many numbers at once of a table restore. Undone with its change, nothing is kept.
TEST_F(Belongings, EveryDoorThatGivesANumberRecordsItsHolder)
{
    addStudent(201, QStringLiteral("Fay"), QStringLiteral("Flo"), {{"FamilyID", 0}});
    struct Door {
        const char* name;
        std::function<bool()> run;
        Holder holder;
        QVector<qint64> numbers;  // given, each to a record stored under it afterwards
    };
    const auto added = [&](qint64 id) {
        a().ClearVariables();
        a().ID = QString::number(id);
        a().Last = QStringLiteral("New");
        a().First = QStringLiteral("Nina");
        return rdb().AddRecord();
    };
    const auto imported = [&](const QVector<qint64>& ids) {
        QVector<std::pair<qint64, db::Record>> rows;
        for (const qint64 id : ids)
            rows.push_back({id, {{QStringLiteral("ID"), id}, {QStringLiteral("Last"), QStringLiteral("Imp")}}});
        return rdb().RBData->begin(QStringLiteral("import")) && rdb().AddAccountRows(rows, nullptr, nullptr) &&
               rdb().RBData->commit();
    };
    const Door doors[] = {
        {"Add", [&] { return added(301); }, Holder::Account, {301}},
        {"the import's Add", [&] { return imported({302, 303}); }, Holder::Account, {302, 303}},
        {"the Family Manager's Add",
         [&] {
             a().FamID = QStringLiteral("61");
             a().FamLast = QStringLiteral("Fay");
             return rdb().FamilyFormAdd({{201, keyOf(201), true}}, false).result == VRN::FormSaved::Saved;
         },
         Holder::Household, {61}},
        {"a restore's many numbers at once",
         [&] {
             exec(QStringLiteral("INSERT INTO Students (ID, Last) VALUES (304, 'Back')"));
             return rdb().NumbersGiven(Holder::Account, {{304, keyOf(304)}});
         },
         Holder::Account, {304}},
    };
    // Something stands under 303 (a photo of an account gone): the import gives it one by one.
    plant(VRN::Belongings().at(3), 303);
    for (const Door& door : doors) {
        SCOPED_TRACE(door.name);
        for (const qint64 n : door.numbers)
            EXPECT_FALSE(heldOn(door.holder, n, today()).known);
        ASSERT_TRUE(door.run());
        for (const qint64 n : door.numbers) {
            const VRN::NumberHeld held = heldOn(door.holder, n, today());
            EXPECT_TRUE(held.known) << n;
            EXPECT_EQ(held.identity, scalar(door.holder == Holder::Account ? QStringLiteral("SELECT Guid FROM Students WHERE ID = ?")
                                                                           : QStringLiteral("SELECT Guid FROM Families WHERE FamilyID = ?"),
                                            {n}))
                << n;
            EXPECT_EQ(held.numberNow, n);
            EXPECT_FALSE(held.changedHands);
        }
    }
    // A change undone takes its record of holders with it.
    ASSERT_TRUE(rdb().RBData->begin(QStringLiteral("undone")));
    ASSERT_TRUE(added(305));
    rdb().RBData->rollback();
    EXPECT_FALSE(heldOn(Holder::Account, 305, today()).known);
}

// Who held a number when, read from the record of holders: the last record given it by a moment
// (also while it stood free since), a day on which it passed between records, a moment before
// its first holder, and a number the record does not know (its holder's now, or none's).
TEST_F(Belongings, WhoHeldANumberWhen)
{
    const auto on = [&](int day, int hour = 9) { clock().set(QDateTime(QDate(2026, 12, day), QTime(hour, 0))); };
    addStudent(101, QStringLiteral("Ames"), QStringLiteral("Al"));
    addStudent(102, QStringLiteral("Bell"), QStringLiteral("Bo"));
    const QString al = students(101, QStringLiteral("Guid"));
    const QString bo = students(102, QStringLiteral("Guid"));
    on(5);
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("101"), QStringLiteral("501")));  // Al: 501
    on(8, 10);
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("102"), QStringLiteral("101")));  // Bo: 101
    on(8, 15);
    ASSERT_TRUE(rdb().DeleteRecord(QStringLiteral("101")));  // Bo gone, 101 free
    on(12);
    a().ClearVariables();
    a().ID = QStringLiteral("101");
    a().Last = QStringLiteral("Cole");
    a().First = QStringLiteral("Cy");
    ASSERT_TRUE(rdb().AddRecord());  // Cy: 101
    const QString cy = students(101, QStringLiteral("Guid"));
    struct Case {
        qint64 number;
        QDateTime at;
        QString identity;
        bool changedHands;
        bool gone;
        qint64 numberNow;
    };
    const auto at = [](int day, int hour = 23) { return QDateTime(QDate(2026, 12, day), QTime(hour, 0)); };
    const Case cases[] = {
        {101, at(1), al, false, false, 501},   // known only from the first event, as held before it
        {101, at(5, 8), al, false, false, 501},
        {101, at(6), al, false, false, 501},   // free since Al's renumber: still Al's last
        {101, at(8, 9), al, true, false, 501},  // a day of two holders: Al until 10...
        {101, at(8), bo, true, true, 0},        // ...and at its end Bo, gone since
        {101, at(10), bo, false, true, 0},
        {101, at(12), cy, true, false, 101},   // given again after Bo had it
        {101, at(13), cy, false, false, 101},
        {501, at(1), al, false, false, 501},   // before its first holder: that one
        {501, at(5), al, false, false, 501},
        {102, at(1), bo, false, true, 0},
        {102, at(9), bo, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 at %2").arg(c.number).arg(c.at.toString(Qt::ISODate)).toStdString());
        const auto held = rdb().NumberHolderAt(Holder::Account, c.number, c.at);
        ASSERT_TRUE(held);
        EXPECT_TRUE(held->known);
        EXPECT_EQ(held->identity, c.identity);
        EXPECT_EQ(held->changedHands, c.changedHands);
        EXPECT_EQ(held->gone, c.gone);
        EXPECT_EQ(held->numberNow, c.numberNow);
    }
    // Numbers it does not know: the holder now, or none; an account's number is no household's.
    addStudent(777, QStringLiteral("Dale"), QStringLiteral("Di"));
    const auto unknown = rdb().NumberHolderAt(Holder::Account, 777, at(1));
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(unknown->known);
    EXPECT_EQ(unknown->identity, students(777, QStringLiteral("Guid")));
    EXPECT_EQ(unknown->numberNow, 777);
    EXPECT_EQ(unknown->shown, QStringLiteral("Dale, Di"));
    for (const auto& [holder, number] : {std::pair{Holder::Account, qint64(888)}, std::pair{Holder::Household, qint64(101)}}) {
        const auto none = rdb().NumberHolderAt(holder, number, at(1));
        ASSERT_TRUE(none);
        EXPECT_FALSE(none->known);
        EXPECT_TRUE(none->identity.isEmpty());
        EXPECT_FALSE(none->gone);
        EXPECT_EQ(none->key, 0);
    }
}

}  // namespace
