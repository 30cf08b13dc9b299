#pragma once

#include <QDateEdit>
#include <QToolButton>
#include <QWidget>

// A date field: a date control and a "..." button that picks the date from the calendar window.
// It starts on today's date and always holds a date.
class CalendarDate : public QWidget {
    Q_OBJECT
public:
    explicit CalendarDate(QWidget* parent = nullptr);

    QDateEdit* NewDate;
    QToolButton* BevelButton1;
    // The text the calendar window returned at the last press of "...".
    QString MyDate;

    // The date as yyyy-mm-dd.
    QString GetDate() const;
    // Sets the date from year-month-day text (one-digit month and day accepted); a text that is
    // no date leaves the field as it is.
    void SetDate(const QString& date);

    void BevelButton1_Action();

private:
    void NewDate_Open();
};

namespace CalendarText {

// The year, month and day numbers at the start of the three parts of a year-month-day text
// (0 for a missing or non-numeric part).
void splitDateText(const QString& text, int& year, int& month, int& day);
// "0" before numbers below ten.
QString pad1(qint64 n);

}  // namespace CalendarText
