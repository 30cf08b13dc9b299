/*
 * Lets the user pick a day from a calendar and returns it as year-month-day text. AssignDate runs
 * the window modally; a click or activation stores the text and closes it. While it runs,
 * current() gives access to the open window.
 */
#include "ui/cw_window.h"

namespace {
CW* g_current = nullptr;
}

CW::CW(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CW"));
    // The title says what the little window wants of the user ("Untitled" told nothing).
    setWindowTitle(QStringLiteral("Choose a Date"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setMinimumSize(64, 64);
    CC = new QCalendarWidget(this);
    CC->setObjectName(QStringLiteral("CC"));
    CC->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    CC->setGridVisible(false);
    // Room for the month and year controls of the toolkit's calendar.
    CC->setGeometry(4, 0, 260, 190);
    resize(268, 192);
    connect(CC, &QCalendarWidget::clicked, this, [this](QDate d) { CC_DayClicked(d.day(), d.month(), d.year()); });
    // Activation also covers the Enter key, so a day can be chosen without the mouse.
    connect(CC, &QCalendarWidget::activated, this,
            [this](QDate d) { CC_DayDoubleClicked(d.day(), d.month(), d.year()); });
}

void CW::choose(int day, int month, int year)
{
    // Month and day are not padded: 5 March 2024 gives "2024-3-5".
    returnDate = QString::number(year) + QLatin1Char('-') + QString::number(month) + QLatin1Char('-') +
                 QString::number(day);
    accept();
}

void CW::CC_DayClicked(int day, int month, int year)
{
    choose(day, month, year);
}

void CW::CC_DayDoubleClicked(int day, int month, int year)
{
    choose(day, month, year);
}

QString CW::AssignDate()
{
    // The earlier window is put back afterwards, so nested calendars leave current() correct.
    CW* previous = g_current;
    g_current = this;
    exec();
    g_current = previous;
    // Closing without a pick returns returnDate as it stood before exec.
    return returnDate;
}

CW* CW::current()
{
    return g_current;
}
