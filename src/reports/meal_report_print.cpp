/*
 * Prints the report of a posting run: one or two copies of a summary page drawn at fixed
 * coordinates, then the entry list through App's ReportBody. doMealReport names the print job,
 * opens the printer and lends the report's kind to App for the length of the printout, while
 * summaryPage does the drawing. The summary page also changes the posting: it works out the tray
 * totals and fills blanks with zeros there, so those values stay on the posting after printing.
 * Counts and enrolments travel as text and are turned into numbers where they are compared,
 * rounded or divided.
 */
#include "reports/meal_report_print.h"

#include "app/app.h"
#include "reports/meal_posting.h"
#include "reports/meal_report_files.h"
#include "platform/printer.h"
#include "ui/printing.h"

#include <cmath>

namespace MealReportPrint {

using Printing::PRNT;
using Printing::PrintLft;

// The division is done in floating point, so a category with no meals and nobody enrolled does not
// stop the report: 0 over 0 gives NaN, which is returned as 0. With 30 meals and 120 enrolled the
// result is 0.25.
double printedRatio(const QString& count, const QString& enrolled)
{
    const double ratio = NumericValue(count) / NumericValue(enrolled);
    return std::isnan(ratio) ? 0.0 : ratio;
}

namespace {

QString wholeText(const QString& v)
{
    // Rounds to the nearest whole number, halves away from zero, so "12.5" prints as 13 and "12.4"
    // as 12.
    return QString::number(std::llround(NumericValue(v)));
}

// Steps of one copy of the summary page, ending with its page break.
void summaryPage(platform::Graphics* g, MealPosting& p, qint64 n)
{
    App& a = app();
    // Rows are 12 units apart within a block and the blocks start at fixed heights, so an added
    // row can run into the block below. The 13 category rows end at 112 + 12 * 12 = 256, and the
    // charged accounts begin at 280.
    const qint64 pitch = 12;
    g->setTextFont(QStringLiteral("Helvetica"));
    g->setBold(true);
    g->setTextSize(18);
    QString trailer;
    // The trial notice goes to the foot of the page in size 10. The size is then set back to 18,
    // because the heading below is drawn in whatever size was set last.
    if (p.isTrial()) {
        trailer = QStringLiteral(". . . . not to be used as an official report");
        g->setTextSize(10);
        PRNT(g, QStringLiteral("Balances on trial reports will not be acurate for second entries. "), 10, 724);
        PRNT(g, QStringLiteral("True posting takes place on the regular report."), 10, 736);
        g->setTextSize(18);
    }
    PRNT(g, a.ReportName.toUpper() + trailer, 10, 25);
    g->setTextSize(10);
    PRNT(g, a.SchoolName, 10, 42);
    g->setBold(false);
    PRNT(g, a.SchoolAddrs, 10, 54);
    PRNT(g, a.CSZ, 10, 66);
    PRNT(g, a.PhNumber, 10, 78);
    PRNT(g, QStringLiteral("Date: ") + p.DateLong, 300, 42);
    PRNT(g, QStringLiteral("Time: ") + p.DateTime, 300, 54);
    PRNT(g, QString::number(n) + QStringLiteral(" Entries"), 300, 66);

    // Tray and total counts always take in the workers' meals.
    p.TrayQty = QStringLiteral("0");
    // The sum starts from 0 on each call, so a second master page does not add the same meals
    // again. With 40 free, 10 reduced, 5 workers and nothing else, the tray count is 55.
    for (const QString* q : {&p.FreeQty, &p.ReducedQty, &p.R2Qty, &p.Pay1Qty, &p.Pay2Qty, &p.Pay3Qty, &p.AdultQty,
                             &p.GCQty, &p.GAQty, &p.WorkersQty})
        p.TrayQty = App::AddStrs(p.TrayQty, *q);
    // Milk and a la carte join only this total: 55 trays, 8 milks and 3 a la carte make 66.
    p.TrayMilkQty = App::AddStrs(App::AddStrs(p.TrayQty, p.MilkQty), p.AlaQty);
    // Blank values and those below 1 become 0 on the posting itself, because the category rows
    // further down point at these fields and print what they hold by then.
    if (p.AlaQty.isEmpty() || NumericValue(p.AlaQty) < 1)
        p.AlaQty = QStringLiteral("0");
    if (p.MilkQty.isEmpty() || NumericValue(p.MilkQty) < 1)
        p.MilkQty = QStringLiteral("0");

    g->setBold(true);
    PRNT(g, QStringLiteral("Category"), 10, 100);
    PRNT(g, QStringLiteral("Qty"), 100, 100);
    PRNT(g, QStringLiteral("Dollars"), 165, 100);
    PRNT(g, QStringLiteral("Workers"), 300, 100);
    PRNT(g, QStringLiteral("Qty"), 410, 100);
    g->setBold(false);
    struct Row {
        const char* label;
        const QString* qty;
        const QString* amt;
    };
    const Row rows[] = {{"Free", &p.FreeQty, &p.FreeAmt},         {"Reduced", &p.ReducedQty, &p.ReducedAmt},
                        {"Reduced-2", &p.R2Qty, &p.R2Amt},        {"Pay 1", &p.Pay1Qty, &p.Pay1Amt},
                        {"Pay 2", &p.Pay2Qty, &p.Pay2Amt},        {"Pay 3", &p.Pay3Qty, &p.Pay3Amt},
                        {"Adult", &p.AdultQty, &p.AdultAmt},      {"Child Guest", &p.GCQty, &p.GCAmt},
                        {"Adult Guest", &p.GAQty, &p.GAAmt},      {"Milk", &p.MilkQty, &p.MilkAmt},
                        {"Ala Carte", &p.AlaQty, &p.AlaAmt},      {"Tray Count ", &p.TrayQty, &p.TrayAmt},
                        {"Total Count ", &p.TrayMilkQty, &p.TrayMilkAmt}};
    for (int k = 0; k < 13; ++k) {
        const qint64 y = 112 + pitch * k;
        PRNT(g, QLatin1String(rows[k].label), 10, y);
        PrintLft(g, *rows[k].qty, 20, y);
        PrintLft(g, App::SDollars(*rows[k].amt), 100, y);
    }

    const QString workers[5][2] = {{QStringLiteral("Free Workers"), p.FW},
                                   {QStringLiteral("Reduced Workers"), p.RW},
                                   {QStringLiteral("Paid Workers"), p.PW},
                                   {QStringLiteral("Adult Workers"), p.AW},
                                   {QStringLiteral("Milk Tickets"), p.MT}};
    for (int k = 0; k < 5; ++k) {
        PRNT(g, workers[k][0], 300, 112 + pitch * k);
        PrintLft(g, workers[k][1], 325, 112 + pitch * k);
    }

    const char* const qualLabels[6] = {"Total Free Qualifying Meals", "Total Reduced Qualifying Meals",
                                       "Total R-2 Qualifying Meals",  "Total Pay1 Qualifying Meals",
                                       "Total Pay2 Qualifying Meals", "Total Pay3 Qualifying Meals"};
    // Workers' meals count towards their own category: 5 free workers and 40 free meals make 45.
    // Paid workers go to Pay 1 alone, so R-2, Pay 2 and Pay 3 are added to an empty string. Adult
    // workers and milk tickets are in none of the six.
    const QString counts[6] = {App::AddStrs(p.FW, p.FreeQty), App::AddStrs(p.RW, p.ReducedQty),
                               App::AddStrs(QString(), p.R2Qty), App::AddStrs(p.PW, p.Pay1Qty),
                               App::AddStrs(QString(), p.Pay2Qty), App::AddStrs(QString(), p.Pay3Qty)};
    QString* enrolled[6] = {&p.EnrolledFree, &p.EnrolledReduced, &p.EnrolledR2,
                            &p.EnrolledP1,   &p.EnrolledP2,      &p.EnrolledP3};
    for (int k = 0; k < 6; ++k)
        PRNT(g, QLatin1String(qualLabels[k]), 300, 184 + pitch * k);
    for (int k = 0; k < 6; ++k)
        PrintLft(g, wholeText(counts[k]), 375, 184 + pitch * k);
    // Blank enrolments become 0 on the posting before the ratios are taken, so the enrolment list
    // further down prints 0 for these six too. The adult and guest enrolments are left as they
    // are.
    for (QString* e : enrolled)
        if (e->isEmpty())
            *e = QStringLiteral("0");
    for (int k = 0; k < 6; ++k)
        PrintLft(g, MealReportFiles::ratioText(printedRatio(counts[k], *enrolled[k])), 425, 184 + pitch * k);

    // Enrolment.
    const char* const enrolLabels[10] = {"TotalFree Enrolled",         "Total Reduced Enrolled",
                                         "Total R2 Enrolled",          "Total Pay 1 Enrolled",
                                         "Total Pay 2 Enrolled",       "Total Pay 3 Enrolled",
                                         "Total Adult Enrolled",       "Total Guest Child Enrolled",
                                         "Total Guest Adult Enrolled", "Total Enrolled"};
    const QString* enrolValues[9] = {&p.EnrolledFree, &p.EnrolledReduced, &p.EnrolledR2, &p.EnrolledP1, &p.EnrolledP2,
                                     &p.EnrolledP3,   &p.EnrolledAdult,   &p.EnrolledGC, &p.EnrolledGA};
    for (int k = 0; k < 10; ++k)
        PRNT(g, QLatin1String(enrolLabels[k]), 300, 270 + pitch * k);
    QString total;
    for (int k = 0; k < 9; ++k) {
        PrintLft(g, *enrolValues[k], 375, 270 + pitch * k);
        total = App::AddStrs(total, *enrolValues[k]);
    }
    // The total was summed while its nine parts were printed. Its label is the tenth, at 270 + 12
    // * 9 = 378, so this height must follow if a row is added.
    PrintLft(g, total, 375, 378);

    // A la carte by category.
    const char* const alaLabels[10] = {"AlaCarte Free",  "AlaCarte Reduced", "AlaCarte R2",
                                       "AlaCarte Pay 1", "AlaCarte Pay 2",   "AlaCarte Pay 3",
                                       "AlaCarte Adult", "AlaCarte Guest Child", "AlaCarte Guest Adult",
                                       "AlaCarte Bulk Entry"};
    const QString* alaValues[10] = {&p.AlaFree,  &p.AlaReduced, &p.AlaR2, &p.AlaPay1, &p.AlaPay2,
                                    &p.AlaPay3,  &p.AlaAdult,   &p.AlaGC, &p.AlaGA,   &p.AlaCarteAmount};
    for (int k = 0; k < 10; ++k)
        PRNT(g, QLatin1String(alaLabels[k]), 300, 400 + pitch * k);
    for (int k = 0; k < 10; ++k)
        PrintLft(g, App::SDollars(*alaValues[k]), 375, 400 + pitch * k);

    // Charged accounts.
    PRNT(g, QStringLiteral("Charged Accounts"), 10, 280);
    PRNT(g, QStringLiteral("Charged Amount"), 10, 292);
    PrintLft(g, QString::number(p.ChargedAccounts), 60, 280);
    PrintLft(g, App::SDollars(p.ChargedAmount), 60, 292);

    // Items sold.
    g->setBold(true);
    PRNT(g, QStringLiteral("Item"), 10, 316);
    PRNT(g, QStringLiteral("Description"), 50, 316);
    PRNT(g, QStringLiteral("QTY"), 150, 316);
    g->setBold(false);
    // Counts the rows printed, apart from k, which is the item's letter. If only A and D were
    // sold, D is the second row and prints at 328 + 12 = 340, with no gap for B and C.
    int r = 0;
    for (int k = 0; k < 26; ++k) {
        if (p.AlaCount[k] <= 0)
            continue;
        const qint64 y = 328 + pitch * r;
        PRNT(g, QString(QChar(65 + k)), 10, y);
        PRNT(g, a.AlaItem.value(k), 50, y);
        PrintLft(g, QString::number(p.AlaCount[k]), 70, y);
        ++r;
    }

    PRNT(g, QStringLiteral("Workers are added in to the total tray count."), 10, 700);

    if (a.trackYesNo) {
        g->setBold(true);
        PRNT(g, QStringLiteral("Track Counts"), 200, 538);
        const char* const trackRows[9] = {"Free",  "Reduced", "R-2",         "Pay 1",      "Pay 2",
                                          "Pay 3", "Adult",   "Guest Child", "Guest Adult"};
        for (int c = 1; c <= 9; ++c)
            PRNT(g, QLatin1String(trackRows[c - 1]), 200, 538 + pitch * c);
        g->setBold(false);
        g->setTextSize(7);
        PRNT(g, QStringLiteral("None"), 289, 538);
        // The first index of accuCount is the category, 1 to 9 in the order of trackRows, and the
        // second is the track. Columns are 38 units apart, so track 6 stands at 202 + 228 = 430.
        // The track names are set in size 7 and the counts in size 10, hence the switch in each
        // round.
        for (int t = 0; t <= 6; ++t) {
            g->setTextSize(7);
            PrintLft(g, a.Tracks.value(t), 202 + 38 * t, 538);
            g->setTextSize(10);
            for (int c = 1; c <= 9; ++c)
                PrintLft(g, QString::number(p.accuCount[c][t]), 202 + 38 * t, 538 + pitch * c);
        }
    }
    g->nextPage();
}

}  // namespace

bool doMealReport(MealPosting& p, qint64 n, bool& printSpecial)
{
    App& a = app();
    const QString school = a.SchoolName;
    const int copies = a.Master2Pages ? 2 : 1;
    // The summary page prints this as its heading. Unlike the school's name and App.Which, it is
    // not put back after the printout.
    a.ReportName = p.which;
    // Printed to a file, each report keeps its own file: named by its kind, date and time.
    a.printer().setJobName(p.which + QLatin1Char(' ') + MealReportFiles::stamp(a.clock().now()));
    auto g = Printing::OpenPrinter(std::nullopt);
    // At this point neither the school's name nor App.Which has been changed, so a cancelled
    // dialog leaves nothing to put back.
    if (!g)
        return false;
    // The school's name comes back whatever happens below. The page body reads the report kind
    // from App.Which: it is this report's own for the printout, and App's again afterwards.
    struct Restore {
        QString name;
        bool& special;
        QString which;
        ~Restore()
        {
            app().SchoolName = name;
            app().Which = which;
            special = false;
        }
    } restore{school, printSpecial, a.Which};
    // The guard above has already copied App's own kind. Setting this any earlier would make the
    // guard put back the report's kind instead.
    a.Which = p.which;
    for (int copy = 0; copy < copies; ++copy)
        summaryPage(g.get(), p, n);
    // The name is swapped only after the summary pages are drawn, so those carry the school's own
    // name and just the entry list is headed by the track.
    if (printSpecial)
        a.SchoolName = a.Tracks.value(1);
    a.ReportBody(g.get(), n, n);
    g->end();
    return true;
}

}  // namespace MealReportPrint
