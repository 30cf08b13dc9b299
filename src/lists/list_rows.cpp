/*
 * Builds the menu of removal choices, turns a chosen position back into a rule, and reads single
 * facts from a list row. removeMenu and removalAt have to agree position by position, so both work
 * from the tables and row numbers below. The remaining functions look at the cells of one row and
 * keep no state.
 */
#include "lists/list_rows.h"

#include "app/app.h"

namespace ListRows {

namespace {
// In the order of the first seven menu rows, so a position from 0 to 6 is also the index here.
const QStringList StatusCodes{QStringLiteral("F"),  QStringLiteral("R"),  QStringLiteral("R2"), QStringLiteral("P1"),
                              QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("A")};
const int Thresholds[] = {20, 10, 5, 0, -5, -10, -20};
// Seven status rows and a blank put the first balance at 8. Balances end at 14, blanks stand at 15
// and 18, and the tracks fill 19 to 24.
constexpr int FirstBalanceRow = 8;
constexpr int WithEmailRow = 16;
constexpr int WithoutEmailRow = 17;
constexpr int FirstTrackRow = 19;
}  // namespace

QStringList removeMenu(const QStringList& trackNames)
{
    QStringList rows{QStringLiteral("Free Accounts"),  QStringLiteral("Reduced Accounts"), QStringLiteral("Reduced 2 Accounts"),
                     QStringLiteral("Pay 1 Accounts"), QStringLiteral("Pay 2 Accounts"),   QStringLiteral("Pay 3 Accounts"),
                     QStringLiteral("Adult Account"),  QString()};
    for (int t : Thresholds)
        rows << QStringLiteral("Balance>=") + QString::number(t);
    rows << QString() << QStringLiteral("Accounts with email") << QStringLiteral("Accounts without email") << QString();
    // Missing names give blank rows, so there are always six track rows.
    for (int i = 0; i < 6; ++i)
        rows << trackNames.value(i);
    return rows;
}

Removal removalAt(int position)
{
    // Blank rows and positions outside the menu match no branch and return this default.
    Removal r;
    if (position >= 0 && position < StatusCodes.size()) {
        r.kind = Removal::ByStatus;
        r.code = StatusCodes[position];
    } else if (position >= FirstBalanceRow && position < FirstBalanceRow + 7) {
        r.kind = Removal::ByBalance;
        // Position 12 gives index 4, a threshold of -5.
        r.threshold = Thresholds[position - FirstBalanceRow];
    } else if (position == WithEmailRow) {
        r.kind = Removal::WithEmail;
    } else if (position == WithoutEmailRow) {
        r.kind = Removal::WithoutEmail;
    } else if (position >= FirstTrackRow && position < FirstTrackRow + 6) {
        r.kind = Removal::ByTrack;
        // Tracks are numbered from 1, so position 19 gives "1".
        r.code = QString::number(position - FirstTrackRow + 1);
    }
    return r;
}

std::optional<double> threshold(const QString& text)
{
    // The text has to match exactly: ">=-5" gives -5, while ">= 5", ">=7" and the menu's
    // "Balance>=5" give nothing.
    for (int t : Thresholds)
        if (text == QStringLiteral(">=") + QString::number(t))
            return t;
    return std::nullopt;
}

double balanceOf(const QStringList& row)
{
    // A missing cell reads as empty text and counts as 0.
    return NumericValue(row.value(Balance));
}

bool hasEmail(const QStringList& row)
{
    return row.value(Email).contains(QLatin1Char('@'));
}

QString kindOf(const QStringList& row)
{
    return row.value(Type).compare(QLatin1String("F"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Families")
                                                                                 : QStringLiteral("Students");
}

QStringList moved(const QStringList& found)
{
    QStringList row = found;
    // Padding comes first so that the Marked cell exists when it is cleared; cells beyond Count
    // are cut off at the end.
    while (row.size() < Count)
        row << QString();
    row[Marked].clear();
    return row.mid(0, Count);
}

}  // namespace ListRows
