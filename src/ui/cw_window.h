#pragma once

#include <QCalendarWidget>
#include <QDialog>

// The calendar window: a one-month calendar shown modally by a date field's "..." button. The
// first day clicked closes it and comes back as year-month-day without leading zeros.
class CW : public QDialog {
    Q_OBJECT
public:
    explicit CW(QWidget* parent = nullptr);

    QCalendarWidget* CC;
    // The day clicked; empty until one is.
    QString returnDate;

    // Shows the window modally; the day clicked ("2024-3-5"), or "" when closed without one.
    QString AssignDate();

    void CC_DayClicked(int day, int month, int year);
    void CC_DayDoubleClicked(int day, int month, int year);

    // The calendar window shown at the moment, or null.
    static CW* current();

private:
    void choose(int day, int month, int year);
};
