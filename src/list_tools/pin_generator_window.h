#pragma once

#include "ui/sortable_listbox_widget.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class HelpButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

// The PIN generator ("PIN Generator"): new random PINs for every account of the list wizard's
// list, students or families. Modal over the list wizard; it closes when the run ends.
class PINGenerator : public QDialog {
    Q_OBJECT
public:
    // Creates the window for the list when none is open; the list's kind ("Students" or
    // "Families") is copied when it opens, the rows are read when the run starts.
    static PINGenerator& instance();
    static bool exists();
    ~PINGenerator() override;

    void setList(SortableListbox* table, const QString& kind);
    void Generate_Action();
    void Cancel_Action();

    // The options as the run copies them from the controls.
    bool PIN4digit = true;
    bool FamilySame = false;
    bool RewritePIN = false;

    QLabel* Label1 = nullptr;
    QLabel* WorkWhich = nullptr;
    QCheckBox* PINCommon = nullptr;
    QCheckBox* PINReplace = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* PIN4 = nullptr;
    QRadioButton* PIN5 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Generate = nullptr;
    HelpButton* PictureButton1 = nullptr;

private:
    PINGenerator();
    bool families() const;

    QPointer<SortableListbox> m_table;
    QString m_kind;
};
