#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

class HelpButton;
class SortableListbox;

// "Class Lists": the office chooses classes (double-click moves a name between the two lists)
// and prints one class list per chosen class, with or without balances, or the list of every
// class name. It leaves the menu commands enabled while it is open.
class ClassLists : public QWidget {
    Q_OBJECT
public:
    static ClassLists& instance();
    static bool exists();

    QLabel* StaticText1;
    QCheckBox* PrintBalances;
    SortableListbox* Teacherlist;
    SortableListbox* PrintList;
    QPushButton* BevelButton1;  // "Move All>>"
    QPushButton* BevelButton2;  // "Clear List"
    QPushButton* BevelButton4;  // "Print Class Name List"
    QPushButton* BevelButton3;  // "Print Classes"
    HelpButton* PictureButton1;

    void FillTeacherList();
    void FillPrintList();
    void Teacherlist_DoubleClick();
    void PrintList_DoubleClick();
    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();
    void BevelButton4_Action();
    void doClassLists();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ClassLists();
    ~ClassLists() override;
    // Moves the selected row of one list to the end of the other; beeps when none is selected.
    void moveSelected(SortableListbox* from, SortableListbox* to);
};
