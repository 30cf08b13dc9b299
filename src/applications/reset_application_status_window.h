#pragma once

#include <QString>
#include <QWidget>

class CalendarDate;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class HelpButton;
class SortableListbox;

// "Reset Application Status": the students of a free or reduced status without a current
// application by a due date, to be reset to a paid status in bulk, with the backup offered first.
class ResetApplicationStatus : public QWidget {
    Q_OBJECT
public:
    static ResetApplicationStatus& instance();
    static bool exists();
    ~ResetApplicationStatus() override;

    // Handlers.
    void StatusViolationPOP_Change();
    void LIstViolators_CellClick(int row);
    void CheckAll_Action();
    void UnCheckAll_Action();
    void BevelButton1_Action();
    void BackupBtn_Action();

    bool isChecked(int row) const;

    SortableListbox* LIstViolators = nullptr;
    CalendarDate* ViolationDate = nullptr;
    QPushButton* BevelButton1 = nullptr;
    QComboBox* StatusViolationPOP = nullptr;
    QPushButton* CheckAll = nullptr;
    QPushButton* UnCheckAll = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* StatusResetPOP = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* LabelAnalyzationType = nullptr;
    QLineEdit* EFAnalyzeWhich = nullptr;
    QLabel* LabelCount = nullptr;
    QCheckBox* CBUnenroll = nullptr;
    QPushButton* BackupBtn = nullptr;
    HelpButton* PictureButton1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ResetApplicationStatus();
    void CreateControls();
    void setCheck(int row, Qt::CheckState state);
    // The status word and comparison date the list was last filled by.
    QString m_listedWord;
    QString m_listedCompare;
};
