/*
 * Turns a text into a checked date or into the reason for refusing it. read() tests for blank
 * text, form, calendar and earliest year in that order and stops at the first failure, so problem
 * holds a single reason, which refusal() builds into a message.
 */
#include "app/date_check.h"

#include <QRegularExpression>

namespace DateCheck {

Day read(const QString& text, bool emptyAllowed)
{
    Day out;
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        out.ok = emptyAllowed;
        if (!out.ok)
            out.problem = QStringLiteral("is empty");
        return out;
    }
    // The form is tested before the calendar: 2026-9-1 is refused here, while 2026-02-30 passes
    // and fails at isValid().
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const auto m = form.match(t);
    if (!m.hasMatch()) {
        out.problem = QStringLiteral("is not a date written as yyyy-mm-dd");
        return out;
    }
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid()) {
        out.problem = QStringLiteral("is no day of the calendar");
        return out;
    }
    if (d.year() < FirstYear) {
        out.problem = QStringLiteral("is before the year ") + QString::number(FirstYear);
        return out;
    }
    out.ok = true;
    out.date = d;
    out.text = t;
    return out;
}

QString refusal(const QString& what, const QString& text, const Day& day)
{
    return what + QStringLiteral(": \"") + text + QStringLiteral("\" ") + day.problem +
           QStringLiteral(". A date is written as year-month-day, such as 2026-09-01.");
}

}  // namespace DateCheck
