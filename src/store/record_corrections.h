#pragma once

#include "store/vrn.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The hand corrections of one account's figures and of one family's balance, written only to the
// record the window looked up, known by its lasting key: a record renumbered since the search is
// still written (numberNow tells its number now, under which its correction rows go); a record
// gone writes nothing (Missing, or OtherRecord when its number names another record now).
// The written columns go through VRN::SaveRecordEdit, each with one correction row.
namespace RecordCorrections {

// The listed columns of the account and one correction row per column written (in list order).
// Columns other than the ten running figures are refused (Failed).
VRN::FormSaved saveAccount(VRN& vrn, qint64 key, qint64 id, const QVector<VRN::AccountCorrection>& corrections,
                           VRN::OnChangedElsewhere onChanged);

VRN::FormSaved saveFamilyBalance(VRN& vrn, qint64 key, const QString& familyID, const QString& loaded,
                                 const QString& balance, VRN::OnChangedElsewhere onChanged);

}  // namespace RecordCorrections
