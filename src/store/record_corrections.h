#pragma once

#include "store/vrn.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The hand corrections of one account's figures and of one family's balance, written only to the
// record the window looked up: its number and who it is (Last, First as stored at the search).
// A number given to another record since the search writes nothing (OtherRecord); a record gone
// writes nothing (Missing). Otherwise as VRN::SaveAccountCorrections and
// VRN::FamilyBalanceCorrection.
namespace RecordCorrections {

VRN::FormSaved saveAccount(VRN& vrn, qint64 id, const QStringList& who,
                           const QVector<VRN::AccountCorrection>& corrections, VRN::OnChangedElsewhere onChanged);

VRN::FormSaved saveFamilyBalance(VRN& vrn, const QString& familyID, const QStringList& who, const QString& loaded,
                                 const QString& balance, VRN::OnChangedElsewhere onChanged);

}  // namespace RecordCorrections
