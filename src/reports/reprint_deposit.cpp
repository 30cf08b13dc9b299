/*
 * Reads a saved deposit report back into App and redraws it as a summary page followed by the
 * entries. Loading must come first: the drawing takes its heading from App and the amounts
 * straight from the saved lines.
 */
#include "reports/reprint.h"

#include "app/app.h"
#include "platform/text_lines.h"
#include "ui/printing.h"

#include <algorithm>

namespace Reprint {

namespace {

// Lines of the last deposit report file.
constexpr qint64 kCountLine = 17;
constexpr qint64 kFirstEntryLine = 18;

}  // namespace

std::optional<SavedLines> loadLastDeposit(const QString& path, QString* notReport)
{
    auto saved = loadSavedEntries(path, kCountLine, kFirstEntryLine, notReport);
    if (!saved)
        return std::nullopt;
    App& a = app();
    // Set only once the load has succeeded, so a refused file leaves the earlier title in place.
    a.ReportName = QStringLiteral("DEPOSIT REPORT");
    a.RestoreDate();
    return std::move(saved->first);
}

void drawLastDeposit(platform::Graphics* g, const SavedLines& f)
{
    using Printing::PRNT;
    App& a = app();
    g->setTextFont(QStringLiteral("Helvetica"));
    g->setTextSize(10);
    g->setBold(true);
    const bool trial = a.Which.compare(QLatin1String("Trial"), Qt::CaseInsensitive) == 0;
    const QString banner =
        trial ? QStringLiteral(". . . . This a trial report not to be used as an official report") : QString();
    PRNT(g, a.ReportName + banner, 10, 10);
    PRNT(g, a.SchoolName, 10, 22);
    g->setBold(false);
    PRNT(g,
         a.DateLongDate + QStringLiteral("  ") + a.DateLongTime + QStringLiteral("          ") + f.line(kCountLine) +
             QStringLiteral(" ENTRIES"),
         10, 34);
    static const char* const labels[11] = {"Free",  "Reduced", "R-2",         "Pay 1",       "Pay 2", "Pay 3",
                                           "Adult", "Child Guest", "Adult Guest", "Milk", "Ala Carte"};
    for (int r = 0; r < 11; ++r)
        PRNT(g, QLatin1String(labels[r]), 10, 68 + 12 * r);
    g->setBold(true);
    PRNT(g, QStringLiteral("DEPOSIT TOTAL"), 10, 222);
    // The total as the run saved it: it is what was posted, not a sum made again here.
    PRNT(g, App::SDollars(f.line(16)), 164, 222);
    g->setBold(false);
    for (int r = 0; r < 11; ++r)
        PRNT(g, App::SDollars(f.line(5 + r)), 164, 68 + 12 * r);
    g->nextPage();
    // Loading has already checked this count against the lines present.
    const qint64 n = savedEntryCount(f, kCountLine);
    a.ReportBody(g, n, n);
}

}  // namespace Reprint

namespace ZRM {

void PrintLastDeposit(const QString& path)
{
    Reprint::printSaved(path, Reprint::loadLastDeposit, Reprint::drawLastDeposit);
}

}  // namespace ZRM
