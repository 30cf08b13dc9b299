#pragma once

#include "lists/list_searches.h"

#include <QRect>
#include <QVector>
#include <QWidget>

class HelpButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SortableListbox;

// The custom search window: finds student or family accounts by one condition, or two joined by
// AND, each a field, an operator and a value picked from fixed menus, and moves them into the
// list wizard. The condition is made from the menus' rows (row to column, row to operator, a
// fixed AND); what the user types is bound as a value.
class ListWizardSearch : public QWidget {
    Q_OBJECT
public:
    static ListWizardSearch& instance();
    static bool exists();
    ~ListWizardSearch() override;

    // Shown from the list wizard: modal over it.
    void openModal();
    bool openedModal() const { return m_modal; }

    // True while the first field is a student field.
    bool SearchStudents = false;

    // ---- operations ----
    void ChangeSearchField();
    void BuildStudentList();
    void BuildFamilyList();
    void SetupTeacherChange();
    void StartSearch();
    // Moves the found rows to the list wizard; true when rows were moved (none found, or a refused
    // move, changes nothing).
    bool MoveFoundRecords();
    // Whether the menus name a search that can run (no heading, separator or empty row).
    bool searchable() const;

    // ---- handlers ----
    void SearchField0_Change();
    void SearchField1_Change();
    void ClassOptions0_Change();
    void ClassOptions1_Change();
    void SearchClause_Action();
    void BeginListSearch_Action();
    void ResetSearchList_Action();
    void MoveFound_Action();
    void SearchList_DoubleClick();

    // ---- controls ----
    SortableListbox* SearchList = nullptr;
    QComboBox* SearchField0 = nullptr;
    QLineEdit* CompareField0 = nullptr;
    QComboBox* SearchField1 = nullptr;
    QComboBox* CompareSearch1 = nullptr;
    QLineEdit* CompareField1 = nullptr;
    QPushButton* ResetSearchList = nullptr;
    QPushButton* BeginListSearch = nullptr;
    QPushButton* MoveFound = nullptr;
    QComboBox* ClassOptions0 = nullptr;
    QComboBox* ClassOptions1 = nullptr;
    QComboBox* CompareSearch0 = nullptr;
    QPushButton* SearchClause = nullptr;
    QLabel* SearchType = nullptr;
    HelpButton* PictureButton1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ListWizardSearch();
    void CreateControls();
    void Event_Open();
    void Event_Close();
    void updateSearchButton();
    CustomSearch::Kind kind() const;

    bool m_modal = false;
};
