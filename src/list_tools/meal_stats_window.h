#pragma once

#include "ui/sortable_listbox_widget.h"

#include <QPointer>
#include <QWidget>

class HelpButton;
class QComboBox;
class QLabel;
class QPushButton;

// The monthly meal statistics of the list wizard's list: one row per listed account with its
// month's counts and sums by kind, from the history. A window beside the list wizard; it leaves
// the menus alone and changes no data.
class MealStats : public QWidget {
    Q_OBJECT
public:
    static MealStats& instance();
    static bool exists();
    ~MealStats() override;

    // The table of listed accounts (the list wizard's), read at every "Begin Report".
    void setList(SortableListbox* table) { m_table = table; }

    void BeginReport_Action();
    void Export_Action();

    QComboBox* Year = nullptr;
    QComboBox* Month = nullptr;
    QLabel* ReportDate = nullptr;
    QPushButton* Print = nullptr;
    QPushButton* Export = nullptr;
    QPushButton* BeginReport = nullptr;
    SortableListbox* HistList = nullptr;
    HelpButton* PictureButton1 = nullptr;

private:
    MealStats();

    QPointer<SortableListbox> m_table;
};
