#pragma once

#include "store/row_table.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SortableListbox;

// The a la carte analysis ("Ala Carte Data"): the items sold in one month over all accounts,
// counted by letter and priced at today's settings. It switches the menu commands off while open.
class AlaCarteAnalyzer : public QWidget {
    Q_OBJECT
public:
    static AlaCarteAnalyzer& instance();
    static bool exists();
    ~AlaCarteAnalyzer() override;

    void Setup();
    // One report for the month ("0" to "12") and year given as text.
    void Populate(const QString& month, const QString& year);
    void ClearStats();

    void BtnPrepareReport_Action();
    void BtnThisMonth_Action();
    void BtnLastMonth_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();
    void Event_Open();

    QComboBox* PopupChooseMonth = nullptr;
    QComboBox* Year = nullptr;
    QPushButton* BtnPrepareReport = nullptr;
    SortableListbox* list = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* AlaTransQty = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* AlaTotal = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* AlaDollars = nullptr;
    QPushButton* BevelButton2 = nullptr;
    QPushButton* BevelButton3 = nullptr;
    QLabel* Label5 = nullptr;
    QPushButton* BtnThisMonth = nullptr;
    QPushButton* BtnLastMonth = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AlaCarteAnalyzer();
    // The rows by letter; the list box shows them (a sort by the user reorders only the box).
    void showRows();

    VectorRowTable m_rows;
};
