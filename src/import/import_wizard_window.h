#pragma once

#include "import/import_maps.h"
#include "import/import_run.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class HelpButton;
class SortableListbox;

// The window "Import Wizard": pairs the columns of a tab-delimited file with account fields (by
// hand, by "Auto Match" or from a saved map), translates the file's status words, runs the record
// import in the modes "IMPORT", "CHANGE" and "MESH", starts the picture import and keeps a log.
class ImportWizardWnd : public QWidget, public ImportView {
    Q_OBJECT
public:
    static ImportWizardWnd& instance();
    static bool exists();
    ~ImportWizardWnd() override;

    // The file whose first line was read last; the runs read it again from its first line.
    QString importFile;
    const QString SEPField = ImportMaps::SEPField;
    const QString SEPMap = ImportMaps::SEPMap;
    const QString SEPListColumn = ImportMaps::SEPListColumn;

    QComboBox* POPwhichFields = nullptr;
    SortableListbox* FieldsList = nullptr;
    SortableListbox* DataList = nullptr;
    QPushButton* BtnReset = nullptr;
    QCheckBox* CompareStatus = nullptr;
    QLabel *StaticText2 = nullptr, *StaticText4 = nullptr, *StaticText12 = nullptr, *StaticText6 = nullptr,
           *StaticText7 = nullptr, *StaticText8 = nullptr, *StaticText5 = nullptr;
    QLineEdit *ImpFree = nullptr, *ImpReduced = nullptr, *ImpR2 = nullptr, *ImpP1 = nullptr, *ImpP2 = nullptr,
              *ImpP3 = nullptr, *ImpAdult = nullptr;
    QPushButton* BtnGetFile = nullptr;
    QPushButton* BtnAutoMatch = nullptr;
    QPushButton* BtnAddPics = nullptr;
    QFrame* Separator1 = nullptr;
    QPushButton* BtnImport = nullptr;
    QPushButton* BtnChangeData = nullptr;
    QPushButton* BtnMesh = nullptr;
    QPushButton* BtnSaveLog = nullptr;
    QLabel* StaticText11 = nullptr;
    QLabel* RecordNumber = nullptr;
    QPlainTextEdit* ImportLog = nullptr;
    HelpButton* PictureButton2 = nullptr;
    QPushButton* BtnRemoveMap = nullptr;
    QLineEdit* MapName = nullptr;
    QPushButton* BtnAddImportMap = nullptr;
    QMenu* AddMapMenu = nullptr;
    SortableListbox* Maps = nullptr;

    // ---- pairing ----
    void ResetFieldList();
    void GetDataList();
    void MoveImportField();
    void CheckImport();
    void DataList_DoubleClick();
    void FieldsList_DoubleClick() { MoveImportField(); }
    void BtnAutoMatch_Action();
    void BtnReset_Action() { ResetFieldList(); }
    void BtnGetFile_Action() { GetDataList(); }
    void BtnImport_Action() { ImportRecords(QStringLiteral("IMPORT")); }
    void BtnChangeData_Action() { ImportRecords(QStringLiteral("CHANGE")); }
    void BtnMesh_Action() { ImportRecords(QStringLiteral("MESH")); }
    void POPwhichFields_Change() {}

    // ---- the run ----
    void ImportRecords(const QString& mode);

    // ---- saved maps ----
    QString MapStuff() const;
    void MapExtract(const QString& mapping);
    // How a save of the maps ended; the list stays as it is when they were not stored.
    enum class MapsSaved {
        Stored,  // stored, or nothing of the user's was left to store
        Held,    // held meanwhile by another writer: the user was told, again naming what to do in
                 // this window to try once more
        Failed,  // refused by the store, which told the user why
    };
    MapsSaved MapSave(const QString& again);
    void MAPLoad();
    // The choice of a kind from the "Add Map" menu.
    void BtnAddImportMap_Action(const QString& type);
    void BtnRemoveMap_Action();
    void Maps_DoubleClick();

    // ---- log, pictures ----
    void AddLog(const QString& text) override;
    void AddLogDate() { ImportRun::AddLogDate(*this); }
    void setRecordNumber(const QString& number) override;
    // The whole log, its lines ending in carriage returns.
    const QString& logText() const { return m_log; }
    void BtnSaveLog_Action();
    void BtnAddPics_Action();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ImportWizardWnd();
    void setImportButtons(bool on);
    // Each DataList row's first-line text and paired field, first to last.
    QVector<ImportMaps::Pair> pairs() const;
    // The maps as the list shows them, first to last.
    QVector<ImportMaps::Map> listedMaps() const;
    void showMaps(const QVector<ImportMaps::Map>& maps);

    QString m_log;
    // The saved maps as the list showed them when read, for the save to merge what was added and
    // removed here into the list as stored then.
    QVector<ImportMaps::Map> m_openedMaps;
};
