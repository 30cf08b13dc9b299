#pragma once

#include <QDate>
#include <QString>

// The one definition of a date for everything that enters the program from outside: a typed
// field, a file read back, an import. Dates are kept in the store's form, four-digit year,
// two-digit month and two-digit day joined by hyphens ("2026-09-01").
namespace DateCheck {

// The earliest year taken: nothing the office records lies before it.
inline constexpr int FirstYear = 1900;

struct Day {
    bool ok = false;
    QDate date;       // invalid for an empty text that was taken
    QString text;     // the stored form, "yyyy-mm-dd", or empty for an empty text that was taken
    QString problem;  // "is not a date written as yyyy-mm-dd", ... (empty when ok)
};

// Reads a date: blanks around it allowed, exactly yyyy-mm-dd, a day the calendar has, from the year
// 1900 to 9999. An empty (or blank) text is taken as no date when emptyAllowed.
Day read(const QString& text, bool emptyAllowed = true);

// "<what>: "x" <problem>." with the form that is taken, for a message or a log line.
QString refusal(const QString& what, const QString& text, const Day& day);

}  // namespace DateCheck
