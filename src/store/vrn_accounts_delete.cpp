// The Account Manager's delete: the account the form opened, compared with what its question
// showed, goes with exactly the pending entries the question counted, or nothing goes.
#include "store/account_forms.h"

#include "store/account_support.h"

AccountForms::Deleted AccountForms::Delete(VRN& vrn, const Shown& shown)
{
    using FormSaved = VRN::FormSaved;
    Deleted deleted;
    if (shown.id <= 0 || !vrn.isOpen())
        return deleted;
    // Under the posting lock the account is compared with what the question showed and with the
    // family the form loaded: a deposit posted, a lunch stored at a till or a move to another
    // family meanwhile would otherwise go unseen with the account.
    const AccountSupport::PostingLockHold lock(vrn);
    if (!lock.taken())
        return deleted;
    AccountSupport::AtomicChange change(vrn, QStringLiteral("DeleteRecord"));
    if (!change.ok())
        return deleted;
    const FormSaved found =
        vrn.CheckRecordAsLoaded(VRN::AccountRef(shown.key, shown.id), {QStringLiteral("Balance"), QStringLiteral("FamilyID")},
                                {shown.balance, shown.family}, QStringLiteral("DeleteRecord"));
    static_cast<FormSaved&>(deleted) = found;
    if (found.result == FormSaved::Failed || found.result == FormSaved::Held || found.result == FormSaved::Missing ||
        found.result == FormSaved::OtherRecord) {
        change.abandon();
        deleted.result = found.result == FormSaved::Held ? FormSaved::Failed : found.result;
        return deleted;
    }
    // Renumbered since the question: the question spoke of its old number and of the entries under
    // it, so it is not deleted from here.
    if (!found.numberNow.isEmpty()) {
        change.abandon();
        deleted.result = FormSaved::ChangedElsewhere;
        return deleted;
    }
    if (found.theirs.contains(QStringLiteral("Balance")))
        deleted.changed << QStringLiteral("its balance");
    const auto now = AccountSupport::pendingEntryRows(vrn, shown.id);
    if (!now) {
        change.abandon();
        deleted.result = FormSaved::Failed;
        return deleted;
    }
    if (*now != shown.entries)
        deleted.changed << QStringLiteral("its pending entries");
    if (found.theirs.contains(QStringLiteral("FamilyID")))
        deleted.changed << QStringLiteral("its family");
    if (deleted.changed.isEmpty()) {
        // Everything of the account goes or is set apart with it (VRN::Belongings), its place in
        // every family's list included, whatever the shared buffers hold now.
        const auto gone = AccountSupport::deleteAccountWithEntries(vrn, shown.id, shown.entries);
        if (gone == AccountSupport::AccountDeleted::EntriesChanged) {
            deleted.changed << QStringLiteral("its pending entries");
        } else if (gone != AccountSupport::AccountDeleted::Deleted || !change.commit()) {
            deleted.result = FormSaved::Failed;
            return deleted;
        } else {
            deleted.result = FormSaved::Saved;
            return deleted;
        }
    }
    change.abandon();
    deleted.result = FormSaved::ChangedElsewhere;
    return deleted;
}
