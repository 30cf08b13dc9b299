// Account PINs: one PIN written into one student or family row; the PIN is never shown.
#include "store/vrn.h"

#include "app/app.h"
#include "store/account_support.h"

namespace {

const QString kUpdatePinFailure = QStringLiteral("Unable to update PIN. Program must shut down. Restart and try again.");

void endProgram(const QString& text)
{
    app().ui().message(text);
    app().quit();
}

// One PIN written into the record a lasting key names, held first and read as it is now.
VRN::FormSaved writePin(VRN& vrn, const VRN::RecordRef& record, const QString& column, const QString& pin,
                        bool onlyUnassigned, const QString& routine)
{
    AccountSupport::AtomicChange change(vrn, routine);
    if (!change.ok())
        return {};
    VRN::FormSaved found = vrn.CheckRecordAsLoaded(record, {column}, {}, routine);
    if (found.result != VRN::FormSaved::Saved && found.result != VRN::FormSaved::ChangedElsewhere) {
        change.abandon();
        return found;
    }
    found.result = VRN::FormSaved::Saved;
    found.theirs.clear();
    // A PIN set already stays, unless the user asked to replace every PIN.
    if (onlyUnassigned && NumericValue(found.stored.value(0)) != 0) {
        change.abandon();
        return found;
    }
    if (!change.execute(1, QStringLiteral("UPDATE ") + record.table + QStringLiteral(" SET ") + column +
                               QStringLiteral(" = ? WHERE ") + record.condition,
                        db::Params{pin} + record.values) ||
        vrn.RBData->changes() == 0) {
        change.abandon();
        found.result = VRN::FormSaved::Failed;
        return found;
    }
    if (!change.commit()) {
        found.result = VRN::FormSaved::Failed;
        return found;
    }
    found.written = {column};
    return found;
}

}  // namespace

VRN::FormSaved VRN::PINUpdateStudent(qint64 key, qint64 number, const QString& pin, bool onlyUnassigned)
{
    if (!isOpen()) {
        endProgram(kUpdatePinFailure);
        return {};
    }
    return writePin(*this, AccountRef(key, number), QStringLiteral("Pin"), pin, onlyUnassigned,
                    QStringLiteral("PINUpdateStudent"));
}

VRN::FormSaved VRN::PINUpdateFamily(qint64 key, qint64 familyID, const QString& pin, bool onlyUnassigned)
{
    if (!isOpen()) {
        endProgram(kUpdatePinFailure);
        return {};
    }
    return writePin(*this, FamilyRef(key, familyID), QStringLiteral("FamilyPIN"), pin, onlyUnassigned,
                    QStringLiteral("PINUpdateFamily"));
}
