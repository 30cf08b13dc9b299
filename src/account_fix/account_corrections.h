#pragma once

#include "store/vrn.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The hand correction of one account's ten running figures: which field writes which column
// under which history code, how the money fields are shown, and which typed values are changes.
namespace AccountCorrections {

enum class Kind { Count, Money, Date };

struct Field {
    QString control;  // the edit-account window's field
    QString caption;
    QString column;   // of Students
    QString code;     // Trans of the correction row
    Kind kind;
    bool moneyShown = false;  // shown (and kept in the buffer) in the money form
};

// The ten fields, in the order they are shown, compared and recorded.
const QVector<Field>& fields();

// A money text as the window shows it: its numeric value rounded to the cent, a minus only when
// negative, at least one digit before the point and two after ("12.5" -> "12.50", "" -> "0.00").
QString moneyForm(const QString& text);

// True when two stored texts of a field mean the same figure, though written differently: a
// count by its number (empty is 0), an amount by its cents, a date as written.
bool sameFigure(const Field& field, const QString& a, const QString& b);

struct Result {
    QVector<VRN::AccountCorrection> corrections;
    int refused = -1;  // the field whose text cannot be stored (-1 when none)
    QString message;   // why, for the user
};

// The corrections of the typed texts against the texts loaded (both ten, in field order). A field
// is changed when its text differs from the loaded one, letter case aside (12.5 over 12.50 is a
// change). A changed count must be a whole number (empty is 0), a changed amount must pass the
// money check and a changed date the date check (empty is no date); the first that does not is
// refused and nothing is to be saved. The row's Amount
// is the text as typed; the column takes the checked value.
Result collect(const QStringList& loaded, const QStringList& typed);

}  // namespace AccountCorrections
