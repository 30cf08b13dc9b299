/*
 * Offers a date field that may be empty or hold any text, filled by typing or from the calendar
 * window. Only a picked day is brought into a fixed form; typed text passes through untouched, so
 * callers of GetDate must be ready for text that is no date.
 */
#include "ui/calendar_selector_widget.h"

#include "ui/calendar_date_widget.h"
#include "ui/cw_window.h"

using CalendarText::pad1;
using CalendarText::splitDateText;

CalendarSelector::CalendarSelector(QWidget* parent) : QWidget(parent)
{
    resize(188, 60);
    Title = new QLabel(QStringLiteral("Date"), this);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setGeometry(25, 8, 114, 20);
    BevelButton2 = new QToolButton(this);
    BevelButton2->setObjectName(QStringLiteral("BevelButton2"));
    BevelButton2->setText(QStringLiteral("CLR"));
    BevelButton2->setGeometry(143, 8, 37, 20);
    NewDate = new QLineEdit(this);
    NewDate->setObjectName(QStringLiteral("NewDate"));
    NewDate->setGeometry(24, 33, 116, 22);
    NewDate->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    BevelButton1 = new QToolButton(this);
    BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    BevelButton1->setText(QStringLiteral("..."));
    BevelButton1->setGeometry(151, 33, 20, 20);
    setTabOrder(BevelButton1, NewDate);
    setTabOrder(NewDate, BevelButton2);
    connect(BevelButton1, &QToolButton::clicked, this, [this] { BevelButton1_Action(); });
    connect(BevelButton2, &QToolButton::clicked, this, [this] { BevelButton2_Action(); });
}

void CalendarSelector::BevelButton1_Action()
{
    CW w(this);
    const QPoint at = BevelButton1->mapToGlobal(QPoint(0, 0));
    w.move(at.x(), at.y() - 25);
    const QString picked = w.AssignDate();
    // No pick empties the field, unlike CalendarDate, which keeps its date in that case.
    if (picked.isEmpty()) {
        Clear();
        return;
    }
    int y = 0, m = 0, d = 0;
    splitDateText(picked, y, m, d);
    // The calendar window returns unpadded numbers, so its "2024-3-5" is rebuilt as "2024-03-05".
    NewDate->setText(QString::number(y) + QLatin1Char('-') + pad1(m) + QLatin1Char('-') + pad1(d));
}
