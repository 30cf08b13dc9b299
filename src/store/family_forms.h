#pragma once

#include "store/vrn.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The family manager's save and delete of the family it opened, known by its lasting key (the
// key of its row as loaded). A family whose number names another family now (deleted and given
// again), or none, gets OtherRecord or Missing; one renumbered since (numberNow) is neither saved
// nor deleted under a number it no longer has. Nothing is then written or deleted.
namespace FamilyForms {

// The family form's save of an existing family: the columns of VRN::familyFormColumns() through
// VRN::SaveRecordEdit, then the member links, as one change. The members are the accounts the
// window showed, in list order, found by their keys: the member list the save writes names them
// by their numbers now (a renumbered one is noted in membersRenumbered), and they are linked
// by key. They are linked again only when the member list ("Students") is written, so a list
// another station changed is never restored from a stale copy; with updateContact the family's
// contact data go to the members linked, or, when the list is not written, to those the stored
// list names. A member gone since it was shown (memberGone), or an account the save would link
// that names another family now (put there at another station since it was listed; named in
// otherFamilies): nothing is saved. restoreMark: as the window took it at the load (see
// RecordRef::restoreMark).
VRN::FamilySaved Save(VRN& vrn, const QString& familyID, qint64 key, const VRN::FormEdit& edit,
                      const QVector<VRN::ShownAccount>& members, VRN::OnChangedElsewhere onChanged,
                      bool updateContact, const std::optional<QString>& restoreMark = std::nullopt);

// The members a window showed as they are now, found by their keys inside the caller's change:
// their numbers now, in list order. A renumbered member is noted in saved.membersRenumbered; the
// first member gone in saved.memberGone. Nothing when a read failed.
std::optional<QList<qint64>> MembersNow(VRN& vrn, const QVector<VRN::ShownAccount>& members, VRN::FamilySaved& saved);

// The member list "n:id:...:" of the family form from member numbers ("0:" when none).
QString MemberListText(const QList<qint64>& ids);

// What a delete found when it refused.
struct Deleted : VRN::FormSaved {
    // OtherRecord for a member account: its number, and whether the window listed it (then the
    // account listed is not the one that has its number now; else the family holds it since the
    // window loaded it).
    QString otherMember;
    bool memberListed = false;
    // ChangedElsewhere with "Pending" in theirs: the pending deposits the family has now.
    int pendingNow = 0;
    // Failed, and the user has been told why (the posting lock refused): nothing more to say.
    bool told = false;
};

// The family's delete, comparing first that the family is the one loaded and, when its members
// are deleted with it, that each member is the account the window listed (members: account
// number -> the account's lasting key as listed). A family with pending deposits is never
// deleted: they are cash received that a deposit report must show. Every account that names the
// family is unlinked (or, listed and with removeStudents, deleted).
Deleted Delete(VRN& vrn, const QString& familyID, qint64 key, const VRN::FamilyStanding& shown, bool removeStudents,
               const QHash<qint64, qint64>& members);

}  // namespace FamilyForms
