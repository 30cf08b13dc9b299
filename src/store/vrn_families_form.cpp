// The family manager's save and delete and the family balance editor's correction: each one
// change of several statements that completes or leaves the data file as it was.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"

#include <optional>

using AccountSupport::accountNumber;
using AccountSupport::AtomicChange;
using AccountSupport::firstCharacters;

namespace {

// The first row with the family number: the one the loader shows and the saver writes.
const QString kFirstFamilyRow =
    QStringLiteral("(SELECT rowid FROM Families WHERE FamilyID = ? ORDER BY rowid LIMIT 1)");

}  // namespace

bool VRN::FamilyFormSave(bool adding, const QStringList& memberIDs, bool updateContact)
{
    App& a = app();
    const auto family = accountNumber(a.FamID);
    if (!family || !isOpen())
        return false;
    AtomicChange change(*this, adding ? QStringLiteral("FamilyAdd") : QStringLiteral("FamilySave"));
    // The accounts first, then the family, as every writer of both takes them.
    if (change.ok() && !HoldFamilyAndMembers(*family, memberIDs))
        change.abandon();
    if (adding) {
        // A new family starts with no balance, no deposit total and no note of its own.
        change.execute(1,
                       QStringLiteral("INSERT INTO Families (FamilyID, First, Last, Address, City, State, Zip, Phone, "
                                      "Email, Students, Note, Status, FamilyPIN, Dep_Total) VALUES "
                                      "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {*family, firstCharacters(a.FamFirst, 19), firstCharacters(a.FamLast, 19),
                        firstCharacters(a.FamAddress, 34), a.FamCity, a.FamState, a.FamZip, a.FamPhone, a.FamEmail,
                        a.FamStudents, QString(), a.FamStatus, a.FamPIN, QString()});
    } else {
        QString pin = a.FamPIN;
        pin.remove(QLatin1Char(' '));
        const bool ran = change.execute(
            1,
            QStringLiteral("UPDATE Families SET First = ?, Last = ?, Address = ?, City = ?, State = ?, Zip = ?, "
                           "Phone = ?, Email = ?, Students = ?, Status = ?, FamilyPIN = ? WHERE rowid = ") +
                kFirstFamilyRow,
            {a.FamFirst, a.FamLast, a.FamAddress, a.FamCity, a.FamState, a.FamZip, a.FamPhone, a.FamEmail,
             a.FamStudents, a.FamStatus.toUpper(), pin, *family});
        // A family deleted at another station since it was opened is not made again here.
        if (ran && RBData->changes() == 0)
            change.abandon();
        // The member list is what the family holds: an account taken off it stops naming the
        // family here, before the listed members are linked again below.
        change.execute(9, QStringLiteral("UPDATE Students SET FamilyID = 0 WHERE FamilyID = ?"), {*family});
    }
    for (const QString& member : memberIDs) {
        const auto id = accountNumber(member);
        if (!id || !change.ok())
            continue;
        if (updateContact)
            change.execute(10,
                           QStringLiteral("UPDATE Students SET FamilyID = ?, Address = ?, City = ?, State = ?, Zip = ?, "
                                          "Phone = ?, Marked = ? WHERE ID = ?"),
                           {*family, a.FamAddress, a.FamCity, a.FamState, a.FamZip, a.FamPhone, a.FamEmail, *id});
        else
            change.execute(11, QStringLiteral("UPDATE Students SET FamilyID = ? WHERE ID = ?"), {*family, *id});
    }
    return change.commit();
}

bool VRN::FamilyFormDelete(const QString& familyID, bool removeStudents)
{
    App& a = app();
    const auto family = accountNumber(familyID);
    if (!family || !isOpen())
        return false;
    // Its members' family links, pending deposits and (with removeStudents) accounts go with it:
    // no posting may hold them meanwhile.
    const AccountSupport::PostingLockHold lock(*this);
    if (!lock.taken())
        return false;
    AtomicChange change(*this, QStringLiteral("FamilyDelete"));
    if (!change.ok())
        return false;
    // The members are the accounts the family's stored list names that still name the family, as
    // they are now: an account another station moved to another family since the window loaded
    // the family belongs to that family and is neither unlinked nor deleted here.
    QStringList listed;
    if (auto lists = RBData->select(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = ?"), {*family})) {
        for (int r = 0; r < lists->rowCount(); ++r)
            listed << AccountSupport::memberIds(db::RecordSet::asText(lists->at(r, 0)));
    } else {
        change.fail(3);
        return false;
    }
    if (!HoldFamilyAndMembers(*family, listed)) {
        change.abandon();
        return false;
    }
    QStringList members;
    if (auto naming = RBData->select(QStringLiteral("SELECT ID FROM Students WHERE FamilyID = ? ORDER BY ID"),
                                     {*family})) {
        for (int r = 0; r < naming->rowCount(); ++r) {
            const QString id = db::RecordSet::asText(naming->at(r, 0));
            for (const QString& entry : listed)
                if (accountNumber(entry) == accountNumber(id) && !members.contains(id))
                    members << id;
        }
    } else {
        change.fail(4);
        return false;
    }
    change.execute(1, QStringLiteral("DELETE FROM Families WHERE FamilyID = ?"), {*family});
    // The account delete takes an account out of the family in App.FamID; this family is gone,
    // and no other family's list may lose a member here.
    const QString keptFamID = a.FamID;
    a.FamID = QStringLiteral("0");
    for (const QString& member : members) {
        const auto id = accountNumber(member);
        if (!id || !change.ok())
            continue;
        if (removeStudents) {
            if (!DeleteRecord(QString::number(*id)))
                change.abandon();
        } else {
            change.execute(2, QStringLiteral("UPDATE Students SET FamilyID = 0 WHERE ID = ?"), {*id});
        }
    }
    a.FamID = keptFamID;
    return change.commit();
}

std::optional<VRN::FamilyStanding> VRN::GetFamilyStanding(const QString& familyID)
{
    const auto family = accountNumber(familyID);
    if (!family || !isOpen())
        return std::nullopt;
    auto rows = RBData->select(QStringLiteral("SELECT Family_Amt FROM Families WHERE rowid = ") + kFirstFamilyRow,
                               {*family});
    if (!rows || rows->rowCount() == 0)
        return std::nullopt;
    rows->moveFirst();
    FamilyStanding standing;
    standing.balanceCents = CentsValue(rows->text(QStringLiteral("Family_Amt")));
    auto pending = RBData->select(QStringLiteral("SELECT rowid FROM Meal WHERE MealID = ?"),
                                  {QStringLiteral("F") + QString::number(*family)});
    if (!pending)
        return std::nullopt;
    standing.pendingDeposits = pending->rowCount();
    return standing;
}

VRN::FormSaved VRN::FamilyBalanceCorrection(const QString& familyID, const QString& loaded, const QString& balance,
                                            OnChangedElsewhere onChanged)
{
    FormSaved saved;
    const auto family = accountNumber(familyID);
    if (!family || !isOpen())
        return saved;
    const QString number = QString::number(*family);
    // The balance and its correction row are one change.
    AtomicChange change(*this, QStringLiteral("FamilySave"));
    if (!change.ok())
        return saved;
    const RecordRef firstRow{QStringLiteral("Families"), QStringLiteral("rowid = ") + kFirstFamilyRow, {*family}, {},
                             {number}};
    saved = SaveRecordEdit(firstRow, {QStringLiteral("Family_Amt")}, {{loaded}, {balance}, {true}, {}}, onChanged,
                           QStringLiteral("FamilySave"));
    if (saved.result != FormSaved::Saved) {
        change.abandon();
        return saved;
    }
    if (!saved.written.isEmpty() &&
        AddMealDepositHistoryRecord(number, QString(), QStringLiteral("CFB"), balance, balance, SaveDate(), QString(),
                                    QString(), 0, QString()) != 1)
        change.abandon();
    if (!change.commit())
        saved.result = FormSaved::Failed;
    return saved;
}
