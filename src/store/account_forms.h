#pragma once

#include "store/vrn.h"

#include <QString>
#include <QStringList>

// The Account Manager's delete of the account it opened, known by its lasting key.
namespace AccountForms {

// What the delete's question was built from.
struct Shown {
    qint64 key = 0;       // the account's lasting key as loaded
    qint64 id = 0;        // its number as loaded
    QString balance;      // the balance's stored text when the question was built
    QString family;       // the FamilyID's stored text as loaded; the account leaves that family
    QStringList entries;  // the row ids of the pending entries the question counted
};

struct Deleted : VRN::FormSaved {
    // ChangedElsewhere: what changed since the question was built ("its balance", "its pending
    // entries", "its family"); empty when the account was renumbered (numberNow).
    QStringList changed;
};

// Deletes the account with exactly the pending entries the question counted, under the posting
// lock and as one change, after comparing it with what the question showed. Saved when deleted.
// Nothing is deleted when it is gone (Missing), when its number names another account now
// (OtherRecord), when it was renumbered since (ChangedElsewhere with numberNow), when its balance,
// family or pending entries changed since (ChangedElsewhere with changed), or on a failure or a
// posting under way (Failed, told by the store).
Deleted Delete(VRN& vrn, const Shown& shown);

}  // namespace AccountForms
