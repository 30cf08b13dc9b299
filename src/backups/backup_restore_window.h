#pragma once

#include "store/vrn.h"

#include <QVector>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class HelpButton;

// The window "Backup and Restore Tables": seven tables of the data file written to text files,
// one file per table, and a table restored from such a file.
class BackupRestore : public QWidget, public VRN::TableTextView {
    Q_OBJECT
public:
    static BackupRestore& instance();
    static bool exists();
    ~BackupRestore() override;

    QTabWidget* TabPanel1 = nullptr;
    // The backup button array: 0 "Backup All", 1..7 one table each.
    QVector<QPushButton*> BackupBtn;
    QGroupBox* GroupBox1 = nullptr;
    QPushButton* BevelButton1 = nullptr;  // backup instructions
    QPushButton* PrefsRestore = nullptr;
    QPushButton* MealRestore = nullptr;
    QPushButton* HistoryRestore = nullptr;
    QPushButton* MessageRestore = nullptr;
    QPushButton* SummariesRestore = nullptr;
    QPushButton* FamiliesRestore = nullptr;
    QPushButton* StudentsRestore = nullptr;
    QPushButton* BevelButton2 = nullptr;  // restore instructions
    QCheckBox* ClearFirst = nullptr;
    QLabel* WorkingOn = nullptr;
    QProgressBar* ProgressWheel1 = nullptr;
    HelpButton* PictureButton1 = nullptr;

    // The table of a backup button (indexes 1 to 7).
    static QString TableName(int index);

    void BackupBtn_Action(int index);
    void BevelButton1_Action();
    void BevelButton2_Action();
    void RestoreButton(const QString& table, bool clearFirst);

    // Where the table backups and restores show how far they are.
    void showWorkingOn() override;
    void setWorkingOn(const QString& text) override;
    void setWheel(bool turning) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    BackupRestore();
};
