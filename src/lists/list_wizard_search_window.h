#pragma once

#include <QWidget>

// The custom search window: finds student or family accounts by one condition, or two joined by
// AND, and moves them into the list wizard.
class ListWizardSearch : public QWidget {
    Q_OBJECT
public:
    static ListWizardSearch& instance();
    static bool exists();
    ~ListWizardSearch() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ListWizardSearch();
    void Event_Open();
    void Event_Close();
};
