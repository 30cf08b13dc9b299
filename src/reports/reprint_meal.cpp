/*
 * Reads a saved meal report back from its text file and prints it again. PrintLastMeal hands
 * printSaved a loader and a drawer: loadLastMeal checks the file and fills the app's dates, kind,
 * work table and track counts, then drawLastMeal draws the first page and leaves the entries to
 * ReportBody. Values are found by line number alone, so the positions used here must match the
 * order in which a report is written. Part of the data reaches the page through app() and
 * ZRM::accucount instead of SavedLines, so loading has to finish before drawing starts.
 */
#include "reports/reprint.h"

#include "app/app.h"
#include "platform/text_lines.h"
#include "ui/printing.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace ZRM {
// Indexed [row][track]. loadLastMeal fills rows 1 to 10 of columns 0 to 6, with rows counted from
// 1; itemsAndTracks prints rows 1 to 9.
qint64 accucount[12][8] = {};
}

namespace Reprint {

using Printing::PRNT;
using Printing::PrintLft;

namespace {

// Lines of the last meal report file.
constexpr qint64 kFirstItemLine = 70;   // item i: name on 70 + 2i, count on 71 + 2i
constexpr qint64 kMealCountLine = 122;      // the number of entries
constexpr qint64 kMealFirstEntryLine = 123; // four lines per entry, then the 70 track counts

// Compares only the first five characters and ignores case, so "TRIAL Lunch" matches and a shorter
// text such as "Tria" does not.
bool isTrialKind(const QString& which)
{
    return which.left(5).compare(QLatin1String("Trial"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Drops the fraction toward zero, so 12.9 gives 12 and -3.7 gives -3, then clamps to plus or minus
// 1e15 before converting to qint64.
qint64 wholeValue(const QString& text)
{
    const double v = std::trunc(NumericValue(text));
    // Far beyond any count a report holds; keeps the conversion defined for any text.
    constexpr double limit = 1e15;
    if (v > limit)
        return static_cast<qint64>(limit);
    if (v < -limit)
        return -static_cast<qint64>(limit);
    return static_cast<qint64>(v);
}

// Returns the reason for refusing the file, worded to fit the brackets of printSaved's message, or
// an empty string when it passes. Callers test for emptiness, so each refusal needs some text.
QString notASavedReport(const SavedLines& file, qint64 countLine, qint64 firstEntryLine)
{
    // Far longer than any name, date or amount a report writes on a line.
    constexpr qsizetype kLongestLine = 1000;
    // Every report writes its dates and kind first: a file with no text at all is none.
    bool text = false;
    for (qint64 n = 1; n <= file.size() && !text; ++n)
        text = !file.line(n).trimmed().isEmpty();
    if (!text)
        return QStringLiteral("it is empty");
    for (qint64 n = 1; n <= file.size(); ++n) {
        const QString line = file.line(n);
        if (line.size() > kLongestLine)
            return QStringLiteral("line %1 is longer than any report writes").arg(n);
        for (const QChar c : line) {
            if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
                return QStringLiteral("line %1 holds characters that are not text").arg(n);
        }
    }
    // A blank count is accepted and means no entries. Otherwise only ASCII digits pass, because
    // isDigit() alone also accepts the digits of other scripts. The limit of nine digits keeps 4 *
    // n far inside qint64 and lets the row number fit an int in loadSavedEntries.
    const QString count = file.line(countLine).trimmed();
    bool whole = true;
    for (const QChar c : count)
        whole = whole && c.isDigit() && c.unicode() < 0x80;
    if (!whole || count.size() > 9)
        return QStringLiteral("its entry count \"") + count + QStringLiteral("\" is not a number of entries");
    const qint64 n = count.isEmpty() ? 0 : count.toLongLong();
    // Checks that the last line of the last entry exists. For a meal report with 2 entries that is
    // 123 + 8 - 1 = 130, so a file of 129 lines is refused.
    if (n > 0 && firstEntryLine + 4 * n - 1 > file.size())
        return QStringLiteral("it names %1 entries and holds fewer").arg(n);
    return {};
}

// A negative number becomes 0, so loops over the entries simply do not run.
qint64 savedEntryCount(const SavedLines& file, qint64 countLine)
{
    return std::max<qint64>(0, wholeValue(file.line(countLine)));
}

// Checks everything before it touches the app, so a refused file leaves the previous dates, kind
// and work table as they were. On success it returns the lines together with the entry count. The
// reason for a refusal goes to notReport, which may be null.
std::optional<std::pair<SavedLines, qint64>> loadSavedEntries(const QString& path, qint64 countLine,
                                                              qint64 firstEntryLine, QString* notReport)
{
    // A saved report is a few hundred kilobytes at most; a far larger file is not read at all.
    constexpr qint64 kLargestFile = 16 * 1024 * 1024;
    const QFileInfo info(path);
    if (info.isFile() && info.size() > kLargestFile) {
        if (notReport)
            *notReport = QStringLiteral("it is far larger than any saved report");
        return std::nullopt;
    }
    std::optional<QStringList> read = TextLines::read(path);
    // notReport stays unwritten here. printSaved relies on that to tell a file that could not be
    // read from one that is not a report.
    if (!read)
        return std::nullopt;
    SavedLines f(std::move(*read));
    if (const QString why = notASavedReport(f, countLine, firstEntryLine); !why.isEmpty()) {
        if (notReport)
            *notReport = why;
        return std::nullopt;
    }
    const qint64 n = savedEntryCount(f, countLine);

    App& a = app();
    a.DateShortDate = f.line(1);
    a.DateLongDate = f.line(2);
    a.DateLongTime = f.line(3);
    a.Which = f.line(4);
    // An earlier report's cells (track codes, status) must not print beside the saved entries.
    a.Work = WorkTable();
    for (qint64 i = 1; i <= n; ++i)
        for (int c = 1; c <= 4; ++c)
            a.Work(static_cast<int>(i), c) = f.line(firstEntryLine + 4 * (i - 1) + (c - 1));
    return std::make_pair(std::move(f), n);
}

std::optional<SavedLines> loadLastMeal(const QString& path, QString* notReport)
{
    auto saved = loadSavedEntries(path, kMealCountLine, kMealFirstEntryLine, notReport);
    if (!saved)
        return std::nullopt;
    const SavedLines& f = saved->first;
    const qint64 n = saved->second;
    App& a = app();
    const qint64 tracks = kMealFirstEntryLine + 4 * n;
    for (int k = 0; k <= 6; ++k)
        for (int j = 1; j <= 10; ++j)
            ZRM::accucount[j][k] = wholeValue(f.line(tracks + 10 * k + (j - 1)));
    // The title is taken from the saved kind, so the heading names the report being reprinted and
    // not whichever one ran before.
    a.ReportName = a.Which;
    // f refers into the local saved, so the lines are copied into the result before saved goes
    // away.
    return f;
}

namespace {

// Title, school, date block and the category table with the workers heading.
void headingAndCategories(platform::Graphics* g, const SavedLines& f)
{
    App& a = app();
    g->setTextFont(QStringLiteral("Helvetica"));
    g->setBold(true);
    g->setTextSize(18);
    const QString banner =
        isTrialKind(a.Which) ? QStringLiteral(". . . . not to be used as an official report") : QString();
    PRNT(g, a.ReportName.toUpper() + banner, 10, 25);
    g->setTextSize(10);
    // The school's details come from the app as it is now; the date, time and entry count beside
    // them come from the file.
    PRNT(g, a.SchoolName, 10, 42);
    g->setBold(false);
    PRNT(g, a.SchoolAddrs, 10, 54);
    PRNT(g, a.CSZ, 10, 66);
    PRNT(g, a.PhNumber, 10, 78);
    PRNT(g, QStringLiteral("Date: ") + f.line(2), 300, 42);
    PRNT(g, QStringLiteral("Time: ") + f.line(3), 300, 54);
    PRNT(g, f.line(kMealCountLine) + QStringLiteral(" Entries"), 300, 66);

    g->setBold(true);
    PRNT(g, QStringLiteral("Category"), 10, 100);
    PRNT(g, QStringLiteral("Qty"), 100, 100);
    PRNT(g, QStringLiteral("Dollars"), 165, 100);
    PRNT(g, QStringLiteral("Workers"), 300, 100);
    PRNT(g, QStringLiteral("Qty"), 410, 100);
    g->setBold(false);

    static const char* const labels[13] = {"Free",  "Reduced", "R-2",         "Pay 1",       "Pay 2",
                                           "Pay 3", "Adult",   "Child Guest", "Adult Guest", "Milk",
                                           "Ala Carte", "Tray Count ", "Total Count "};
    for (int r = 0; r < 13; ++r)
        PRNT(g, QLatin1String(labels[r]), 10, 112 + 12 * r);

    // The saved tray and total counts are not trusted: both are added up again, workers included.
    QString tray = QStringLiteral("0");
    for (qint64 l = 5; l <= 13; ++l)
        tray = App::AddStrs(tray, f.line(l));
    for (qint64 l = 31; l <= 34; ++l)
        tray = App::AddStrs(tray, f.line(l));
    const QString total = App::AddStrs(App::AddStrs(tray, f.line(14)), f.line(15));
    // Used for milk and a la carte, where a blank or a value below 1 prints as "0". The meal rows
    // print their line as saved.
    auto atLeastOne = [](const QString& q) {
        return q.isEmpty() || NumericValue(q) < 1 ? QStringLiteral("0") : q;
    };

    for (int r = 0; r < 13; ++r) {
        QString qty;
        if (r < 9)
            qty = f.line(5 + r);
        else if (r == 9)
            qty = atLeastOne(f.line(14));
        else if (r == 10)
            qty = atLeastOne(f.line(15));
        else
            qty = r == 11 ? tray : total;
        const qint64 y = 112 + 12 * r;
        PrintLft(g, qty, 20, y);
        PrintLft(g, App::SDollars(f.line(18 + r)), 100, y);
    }
}

// Qualifying meals, workers and milk tickets, enrolment, a la carte by category, charges.
void summaryBlocks(platform::Graphics* g, const SavedLines& f)
{
    static const char* const qualifying[6] = {"Total Free Qualifying Meals", "Total Reduced Qualifying Meals",
                                              "Total R2 Qualifying Meals",   "Total Pay1 Qualifying Meals",
                                              "Total Pay2 Qualifying Meals", "Total Pay3 Qualifying Meals"};
    for (int r = 0; r < 6; ++r)
        PRNT(g, QLatin1String(qualifying[r]), 300, 184 + 12 * r);
    for (int r = 0; r < 6; ++r)
        PrintLft(g, f.line(36 + r), 375, 184 + 12 * r);
    for (int r = 0; r < 6; ++r)
        PrintLft(g, f.line(42 + r), 425, 184 + 12 * r);

    static const char* const workers[5] = {"Free Workers", "Reduced Workers", "Paid Workers", "Adult Workers",
                                           "Milk Tickets"};
    for (int r = 0; r < 5; ++r)
        PRNT(g, QLatin1String(workers[r]), 300, 112 + 12 * r);
    // The first four of these lines are the ones already added into the tray count in
    // headingAndCategories.
    for (int r = 0; r < 5; ++r)
        PrintLft(g, f.line(31 + r), 325, 112 + 12 * r);

    static const char* const enrolled[10] = {"TotalFree Enrolled",         "Total Reduced Enrolled",
                                             "Total R-2 Enrolled",         "Total Pay 1 Enrolled",
                                             "Total Pay 2 Enrolled",       "Total Pay 3 Enrolled",
                                             "Total Adult Enrolled",       "Total Guest Child Enrolled",
                                             "Total Guest Adult Enrolled", "Total Enrolled"};
    for (int r = 0; r < 10; ++r)
        PRNT(g, QLatin1String(enrolled[r]), 300, 270 + 12 * r);
    for (int r = 0; r < 10; ++r)
        PrintLft(g, f.line(48 + r), 375, 270 + 12 * r);

    static const char* const alaCarte[10] = {"AlaCarte Free",  "AlaCarte Reduced",     "AlaCarte R2",
                                             "AlaCarte Pay 1", "AlaCarte Pay 2",       "AlaCarte Pay 3",
                                             "AlaCarte Adult", "AlaCarte Guest Child", "AlaCarte Guest Adult",
                                             "AlaCarte Bulk Entry"};
    for (int r = 0; r < 10; ++r)
        PRNT(g, QLatin1String(alaCarte[r]), 300, 400 + 12 * r);
    for (int r = 0; r < 10; ++r)
        PrintLft(g, App::SDollars(f.line(58 + r)), 375, 400 + 12 * r);

    PRNT(g, QStringLiteral("Charged Accounts"), 10, 268);
    PRNT(g, QStringLiteral("Charged Amount"), 10, 280);
    PrintLft(g, f.line(68), 60, 268);
    PrintLft(g, App::SDollars(f.line(69)), 60, 280);
    // Left on for the item headings, which itemsAndTracks draws first without setting bold itself.
    g->setBold(true);
}

// The a la carte items, the workers note and the track counts; ends the first page.
void itemsAndTracks(platform::Graphics* g, const SavedLines& f)
{
    App& a = app();
    PRNT(g, QStringLiteral("Item"), 10, 316);
    PRNT(g, QStringLiteral("Description"), 50, 316);
    PRNT(g, QStringLiteral("QTY"), 150, 316);
    g->setBold(false);
    for (int i = 0; i < 26; ++i) {
        const qint64 y = 328 + 12 * i;
        // The name the count was taken under; today's name only where the file kept none.
        QString name = f.line(kFirstItemLine + 2 * i);
        if (name.isEmpty())
            name = a.AlaItem.value(i);
        PRNT(g, QString(QChar(65 + i)), 10, y);
        PRNT(g, name, 50, y);
        PrintLft(g, f.line(kFirstItemLine + 2 * i + 1), 70, y);
    }
    PRNT(g, QStringLiteral("Workers are added in to the total tray count."), 10, 700);

    // The app's current setting decides whether the track counts print, and the names above the
    // columns are the current ones too; only the counts come from the file.
    if (a.trackYesNo) {
        g->setBold(true);
        g->setTextSize(10);
        PRNT(g, QStringLiteral("Track Counts"), 200, 538);
        static const char* const rows[9] = {"Free",  "Reduced", "R2",          "Pay 1",      "Pay 2",
                                            "Pay 3", "Adult",   "Guest Child", "Guest Adult"};
        for (int j = 1; j <= 9; ++j)
            PRNT(g, QLatin1String(rows[j - 1]), 200, 538 + 12 * j);
        g->setBold(false);
        g->setTextSize(7);
        PRNT(g, QStringLiteral("None"), 289, 538);
        // Each track is a column 38 units right of the one before, from 202 to 430. Names are
        // drawn at size 7 and counts at size 10, so the size is switched twice in each pass.
        for (int k = 0; k <= 6; ++k) {
            g->setTextSize(7);
            PrintLft(g, a.Tracks.value(k), 202 + 38 * k, 538);
            g->setTextSize(10);
            for (int j = 1; j <= 9; ++j)
                PrintLft(g, QString::number(ZRM::accucount[j][k]), 202 + 38 * k, 538 + 12 * j);
        }
    }
    g->nextPage();
}

}  // namespace

// The file must have come from loadLastMeal, because the drawing also reads what that left in the
// app. itemsAndTracks has to stay last of the three, as it ends the first page before ReportBody
// begins.
void drawLastMeal(platform::Graphics* g, const SavedLines& f)
{
    headingAndCategories(g, f);
    summaryBlocks(g, f);
    itemsAndTracks(g, f);
    const qint64 n = savedEntryCount(f, kMealCountLine);
    app().ReportBody(g, n, n);
}

// load and draw must belong together, since draw counts on the app state load has set. Loading
// comes first, so a bad file never opens the printer. A refused file gets a message with the
// reason, an unreadable one two beeps, and if no printer opens the call returns without a word.
void printSaved(const QString& path, std::optional<SavedLines> (*load)(const QString&, QString*),
                void (*draw)(platform::Graphics*, const SavedLines&))
{
    App& a = app();
    QString notReport;
    const std::optional<SavedLines> file = load(path, &notReport);
    if (!file && !notReport.isEmpty()) {
        a.ui().message(QStringLiteral("The file \"") + QFileInfo(path).fileName() +
                       QStringLiteral("\" is not a saved report (") + notReport +
                       QStringLiteral("). Nothing was printed."));
        return;
    }
    if (!file) {
        a.ui().beep();
        a.ui().beep();
        return;
    }
    Printing::NameJob(QStringLiteral("Reprinted Meal Report"));
    auto g = Printing::OpenPrinter(Printing::PageSetupPrefsLayout());
    if (!g)
        return;
    draw(g.get(), *file);
    g->end();
}

}  // namespace Reprint

namespace ZRM {

void PrintLastMeal(const QString& path)
{
    Reprint::printSaved(path, Reprint::loadLastMeal, Reprint::drawLastMeal);
}

}  // namespace ZRM
