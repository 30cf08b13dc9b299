#include "import/import_wizard_window.h"

#include "app/app.h"
#include "import/import_lists_gui.h"
#include "store/held_save.h"
#include "store/vrn.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/sortable_listbox_widget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>

#include <optional>

using ImportLists::button;
using ImportLists::list;
using ImportRules::Names;

namespace {

QPointer<ImportWizardWnd> g_importWizardWindow;

// The maps a close could not store, kept for the rest of the run: the list as the user left it
// and the list as it was read, so that the next save merges what the user did into the list as
// stored then. They belong to the run and the data file they were made on.
struct UnsavedMaps {
    const App* run = nullptr;
    QString dataFile;
    QVector<ImportMaps::Map> opened;
    QVector<ImportMaps::Map> list;
};
std::optional<UnsavedMaps> g_unsavedMaps;

QString dataFileNow()
{
    App& a = app();
    return (a.postgres ? QStringLiteral("server|") : QStringLiteral("file|")) + a.paths().programFolder() +
           QLatin1Char('|') + a.RdbDataFile;
}

const UnsavedMaps* unsavedMaps()
{
    if (g_unsavedMaps && g_unsavedMaps->run == &app() && g_unsavedMaps->dataFile == dataFileNow())
        return &*g_unsavedMaps;
    return nullptr;
}

// The stored text of a list of maps. An empty list is stored too: the last map removed stays
// removed.
QString storedForm(const QVector<ImportMaps::Map>& list)
{
    return list.isEmpty() ? QStringLiteral("0") + ImportMaps::SEPMap : ImportMaps::storedText(list);
}

}  // namespace

ImportWizardWnd& ImportWizardWnd::instance()
{
    if (!g_importWizardWindow) {
        g_importWizardWindow = new ImportWizardWnd;
        // Opening: the pairing, the saved maps, no family for new accounts, the menus off.
        g_importWizardWindow->ResetFieldList();
        g_importWizardWindow->MAPLoad();
        app().FamID = QStringLiteral("0");
        app().menuOff();
        Code::CenterStage(g_importWizardWindow);
    }
    return *g_importWizardWindow;
}

bool ImportWizardWnd::exists()
{
    return !g_importWizardWindow.isNull();
}

ImportWizardWnd::~ImportWizardWnd() = default;

ImportWizardWnd::ImportWizardWnd() : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ImportWizardWnd"));
    setWindowTitle(QStringLiteral("Import Wizard"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(753, 596);

    POPwhichFields = new QComboBox(this);
    POPwhichFields->setObjectName(QStringLiteral("POPwhichFields"));
    POPwhichFields->addItem(QStringLiteral("Student Fields"));
    POPwhichFields->setGeometry(10, 10, 160, 24);
    connect(POPwhichFields, &QComboBox::activated, this, [this] { POPwhichFields_Change(); });

    FieldsList = list(this, "FieldsList", 1);
    FieldsList->setGeometry(10, 40, 160, 360);
    FieldsList->setEnabled(false);
    DataList = list(this, "DataList", 2);
    DataList->setHeadings({QStringLiteral("Import Value"), QStringLiteral("Field")});
    DataList->setHasHeading(true);
    DataList->setGeometry(180, 10, 300, 390);
    DataList->setColumnWidths(QStringLiteral("50%,50%"));
    connect(FieldsList, &QTreeWidget::itemDoubleClicked, this, [this] { FieldsList_DoubleClick(); });
    connect(DataList, &QTreeWidget::itemDoubleClicked, this, [this] { DataList_DoubleClick(); });

    BtnReset = button(this, "BtnReset", QStringLiteral("Reset"), 500, 10, 90);
    BtnReset->setEnabled(false);
    connect(BtnReset, &QPushButton::clicked, this, [this] { BtnReset_Action(); });
    CompareStatus = new QCheckBox(QStringLiteral("Compare Status"), this);
    CompareStatus->setObjectName(QStringLiteral("CompareStatus"));
    CompareStatus->setGeometry(500, 40, 160, 20);

    ImportLists::statusFields(this,
                              {{{&StaticText2, &ImpFree},
                                {&StaticText4, &ImpReduced},
                                {&StaticText12, &ImpR2},
                                {&StaticText6, &ImpP1},
                                {&StaticText7, &ImpP2},
                                {&StaticText8, &ImpP3},
                                {&StaticText5, &ImpAdult}}},
                              [](int k) { return QPoint(500, 64 + 24 * k); }, 60, 65, 170);

    BtnGetFile = button(this, "BtnGetFile", QStringLiteral("Find Import File"), 500, 238, 104);
    BtnAutoMatch = button(this, "BtnAutoMatch", QStringLiteral("Auto Match"), 608, 238, 78);
    BtnAddPics = button(this, "BtnAddPics", QStringLiteral("Add Pics"), 690, 238, 56);
    connect(BtnGetFile, &QPushButton::clicked, this, [this] { BtnGetFile_Action(); });
    connect(BtnAutoMatch, &QPushButton::clicked, this, [this] { BtnAutoMatch_Action(); });
    connect(BtnAddPics, &QPushButton::clicked, this, [this] { BtnAddPics_Action(); });
    Separator1 = new QFrame(this);
    Separator1->setObjectName(QStringLiteral("Separator1"));
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setGeometry(500, 268, 246, 4);
    BtnImport = button(this, "BtnImport", QStringLiteral("Import Records"), 500, 278, 100);
    BtnChangeData = button(this, "BtnChangeData", QStringLiteral("Change Data"), 604, 278, 90);
    BtnMesh = button(this, "BtnMesh", QStringLiteral("Mesh"), 698, 278, 48);
    setImportButtons(false);
    connect(BtnImport, &QPushButton::clicked, this, [this] { BtnImport_Action(); });
    connect(BtnChangeData, &QPushButton::clicked, this, [this] { BtnChangeData_Action(); });
    connect(BtnMesh, &QPushButton::clicked, this, [this] { BtnMesh_Action(); });

    StaticText11 = new QLabel(QStringLiteral("Importing Record #:"), this);
    StaticText11->setObjectName(QStringLiteral("StaticText11"));
    StaticText11->setGeometry(500, 310, 120, 20);
    RecordNumber = new QLabel(this);
    RecordNumber->setObjectName(QStringLiteral("RecordNumber"));
    RecordNumber->setGeometry(622, 310, 50, 20);
    BtnSaveLog = button(this, "BtnSaveLog", QStringLiteral("Save Log"), 676, 308, 70);
    BtnSaveLog->setToolTip(
        QStringLiteral("To save a text file of all activity listed in the log to the left, press this button."));
    connect(BtnSaveLog, &QPushButton::clicked, this, [this] { BtnSaveLog_Action(); });
    ImportLog = new QPlainTextEdit(this);
    ImportLog->setObjectName(QStringLiteral("ImportLog"));
    ImportLog->setReadOnly(true);
    ImportLog->setGeometry(500, 338, 246, 250);

    PictureButton2 = new HelpButton(this);
    PictureButton2->setObjectName(QStringLiteral("PictureButton2"));
    PictureButton2->setGeometry(10, 410, 19, 19);
    BtnRemoveMap = button(this, "BtnRemoveMap", QStringLiteral("Remove"), 36, 408, 70);
    connect(BtnRemoveMap, &QPushButton::clicked, this, [this] { BtnRemoveMap_Action(); });
    MapName = new QLineEdit(this);
    MapName->setObjectName(QStringLiteral("MapName"));
    MapName->setGeometry(112, 408, 260, 24);
    MapName->setEnabled(false);
    BtnAddImportMap = button(this, "BtnAddImportMap", QStringLiteral("Add Map"), 378, 408, 102);
    BtnAddImportMap->setEnabled(false);
    AddMapMenu = new QMenu(BtnAddImportMap);
    for (const QString& type : {QStringLiteral("Import"), QStringLiteral("Change"), QStringLiteral("Mesh")})
        AddMapMenu->addAction(type, this, [this, type] { BtnAddImportMap_Action(type); });
    BtnAddImportMap->setMenu(AddMapMenu);
    Maps = list(this, "Maps", 3);
    Maps->setHeadings({QStringLiteral("ID"), QStringLiteral("Action"), QString()});
    Maps->setHasHeading(true);
    Maps->setGeometry(10, 440, 470, 148);
    Maps->setColumnWidths(QStringLiteral("20%,80%,0"));
    connect(Maps, &QTreeWidget::itemDoubleClicked, this, [this] { Maps_DoubleClick(); });
}

void ImportWizardWnd::setImportButtons(bool on)
{
    BtnImport->setEnabled(on);
    BtnChangeData->setEnabled(on);
    BtnMesh->setEnabled(on);
}

// ---- pairing ----

void ImportWizardWnd::ResetFieldList()
{
    ImportLists::resetFields(FieldsList, DataList, ImportRules::offeredNames(Names::Wizard));
    CheckImport();
}

void ImportWizardWnd::GetDataList()
{
    const QString file = ImportLists::readDataList(DataList);
    if (file.isEmpty())
        return;
    BtnReset->setEnabled(true);
    DataList->setEnabled(true);
    FieldsList->setEnabled(true);
    importFile = file;
    Maps->setEnabled(true);
    MapName->setEnabled(true);
    BtnRemoveMap->setEnabled(true);
    BtnAddImportMap->setEnabled(true);
}

void ImportWizardWnd::MoveImportField()
{
    const int row = DataList->ListIndex();
    if (ImportLists::moveField(FieldsList, DataList) && row + 1 < DataList->ListCount())
        DataList->SetListIndex(row + 1);
    CheckImport();
}

void ImportWizardWnd::DataList_DoubleClick()
{
    const int row = DataList->ListIndex();
    if (row < 0 || DataList->Cell(row, 1).isEmpty()) {
        app().ui().beep();
        return;
    }
    FieldsList->AddRow({DataList->Cell(row, 1)});
    for (int r = FieldsList->ListCount() - 1; r > 0; --r)
        FieldsList->swap(r, r - 1);
    DataList->SetCell(row, 1, QString());
    CheckImport();
}

void ImportWizardWnd::BtnAutoMatch_Action()
{
    for (int r = 0; r < DataList->ListCount(); ++r) {
        const QString sample = DataList->Cell(r, 0);
        for (int k = 0; k < FieldsList->ListCount(); ++k) {
            const QString name = FieldsList->Cell(k, 0);
            if (name.compare(sample, Qt::CaseInsensitive) != 0)
                continue;
            DataList->SetCell(r, 1, name);
            if (!name.isEmpty())
                FieldsList->RemoveRow(k);
            break;
        }
    }
    CheckImport();
}

void ImportWizardWnd::CheckImport()
{
    setImportButtons(ImportLists::idPaired(DataList));
}

// ---- the run ----

void ImportWizardWnd::ImportRecords(const QString& mode)
{
    App& a = app();
    if (!a.RDB)
        return;
    // Cancelled, the pairing stays as it is, for the user to see and reset.
    if (!ImportLists::pairingRuns(importFile, DataList))
        return;
    ImportRun(*a.RDB, *this)
        .ImportRecords(ImportLists::setup(mode, importFile, DataList, Names::Wizard, CompareStatus,
                                          {ImpFree, ImpReduced, ImpR2, ImpP1, ImpP2, ImpP3, ImpAdult}));
    ResetFieldList();
}

// ---- saved maps ----

QVector<ImportMaps::Pair> ImportWizardWnd::pairs() const
{
    QVector<ImportMaps::Pair> rows;
    for (int r = 0; r < DataList->ListCount(); ++r)
        rows.append({DataList->Cell(r, 0), DataList->Cell(r, 1)});
    return rows;
}

QString ImportWizardWnd::MapStuff() const
{
    return ImportMaps::MapStuff(pairs());
}

void ImportWizardWnd::MapExtract(const QString& mapping)
{
    for (const ImportMaps::Pair& p : ImportMaps::MapPairs(mapping)) {
        for (int r = 0; r < DataList->ListCount(); ++r) {
            if (DataList->Cell(r, 0).compare(p.first, Qt::CaseInsensitive) == 0)
                DataList->SetCell(r, 1, p.second);
        }
        for (int k = FieldsList->ListCount() - 1; k >= 0; --k) {
            if (FieldsList->Cell(k, 0).compare(p.second, Qt::CaseInsensitive) == 0)
                FieldsList->RemoveRow(k);
        }
    }
}

QVector<ImportMaps::Map> ImportWizardWnd::listedMaps() const
{
    QVector<ImportMaps::Map> maps;
    for (int r = 0; r < Maps->ListCount(); ++r)
        maps.append({Maps->Cell(r, 0), Maps->Cell(r, 1), Maps->Cell(r, 2)});
    return maps;
}

void ImportWizardWnd::showMaps(const QVector<ImportMaps::Map>& maps)
{
    Maps->DeleteAllRows();
    for (const ImportMaps::Map& m : maps)
        Maps->AddRow({m.type, m.name, m.mapping});
}

ImportWizardWnd::MapsSaved ImportWizardWnd::MapSave(const QString& again)
{
    const QVector<ImportMaps::Map> maps = listedMaps();
    App& a = app();
    if (!a.RDB || !a.RDB->isOpen()) {
        a.ImportMaps = storedForm(maps);
        return MapsSaved::Stored;
    }
    // What was added and removed here, merged into the list as stored now through the compare-and-
    // write: another station that saves its maps between the read and the write makes the merge
    // run again on its list.
    const VRN::RecordRef row{QStringLiteral("Prefs"), QStringLiteral("PNumber = ?"), {QStringLiteral("2000")}, {}, {}};
    // A list left as it was read loses nothing when it is not stored now: its window may close.
    const bool nothingHere = maps == m_openedMaps;
    const MapsSaved failed = nothingHere ? MapsSaved::Stored : MapsSaved::Failed;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto stored = a.RDB->RecordStored(row, {QStringLiteral("PValue")});
        if (!stored && a.RDB->RBData->error()) {
            a.RDB->CheckError(QStringLiteral("MapSave"), 1);
            return failed;
        }
        const QString storedText = stored ? stored->value(0) : QString();
        const QVector<ImportMaps::Map> result =
            ImportMaps::merged(ImportMaps::load(storedText).value_or(QVector<ImportMaps::Map>()), m_openedMaps, maps);
        const QString text = storedForm(result);
        bool done = false;
        if (!stored) {
            done = a.RDB->PerfAdd(QStringLiteral("2000"), text);
            if (!done)
                return failed;  // told
        } else {
            const VRN::FormSaved saved =
                a.RDB->SaveRecordEdit(row, {QStringLiteral("PValue")}, VRN::FormEdit{{storedText}, {text}, {true}, {}},
                                      VRN::OnChangedElsewhere::Ask, QStringLiteral("MapSave"));
            if (saved.result == VRN::FormSaved::Held) {
                if (nothingHere)
                    return MapsSaved::Stored;
                a.ui().message(HeldSave::message(QStringLiteral("the import maps"), QStringLiteral("the list"), again));
                return MapsSaved::Held;
            }
            if (saved.result == VRN::FormSaved::Failed)
                return failed;  // told
            done = saved.result == VRN::FormSaved::Saved;
        }
        if (done) {
            a.ImportMaps = text;
            m_openedMaps = result;
            g_unsavedMaps.reset();
            showMaps(result);
            return MapsSaved::Stored;
        }
    }
    // Other writers saved the maps between every read and write here.
    if (nothingHere)
        return MapsSaved::Stored;
    a.ui().message(QStringLiteral("The import maps were changed elsewhere while they were being saved, so they "
                                  "could not be saved now. Your changes are still in the list: ") +
                   again + QStringLiteral(" in a moment."));
    return MapsSaved::Held;
}

void ImportWizardWnd::MAPLoad()
{
    // Maps a close of this run could not store come back as the user left them, to be stored by
    // the next save; a reload of the settings meanwhile read only what is stored.
    if (const UnsavedMaps* kept = unsavedMaps()) {
        showMaps(kept->list);
        m_openedMaps = kept->opened;
        return;
    }
    if (const auto maps = ImportMaps::load(app().ImportMaps))
        showMaps(*maps);
    m_openedMaps = listedMaps();
}

void ImportWizardWnd::BtnAddImportMap_Action(const QString& type)
{
    App& a = app();
    const QString name = MapName->text();
    if (name.isEmpty()) {
        a.ui().message(QStringLiteral("You must enter a name for this map first."));
        return;
    }
    if (const auto bad = ImportMaps::unstorablePart(name, pairs())) {
        a.ui().message(QStringLiteral("The map cannot be saved: \"") + *bad +
                       QStringLiteral("\" holds characters the saved maps use to separate their parts (") + SEPMap +
                       QStringLiteral(", ") + SEPListColumn + QStringLiteral(", ") + SEPField +
                       QStringLiteral("). Change the name or the file's first line."));
        return;
    }
    setImportButtons(false);
    if (type == QLatin1String("Import") || type == QLatin1String("Change") || type == QLatin1String("Mesh"))
        Maps->AddRow({type, name, MapStuff()});
    ResetFieldList();
}

void ImportWizardWnd::BtnRemoveMap_Action()
{
    const int row = Maps->ListIndex();
    if (row < 0)
        return;
    Maps->RemoveRow(row);
    // A removal that could not be stored now stays in the list: the close saves it.
    MapSave(QStringLiteral("close the Import Wizard"));
}

void ImportWizardWnd::Maps_DoubleClick()
{
    const int row = Maps->ListIndex();
    if (row < 0) {
        app().ui().beep();
        return;
    }
    if (app().ui().shiftDown()) {
        Maps->RemoveRow(row);
        return;
    }
    MapExtract(Maps->Cell(row, 2));
    const QString type = Maps->Cell(row, 0);
    // A map prepares its run only once a file has been read: the run needs one.
    if (importFile.isEmpty())
        return;
    if (type.compare(QLatin1String("Mesh"), Qt::CaseInsensitive) == 0)
        BtnMesh->setEnabled(true);
    else if (type.compare(QLatin1String("Import"), Qt::CaseInsensitive) == 0)
        BtnImport->setEnabled(true);
    else if (type.compare(QLatin1String("Change"), Qt::CaseInsensitive) == 0)
        BtnChangeData->setEnabled(true);
}

// ---- log, pictures ----

void ImportWizardWnd::AddLog(const QString& text)
{
    ImportLists::addLog(ImportLog, m_log, text);
}

void ImportWizardWnd::setRecordNumber(const QString& number)
{
    RecordNumber->setText(number);
    RecordNumber->repaint();
}

void ImportWizardWnd::BtnSaveLog_Action()
{
    App& a = app();
    const QString path = a.ui().saveFile(QStringLiteral("Save Log"),
                                         QDir(a.paths().documentsFolder()).filePath(QStringLiteral("Import Log.txt")),
                                         QString());
    if (path.isEmpty())
        return;
    // The program's text files end their lines with LF.
    QString text = m_log;
    text.replace(QChar(13), QChar('\n'));
    // Replaced only when whole: a failed save leaves an earlier log as it was.
    QSaveFile f(path);
    const QByteArray bytes = (text + QChar('\n')).toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        a.ui().message(QStringLiteral("The log could not be saved to ") + path + QStringLiteral(": ") + f.errorString() +
                       QStringLiteral(". The log stays in the window."));
    }
}

void ImportWizardWnd::BtnAddPics_Action()
{
    ImportLists::importPictures();
}

void ImportWizardWnd::closeEvent(QCloseEvent* event)
{
    App& a = app();
    switch (MapSave(QStringLiteral("close the Import Wizard again"))) {
    case MapsSaved::Held:
        // Held for a moment: the window stays open with the maps as the user left them, as the
        // saves of other windows keep their forms, for a close a moment later.
        event->ignore();
        return;
    case MapsSaved::Failed: {
        // A store that refuses the write (a damaged or read-only file, a full disk, a lost server)
        // goes on refusing it: a window that stayed open would never close, nor let the program
        // quit. The maps live on for this run instead, and the next close tries to store them.
        const QVector<ImportMaps::Map> maps = listedMaps();
        g_unsavedMaps = UnsavedMaps{&a, dataFileNow(), m_openedMaps, maps};
        a.ImportMaps = storedForm(maps);
        a.ui().message(QStringLiteral("The import maps could not be saved ") +
                       (a.postgres ? QStringLiteral("on the server") : QStringLiteral("in the data file")) +
                       QStringLiteral(". They are kept as you left them until the program quits: the Import Wizard "
                                      "shows them when it opens again, and tries to save them again when it closes."));
        break;
    }
    case MapsSaved::Stored: break;
    }
    a.ShowSchool();
    a.MenuOn();
    QWidget::closeEvent(event);
}
