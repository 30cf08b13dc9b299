#pragma once

#include "store/vrn.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The family manager's save and delete of the family it opened, known by its lasting key (the
// key of its row as loaded). A family whose number names another family now (deleted and given
// again), or none, gets OtherRecord or Missing; one renumbered since (numberNow) is neither saved
// nor deleted under a number it no longer has. Nothing is then written or deleted.
namespace FamilyForms {

// The family form's save of an existing family: the columns of VRN::familyFormColumns() through
// VRN::SaveRecordEdit, then the member links, as one change. The members are linked again only
// when the member list ("Students") is written, so a list another station changed is never
// restored from a stale copy; with updateContact the family's contact data go to the members the
// stored list names after the save. An account the save would link that names another family now
// (put there at another station since it was listed) is not taken from that family: nothing is
// saved, and otherFamilies names it.
VRN::FamilySaved Save(VRN& vrn, const QString& familyID, qint64 key, const VRN::FormEdit& edit,
                      VRN::OnChangedElsewhere onChanged, bool updateContact);

// What a delete found when it refused.
struct Deleted : VRN::FormSaved {
    // OtherRecord for a member account: its number, and whether the window listed it (then the
    // account listed is not the one that has its number now; else the family holds it since the
    // window loaded it).
    QString otherMember;
    bool memberListed = false;
};

// The family's delete, comparing first that the family is the one loaded and, when its members
// are deleted with it, that each member is the account the window listed (members: account
// number -> the account's lasting key as listed).
Deleted Delete(VRN& vrn, const QString& familyID, qint64 key, const VRN::FamilyStanding& shown, bool removeStudents,
               const QHash<qint64, qint64>& members);

}  // namespace FamilyForms
