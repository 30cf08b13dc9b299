// The account form's own writes and look-ups: the save of an opened account, the standing that
// the delete question shows, and the ID checks of a new account.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"

using AccountSupport::accountNumber;
using AccountSupport::familyNumber;

bool VRN::SaveAccountForm(const QString& id)
{
    App& a = app();
    const auto number = accountNumber(id);
    if (!number || !isOpen())
        return false;
    // A family field that names no family stores 0 (no family).
    const qint64 family = familyNumber(a.FamID).value_or(0);
    const db::Params values{a.Address, a.Blocked,       a.City,  family,           a.First,     a.Grade,
                            a.Last,    a.Notes,         a.Phone, a.PIN,            a.ST,        a.Status.toUpper(),
                            a.Teacher, a.Track,         a.Zip,   a.email,          a.EnrollmentDate,
                            a.Birthdate, *number};
    const bool ran = RBData->execute(
        QStringLiteral("UPDATE Students SET Address = ?, Block_Activity = ?, City = ?, FamilyID = ?, First = ?, "
                       "Grade = ?, Last = ?, Note = ?, Phone = ?, Pin = ?, State = ?, Status = ?, Teacher = ?, "
                       "Track = ?, Zip = ?, Email = ?, EnrollmentDate = ?, BirthDate = ? WHERE ID = ?"),
        values);
    if (!ran) {
        CheckError(QStringLiteral("SaveOpenRecord"), 4);
        return false;
    }
    return RBData->changes() > 0;
}

std::optional<VRN::AccountStanding> VRN::GetAccountStanding(const QString& id)
{
    const auto number = accountNumber(id);
    if (!number || !isOpen())
        return std::nullopt;
    auto row = RBData->select(QStringLiteral("SELECT Balance FROM Students WHERE ID = ?"), {*number});
    if (!row) {
        CheckError(QStringLiteral("AccountStanding"), 1);
        return std::nullopt;
    }
    if (row->rowCount() < 1)
        return std::nullopt;
    row->moveFirst();
    AccountStanding standing;
    standing.balanceCents = CentsValue(row->text(QStringLiteral("Balance")));
    auto pending = RBData->select(QStringLiteral("SELECT COUNT(*) AS n FROM Meal WHERE MealID = ?"),
                                  {QString::number(*number)});
    if (!pending) {
        CheckError(QStringLiteral("AccountStanding"), 2);
        return std::nullopt;
    }
    pending->moveFirst();
    standing.pendingEntries = static_cast<int>(pending->integer(QStringLiteral("n")));
    return standing;
}

bool VRN::StudentIdUsed(qint64 id)
{
    return CountStudentCursor(QStringLiteral("SELECT rowid, ID FROM Students WHERE ID = ?"), {id}) > 0;
}

bool VRN::FamilyIdUsed(qint64 id)
{
    return FamilyCount(QStringLiteral("SELECT rowid, FamilyID FROM Families WHERE FamilyID = ?"), {id}) > 0;
}
