/*
 * Prints one letter per row in a single print job. SlotAnchors gives the height of each letter on
 * its page, PrintMessages draws the account lines relative to that anchor, and WrapLines breaks
 * the message to fit below them. The message is reloaded before the job opens, and its text is
 * then taken from the app's msgtext for each letter.
 */
#include "list_reports/list_letters.h"

#include "app/app.h"
#include "list_reports/sheet_print.h"
#include "ui/printing.h"
#include "ui/zrm.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace ListLetters {

// Two letters stand 400 points apart, three stand 264 apart. Any perPage other than 2 gets the
// three anchors.
QVector<int> SlotAnchors(int perPage)
{
    if (perPage == 2)
        return {55, 455};
    return {55, 319, 583};
}

QStringList WrapLines(platform::Graphics* g, const QString& text, double width)
{
    QStringList out;
    // The pair \r\n comes first in the pattern so that it counts as one line end; otherwise it
    // would give an extra blank line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString& paragraph : text.split(lineEnd)) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '))) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // An empty line takes the next word unmeasured, so a word wider than the limit still
            // gets placed. Leading spaces split into empty words and vanish: "  Dear" becomes
            // "Dear".
            if (line.isEmpty() || g->stringWidth(candidate) <= width) {
                line = candidate;
                continue;
            }
            out << line;
            line = word;
        }
        // An empty paragraph adds an empty line here, which PrintMessages turns into a gap of one
        // pitch.
        out << line;
    }
    return out;
}

bool PrintMessages(const ListRows::Rows& rows, int perPage)
{
    App& a = app();
    ZRM::ReadMessage();
    const QString date = QLocale().toString(a.clock().today(), QLocale::ShortFormat);

    const SheetPrint::Job job = SheetPrint::Open(QStringLiteral("Letters"));
    const auto& g = job.g;
    if (!g)
        return false;
    const qint64 pageLeft = job.pageLeft;
    const qint64 pageTop = job.pageTop;

    const QVector<int> anchors = SlotAnchors(perPage);
    const int n = static_cast<int>(rows.size());
    try {
    for (int i = 0; i < n; ++i) {
        // With three letters a page, row 4 falls in slot 4 % 3 = 1 and gets the anchor 319.
        const qint64 anchor = pageTop + anchors.at(i % perPage);
        g->setTextFont(QStringLiteral("Helvetica"));
        g->setTextSize(10);
        g->setBold(false);
        auto caption = [&](const QString& text, qint64 x, qint64 y) { Printing::PrintLft(g.get(), text, pageLeft + x, y); };
        auto value = [&](const QString& text, qint64 y) { Printing::PRNT(g.get(), text, pageLeft + 112, y); };
        caption(QStringLiteral("Account#:"), 8, anchor - 13);
        value(ListRows::cell(rows, i, ListRows::ID) + QStringLiteral("--") + a.SchoolName, anchor - 13);
        caption(QStringLiteral("Name:"), 8, anchor - 2);
        value(ListRows::cell(rows, i, ListRows::First) + QStringLiteral("  ") + ListRows::cell(rows, i, ListRows::Last),
              anchor - 2);
        caption(QStringLiteral("Class:"), 8, anchor + 10);
        value(ListRows::cell(rows, i, ListRows::Teacher), anchor + 10);
        caption(QStringLiteral("Date:"), 312, anchor + 10);
        Printing::PRNT(g.get(), date, pageLeft + 412, anchor + 10);
        caption(QStringLiteral("Balance:"), 8, anchor + 21);
        value(ListRows::cell(rows, i, ListRows::Balance), anchor + 21);

        // The message: one block from x 47, wrapped to 500 points, first baseline six pitches
        // below the first line.
        const double pitch = std::ceil(g->ascent() + g->descent());
        double y = double(anchor + 56 + a.Verticle);
        for (const QString& line : WrapLines(g.get(), a.msgtext, 500)) {
            if (!line.isEmpty())
                g->drawString(line, double(pageLeft + 47 + a.Horizontal), y);
            y += pitch;
        }
        // A page is turned only when another letter follows: 4 rows at two a page turn it after
        // the second letter, not after the fourth.
        if ((i + 1) % perPage == 0 && i + 1 < n)
            g->nextPage();
    }
    } catch (const std::exception&) {
        // The letters drawn so far still print when the job ends; nothing stored has changed.
        a.ui().message(QStringLiteral("Got an unhandlednilexception"));
    }
    g->end();
    return true;
}

}  // namespace ListLetters
