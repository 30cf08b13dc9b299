// The account form's own look-ups: the standing that the delete question shows, and the ID
// checks of a new account.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"

using AccountSupport::accountNumber;

// An ID that is no number, a closed store, a failed read and an absent account all return nullopt;
// only the failed reads also go through CheckError.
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
    // MealID is matched as text, as in pendingEntryRows. No lock spans the two reads, so
    // AccountForms::Delete compares again under the posting lock.
    auto pending = RBData->select(QStringLiteral("SELECT COUNT(*) AS n FROM Meal WHERE MealID = ?"),
                                  {QString::number(*number)});
    if (!pending) {
        CheckError(QStringLiteral("AccountStanding"), 2);
        return std::nullopt;
    }
    // COUNT(*) yields one row even when nothing matches, so an account without entries gets 0.
    pending->moveFirst();
    standing.pendingEntries = static_cast<int>(pending->integer(QStringLiteral("n")));
    return standing;
}

// Looks at accounts alone; ChangeHistoryID also refuses a number that a family holds, which
// FamilyIdUsed covers.
bool VRN::StudentIdUsed(qint64 id)
{
    return CountStudentCursor(QStringLiteral("SELECT rowid, ID FROM Students WHERE ID = ?"), {id}) > 0;
}

bool VRN::FamilyIdUsed(qint64 id)
{
    return FamilyCount(QStringLiteral("SELECT rowid, FamilyID FROM Families WHERE FamilyID = ?"), {id}) > 0;
}
