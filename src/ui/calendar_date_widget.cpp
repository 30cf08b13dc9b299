/*
 * Keeps a date in a date control that can be set from text or from the calendar window. Both
 * routes split the text into numbers and reach the control only if they form a real day, so bad
 * input leaves the previous date standing.
 */
#include "ui/calendar_date_widget.h"

#include "app/app.h"
#include "ui/cw_window.h"

#include <QStringList>

namespace CalendarText {

void splitDateText(const QString& text, int& year, int& month, int& day)
{
    // "2024-3-5" gives 2024, 3 and 5; "2024" gives 2024, 0 and 0, which no valid date matches.
    const QStringList parts = text.split(QLatin1Char('-'));
    year = static_cast<int>(NumericValue(parts.value(0)));
    month = static_cast<int>(NumericValue(parts.value(1)));
    day = static_cast<int>(NumericValue(parts.value(2)));
}

QString pad1(qint64 n)
{
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

}  // namespace CalendarText

using CalendarText::pad1;
using CalendarText::splitDateText;

CalendarDate::CalendarDate(QWidget* parent) : QWidget(parent)
{
    resize(136, 36);
    NewDate = new QDateEdit(this);
    NewDate->setObjectName(QStringLiteral("NewDate"));
    NewDate->setGeometry(7, 7, 100, 23);
    NewDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    BevelButton1 = new QToolButton(this);
    BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    BevelButton1->setText(QStringLiteral("..."));
    BevelButton1->setGeometry(109, 8, 20, 20);
    connect(BevelButton1, &QToolButton::clicked, this, [this] { BevelButton1_Action(); });
    NewDate_Open();
}

void CalendarDate::NewDate_Open()
{
    NewDate->setDate(app().clock().today());
}

QString CalendarDate::GetDate() const
{
    const QDate d = NewDate->date();
    return QString::number(d.year()) + QLatin1Char('-') + pad1(d.month()) + QLatin1Char('-') + pad1(d.day());
}

void CalendarDate::SetDate(const QString& date)
{
    int y = 0, m = 0, d = 0;
    splitDateText(date, y, m, d);
    // Year, month and day are set together, so no step passes through a day the month lacks.
    const QDate target(y, m, d);
    // A text such as "2023-02-30" fails here and changes nothing.
    if (target.isValid())
        NewDate->setDate(target);
}

void CalendarDate::BevelButton1_Action()
{
    CW w(this);
    // Over the button, raised by 25 points.
    const QPoint at = BevelButton1->mapToGlobal(QPoint(0, 0));
    // The position has to be set first, because AssignDate runs the window and returns only after
    // it closes.
    w.move(at.x(), at.y() - 25);
    MyDate = w.AssignDate();
    int y = 0, m = 0, d = 0;
    splitDateText(MyDate, y, m, d);
    // An empty text from the calendar window splits into zeros, so the field keeps its date,
    // although MyDate has been overwritten.
    if (d > 0) {
        const QDate picked(y, m, d);
        if (picked.isValid())
            NewDate->setDate(picked);
    }
}
