#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

// A labelled date field of free text: a caption, a text field (hint "yyyy-mm-dd"), a "..."
// button that writes the day picked from the calendar window as yyyy-mm-dd, and "CLR".
class CalendarSelector : public QWidget {
    Q_OBJECT
public:
    explicit CalendarSelector(QWidget* parent = nullptr);

    QToolButton* BevelButton1;
    QLineEdit* NewDate;
    QLabel* Title;
    QToolButton* BevelButton2;

    // The field's text, as typed or picked; nothing is checked.
    QString GetDate() const { return NewDate->text(); }
    void SetDate(const QString& date) { NewDate->setText(date); }
    void Clear() { NewDate->clear(); }

    void BevelButton1_Action();
    void BevelButton2_Action() { Clear(); }
};
