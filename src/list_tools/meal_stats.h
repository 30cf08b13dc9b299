#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class VRN;

// The monthly meal statistics of the listed accounts: for each, how many lunches, breakfasts,
// snacks, milks, a la carte sales and deposits its history holds for the month (by posting time),
// and what each kind came to.
namespace MealStatsReport {

QStringList Headings();
// "Choose Month" and the twelve months.
QStringList MonthRows();
// The calendar years from three before the current one to one after it.
QStringList YearRows(int currentYear);
// "yyyy-mm" of the chosen year text and month row ("Choose Month" gives "-00").
QString DatePrefix(const QString& year, int monthRow);
// An amount cell: "/$" and the sum with two decimals and no digit before the point below one
// (0 gives /$.00, 1234.5 gives /$1234.50); a negative sum has its minus after "/$".
QString Money(qint64 cents);

// The row of one account (ID, "First Last", then count and sum of L, B, S, M, A and D); nothing
// when its history could not be read (the store has shown why).
std::optional<QStringList> Row(VRN& rdb, const QString& id, const QString& last, const QString& first,
                               const QString& datePrefix);

}  // namespace MealStatsReport
