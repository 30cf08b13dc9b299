// Account PINs: one PIN written into one student or family row; the PIN is never shown.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"

using AccountSupport::accountNumber;
using AccountSupport::familyNumber;

namespace {

const QString kPhonePinFailure = QStringLiteral("Error happened in Saving PIN");
const QString kUpdatePinFailure = QStringLiteral("Unable to update PIN. Program must shut down. Restart and try again.");

void endProgram(const QString& text)
{
    app().ui().message(text);
    app().quit();
}

const QString kFirstFamilyRow =
    QStringLiteral("UPDATE Families SET FamilyPIN = ? WHERE rowid = (SELECT rowid FROM Families WHERE FamilyID = ? "
                   "ORDER BY rowid LIMIT 1)");

}  // namespace

bool VRN::FourDigitPhonePINStudent(const QString& id, const QString& pin)
{
    if (!isOpen()) {
        endProgram(kPhonePinFailure);
        return false;
    }
    const auto number = accountNumber(id);
    if (!number)
        return false;
    if (!RBData->execute(QStringLiteral("UPDATE Students SET Pin = ? WHERE ID = ?"), {pin, *number})) {
        CheckError(QStringLiteral("SaveOpenRecord"), 4);
        return false;
    }
    return RBData->changes() > 0;
}

bool VRN::FourDigitPhonePINFamily(const QString& familyID, const QString& pin)
{
    if (!isOpen()) {
        endProgram(kPhonePinFailure);
        return false;
    }
    const auto number = familyNumber(familyID);
    if (!number)
        return false;
    if (!RBData->execute(kFirstFamilyRow, {pin, *number})) {
        CheckError(QStringLiteral("SaveOpenRecord"), 4);
        return false;
    }
    return RBData->changes() > 0;
}

bool VRN::PINUpdateStudent(const QString& id, const QString& pin)
{
    if (!isOpen()) {
        endProgram(kUpdatePinFailure);
        return false;
    }
    const auto number = accountNumber(id);
    if (!number)
        return false;
    return RBData->execute(QStringLiteral("UPDATE Students SET Pin = ? WHERE ID = ?"), {pin, *number}) &&
           RBData->changes() > 0;
}

bool VRN::PINUpdateFamily(const QString& familyID, const QString& pin)
{
    if (!isOpen()) {
        endProgram(kUpdatePinFailure);
        return false;
    }
    const auto number = familyNumber(familyID);
    if (!number)
        return false;
    auto rows = RBData->select(QStringLiteral("SELECT rowid FROM Families WHERE FamilyID = ?"), {*number});
    if (!rows) {
        app().ui().message(RBData->errorMessage());
        return false;
    }
    if (rows->rowCount() == 0)
        return false;
    return RBData->execute(kFirstFamilyRow, {pin, *number}) && RBData->changes() > 0;
}
