/*
 * Prints history rows page by page. FirstRow picks where to begin, Dump walks the rows and draws
 * their cells, and Pages keeps the page number and the current height and draws the head. Dump's
 * line counter, not the height, decides when a page ends, so each line drawn has to move both.
 */
#include "history/history_print.h"

#include "app/app.h"
#include "history/history_rows.h"
#include "ui/printing.h"

#include <QLocale>
#include <cmath>

namespace HistoryPrint {

namespace {

// Counted lines fill baselines 78 to 78 + 52 * 12 = 702, below a head whose last line is at 58.
// Change these three values together.
constexpr int LinesPerPage = 53;
constexpr double FirstBaseline = 78;
constexpr double LineStep = 12;

class Pages {
public:
    Pages(platform::Graphics& g, const Options& o, qint64 entries) : m_g(g), m_o(o), m_entries(entries) {}

    void text(const QString& s, double x, double y) { m_g.drawString(s, x + m_o.dx, y + m_o.dy); }
    void right(const QString& s, double x, double y) { Printing::PrintLeft(&m_g, s, x + m_o.dx, y + m_o.dy); }

    // A new page with its head; the first one goes on the page the job begins with.
    void start()
    {
        // The job already stands on its first page, so asking for another here would leave a blank
        // sheet in front.
        if (m_page > 0)
            m_g.nextPage();
        ++m_page;
        const QLocale locale;
        m_g.setBold(true);
        text(QStringLiteral("History"), 10, 10);
        text(m_o.schoolName, 10, 22);
        m_g.setBold(false);
        text(locale.toString(m_o.printedAt.date(), QLocale::LongFormat) + QStringLiteral("  ") +
                 locale.toString(m_o.printedAt.time(), QLocale::LongFormat),
             10, 34);
        text(m_o.accountID + QLatin1Char(' ') + m_o.caption, 10, 46);
        text(QStringLiteral("YR/MO/DAY/HR/MIN"), 400, 34);
        text(QStringLiteral("Entries = ") + QString::number(m_entries), 400, 46);
        text(QStringLiteral("Page ") + QString::number(m_page), 10, 58);
        // Rows continue from the top again; without this they would go on below the previous
        // page's last line.
        y = FirstBaseline;
    }

    double y = FirstBaseline;

private:
    platform::Graphics& m_g;
    const Options& m_o;
    qint64 m_entries;
    int m_page = 0;
};

}  // namespace

qint64 FirstRow(qint64 rowCount, const Options& options)
{
    if (options.printAll)
        return 0;
    const double first = std::trunc(static_cast<double>(rowCount) - NumericValue(options.quantity));
    // With 100 rows, "10" starts at row 90 and "2.5" at 97, which prints three rows. A quantity
    // above the row count starts at 0; zero or a negative one starts at the end and prints
    // nothing.
    return first < 0 ? 0 : static_cast<qint64>(std::min(first, static_cast<double>(rowCount)));
}

void Dump(platform::Graphics& g, const QVector<QStringList>& rows, const Options& options)
{
    g.setTextFont(QStringLiteral("Helvetica"));
    g.setBold(false);
    g.setTextSize(10);
    const qint64 n = rows.size();
    Pages pages(g, options, n);
    // Starting at -1 makes the first row count as 0, which opens page 1. With no rows to print,
    // not even a head is drawn.
    qint64 c = -1;
    // A line under a row is drawn first and counted after: the page it fills up ends after it.
    const auto countLineUnderRow = [&] {
        pages.y += LineStep;
        ++c;
        if (c % LinesPerPage == 0)
            pages.start();
    };
    for (qint64 j = FirstRow(n, options); j < n; ++j) {
        const QStringList& row = rows.at(j);
        ++c;
        // An entry is counted before it is drawn, so the one that reaches a multiple of 53 already
        // stands on the new page.
        if (c % LinesPerPage == 0)
            pages.start();
        // Item rows under an entry take a count but no room: their items print with the entry.
        if (row.value(0).isEmpty())
            continue;
        const double y = pages.y;
        pages.text(row.value(0), 10, y);
        pages.text(row.value(1), 60, y);
        pages.text(row.value(2), 175, y);
        pages.text(row.value(3), 285, y);
        pages.right(row.value(4), 290, y);
        pages.right(row.value(5), 390, y);
        pages.y += LineStep;
        if (!options.withItems)
            continue;
        const QString items = row.value(HistoryRows::ItemsColumn);
        // Text without the field mark is not an item list but a single note, printed whole on one
        // line of its own.
        if (!items.contains(QLatin1String(":::"))) {
            if (!items.isEmpty()) {
                pages.text(items, 185, pages.y);
                countLineUnderRow();
            }
            continue;
        }
        const int count = HistoryRows::ItemCount(items);
        for (int k = 1; k <= count; ++k) {
            const QStringList item = HistoryRows::Item(items, k);
            pages.text(item.value(1), 185, pages.y);
            pages.right(item.value(2), 165, pages.y);
            countLineUnderRow();
        }
    }
}

}  // namespace HistoryPrint
