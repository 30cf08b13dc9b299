#pragma once

#include "store/row_table.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <utility>

class VRN;

// The monthly a la carte sales analysis: how many of each lettered item the posted a la carte
// sales of one month held, priced at today's settings. The list has one row per letter A to Z, in
// letter order: Item, Description, Each, QTY, Total.
namespace AlaCarteAnalysis {

inline constexpr int Items = 26;

// The 26 rows from the item names and prices of the settings, QTY and Total empty.
void Setup(RowTable& list, const QVector<QString>& names, const QVector<QString>& prices);
// Empties QTY and Total of every row.
void ClearStats(RowTable& list);

struct Totals {
    QString transactions;  // sales the month held
    QString items;         // items sold, the sum of QTY
    QString dollars;       // the sum of the Total cells as shown
};
// One report: the month ("3", "03", "0" for none chosen) and year as text.
Totals Populate(VRN& rdb, RowTable& list, const QString& month, const QString& year);

// The month before today's, with its year.
std::pair<int, int> LastMonth(const QDate& today);
// "Choose Year" and the three years before the current one up to it.
QStringList YearRows(int currentYear);
// The months' pop-up rows, "Choose Month" first.
QStringList MonthRows();

QString DisclaimerText();

}  // namespace AlaCarteAnalysis
