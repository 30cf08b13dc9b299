/*
 * Builds the figures of the monthly report in a row table that the caller owns. Setup writes
 * letters, names and prices; Populate then has the database search fill the quantities and prices
 * each row from the cells Setup wrote, so Setup must come first. The table needs its 26 rows
 * beforehand, since Setup only sets cells. The pop-up rows and the month before today's are worked
 * out here too, apart from any window.
 */
#include "list_tools/ala_carte_analysis.h"

#include "app/app.h"
#include "app/money.h"
#include "store/posting_money.h"
#include "store/vrn.h"

#include <cmath>

namespace AlaCarteAnalysis {

namespace {
constexpr int QtyColumn = 3;
constexpr int TotalColumn = 4;
}  // namespace

void Setup(RowTable& list, const QVector<QString>& names, const QVector<QString>& prices)
{
    for (int i = 0; i < Items; ++i) {
        // Row 0 is "A" and row 25 is "Z". A name or price missing from a short vector becomes an
        // empty cell.
        list.setCell(i, 0, QString(QChar(char16_t(u'A' + i))));
        list.setCell(i, 1, names.value(i));
        list.setCell(i, 2, prices.value(i));
        list.setCell(i, QtyColumn, QString());
        list.setCell(i, TotalColumn, QString());
    }
}

void ClearStats(RowTable& list)
{
    for (int i = 0; i < list.rowCount(); ++i) {
        list.setCell(i, QtyColumn, QString());
        list.setCell(i, TotalColumn, QString());
    }
}

Totals Populate(VRN& rdb, RowTable& list, const QString& month, const QString& year)
{
    // Quantities of an earlier month must go first, as a letter the search leaves untouched would
    // otherwise still be counted.
    ClearStats(list);
    // A one-digit month is padded, "3" to "03"; "12" passes unchanged.
    const QString monthText = month.size() == 1 ? QStringLiteral("0") + month : month;
    Totals totals;
    totals.transactions = rdb.AlaCarteSearch(list, monthText, year);
    qint64 items = 0;
    qint64 dollars = 0;
    for (int i = 0; i < Items && i < list.rowCount(); ++i) {
        // Read back from the cell the search filled; a fraction is cut off toward zero.
        const qint64 qty = static_cast<qint64>(std::trunc(NumericValue(list.cell(i, QtyColumn))));
        qint64 total = 0;
        // A product or a sum too large for an amount is shown as 0 rather than wrapped round.
        if (!Money::multiply(qty, CentsValue(list.cell(i, 2)), &total))
            total = 0;
        list.setCell(i, TotalColumn, PostingMoney::text(total));
        items += qty;
        if (!Money::add(dollars, total, &dollars))
            dollars = 0;
    }
    totals.items = QString::number(items);
    totals.dollars = PostingMoney::text(dollars);
    return totals;
}

std::pair<int, int> LastMonth(const QDate& today)
{
    // January steps back a year: a day in January 2025 gives {12, 2024}.
    if (today.month() == 1)
        return {12, today.year() - 1};
    return {today.month() - 1, today.year()};
}

QStringList YearRows(int currentYear)
{
    QStringList rows{QStringLiteral("Choose Year")};
    // For 2025 the rows are the prompt, 2022, 2023, 2024 and 2025, so the current year is at index
    // 4.
    for (int y = currentYear - 3; y <= currentYear; ++y)
        rows << QString::number(y);
    return rows;
}

QStringList MonthRows()
{
    // The prompt holds index 0, which makes each month's index its number: March is 3.
    return {QStringLiteral("Choose Month"), QStringLiteral("January"), QStringLiteral("February"),
            QStringLiteral("March"),        QStringLiteral("April"),   QStringLiteral("May"),
            QStringLiteral("June"),         QStringLiteral("July"),    QStringLiteral("August"),
            QStringLiteral("September"),    QStringLiteral("October"), QStringLiteral("November"),
            QStringLiteral("December")};
}

QString DisclaimerText()
{
    return QStringLiteral(
        "Information contained in this report is based on past history and current Preference settings for Ala Carte. "
        "If current preference settings do not reflect past history the report will not contain accurate information.");
}

}  // namespace AlaCarteAnalysis
