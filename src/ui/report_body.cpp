// The body of a printed report: the rows of the work table in two columns per page under the page
// header (title, school, date line, page number, and on the first page the entries count).
#include "app/app.h"
#include "app/app_shell.h"
#include "platform/graphics.h"
#include "ui/printing.h"

#include <QLocale>
#include <algorithm>
#include <limits>

namespace {

const QString TrialTrailer = QStringLiteral(". . . . This a trial report not to be used as an official report");
const QString FiveBlanks = QStringLiteral("     ");

enum class Layout { Standard, MasterFamilyList, Deposit };

// First letter of each word upper case, the rest lower case; leading blanks stay.
QString titleCase(const QString& text)
{
    QString out = text;
    bool wordStart = true;
    for (QChar& c : out) {
        if (c.isSpace() || c == QLatin1Char('-')) {
            wordStart = true;
            continue;
        }
        c = wordStart ? c.toUpper() : c.toLower();
        wordStart = false;
    }
    return out;
}

// The station number at the end of a meal code; a letter or nothing reads as 0.
int schoolNumber(const QString& mealCode)
{
    if (mealCode.isEmpty())
        return 0;
    const QChar last = mealCode.back();
    return last.isDigit() ? last.digitValue() : 0;
}

}  // namespace

void App::ReportBody(platform::Graphics* g, qint64 lastRow, qint64 entries)
{
    if (!g || !g->isActive())
        throw platform::NilObjectException("ReportBody");

    const QDateTime now = clock().now();
    const QLocale locale;
    const QString dateLine = LastReportFlag
                                 ? DateLongDate + QStringLiteral("  ") + DateLongTime
                                 : locale.toString(now.date(), QLocale::LongFormat) + QStringLiteral("  ") +
                                       locale.toString(now.time(), QLocale::LongFormat);
    // Every trial report, meal or deposit, carries the trailer.
    const bool trial = Which.left(5).compare(QLatin1String("Trial"), Qt::CaseInsensitive) == 0;
    const QString title = trial ? ReportName + TrialTrailer : ReportName;

    const qint64 h = Horizontal;
    const qint64 v = Verticle;
    auto draw = [&](const QString& text, qint64 x, qint64 y) { g->drawString(text, double(x + h), double(y + v)); };
    // Title, school, date line and page number: the header of every page.
    auto header = [&](qint64 page) {
        draw(title, 10, 10);
        draw(SchoolName, 10, 22);
        g->setBold(false);
        draw(dateLine, 10, 34);
        draw(QStringLiteral("Page ") + QString::number(page), 10, 46);
    };

    g->setTextFont(QStringLiteral("Helvetica"));
    g->setBold(true);
    g->setTextSize(10);
    qint64 line = 1;
    qint64 page = 1;
    int school = 1;

    draw(title, 10, 10);
    draw(SchoolName, 10, 22);
    draw(QStringLiteral("Entries = ") + QString::number(entries), 400, 46);
    g->setBold(false);
    draw(dateLine, 10, 34);
    draw(QStringLiteral("Page ") + QString::number(page), 10, 46);

    qint64 x0 = 10;
    qint64 y = 78;
    for (qint64 i = 1; i <= lastRow; ++i) {
        if (line % 53 == 0) {
            if (line % 106 == 0) {
                g->nextPage();
                ++page;
                g->setTextFont(QStringLiteral("Helvetica"));
                g->setBold(true);
                g->setTextSize(10);
                header(page);
                x0 = 10;
                y = 78;
            } else {
                x0 = 290;
                y = 78;
            }
        }

        const int row = static_cast<int>(std::min<qint64>(i, std::numeric_limits<int>::max()));
        // The layout follows the title, read afresh for every row.
        const Layout layout =
            ReportName.compare(QLatin1String("Master Family List"), Qt::CaseInsensitive) == 0 ? Layout::MasterFamilyList
            : ReportName.compare(QLatin1String("DEPOSIT REPORT"), Qt::CaseInsensitive) == 0  ? Layout::Deposit
                                                                                             : Layout::Standard;
        const QString c2 = Work.at(row, 2);
        if (layout == Layout::MasterFamilyList && !c2.startsWith(FiveBlanks)) {
            g->setBold(true);
            draw(Work.at(row, 1), x0, y);
            g->setBold(false);
        } else {
            g->setBold(false);
            draw(Work.at(row, 1), x0, y);
        }
        draw(titleCase(c2), x0 + 50, y);
        if (layout == Layout::Deposit)
            Printing::PrintLeft(g, SDollars(Work.at(row, 3)), x0 + 90 + h, y + v);
        else
            draw(PrintStatus ? Work.at(row, 3) + QStringLiteral(" ") + Work.at(row, 6) : Work.at(row, 3), x0 + 160, y);
        Printing::PrintLeft(g, Work.at(row, 4), x0 + 135 + h, y + v);
        y += 12;

        // School by school: a rise of the school number opens a page headed by the next school.
        if (MealReportOpen && m_shell && m_shell->mealReportPrintSpecial() && i + 1 <= lastRow && school <= 5 &&
            schoolNumber(Work.at(row + 1, 0)) > schoolNumber(Work.at(row, 0))) {
            ++school;
            SchoolName = Tracks.value(school);
            g->nextPage();
            ++page;
            header(page);
            line = 0;
            y = 78;
            x0 = 10;
        }
        ++line;
    }
    LastReportFlag = false;
}
