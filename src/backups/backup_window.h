#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class HelpButton;

// The file backup window "Backup Files": the list of backup pairs (a file or folder and the
// folder that receives its copy), kept in "BackUpList.txt" beside the program, and the run that
// copies them with a log.
class Backup : public QWidget {
    Q_OBJECT
public:
    static Backup& instance();
    static bool exists();
    ~Backup() override;

    QTableWidget* BackupList = nullptr;
    QPlainTextEdit* LogFile = nullptr;
    QPushButton* BackupBtn = nullptr;
    QLabel* BackupTxt = nullptr;
    QPushButton* BevelButton1 = nullptr;   // "Refresh List"
    QCheckBox* CheckBox1 = nullptr;        // "Show Setup"
    QPushButton* BevelButton3 = nullptr;   // "Select Source File"
    QPushButton* Bevelbtn3 = nullptr;      // "Select Source Folder"
    QPushButton* BevelButton4 = nullptr;   // "Select Destination"
    QPlainTextEdit* source = nullptr;
    QPlainTextEdit* Destination = nullptr;
    QPushButton* AddFile = nullptr;
    QPushButton* SaveList = nullptr;
    HelpButton* PictureButton1 = nullptr;

    // The list file and the run.
    void OpenList();
    void SaveListFile();
    void CheckAdd();
    void BackupNow();

    // Handlers.
    void BackupList_DoubleClick();
    void BackupBtn_Action();
    void BevelButton1_Action() { OpenList(); }
    void BevelButton3_Action();
    void Bevelbtn3_Action();
    void BevelButton4_Action();
    void AddFile_Action();
    void SaveList_Action() { SaveListFile(); }
    void CheckBox1_Action();

    QString listFilePath() const;

private:
    Backup();
    void addRow(const QString& source, const QString& destination);
};
