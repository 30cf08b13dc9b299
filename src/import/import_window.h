#pragma once

#include "import/import_run.h"

#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class HelpButton;
class SortableListbox;

// The window "Import": the older single-window import. Columns are paired by hand (no saved
// maps), then "Import Records" adds accounts and "Change Data" rewrites existing ones. The
// picture import writes its missing-photo lines at the top of this window's log, which opens the
// window when it is not open.
class Import : public QWidget, public ImportView {
    Q_OBJECT
public:
    static Import& instance();
    static bool exists();
    ~Import() override;

    QString importFile;

    QLabel* StaticText1 = nullptr;
    SortableListbox* FieldsList = nullptr;
    QLabel* StaticText3 = nullptr;
    SortableListbox* DataList = nullptr;
    QCheckBox* CompareStatus = nullptr;
    QLabel *StaticText2 = nullptr, *StaticText4 = nullptr, *StaticText12 = nullptr, *StaticText6 = nullptr,
           *StaticText7 = nullptr, *StaticText8 = nullptr, *StaticText5 = nullptr;
    QLineEdit *ImpFree = nullptr, *ImpReduced = nullptr, *ImpR2 = nullptr, *ImpP1 = nullptr, *ImpP2 = nullptr,
              *ImpP3 = nullptr, *ImpAdult = nullptr;
    QFrame* Separator1 = nullptr;
    QLabel* StaticText11 = nullptr;
    QLabel* RecordNumber = nullptr;
    QPlainTextEdit* ImportLog = nullptr;
    QPushButton* Reset = nullptr;
    QPushButton* GetFile = nullptr;
    QPushButton* Import1 = nullptr;
    // The "Change Data" button; its pass is ChangeDataPass().
    QPushButton* ChangeData = nullptr;
    QPushButton* BevelButton1 = nullptr;
    HelpButton* PictureButton1 = nullptr;

    void ResetFieldList();
    void GetDataList();
    void MoveImportField();
    void CheckImport();
    void FieldsList_DoubleClick() { MoveImportField(); }
    void Reset_Action() { ResetFieldList(); }
    void GetFile_Action() { GetDataList(); }
    void Import1_Action() { ImportRecords(); }
    void ChangeData_Action() { ChangeDataPass(); }
    void BevelButton1_Action();

    // The import pass and the change pass.
    void ImportRecords();
    void ChangeDataPass();

    void AddLog(const QString& text) override;
    void AddLogDate() { ImportRun::AddLogDate(*this); }
    void setRecordNumber(const QString& number) override;
    // A picture-import line, put above every earlier line.
    void addPictureLine(const QString& line);
    const QString& logText() const { return m_log; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Import();
    ImportSetup setup() const;
    void showLog();

    QString m_log;
};
