/*
 * Builds one month's roster from the analysis grid. The menu index and school year become a title
 * and two date bounds; then each grid row with something in that month's column is looked up in
 * the store and compared with the wanted status codes. Teacher and grade come from the shared
 * account buffer, which the lookup overwrites, and the report title is also left in the shared
 * ReportName.
 */
#include "applications/application_roster.h"

#include "app/app.h"
#include "store/vrn.h"

#include <algorithm>

namespace MonthlyRoster {

namespace {

const char* const kMonthNames[12] = {"July",    "August",   "September", "October", "November", "December",
                                     "January", "February", "March",     "April",   "May",      "June"};

// The calendar month (1..12) of a menu index.
int calendarMonth(int index)
{
    // The school year starts in July: index 0 gives 7, index 5 gives 12, index 6 gives 1 and index
    // 11 gives 6.
    return index <= 5 ? index + 7 : index - 5;
}

QString bound(const QString& year, int month)
{
    // Day 00 sorts before any real day of the month when dates are compared as text, so a bound
    // falls between two months.
    return year + QLatin1Char('-') + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')) + QStringLiteral("-00");
}

}  // namespace

Month month(int index, const QString& schoolYear)
{
    index = std::clamp(index, 0, 11);
    const QString first = schoolYear.section(QLatin1Char('-'), 0, 0);
    const QString second = schoolYear.section(QLatin1Char('-'), 1, 1);
    const QString year = index <= 5 ? first : second;
    const int m = calendarMonth(index);
    Month out;
    out.text = QLatin1String(kMonthNames[index]) + QStringLiteral(", ") + year;
    out.start = bound(year, m);
    // December ends in the second year: index 5 of "2019-2020" runs from 2019-12-00 to 2020-01-00.
    // The other months end in the year they start in.
    out.end = index == 5 ? bound(second, 1) : bound(year, m + 1 > 12 ? 1 : m + 1);
    return out;
}

Result build(VRN& rdb, const Choice& choice, const RowTable& grid, RowSink& roster)
{
    App& a = app();
    const Month m = month(choice.monthIndex, choice.schoolYear);
    const int column = std::clamp(choice.monthIndex, 0, 11) + 1;

    Result result;
    result.when = m.start;
    static const QString kDash = QString(QChar(0x2014));
    switch (choice.statusIndex) {
    case 1:
        result.reportName = QStringLiteral("Student Roster for Free  ") + kDash + QLatin1Char(' ');
        break;
    case 2:
        result.reportName = QStringLiteral("Student Roster for Reduced ") + kDash + QLatin1Char(' ');
        break;
    default:
        result.reportName = QStringLiteral("Student Roster for Free and Reduced ") + kDash + QLatin1Char(' ');
        break;
    }
    result.reportName += m.text;
    a.ReportName = result.reportName;

    const bool free = choice.statusIndex == 0 || choice.statusIndex == 1;
    const bool reduced = choice.statusIndex == 0 || choice.statusIndex == 2;
    const bool both = !choice.currentOnly;

    // A roster is one month's list: rows of an earlier roster must not be counted with it.
    roster.clear();
    roster.beginFill();
    for (int row = 0; row < grid.rowCount(); ++row) {
        if (grid.cell(row, column).isEmpty())
            continue;
        const QString id = grid.cell(row, 13);
        // The answer is split at colons into earliest date, latest date, method and status; a part
        // that is absent reads as empty.
        const QString summary = rdb.ApplicationCertChange(id, m.end);
        const QString earliest = summary.section(QLatin1Char(':'), 0, 0);
        QString latest = summary.section(QLatin1Char(':'), 1, 1);
        const QString method = summary.section(QLatin1Char(':'), 2, 2);
        const QString status = summary.section(QLatin1Char(':'), 3, 3);
        // July has no month before it in the grid, since column 0 holds the name.
        const QString previous = column > 1 ? grid.cell(row, column - 1).left(1) : QString();

        auto add = [&](const QString& qualifying) {
            if (latest == earliest)
                latest.clear();
            QString teacher, grade;
            // A missing account must not lend the previous student's class and grade.
            if (rdb.GetSingleRecordNoPicture(id)) {
                teacher = a.Teacher;
                grade = a.Grade;
            }
            roster.addRow({grid.cell(row, 0), teacher, grade, qualifying, method, earliest, latest, QString()});
        };
        // The current status wins over the previous one, so a code gives at most one row. A
        // student now "R" and "F" the month before gets two rows when both statuses and both
        // months are wanted, but only the "R" row with currentOnly.
        auto test = [&](const QString& code) {
            if (status.compare(code, Qt::CaseInsensitive) == 0)
                add(status);
            else if (both && previous.compare(code, Qt::CaseInsensitive) == 0)
                add(previous);
        };
        if (free)
            test(QStringLiteral("F"));
        if (reduced)
            test(QStringLiteral("R"));
    }
    roster.endFill();

    result.title = choice.statusText + QStringLiteral(" Report for ") + m.text +
                   (choice.currentOnly ? QStringLiteral(" Current Month Only") : QStringLiteral(" Current and Previous Month"));
    return result;
}

}  // namespace MonthlyRoster
