#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// "Application Range": turns the list wizard's list into the free and reduced-price students
// with an application of one method in one month (of any year) or at any time.
class ApplicationRange : public QWidget {
    Q_OBJECT
public:
    static ApplicationRange& instance();
    static bool exists();
    ~ApplicationRange() override;

    // The range menu's entries, in order ("" for a separator).
    static QStringList rangeEntries();

    // A range chosen from the menu: the search, then the window closes.
    void BTNApplicationSearch_Action(const QString& entry);

    QToolButton* BTNApplicationSearch = nullptr;
    QLineEdit* ApplicationType = nullptr;

private:
    ApplicationRange();
};
