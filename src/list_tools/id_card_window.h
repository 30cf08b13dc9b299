#pragma once

#include "list_tools/id_cards.h"
#include "ui/sortable_listbox_widget.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

class HelpButton;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The ID card window ("ID Card Viewer"): a sample card of the selected row of the list wizard's
// table at actual size, arrows to step through the list, and the printed sheet of every listed
// account, ten cards to a page. The account shown is always the table's selected row.
class IDCardWnd : public QDialog {
    Q_OBJECT
public:
    static IDCardWnd& instance();
    static bool exists();
    ~IDCardWnd() override;

    // The table of listed accounts the window steps through and prints (the list wizard's), and
    // its kind ("Students" or "Families"). Each card shows its row's record as it is now, read by
    // the row's lasting key: a record renumbered since shows its number now, and one that is
    // gone gets no card (the print names it).
    void setList(SortableListbox* table, const QString& kind = QStringLiteral("Students"))
    {
        m_table = table;
        m_kind = kind;
    }

    void Event_Open();
    void UpDownArrows1_Down();
    void UpDownArrows1_Up();
    void BevelButton1_Action();
    // Draws the selected row's card into `photo` and shows it in `Card`.
    void DisplaySample();

    // The card as drawn last, and the photo drawn on it.
    QImage photo;
    QImage PhotoPic;

    QWidget* UpDownArrows1 = nullptr;
    QToolButton* ArrowUp = nullptr;
    QToolButton* ArrowDown = nullptr;
    QLabel* StaticText1 = nullptr;
    QFrame* Rectangle1 = nullptr;
    QLabel* Card = nullptr;
    QLabel* StaticText2 = nullptr;
    QLineEdit* TopAdjust = nullptr;
    QLabel* StaticText3 = nullptr;
    QLineEdit* LRAdjust = nullptr;
    QLabel* StaticText4 = nullptr;
    HelpButton* PictureButton1 = nullptr;
    QPushButton* BevelButton1 = nullptr;
    QCheckBox* IncludeTeacher = nullptr;

private:
    IDCardWnd();
    QStringList rowCells(int row) const;
    // The card of a row's record as it is now, with its photo; false, with why it is left out,
    // when the record is gone.
    bool cardOf(int row, IdCards::Card* card, QImage* picture, QString* why) const;

    QPointer<SortableListbox> m_table;
    QString m_kind = QStringLiteral("Students");
};
