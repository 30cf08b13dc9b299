/*
 * Prints two reports by drawing text at fixed page positions, and does the arithmetic behind the
 * second. PrintSummary walks the rows of a Listing through the deposit or the meal layout; both
 * break pages by row count and print totals that the Listing already holds. PrintMoneySummary
 * draws one page from moneyTable, which sums the rows, prices the meal counts at the application's
 * rates and nets them against the deposits. Sums are kept in whole cents but pass from the two
 * readers to moneyTable as text split by colons, so their field order must match.
 */
#include "summaries/summary_print.h"

#include "app/app.h"
#include "platform/graphics.h"
#include "platform/ui.h"
#include "store/vrn.h"
#include "ui/printing.h"

#include <QDateTime>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <cmath>

namespace SummaryPrint {

using Printing::PRNT;
using Printing::PrintLft;

namespace {

const QString Helvetica = QStringLiteral("Helvetica");
// The school name and the period share one line, 50 blanks apart.
const QString PeriodGap = QString(50, QLatin1Char(' ')) + QStringLiteral("FOR PERIOD: ");

// A column past the end of a short row reads as an empty string, so callers need not check the
// row's length.
QString cell(const QStringList& row, int column)
{
    return row.value(column);
}

QString longDate(const QDateTime& t)
{
    return QLocale().toString(t.date(), QLocale::LongFormat);
}

QString longDateTime(const QDateTime& t)
{
    return longDate(t) + QStringLiteral("  ") + QLocale().toString(t.time(), QLocale::LongFormat);
}

// For a whole school year the month text is the phrase itself, so the line reads "FOR PERIOD:
// Entire School Year, " followed by the year.
QString periodLine(const Listing& l)
{
    return app().SchoolName + PeriodGap + l.monthText + QStringLiteral(", ") + l.yearText;
}

void beepTwice()
{
    app().ui().beep();
    app().ui().beep();
}

// The summary report turns the page sideways; everything else of the page setup is the
// printer's own.
QPageLayout landscape()
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0));
}

// ---- Deposit layout ----

struct DepositColumn {
    const char* heading;
    int headingX;
    // Indexes a row and the Listing's totals alike, so one entry places both the cell and its
    // total.
    int listColumn;
    int valueX;  // handed to PrintLft: the value ends at valueX + 100
};

// Amounts end slightly right of where their heading starts: the FR heading starts at 107 and its
// amounts end at 20 + 100 = 120. The order is the printed one, which puts a la carte (18) before
// the total (17).
const DepositColumn DepositColumns[] = {
    {"FR", 107, 6, 20},    {"RE", 162, 7, 75},    {"R2", 217, 8, 130},  {"P1", 272, 9, 185},
    {"P2", 327, 10, 240},  {"P3", 382, 11, 295},  {"AD", 437, 12, 350}, {"GC", 490, 13, 405},
    {"GA", 545, 14, 460},  {"Milk", 596, 15, 515}, {"AC", 652, 18, 570}, {"Total", 710, 17, 633},
};

// Also leaves the text state for the rows: printDeposits sets no font of its own, so they come out
// in the plain Helvetica 10 set here. Only the first page names the period.
void depositHeader(platform::Graphics* g, const Listing& l, const QDateTime& printed, int page, bool first)
{
    g->setTextFont(Helvetica);
    g->setBold(true);
    g->setTextSize(10);
    PRNT(g, QStringLiteral("DEPOSIT SUMMARY REPORT"), 25, 25);
    PRNT(g, first ? periodLine(l) : app().SchoolName, 25, 37);
    g->setBold(false);
    PRNT(g, longDateTime(printed), 25, 49);
    PRNT(g, QStringLiteral("Page ") + QString::number(page), 25, 61);
    PRNT(g, QStringLiteral("Date  "), 25, 79);
    for (const DepositColumn& c : DepositColumns)
        PRNT(g, QLatin1String(c.heading), c.headingX, 79);
}

void printDeposits(platform::Graphics* g, const Listing& l, const QDateTime& printed)
{
    int page = 1;
    depositHeader(g, l, printed, page, true);
    qint64 y = 93;
    for (int n = 1; n <= l.rows.size(); ++n) {
        // The break comes before the row is printed, so row 42 opens page 2. The first page holds
        // 41 rows and later full ones 42, as rows 42 to 83 on page 2.
        if (n % 42 == 0) {
            g->nextPage();
            ++page;
            depositHeader(g, l, printed, page, false);
            y = 93;
        }
        const QStringList& row = l.rows.at(n - 1);
        PRNT(g, cell(row, 1), 25, y);
        for (const DepositColumn& c : DepositColumns)
            PrintLft(g, App::SDollars(cell(row, c.listColumn)), c.valueX, y);
        y += 11;
    }
    // y already stands one row step below the last row, so the totals land 26 below it: a single
    // row at 93 puts them at 119.
    y += 15;
    PRNT(g, QStringLiteral("TOTALS"), 25, y);
    for (const DepositColumn& c : DepositColumns)
        PrintLft(g, App::SDollars(l.totals.value(c.listColumn)), c.valueX, y);
}

// ---- Meal layout ----

constexpr int ColumnShift = 20;

struct MealColumn {
    const char* heading;
    int headingX;  // before the column shift
    int listColumn;
    int valueX;    // before the column shift
};

// These values are drawn with PRNT from their starting x, not right-aligned as in the deposit
// layout. The FW heading starts at 105 - 20 = 85 and its counts at 118 - 20 = 98.
const MealColumn MealColumns[] = {
    {"FW", 105, 2, 118},     {"RW", 136, 3, 146},    {"PW", 164, 4, 174},     {"AW", 193, 5, 203},
    {"FR", 238, 6, 245},     {"RE", 277, 7, 283},    {"R2", 317, 8, 323},     {"P1", 366, 9, 370},
    {"P2", 411, 10, 414},    {"P3", 453, 11, 458},   {"AD", 485, 12, 492},    {"GC", 519, 13, 527},
    {"GA", 548, 14, 557},    {"Milk", 583, 15, 591}, {"Meals", 626, 16, 639}, {"Total", 675, 17, 684},
    {"AC", 720, 18, 715},
};

void mealHeadings(platform::Graphics* g)
{
    PRNT(g, QStringLiteral("Date  "), 25, 79);
    for (const MealColumn& c : MealColumns)
        PRNT(g, QLatin1String(c.heading), c.headingX - ColumnShift, 79);
}

// Leaves plain 9 point text for the rows that follow. The first page adds the track selection and
// the period and gives the print date alone; later pages drop those two but show the time as well.
void mealHeader(platform::Graphics* g, const Listing& l, const QDateTime& printed, int page, bool first)
{
    g->setTextFont(Helvetica);
    g->setBold(true);
    g->setTextSize(10);
    PRNT(g, first ? l.reportName + QStringLiteral(" -- ") + l.trackText : l.reportName, 25, 25);
    PRNT(g, first ? periodLine(l) : app().SchoolName, 25, 37);
    g->setBold(false);
    g->setTextSize(9);
    PRNT(g, first ? QStringLiteral("Printed on: ") + longDate(printed) : longDateTime(printed), 25, 49);
    PRNT(g, QStringLiteral("Page ") + QString::number(page), 25, 61);
    mealHeadings(g);
}

// The value of a meal column cell or total as printed: counts as whole numbers (nothing for
// zero), the a la carte column as money.
QString mealValue(int listColumn, const QString& text)
{
    return listColumn == 18 ? App::SDollars(text) : wholeOrBlank(text);
}

struct TrackColumn {
    const char* heading;
    int headingX;
    int valueX;
};

// Entry f belongs to field f + 1 of the track text, so the order here has to stay that of the nine
// totals in that text.
const TrackColumn TrackColumns[] = {
    {"FREE", 105, 125}, {"RED", 185, 200}, {"R-2", 265, 275}, {"P1", 345, 350}, {"P2", 420, 425},
    {"P3", 493, 500},   {"AD", 565, 575},  {"GC", 640, 650},  {"GA", 715, 725},
};

// Starts its own page, so it has to run after everything meant for the last page of rows, the
// enrolment line included. The caller passes the page number already raised by one.
void trackPage(platform::Graphics* g, const Listing& l, const QDateTime& printed, int page)
{
    App& a = app();
    g->nextPage();
    g->setBold(true);
    g->setTextSize(10);
    PRNT(g, l.reportName, 25, 25);
    PRNT(g, a.SchoolName, 25, 37);
    g->setBold(false);
    PRNT(g, longDateTime(printed), 25, 49);
    PRNT(g, QStringLiteral("Page ") + QString::number(page), 25, 61);
    PRNT(g, QStringLiteral("TRACK  "), 25, 79);
    for (const TrackColumn& c : TrackColumns)
        PRNT(g, QLatin1String(c.heading), c.headingX, 79);
    VRN* rdb = a.RDB.get();
    for (int n = 0; n <= 6; ++n) {
        const qint64 y = 93 + 15 * n;
        // With no database open, or for a whole school year, the text is empty. The track names
        // are still printed, and each figure is formatted from an empty string.
        const QString text = rdb ? SummarizeTrack(*rdb, l, QString::number(n)) : QString();
        // Each total follows a separator, so field 0 is whatever stands before the first one and
        // the totals are fields 1 to 9.
        const QStringList fields = text.split(QStringLiteral("*:*"));
        PRNT(g, a.Tracks.value(n), 25, y);
        for (int f = 0; f < 9; ++f)
            PRNT(g, wholeOrBlank(fields.value(f + 1)), TrackColumns[f].valueX, y);
    }
}

void printMeals(platform::Graphics* g, const Listing& l, const QDateTime& printed)
{
    int page = 1;
    mealHeader(g, l, printed, page, true);
    qint64 y = 93;
    for (int n = 1; n <= l.rows.size(); ++n) {
        // The same break as in the deposit layout. After a full page of 42 rows y is 93 + 42 * 11
        // = 555, which puts the totals at 570 and the enrolment line at 585; more rows per page
        // would push both further down the sheet.
        if (n % 42 == 0) {
            g->nextPage();
            ++page;
            mealHeader(g, l, printed, page, false);
            y = 93;
        }
        const QStringList& row = l.rows.at(n - 1);
        PRNT(g, cell(row, 1), 25, y);
        for (const MealColumn& c : MealColumns) {
            const QString value = cell(row, c.listColumn);
            // A count of "0" leaves its place empty. The a la carte column is exempt, so its zero
            // goes to SDollars like any other amount.
            if (c.listColumn != 18 && value == QLatin1String("0"))
                continue;
            PRNT(g, mealValue(c.listColumn, value), c.valueX - ColumnShift, y);
        }
        y += 11;
    }
    // Totals row, then the enrolment line, on the page of the last row.
    PRNT(g, QStringLiteral("TOTALS"), 25, y + 15);
    for (const MealColumn& c : MealColumns)
        PRNT(g, mealValue(c.listColumn, l.totals.value(c.listColumn)), c.valueX - ColumnShift, y + 15);
    PRNT(g, QStringLiteral("Enrollment Figures") + QString(16, QLatin1Char(' ')) +
                l.enrolled.join(QString(5, QLatin1Char(' '))),
         25, y + 30);
    if (app().trackYesNo)
        trackPage(g, l, printed, page + 1);
}

// ---- Money summary ----

// Exact money arithmetic on texts: values as cents.
qint64 cents(const QString& text)
{
    // Meal counts pass through here too: 12 meals become 1200, a count in hundredths, which
    // priced() takes into account.
    return CentsValue(text);
}

// The sign is taken off first because integer division would lose it for small amounts: -5 / 100
// is 0, yet the text must be "-0.05". The cents are padded to two digits, so 1205 gives "12.05".
QString centsText(qint64 c)
{
    const bool neg = c < 0;
    const qint64 a = neg ? -c : c;
    return (neg ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.') +
           QString::number(a % 100).rightJustified(2, QLatin1Char('0'));
}

// count x price, both in cents, rounded half away from zero to cents.
qint64 priced(qint64 countCents, qint64 priceCents)
{
    // Both factors are scaled by 100, so one division by 100 brings the product back to cents: 12
    // meals at 2.50 are 1200 * 250 = 300000, giving 3000 cents. The product of two 64-bit values
    // can exceed 64 bits, hence the 128-bit type, an extension of GCC and Clang. Negative products
    // are negated before rounding so that -150 gives -2, just as 150 gives 2.
    const __int128 p = static_cast<__int128>(countCents) * priceCents;
    const __int128 r = p >= 0 ? (p + 50) / 100 : -((-p + 50) / 100);
    return static_cast<qint64>(r);
}

// Fields count from 1, to match the line numbers of the money table; a number past the last field
// gives an empty string.
QString field(const QString& text, int n)
{
    return text.split(QLatin1Char(':')).value(n - 1);
}

const char* const StatusLabels[] = {"Free",  "Reduced", "R-2       ", "Pay 1",      "Pay 2",
                                    "Pay 3", "Adult",   "Child Guest", "Adult Guest"};
// Accounts and deposits of an empty status or one that is none of the nine codes.
const QString OtherStatusLabel = QStringLiteral("Other Status");

// The accounts table: title and headings at top, status rows 12 points apart, the net money
// line at netY.
void accountsTable(platform::Graphics* g, const QVector<VRN::StatusMoney>& f, const QString& title,
                   const QString& netLabel, qint64 top, qint64 netY)
{
    g->setBold(false);
    PRNT(g, title, 10, top);
    // Status i stands at top + 12 + 12 i; the other statuses on a tenth row, in the gap above
    // the totals, 24 points below the ninth.
    const auto rowY = [top](int i) { return top + 12 + 12 * i; };
    for (int i = 1; i <= 9; ++i)
        PRNT(g, QLatin1String(StatusLabels[i - 1]), 10, rowY(i));
    PRNT(g, OtherStatusLabel, 10, rowY(10));
    // With top at 328 the statuses run from 352 to 448, the other statuses stand at 460 and the
    // totals at 472, which leaves room for the net line at 496. Moving one of these means checking
    // the rest.
    const qint64 totalsY = rowY(9) + 24;
    g->setBold(true);
    PRNT(g, QStringLiteral("TOTALS"), 10, totalsY);
    PRNT(g, netLabel, 10, netY);
    g->setBold(false);

    struct Column {
        const char* heading;
        int x;            // heading and figures: right-aligned from x, the QTY heading from its left end
        bool money;
        // The member this column shows, so that one loop can print and total counts and amounts
        // alike.
        qint64 VRN::StatusMoney::*figure;
    };
    static const Column columns[] = {
        {"QTY", 40, false, &VRN::StatusMoney::count},
        {"QTY<0", 100, false, &VRN::StatusMoney::below},
        {"AMT<0", 180, true, &VRN::StatusMoney::belowCents},
        {"QTY>0", 260, false, &VRN::StatusMoney::above},
        {"AMT>0", 350, true, &VRN::StatusMoney::aboveCents},
    };
    qint64 net = 0;
    for (const Column& c : columns) {
        // The QTY heading starts at 120, while the figures below it end at 40 + 100 = 140.
        if (c.figure == &VRN::StatusMoney::count)
            PRNT(g, QLatin1String(c.heading), 120, top);
        else
            PrintLft(g, QLatin1String(c.heading), c.x, top);
        const auto text = [&c](qint64 v) { return c.money ? App::SDollars(centsText(v)) : QString::number(v); };
        qint64 total = 0;
        for (int i = 1; i <= 10; ++i) {
            // Entries 0 to 8 are the nine statuses and entry 9 the other statuses; a vector with
            // fewer entries yields default-constructed ones.
            const qint64 v = f.value(i - 1).*c.figure;
            total += v;
            PrintLft(g, text(v), c.x, rowY(i));
        }
        PrintLft(g, text(total), c.x, totalsY);
        // Only the two amount columns enter the net, added with the signs they carry; quantities
        // stay out.
        if (c.money)
            net += total;
    }
    PrintLft(g, App::SDollars(centsText(net)), 110, netY);
}

const char* const CategoryLabels[] = {"Free",  "Reduced", "R-2",         "Pay 1",       "Pay 2",    "Pay 3",
                                      "Adult", "Child Guest", "Adult Guest", "Milk", "Ala Carte"};

struct MoneyColumn {
    const char* heading;
    int headingX;
    // Handed to PrintLft, so figures end at figureX + 100: the deposits end at 160.
    int figureX;
};

const MoneyColumn MoneyColumns[] = {
    {"DEPOSIT (+)", 110, 60}, {"LUNCH (-)", 210, 150}, {"BREAKFAST (-)", 275, 240},
    {"SNACK(-)", 385, 320},   {"TOTALS (-/+)", 460, 420},
};

// The other-status line sits in the gap between "Ala Carte" and "TOTALS".
qint64 lineY(int line)
{
    return line == 12 ? 252 : line == OtherStatusLine ? 230 : 86 + 12 * line;
}

}  // namespace

// Rounding, half away from zero, comes before the test for zero: 2.5 prints as 3, while 0.4 prints
// as nothing.
QString wholeOrBlank(const QString& text)
{
    const long long v = std::llround(NumericValue(text));
    return v == 0 ? QString() : QString::number(v);
}

bool PrintSummary(const Listing& listing)
{
    // Read once, before the printer dialog, so every page carries the same time.
    const QDateTime printed = app().clock().now();
    if (listing.rows.isEmpty()) {
        beepTwice();
        return false;
    }
    Printing::NameJob(QStringLiteral("Summary"));
    std::unique_ptr<platform::Graphics> g = Printing::OpenPrinter(landscape());
    if (!g)
        return false;
    // Only the exact text "Deposit" selects the deposit layout; the meal types and "All" share the
    // other one.
    if (listing.typeText == QLatin1String("Deposit"))
        printDeposits(g.get(), listing, printed);
    else
        printMeals(g.get(), listing, printed);
    g->end();
    return true;
}

// Turns the Listing's texts into the codes GetTrackSummary is called with: "Lunch", "March" and
// track "2" become "L", "3" and "2". Type and month names match in any letter case. An unknown
// type or track is passed on as an empty string, but a month text that names no month returns an
// empty result without a query.
QString SummarizeTrack(VRN& rdb, const Listing& listing, const QString& track)
{
    static const QStringList tracks = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                       QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")};
    const QString trackText = tracks.contains(track) ? track : QString();
    static const std::pair<const char*, const char*> types[] = {
        {"lunch", "L"}, {"Breakfast", "B"}, {"Snack", "S"}, {"Deposit", "D"}, {"All", "A"}};
    QString letter;
    for (const auto& [name, code] : types)
        if (listing.typeText.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            letter = QLatin1String(code);
            break;
        }
    static const char* const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
    QString month;
    for (int m = 0; m < 12; ++m)
        if (listing.monthText.compare(QLatin1String(months[m]), Qt::CaseInsensitive) == 0)
            month = QString::number(m + 1);
    if (month.isEmpty())
        return QString();
    return rdb.GetTrackSummary(letter, month, listing.yearText, trackText);
}

// Sums counts and amounts alike as cents and writes them as money, so rows of 12 and 8 meals add
// up to 2000 cents, or 20.00. Column c becomes field c - 4, the numbering moneyTable reads by. Any
// kind other than 1 or 2 is taken as snack.
QString ReadMoneyMealSmry(const QVector<QStringList>& rows, int kind)
{
    const QString letter = kind == 1 ? QStringLiteral("L") : kind == 2 ? QStringLiteral("B") : QStringLiteral("S");
    // Indexed directly by list column, hence 19 places for columns up to 18.
    qint64 sums[19] = {};
    for (const QStringList& row : rows)
        if (cell(row, 0).compare(letter, Qt::CaseInsensitive) == 0)
            for (int c = 5; c <= 18; ++c)
                sums[c] += cents(cell(row, c));
    QString out;
    for (int c = 5; c <= 18; ++c)
        out += App::SDollars(centsText(sums[c])) + QLatin1Char(':');
    return out;
}

QString ReadMoneyDeposit(const QVector<QStringList>& rows)
{
    qint64 sums[19] = {};
    for (const QStringList& row : rows)
        if (cell(row, 0).compare(QLatin1String("D"), Qt::CaseInsensitive) == 0)
            for (int c = 6; c <= 18; ++c)
                sums[c] += cents(cell(row, c));
    QStringList fields;
    for (int c = 6; c <= 15; ++c)
        fields << App::SDollars(centsText(sums[c]));
    // Column 18 goes before 17 so that a la carte becomes field 11, its line number in the money
    // table, and the total field 12.
    fields << App::SDollars(centsText(sums[18])) << App::SDollars(centsText(sums[17]));
    return fields.join(QLatin1Char(':'));
}

qint64 OtherStatusDeposits(const QVector<QStringList>& rows)
{
    qint64 other = 0;
    for (const QStringList& row : rows) {
        // An adjustment row holds its reason (more than one character) in column 19.
        if (cell(row, 0).compare(QLatin1String("D"), Qt::CaseInsensitive) != 0 || cell(row, 19).size() > 1)
            continue;
        // What the row's total holds beyond its categories, milk and a la carte: a total of 50.00
        // with 5.00 a la carte and 40.00 in columns 6 to 15 leaves 500 cents. Column 16, the meal
        // count, is left out because it is not money.
        other += cents(cell(row, 17)) - cents(cell(row, 18));
        for (int c = 6; c <= 15; ++c)
            other -= cents(cell(row, c));
    }
    return other;
}

MoneyTable moneyTable(const QVector<QStringList>& rows)
{
    App& a = app();
    // Zeroed at the start, so the other-status line of the meal kinds, which nothing else fills,
    // counts as 0 in the totals.
    MoneyTable t{};
    const QString deposit = ReadMoneyDeposit(rows);
    for (int r = 1; r <= 12; ++r)
        t[1][r] = cents(field(deposit, r));
    t[1][OtherStatusLine] = OtherStatusDeposits(rows);
    // Indexed by kind; kinds 0 and 1 have no rates, and the loop below starts at 2.
    const QVector<QString>* rates[] = {nullptr, nullptr, &a.RatesLunch, &a.RatesBreak, &a.RatesSnack};
    for (int k = 2; k <= 4; ++k) {
        const QString meals = ReadMoneyMealSmry(rows, k - 1);
        for (int r = 1; r <= 9; ++r)
            t[k][r] = priced(cents(field(meals, r + 1)), cents(rates[k]->value(r - 1)));
        // Field 11 is column 15, the milk count, priced at the same rate for all three meal kinds.
        // Field 14 below is column 18, already an amount, so it is not multiplied by a price.
        t[k][10] = priced(cents(field(meals, 11)), cents(a.RatesMilk.value(3)));
        t[k][11] = cents(field(meals, 14));
    }
    for (int k = 1; k <= 4; ++k) {
        t[k][12] = t[k][OtherStatusLine];
        for (int r = 1; r <= 11; ++r)
            t[k][12] += t[k][r];
    }
    for (int k = 2; k <= 4; ++k)
        for (int r = 1; r <= OtherStatusLine; ++r)
            t[k][r] = -t[k][r];
    for (int r = 1; r <= OtherStatusLine; ++r)
        t[5][r] = t[1][r] + t[2][r] + t[3][r] + t[4][r];
    return t;
}

// Also returns false when no database is open or the balances cannot be read, not just when no
// printer is opened.
bool PrintMoneySummary(const Listing& listing)
{
    App& a = app();
    VRN* rdb = a.RDB.get();
    if (!rdb)
        return false;
    rdb->PerfsMassLoad();
    // Comes before moneyTable, which prices the meals from the rate lists held by the application.
    rdb->PrefsReadRates();
    // Every figure is read before the printer dialog: a statement with figures that could not be
    // read (reported) is not printed at all.
    QVector<VRN::StatusMoney> students, families;
    if (!rdb->AccountsByStatus(false, students))
        return false;
    // Family balances are read only when the application keeps them; otherwise the vector stays
    // empty and the family table is left out below.
    if (a.FamilyBalance && !rdb->AccountsByStatus(true, families))
        return false;
    const QDateTime printed = a.clock().now();
    const MoneyTable table = moneyTable(listing.rows);
    a.ReportName = QStringLiteral("Money Summary");
    a.RestoreDate();

    Printing::NameJob(QStringLiteral("Money Summary"));
    std::unique_ptr<platform::Graphics> g = Printing::OpenPrinter(std::nullopt);
    if (!g)
        return false;
    g->setTextFont(Helvetica);
    g->setBold(true);
    g->setTextSize(10);
    PRNT(g.get(), a.ReportName, 10, 10);
    PRNT(g.get(), periodLine(listing), 10, 22);
    PRNT(g.get(), QStringLiteral("Printed on: ") + longDate(printed), 10, 34);
    g->setBold(false);
    PRNT(g.get(), QStringLiteral("CATEGORIES"), 10, 68);
    for (int r = 1; r <= 11; ++r)
        PRNT(g.get(), QLatin1String(CategoryLabels[r - 1]), 10, lineY(r));
    PRNT(g.get(), OtherStatusLabel, 10, lineY(OtherStatusLine));
    g->setBold(true);
    PRNT(g.get(), QStringLiteral("TOTALS"), 10, lineY(12));
    g->setBold(false);
    for (int k = 1; k <= 5; ++k) {
        const MoneyColumn& c = MoneyColumns[k - 1];
        PRNT(g.get(), QLatin1String(c.heading), c.headingX, 68);
        // Runs to 13, so the totals and the other-status line are drawn in the same pass; lineY
        // puts each at its height.
        for (int r = 1; r <= OtherStatusLine; ++r)
            PrintLft(g.get(), App::SDollars(centsText(table[k][r])), c.figureX, lineY(r));
    }
    accountsTable(g.get(), students, QStringLiteral("STUDENT ACCOUNTS"), QStringLiteral("NET TOTAL STUDENT MONEY"), 328,
                  496);
    if (a.FamilyBalance) {
        accountsTable(g.get(), families, QStringLiteral("FAMILY ACCOUNTS"), QStringLiteral("NET TOTAL FAMILY MONEY"), 552,
                      718);
    }
    g->end();
    return true;
}

}  // namespace SummaryPrint
