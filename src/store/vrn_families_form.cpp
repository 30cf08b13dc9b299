// The family manager's save and delete and the family balance editor's correction: each one
// change of several statements that completes or leaves the data file as it was.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"
#include "store/family_forms.h"
#include "store/record_corrections.h"

#include <optional>

using AccountSupport::accountNumber;
using AccountSupport::AtomicChange;
using AccountSupport::firstCharacters;

namespace {

// The first row with the family number: the one the loader shows and the saver writes.
const QString kFirstFamilyRow =
    QStringLiteral("(SELECT rowid FROM Families WHERE FamilyID = ? ORDER BY rowid LIMIT 1)");

}  // namespace

std::optional<QList<qint64>> FamilyForms::MembersNow(VRN& vrn, const QVector<VRN::ShownAccount>& members,
                                                     VRN::FamilySaved& saved)
{
    using FormSaved = VRN::FormSaved;
    QList<qint64> now;
    for (const VRN::ShownAccount& member : members) {
        // The account the window showed, whatever its number or names now.
        const FormSaved found = vrn.RecordNow(VRN::AccountRef(member.key, member.id));
        if (found.result == FormSaved::Failed)
            return std::nullopt;
        const auto numberNow = found.numberNow.isEmpty() ? std::optional<qint64>(member.id)
                                                         : accountNumber(found.numberNow);
        if (found.result != FormSaved::Saved || !numberNow) {
            if (saved.memberGone.isEmpty()) {
                saved.memberGone = QString::number(member.id);
                saved.memberNumberTaken = found.result == FormSaved::OtherRecord;
            }
            continue;
        }
        if (*numberNow != member.id)
            saved.membersRenumbered.push_back({QString::number(member.id), QString::number(*numberNow)});
        now << *numberNow;
    }
    return now;
}

QString FamilyForms::MemberListText(const QList<qint64>& ids)
{
    QString text = QString::number(ids.size()) + QLatin1Char(':');
    for (const qint64 id : ids)
        text += QString::number(id) + QLatin1Char(':');
    return text;
}

VRN::FamilySaved VRN::FamilyFormAdd(const QVector<ShownAccount>& members, bool updateContact)
{
    App& a = app();
    FamilySaved saved;
    const auto family = accountNumber(a.FamID);
    if (!family || !isOpen())
        return saved;
    const AccountSupport::BoundedWait wait(*this);
    AtomicChange change(*this, QStringLiteral("FamilyAdd"));
    const auto notAdded = [&] {
        change.abandon();
        if (wait.ranOut())
            saved.result = FormSaved::Held;
        return saved;
    };
    if (!change.ok())
        return notAdded();
    // One household to a number: what the table holds is read, and the family added, while no
    // other Add and no restore of the families can add one (each holds the table for adding
    // first), so that a number given meanwhile is seen here and nothing is stored twice.
    if (!RBData->holdForAdding(QStringLiteral("Families"))) {
        change.fail(15);
        saved.addsHeld = wait.ranOut();
        return notAdded();
    }
    // The accounts first, then the family, as every writer of both takes them: the members under
    // the numbers shown and those they have as last read. Held, they are read again by key.
    QStringList holding;
    {
        FamilySaved unheld;
        const auto seen = FamilyForms::MembersNow(*this, members, unheld);
        if (!seen) {
            change.fail(14);
            return notAdded();
        }
        for (const ShownAccount& member : members)
            holding << QString::number(member.id);
        for (const qint64 id : *seen)
            holding << QString::number(id);
    }
    if (!HoldFamilyAndMembers(*family, holding))
        return notAdded();
    // Accounts and households share one number space.
    QVector<QStringList> holders;
    if (!RBData->selectTexts(QStringLiteral("SELECT (SELECT COUNT(*) FROM Families WHERE FamilyID = ?), "
                                            "(SELECT COUNT(*) FROM Students WHERE ID = ?)"),
                             {*family, *family}, holders) ||
        holders.isEmpty()) {
        change.fail(16);
        return notAdded();
    }
    if (holders.first().value(0).toLongLong() > 0 || holders.first().value(1).toLongLong() > 0) {
        saved.numberGivenTo = holders.first().value(0).toLongLong() > 0 ? QStringLiteral("another family")
                                                                        : QStringLiteral("an account");
        return notAdded();
    }
    const auto now = FamilyForms::MembersNow(*this, members, saved);
    if (!now) {
        change.fail(14);
        return notAdded();
    }
    // A member gone since the window showed it, its number another account's or none's, is
    // linked to nothing: nothing is added, and the user is told.
    if (!saved.memberGone.isEmpty())
        return notAdded();
    QStringList linking;
    for (qsizetype i = 0; i < members.size(); ++i)
        if (members[i].link)
            linking << QString::number(now->at(i));
    // A listed account that another station put into another family since it was listed here
    // stays there; it is named by the number the window shows.
    auto others = MembersOfOtherFamilies(*family, linking);
    if (!others) {
        change.fail(13);
        return notAdded();
    }
    if (!others->isEmpty()) {
        for (FamilyMember& other : *others) {
            const qsizetype at = now->indexOf(accountNumber(other.id).value_or(0));
            if (at >= 0)
                other.id = QString::number(members[at].id);
        }
        saved.otherFamilies = *others;
        return notAdded();
    }
    // A new family starts with no balance, no deposit total and no note of its own. Its member
    // list names the members by their numbers now.
    change.execute(1,
                   QStringLiteral("INSERT INTO Families (FamilyID, First, Last, Address, City, State, Zip, Phone, "
                                  "Email, Students, Note, Status, FamilyPIN, Dep_Total) VALUES "
                                  "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {*family, firstCharacters(a.FamFirst, 19), firstCharacters(a.FamLast, 19),
                    firstCharacters(a.FamAddress, 34), a.FamCity, a.FamState, a.FamZip, a.FamPhone, a.FamEmail,
                    FamilyForms::MemberListText(*now), QString(), a.FamStatus, a.FamPIN, QString()});
    for (const ShownAccount& member : members) {
        if (!member.link || !change.ok())
            continue;
        if (updateContact)
            change.execute(10,
                           QStringLiteral("UPDATE Students SET FamilyID = ?, Address = ?, City = ?, State = ?, Zip = ?, "
                                          "Phone = ?, Marked = ? WHERE rowid = ?"),
                           {*family, a.FamAddress, a.FamCity, a.FamState, a.FamZip, a.FamPhone, a.FamEmail, member.key});
        else
            change.execute(11, QStringLiteral("UPDATE Students SET FamilyID = ? WHERE rowid = ?"), {*family, member.key});
    }
    // The new family's number is given (what a household gone left under it is its own, told
    // before the add), and each member linked to it leaves every other family's list it stood in.
    if (change.ok() && !NumberGiven(Holder::Household, *family, 0, QStringLiteral("FamilyAdd")))
        change.abandon();
    QList<qint64> listing;
    for (qsizetype i = 0; i < members.size(); ++i)
        if (members[i].link)
            listing << now->at(i);
    // An account linked to the number through its FamilyID box before the household was made is
    // the household's too: its list names it, or the resynchronisation would unlink it.
    if (change.ok()) {
        QVector<QStringList> linked;
        if (!RBData->selectTexts(QStringLiteral("SELECT ID FROM Students WHERE FamilyID = ? AND ID <> -1 ORDER BY rowid"),
                                 {*family}, linked))
            change.fail(17);
        for (const QStringList& row : std::as_const(linked))
            if (const auto id = accountNumber(row.value(0)); id && !listing.contains(*id)) {
                listing << *id;
                saved.linkedBefore << QString::number(*id);
            }
    }
    for (qsizetype i = 0; i < listing.size() && change.ok(); ++i) {
        const auto outOf = ListOnlyIn(listing.at(i), *family);
        if (!outOf)
            change.abandon();
        else
            for (const QString& other : *outOf)
                saved.takenOutOf.push_back({QString::number(listing.at(i)), other});
    }
    if (change.commit())
        saved.result = FormSaved::Saved;
    else if (wait.ranOut())
        saved.result = FormSaved::Held;
    return saved;
}

const QStringList& VRN::familyDeleteColumns()
{
    static const QStringList columns{QStringLiteral("Family_Amt"), QStringLiteral("Students")};
    return columns;
}

namespace {

// The family's pending deposits as "rowid amount" lines, in row order; nothing when they could
// not be read.
std::optional<QStringList> pendingDeposits(db::Connection& c, qint64 family)
{
    auto rows = c.select(QStringLiteral("SELECT rowid, MealAmt FROM Meal WHERE MealID = ? ORDER BY rowid"),
                         {QStringLiteral("F") + QString::number(family)});
    if (!rows)
        return std::nullopt;
    QStringList lines;
    for (int r = 0; r < rows->rowCount(); ++r)
        lines << db::RecordSet::asText(rows->at(r, 0)) + QLatin1Char(' ') + db::RecordSet::asText(rows->at(r, 1));
    return lines;
}

}  // namespace

FamilyForms::Deleted FamilyForms::Delete(VRN& vrn, const QString& familyID, qint64 key,
                                         const VRN::FamilyStanding& shown, bool removeStudents,
                                         const QHash<qint64, qint64>& listedMembers)
{
    using FormSaved = VRN::FormSaved;
    Deleted deleted;
    const auto family = accountNumber(familyID);
    if (!family || !vrn.isOpen())
        return deleted;
    db::Connection& c = *vrn.RBData;
    // Its members' family links, pending deposits and (with removeStudents) accounts go with it:
    // no posting may hold them meanwhile.
    const AccountSupport::PostingLockHold lock(vrn);
    deleted.told = true;  // refused, or the change could not begin: the store has said so
    if (!lock.taken())
        return deleted;
    AtomicChange change(vrn, QStringLiteral("FamilyDelete"));
    if (!change.ok())
        return deleted;
    deleted.told = false;
    // The members are the accounts the family's stored list names that still name the family, as
    // they are now: an account another station moved to another family since the window loaded
    // the family belongs to that family and is neither unlinked nor deleted here.
    QStringList listed;
    if (auto lists = c.select(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = ?"), {*family})) {
        for (int r = 0; r < lists->rowCount(); ++r)
            listed << AccountSupport::memberIds(db::RecordSet::asText(lists->at(r, 0)));
    } else {
        change.fail(3);
        return deleted;
    }
    if (!vrn.HoldFamilyAndMembers(*family, listed)) {
        change.abandon();
        return deleted;
    }
    // On the server the family's rows are held against every pending deposit stored for it (each
    // such insert takes the family's row for key share in its own statement): a deposit stored
    // before this hold has committed by the count below, and one stored after it waits for the
    // delete and then finds no family. So the count is what the delete leaves: nothing.
    if (c.hasSessionLocks()) {
        const AccountSupport::BoundedWait wait(vrn);
        if (!c.execute(QStringLiteral("SELECT rowid FROM Families WHERE FamilyID = ? ORDER BY rowid FOR UPDATE"),
                       {*family})) {
            if (wait.ranOut()) {
                change.abandon();
                deleted.result = FormSaved::Held;
            } else {
                change.fail(9);
            }
            return deleted;
        }
    }
    // Who the family is comes first: a number given to another household since the window loaded
    // it names a family the user never saw, whatever it holds. Then what the question said goes
    // with the family is what goes: a deposit posted to it, a member added or a pending deposit
    // stored since it was asked stops the delete.
    const FormSaved found = vrn.CheckRecordAsLoaded(VRN::FamilyRef(key, *family), VRN::familyDeleteColumns(),
                                                    shown.stored, QStringLiteral("FamilyDelete"));
    if (found.result == FormSaved::Missing || found.result == FormSaved::Failed ||
        found.result == FormSaved::OtherRecord || !found.numberNow.isEmpty()) {
        change.abandon();
        deleted.result = found.numberNow.isEmpty() ? found.result : FormSaved::Failed;
        deleted.numberNow = found.numberNow;
        return deleted;
    }
    deleted.stored = found.stored;
    deleted.theirs = found.theirs;
    const auto pending = pendingDeposits(c, *family);
    if (!pending) {
        change.fail(5);
        return deleted;
    }
    // A family with pending deposits is not deleted (the window refuses before it asks): cash
    // received must reach a deposit report. One stored since the question stops the delete.
    if (!pending->isEmpty() || *pending != shown.pending) {
        deleted.theirs << QStringLiteral("Pending");
        deleted.pendingNow = static_cast<int>(pending->size());
    }
    if (!deleted.theirs.isEmpty()) {
        change.abandon();
        deleted.result = FormSaved::ChangedElsewhere;
        return deleted;
    }
    QStringList members;
    if (auto naming = c.select(QStringLiteral("SELECT ID FROM Students WHERE FamilyID = ? ORDER BY ID"), {*family})) {
        for (int r = 0; r < naming->rowCount(); ++r) {
            const QString id = db::RecordSet::asText(naming->at(r, 0));
            for (const QString& entry : listed)
                if (accountNumber(entry) == accountNumber(id) && !members.contains(id))
                    members << id;
        }
    } else {
        change.fail(4);
        return deleted;
    }
    // The accounts deleted with it are those the window listed, as it listed them: an account
    // whose number another student has now, or one the family holds since the window loaded it,
    // is not the user's to delete from here.
    if (removeStudents) {
        for (const QString& member : std::as_const(members)) {
            const auto id = accountNumber(member);
            const auto asListed = id ? listedMembers.constFind(*id) : listedMembers.cend();
            if (asListed == listedMembers.cend()) {
                deleted.otherMember = member;
            } else {
                const auto keyNow = vrn.AccountKey(*id);
                if (!keyNow) {
                    change.fail(6);
                    return deleted;
                }
                if (*keyNow != *asListed) {
                    deleted.otherMember = member;
                    deleted.memberListed = true;
                }
            }
            if (!deleted.otherMember.isEmpty()) {
                change.abandon();
                deleted.result = FormSaved::OtherRecord;
                return deleted;
            }
        }
    }
    // The member accounts go first, each with everything of its own (the delete with its members);
    // then the family with everything filed under its number (VRN::Belongings): every account that
    // names it is unlinked, also one linked through its own FamilyID box without standing in the
    // family's list, so that none is charged to the next household given the number.
    if (removeStudents) {
        for (const QString& member : std::as_const(members)) {
            const auto id = accountNumber(member);
            if (!id || !change.ok())
                continue;
            const VRN::RecordGone gone = vrn.RecordGoes(VRN::Holder::Account, *id, listedMembers.value(*id),
                                                        VRN::PendingOnGo::TakeAll);
            if (gone.result != VRN::RecordGone::Done)
                change.abandon();
        }
    }
    if (change.ok()) {
        const VRN::RecordGone gone =
            vrn.RecordGoes(VRN::Holder::Household, *family, key, VRN::PendingOnGo::Refuse, {}, QStringLiteral("FamilyDelete"));
        if (gone.result == VRN::RecordGone::Refused) {
            change.abandon();
            deleted.theirs << QStringLiteral("Pending");
            deleted.result = FormSaved::ChangedElsewhere;
            return deleted;
        }
        if (gone.result != VRN::RecordGone::Done)
            change.abandon();
    }
    if (change.commit())
        deleted.result = FormSaved::Saved;
    return deleted;
}

std::optional<VRN::FamilyStanding> VRN::GetFamilyStanding(const QString& familyID)
{
    const auto family = accountNumber(familyID);
    if (!family || !isOpen())
        return std::nullopt;
    auto rows = RBData->select(
        QStringLiteral("SELECT Family_Amt, Students FROM Families WHERE rowid = ") + kFirstFamilyRow, {*family});
    if (!rows || rows->rowCount() == 0)
        return std::nullopt;
    rows->moveFirst();
    FamilyStanding standing;
    standing.balanceCents = CentsValue(rows->text(QStringLiteral("Family_Amt")));
    standing.stored << rows->text(QStringLiteral("Family_Amt")) << rows->text(QStringLiteral("Students"));
    auto pending = pendingDeposits(*RBData, *family);
    if (!pending)
        return std::nullopt;
    standing.pending = *pending;
    standing.pendingDeposits = static_cast<int>(pending->size());
    return standing;
}

VRN::FormSaved RecordCorrections::saveFamilyBalance(VRN& vrn, qint64 key, const QString& familyID,
                                                    const QString& loaded, const QString& balance,
                                                    VRN::OnChangedElsewhere onChanged)
{
    using FormSaved = VRN::FormSaved;
    FormSaved saved;
    const auto family = accountNumber(familyID);
    if (!family || !vrn.isOpen())
        return saved;
    // The balance and its correction row are one change.
    AtomicChange change(vrn, QStringLiteral("FamilySave"));
    if (!change.ok())
        return saved;
    saved = vrn.SaveRecordEdit(VRN::FamilyRef(key, *family), {QStringLiteral("Family_Amt")},
                               {{loaded}, {balance}, {true}, {}}, onChanged, QStringLiteral("FamilySave"));
    if (saved.result != FormSaved::Saved) {
        change.abandon();
        return saved;
    }
    // Renumbered since the search: the same family, whose row goes under the number it has now.
    const QString number = saved.numberNow.isEmpty() ? QString::number(*family) : saved.numberNow;
    if (!saved.written.isEmpty() &&
        vrn.AddMealDepositHistoryRecord(number, QString(), QStringLiteral("CFB"), balance, balance, vrn.SaveDate(),
                                        QString(), QString(), 0, QString()) != 1)
        change.abandon();
    if (!change.commit())
        saved.result = FormSaved::Failed;
    return saved;
}
