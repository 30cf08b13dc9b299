// Account ID, status and track changes.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"
#include "store/application_entries.h"

using AccountSupport::accountNumber;
using AccountSupport::AtomicChange;
using AccountSupport::familyNumber;
using AccountSupport::PostingLockHold;

namespace {

// The account's new ID and its family's member list as one change. The family is the one given,
// or, when none is, the one the account itself names, read inside the change.
bool changeAccountAndFamily(VRN& vrn, const QString& oldID, const QString& newID,
                            const std::optional<QString>& familyID)
{
    const auto from = accountNumber(oldID);
    const auto to = accountNumber(newID);
    if (!from || !to || !vrn.isOpen())
        return false;
    // The account's pending entries move with it: no posting may hold them meanwhile.
    const PostingLockHold lock(vrn);
    if (!lock.taken())
        return false;
    AtomicChange change(vrn, QStringLiteral("Change Student ID In Family"));
    QString family;
    if (familyID) {
        family = *familyID;
    } else {
        auto rows = vrn.RBData->select(QStringLiteral("SELECT FamilyID FROM Students WHERE ID = ?"), {*from});
        if (!rows) {
            change.fail(1);
            return change.commit();
        }
        family = rows->rowCount() > 0 ? rows->text(0) : QString();
    }
    // Every family list naming the account moves with it (VRN::Belongings); the family the account
    // names is the one that should list it, and a list that does not is told.
    if (const auto number = AccountSupport::familyNumber(family); number && change.ok()) {
        auto rows = vrn.RBData->select(
            QStringLiteral("SELECT Students FROM Families WHERE FamilyID = ? ORDER BY rowid"), {*number});
        if (!rows) {
            change.fail(1);
            return change.commit();
        }
        if (rows->rowCount() > 0) {
            bool listed = false;
            for (const QString& member : AccountSupport::memberIds(rows->text(0)))
                listed = listed || accountNumber(member) == *from;
            if (!listed)
                app().ui().message(QStringLiteral("The family record did not contain a student with that ID. Please "
                                                  "check to family record to see that the student you changed is "
                                                  "properly linked."));
        }
    }
    if (change.ok() && !vrn.ChangeHistoryID(oldID, newID))
        change.abandon();
    // The family buffer holds the family's list as it is now.
    if (const auto number = AccountSupport::familyNumber(family); number && change.ok()) {
        if (auto rows = vrn.RBData->select(
                QStringLiteral("SELECT Students FROM Families WHERE FamilyID = ? ORDER BY rowid"), {*number});
            rows && rows->rowCount() > 0)
            app().FamStudents = rows->text(0);
    }
    return change.commit();
}

}  // namespace

bool VRN::ChangeHistoryID(const QString& oldID, const QString& newID)
{
    const auto from = accountNumber(oldID);
    const auto to = accountNumber(newID);
    if (!from || !to || !isOpen())
        return false;
    const PostingLockHold lock(*this);
    if (!lock.taken())
        return false;
    // The new number is given (what an account gone left under it is set apart or taken out of
    // the family lists, never merged into this one's), then the account's row and everything
    // filed under its old number move (VRN::Belongings): an entry a till committed while this
    // change waited for the row is moved as well.
    AtomicChange change(*this, QStringLiteral("Changing StudentID failed"));
    // The window checked the new number before its user was done: another station's Change ID or
    // Add may have given it since, or gives it while this change writes. Told in words, and the
    // window keeps what was typed.
    QString givenTo;
    if (change.ok()) {
        auto held = RBData->select(QStringLiteral("SELECT (SELECT COUNT(*) FROM Students WHERE ID = ?), (SELECT "
                                                  "COUNT(*) FROM Families WHERE FamilyID = ?)"),
                                   {*to, *to});
        if (!held || held->rowCount() == 0)
            change.fail(1);
        else if (db::RecordSet::asInteger(held->at(0, 0)) > 0)
            givenTo = QStringLiteral("another account");
        else if (db::RecordSet::asInteger(held->at(0, 1)) > 0)
            givenTo = QStringLiteral("a family");
    }
    if (givenTo.isEmpty() && change.ok() &&
        !NumberGiven(Holder::Account, *to, 0, QStringLiteral("Changing StudentID failed")))
        change.abandon();
    if (givenTo.isEmpty() && change.ok() &&
        !NumberMoves(Holder::Account, *from, *to, 0, QStringLiteral("Changing StudentID failed"), &givenTo))
        change.abandon();
    if (!givenTo.isEmpty()) {
        change.abandon();
        app().ui().message(NumberJustGiven(QStringLiteral("ID ") + QString::number(*to), givenTo,
                                           QStringLiteral("this account's ID"), QStringLiteral("changed")));
    }
    return change.commit();
}

bool VRN::ChangeAccountID(const QString& oldID, const QString& newID, const QString& familyID)
{
    return changeAccountAndFamily(*this, oldID, newID, familyID);
}

bool VRN::ChangeStatus(const QString& id, const QString& status)
{
    const auto number = accountNumber(id);
    if (!number || !isOpen())
        return false;
    if (!RBData->execute(QStringLiteral("UPDATE Students SET Status = ? WHERE ID = ?"), {status, *number})) {
        CheckError(QStringLiteral("ChangeStatus"), 2);
        return false;
    }
    return RBData->changes() > 0;
}

bool VRN::ChangeTrack(const QString& id, const QString& track)
{
    const auto number = accountNumber(id);
    if (!number || !isOpen())
        return false;
    if (!RBData->execute(QStringLiteral("UPDATE Students SET Track = ? WHERE ID = ?"), {track, *number})) {
        CheckError(QStringLiteral("ChangeTrack"), 2);
        return false;
    }
    return RBData->changes() > 0;
}

bool VRN::isaStudent(qint64 id)
{
    if (id <= 0 || !isOpen())
        return false;
    auto rows = RBData->select(QStringLiteral("SELECT ID FROM Students WHERE ID = ?"), {id});
    if (!rows) {
        app().ui().message(RBData->errorMessage());
        return false;
    }
    return rows->rowCount() > 0;
}

QString VRN::Gettrack(const QString& id)
{
    App& a = app();
    auto fatal = [&]() {
        a.NilException(2, QStringLiteral("GetTrack"));
        AccountSupport::recordFailure(QStringLiteral("Error happened in checking track.  Trying to access record number "), id);
        return QStringLiteral("0");
    };
    if (!isOpen())
        return fatal();
    const auto number = accountNumber(id);
    if (!number)
        return QStringLiteral("0");
    auto rows = RBData->select(QStringLiteral("SELECT Track FROM Students WHERE ID = ?"), {*number});
    if (!rows) {
        CheckError(QStringLiteral("GetTrack"), 1);
        return fatal();
    }
    if (rows->rowCount() == 0)
        return QStringLiteral("0");
    return rows->text(0);
}

bool VRN::ChangeAccountID(const QString& oldID, const QString& newID)
{
    return changeAccountAndFamily(*this, oldID, newID, std::nullopt);
}
