#pragma once

#include "store/vrn.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The family manager's save and delete of the family it opened, known by who it is: its number
// and its names (Last, First) as stored when the window loaded it. A number that names another
// family now (deleted and given again, or renamed elsewhere), or none, gets OtherRecord or
// Missing, and nothing is written or deleted.
namespace FamilyForms {

// VRN::FamilyFormSave, comparing the family's names first.
VRN::FamilySaved Save(VRN& vrn, const QString& familyID, const QStringList& who, const VRN::FormEdit& edit,
                      VRN::OnChangedElsewhere onChanged, bool updateContact);

// What a delete found when it refused.
struct Deleted : VRN::FormSaved {
    // OtherRecord for a member account: its number, and whether the window listed it (then its
    // names differ from those listed; else the family holds it since the window loaded it).
    QString otherMember;
    bool memberListed = false;
};

// VRN::FamilyFormDelete, comparing the family's names first and, when its members are deleted
// with it, each member's names with those the window listed (members: account number -> Last,
// First as listed).
Deleted Delete(VRN& vrn, const QString& familyID, const QStringList& who, const VRN::FamilyStanding& shown,
               bool removeStudents, const QHash<qint64, QStringList>& members);

}  // namespace FamilyForms
