/*
 * Prints the school's main settings on one page at fixed coordinates, reading the values from App
 * and changing none of the settings it prints. The report name and the teacher lists are refreshed
 * first, then the printer is opened, and the page is drawn block by block: school heading, column
 * headings, general settings, meal rates and a la carte items. The blocks share a 12-point row
 * step, and bold and text size stay in force until changed, so the order of the drawing calls
 * matters.
 */
#include "settings_report/settings_report.h"

#include "app/app.h"
#include "ui/printing.h"
#include "ui/zrm.h"

#include <QLocale>
#include <iterator>

namespace ZRM {

namespace {

QString yesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

// An unknown or empty value gives an empty string, and the caller then leaves the line out.
QString balanceChoice(const QString& value)
{
    if (value == QLatin1String("1"))
        return QStringLiteral("Show All Balances");
    if (value == QLatin1String("2"))
        return QStringLiteral("Show Negative Balances");
    if (value == QLatin1String("3"))
        return QStringLiteral("Show No Balances");
    return {};
}

}  // namespace

void PrintPreferences()
{
    using Printing::PRNT;
    using Printing::PrintLft;
    App& a = app();
    a.ReportName = QStringLiteral("Preferences Report");
    // This and the report name come before the printer is opened, so both have taken effect even
    // when the user cancels.
    ReadTeachers();
    // Taken before the printer is opened, so the page shows when the report was asked for, not
    // when the dialog was answered.
    const QDateTime started = a.clock().now();
    Printing::NameJob(QStringLiteral("Preferences Report"));
    auto owned = Printing::OpenPrinter(Printing::PageSetupPrefsLayout());
    if (!owned)
        return;
    // A borrowed pointer for the drawing calls; owned keeps the object alive until the function
    // returns.
    platform::Graphics* g = owned.get();
    const QLocale locale;

    g->setTextFont(QStringLiteral("Helvetica"));
    g->setBold(true);
    g->setTextSize(18);
    PRNT(g, a.ReportName.toUpper(), 10, 25);
    g->setTextSize(10);
    PRNT(g, a.SchoolName, 10, 42);
    g->setBold(false);
    PRNT(g, a.SchoolAddrs, 10, 54);
    PRNT(g, a.CSZ, 10, 66);
    PRNT(g, a.PhNumber, 10, 78);
    PRNT(g, QStringLiteral("Date: ") + locale.toString(started.date(), QLocale::LongFormat), 300, 42);
    PRNT(g, QStringLiteral("Time: ") + locale.toString(started.time(), QLocale::LongFormat), 300, 54);

    g->setBold(true);
    const std::pair<const char*, int> headings[] = {{"GENERAL PREFERENCES", 10}, {"CATEGORIES", 250},
                                                    {"LUNCH", 350},              {"BRKFST", 400},
                                                    {"SNACK", 450},              {"MILK", 500}};
    for (const auto& [text, x] : headings)
        PRNT(g, QLatin1String(text), x, 100);
    PRNT(g, QStringLiteral("A LA CARTE PRICES"), 250, 232);
    g->setBold(false);

    // The general block: label and value per row, 12 points apart from y 112; two rows stay empty.
    const std::pair<const char*, QString> general[] = {
        {"Tracks On", yesNo(a.trackYesNo)},
        {"Track 1", a.Tracks.value(1)},
        {"Track 2", a.Tracks.value(2)},
        {"Track 3", a.Tracks.value(3)},
        {"Track 4", a.Tracks.value(4)},
        {"Track 5", a.Tracks.value(5)},
        {"Track 6", a.Tracks.value(6)},
        {"", QString()},
        {"Show Status", yesNo(a.ShowStatus)},
        {"Free", a.StatFree},
        {"Reduced ", a.StatReduced},
        {"Reduced-2 ", a.StatR2},
        {"Pay 1 ", a.StatP1},
        {"Pay 2 ", a.StatP2},
        {"Pay 3 ", a.StatP3},
        {"Adult ", a.StatAdult},
        {"Child Guest ", a.StatGChild},
        {"Adult Guest ", a.StatGAdult},
        {"", QString()},
        {"2nd Meal as Adult ", yesNo(a.Flag2Meal)},
        {"2nd Milk as Adult ", yesNo(a.Flag2Milk)},
        {"Give Change ", yesNo(a.FlagGiveChange)},
        {"Meal Flag", a.FlagMeal},
    };
    const int generalRows = static_cast<int>(std::size(general));
    // An empty label skips the row but still uses up its place: row 7 leaves y 196 blank and "Show
    // Status" follows at 112 + 12 * 8 = 208. The values below use the same test and formula, which
    // keeps them beside their labels.
    for (int r = 0; r < generalRows; ++r)
        if (*general[r].first)
            PRNT(g, QLatin1String(general[r].first), 10, 112 + 12 * r);
    for (int r = 0; r < generalRows; ++r)
        if (*general[r].first)
            PRNT(g, general[r].second, 100, 112 + 12 * r);
    const QString balances = balanceChoice(a.ShowBalanceDefault);
    // The last general row is number 22 at y 376, so 388 is the next row down. Adding a row to the
    // table would print over this line.
    if (!balances.isEmpty())
        PRNT(g, balances, 10, 388);

    // The rate grid: the nine categories that have a price; the tenth rate is not one of them.
    static const char* const categories[9] = {"Free",  "Reduced", "Reduced-2",   "Pay 1",      "Pay 2",
                                              "Pay 3", "Adult",   "Guest Child", "Guest Adult"};
    // The position in this list is also the index into the four rate lists, so the order must
    // match theirs: "Pay 1" is row 3, at y 148, and takes rate 3 of each meal.
    for (int r = 0; r < 9; ++r)
        PRNT(g, QLatin1String(categories[r]), 250, 112 + 12 * r);
    for (int r = 0; r < 9; ++r) {
        const qint64 y = 112 + 12 * r;
        // Each price column's x is 75 less than that of its heading (275 for LUNCH at 350, 325 for
        // BRKFST at 400), so a heading and its column have to be moved together.
        PrintLft(g, App::SDollars(a.RatesLunch.value(r)), 275, y);
        PrintLft(g, App::SDollars(a.RatesBreak.value(r)), 325, y);
        PrintLft(g, App::SDollars(a.RatesSnack.value(r)), 375, y);
        PrintLft(g, App::SDollars(a.RatesMilk.value(r)), 425, y);
    }

    // The a la carte items: A to M on the left, N to Z on the right.
    for (int r = 0; r < 13; ++r) {
        const qint64 y = 244 + 12 * r;
        // The right half continues the same lists 13 places on: row 0 pairs item 0 (A) with item
        // 13 (N), and row 12 pairs M with Z, character 65 + 25 = 90.
        const int right = r + 13;
        PrintLft(g, App::SDollars(a.AlaAmt.value(r)), 275, y);
        PrintLft(g, App::SDollars(a.AlaAmt.value(right)), 430, y);
        PRNT(g, a.AlaItem.value(r), 265, y);
        PRNT(g, a.AlaItem.value(right), 420, y);
        PRNT(g, QString(QChar(65 + r)), 250, y);
        PRNT(g, QString(QChar(65 + right)), 405, y);
    }

    PRNT(g, QStringLiteral("Class lists can be printed from the Class List Report"), 10, 425);
    g->end();
}

}  // namespace ZRM
