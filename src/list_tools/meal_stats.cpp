/*
 * Turns one account's history for a month into a row of text cells. Row fetches the entries under
 * a date prefix, tallies them by transaction code and formats each sum with Money. The order of
 * its codes has to follow the column pairs of Headings, since nothing else ties a figure to its
 * title.
 */
#include "list_tools/meal_stats.h"

#include "app/app.h"
#include "app/money.h"
#include "list_tools/ala_carte_analysis.h"
#include "store/posting_money.h"
#include "store/vrn.h"
#include "ui/zrm.h"

#include <array>

namespace MealStatsReport {

QStringList Headings()
{
    return {QStringLiteral("ID"),    QStringLiteral("Name"),  QStringLiteral("Lunch"), QStringLiteral("L-$"),
            QStringLiteral("Brkfst"), QStringLiteral("B-$"),  QStringLiteral("Snack"), QStringLiteral("S-$"),
            QStringLiteral("Milk"),  QStringLiteral("M-$"),   QStringLiteral("Ala"),   QStringLiteral("Ala-$"),
            QStringLiteral("Dep"),   QStringLiteral("D$")};
}

QStringList MonthRows()
{
    return AlaCarteAnalysis::MonthRows();
}

QStringList YearRows(int currentYear)
{
    QStringList rows;
    // For 2024 this gives 2021 to 2025, so the current year is at index 3, which the window
    // selects.
    for (int y = currentYear - 3; y <= currentYear + 1; ++y)
        rows << QString::number(y);
    return rows;
}

QString DatePrefix(const QString& year, int monthRow)
{
    // The row index serves as the month number because row 0 is the "Choose Month" line.
    return year + QLatin1Char('-') + ZRM::pad(monthRow);
}

QString Money(qint64 cents)
{
    return QStringLiteral("/$") + PostingMoney::text(cents);
}

std::optional<QStringList> Row(VRN& rdb, const QString& id, const QString& last, const QString& first,
                               const QString& datePrefix)
{
    auto rows = rdb.HistGetCounts(id, datePrefix);
    // Nothing is returned only for a failed read; an account without entries still gets a row of
    // zeros.
    if (!rows)
        return std::nullopt;
    static const std::array<QString, 6> codes{QStringLiteral("L"), QStringLiteral("B"), QStringLiteral("S"),
                                              QStringLiteral("M"), QStringLiteral("A"), QStringLiteral("D")};
    std::array<qint64, 6> counts{};
    std::array<qint64, 6> sums{};
    const int trans = rows->columnIndex(QStringLiteral("Trans"));
    const int amount = rows->columnIndex(QStringLiteral("Amount"));
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString code = rows->text(trans);
        for (size_t k = 0; k < codes.size(); ++k) {
            // Case is ignored, and an entry whose code is none of the six is left out of both
            // counts and sums.
            if (code.compare(codes[k], Qt::CaseInsensitive) != 0)
                continue;
            ++counts[k];
            qint64 sum = 0;
            // A sum past the largest amount stays where it was rather than wrapping round.
            if (Money::add(sums[k], CentsValue(rows->text(amount)), &sum))
                sums[k] = sum;
            break;
        }
    }
    QStringList row{id, first + QLatin1Char(' ') + last};
    for (size_t k = 0; k < codes.size(); ++k)
        row << QString::number(counts[k]) << Money(sums[k]);
    // Two cells plus six pairs make 14, the number of headings.
    return row;
}

}  // namespace MealStatsReport
