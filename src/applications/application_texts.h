#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The fixed rows and rules of the application windows that hold no widget: school years, the
// entry form's method and status rows and its completeness check.
namespace ApplicationTexts {

// The school year of today and the three before it, newest first ("2026-2027", ...).
QStringList schoolYearRows(const QDate& today);
// True for a school year written exactly as the entries store it: four digits, "-", the next
// year's four digits.
bool isSchoolYear(const QString& text);

// The method rows of the entry form, row 0 "Choose Method", row 4 the divider "-".
const QStringList& methodRows();
// The status rows of the entry form: "Choose", "Free", "Reduced", "X-Enrolled".
const QStringList& statusRows();
// The form row of a stored status ("F", "R", "X", letter case ignored); 0 for any other.
int statusRowOf(const QString& status);
// The form row of a stored method: 1 to 3 for the three general methods (letter case ignored),
// 0 for any other, the coded reasons included.
int methodRowOf(const QString& method);

// Whether a form may be stored: a date (yyyy-mm-dd, through the one date check), a status and a
// method chosen, and a school year written as YYYY-YYYY. A date left as the opened entry was
// stored (dateAsLoaded) is not checked again, so an entry restored with a date written another way
// ("9/1/2026") can still be saved; it only must not be shorter than five characters.
bool checkSave(const QString& date, int statusRow, int methodRow, const QString& year, bool dateAsLoaded = false);

}  // namespace ApplicationTexts
