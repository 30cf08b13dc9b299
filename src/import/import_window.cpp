/*
 * Runs a single window that pairs the columns of a chosen file with account fields by hand and
 * hands the pairing to an ImportRun. Reading a file fills the pairing list, double-clicks move
 * fields into it, and each move or reset rechecks whether the two run buttons may be pressed. A
 * run gets its input as an ImportSetup and reports back through AddLog and setRecordNumber, which
 * the window implements. The log lives in m_log with carriage returns as line ends; the text box
 * shows a converted copy.
 */
#include "import/import_window.h"

#include "app/app.h"
#include "import/import_lists_gui.h"
#include "store/vrn.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/sortable_listbox_widget.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>

using ImportLists::button;
using ImportLists::list;
using ImportRules::Names;

namespace {

// Becomes null by itself when Qt destroys the window, so no code here has to clear it and the next
// instance() call builds a new one.
QPointer<Import> g_importWindow;


}  // namespace

// Creates and shows the window on the first call and returns the same one while it exists. The
// reference must not be kept past a close, because closing deletes the window. The menus turned
// off here are turned on again by closeEvent.
Import& Import::instance()
{
    if (!g_importWindow) {
        g_importWindow = new Import;
        Code::CenterStage(g_importWindow);
        g_importWindow->ResetFieldList();
        app().FamID = QStringLiteral("0");
        app().menuOff();
        g_importWindow->show();
    }
    return *g_importWindow;
}

// Asks without opening the window, which instance() would do.
bool Import::exists()
{
    return !g_importWindow.isNull();
}

Import::~Import() = default;

Import::Import() : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Import"));
    setWindowTitle(QStringLiteral("Import"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setFixedSize(753, 636);

    StaticText1 = new QLabel(QStringLiteral("Import Fields"), this);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(10, 10, 160, 20);
    FieldsList = list(this, "FieldsList", 1);
    FieldsList->setGeometry(10, 32, 160, 560);
    // Both lists stay disabled until GetDataList has read a file.
    FieldsList->setEnabled(false);
    connect(FieldsList, &QTreeWidget::itemDoubleClicked, this, [this] { FieldsList_DoubleClick(); });
    StaticText3 = new QLabel(QStringLiteral("Import Data               Import Fields"), this);
    StaticText3->setObjectName(QStringLiteral("StaticText3"));
    StaticText3->setGeometry(180, 10, 300, 20);
    DataList = list(this, "DataList", 2);
    DataList->setGeometry(180, 32, 300, 560);
    DataList->setColumnWidths(QStringLiteral("50%,50%"));
    DataList->setEnabled(false);

    BevelButton1 = button(this, "BevelButton1", QStringLiteral("Add Pics"), 660, 10, 84);
    connect(BevelButton1, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });
    CompareStatus = new QCheckBox(QStringLiteral("Compare Status"), this);
    CompareStatus->setObjectName(QStringLiteral("CompareStatus"));
    CompareStatus->setGeometry(495, 40, 160, 20);
    // Two columns: Free, Reduced and R2, then P1, P2, P3 and Adult.
    ImportLists::statusFields(this,
                              {{{&StaticText2, &ImpFree},
                                {&StaticText4, &ImpReduced},
                                {&StaticText12, &ImpR2},
                                {&StaticText6, &ImpP1},
                                {&StaticText7, &ImpP2},
                                {&StaticText8, &ImpP3},
                                {&StaticText5, &ImpAdult}}},
                              [](int k) { return k < 3 ? QPoint(495, 66 + 26 * k) : QPoint(623, 66 + 26 * (k - 3)); },
                              58, 58, 64);
    Separator1 = new QFrame(this);
    Separator1->setObjectName(QStringLiteral("Separator1"));
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setGeometry(495, 176, 250, 4);
    StaticText11 = new QLabel(QStringLiteral("Importing Record #:"), this);
    StaticText11->setObjectName(QStringLiteral("StaticText11"));
    StaticText11->setGeometry(495, 186, 120, 20);
    RecordNumber = new QLabel(this);
    RecordNumber->setObjectName(QStringLiteral("RecordNumber"));
    RecordNumber->setGeometry(620, 186, 80, 20);
    ImportLog = new QPlainTextEdit(this);
    ImportLog->setObjectName(QStringLiteral("ImportLog"));
    ImportLog->setReadOnly(true);
    ImportLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    ImportLog->setGeometry(495, 210, 250, 382);

    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(10, 604, 19, 19);
    Reset = button(this, "Reset", QStringLiteral("Reset"), 180, 602, 90);
    Reset->setEnabled(false);
    GetFile = button(this, "GetFile", QStringLiteral("Find Import File"), 276, 602, 120);
    Import1 = button(this, "Import1", QStringLiteral("Import Records"), 495, 602, 120);
    ChangeData = button(this, "ChangeData", QStringLiteral("Change Data"), 625, 602, 120);
    // Enabled by CheckImport once the ID is paired.
    Import1->setEnabled(false);
    ChangeData->setEnabled(false);
    connect(Reset, &QPushButton::clicked, this, [this] { Reset_Action(); });
    connect(GetFile, &QPushButton::clicked, this, [this] { GetFile_Action(); });
    connect(Import1, &QPushButton::clicked, this, [this] { Import1_Action(); });
    connect(ChangeData, &QPushButton::clicked, this, [this] { ChangeData_Action(); });
}

void Import::ResetFieldList()
{
    ImportLists::resetFields(FieldsList, DataList, ImportRules::offeredNames(Names::Window));
    // Runs after the reset because it judges the pairing as the list now holds it.
    CheckImport();
}

void Import::GetDataList()
{
    const QString file = ImportLists::readDataList(DataList);
    // With no file name returned, importFile and the enabled states stay as they were.
    if (file.isEmpty())
        return;
    Reset->setEnabled(true);
    DataList->setEnabled(true);
    FieldsList->setEnabled(true);
    importFile = file;
}

void Import::MoveImportField()
{
    ImportLists::moveField(FieldsList, DataList);
    CheckImport();
}

// Import and change share one condition, since both find accounts by their ID.
void Import::CheckImport()
{
    const bool on = ImportLists::idPaired(DataList);
    Import1->setEnabled(on);
    ChangeData->setEnabled(on);
}

void Import::BevelButton1_Action()
{
    ImportLists::importPictures();
}

// The mode is "IMPORT" for the change pass too: that pass is chosen by calling
// ImportRun::ChangeData, not by the mode.
ImportSetup Import::setup() const
{
    return ImportLists::setup(QStringLiteral("IMPORT"), importFile, DataList, Names::Window, CompareStatus,
                              {ImpFree, ImpReduced, ImpR2, ImpP1, ImpP2, ImpP3, ImpAdult});
}

void Import::ImportRecords()
{
    App& a = app();
    // Leaving here skips the reset below, so the user's pairing survives a run that never started.
    if (!a.RDB || !ImportLists::pairingRuns(importFile, DataList))
        return;
    ImportRun(*a.RDB, *this).ImportRecords(setup());
    // Clears the pairing however the run ended, so another run needs its columns paired again.
    ResetFieldList();
}

void Import::ChangeDataPass()
{
    App& a = app();
    if (!a.RDB || !ImportLists::pairingRuns(importFile, DataList))
        return;
    ImportRun(*a.RDB, *this).ChangeData(setup());
    ResetFieldList();
}

void Import::AddLog(const QString& text)
{
    ImportLists::addLog(ImportLog, m_log, text);
}

// Puts the newest line first: with "A" and a carriage return in the log, adding "B" gives B,
// return, A, return. The whole text is then shown anew, as the insertion is at the top.
void Import::addPictureLine(const QString& line)
{
    m_log = line + QChar(13) + m_log;
    showLog();
    // Paints now instead of waiting for the event loop, so lines appear while a long picture
    // import is still working.
    ImportLog->repaint();
}

void Import::showLog()
{
    // Works on a copy, so logText() keeps its carriage returns.
    QString shown = m_log;
    shown.replace(QChar(13), QChar('\n'));
    ImportLog->setPlainText(shown);
}

void Import::setRecordNumber(const QString& number)
{
    RecordNumber->setText(number);
    RecordNumber->repaint();
}

// Undoes the menuOff() of instance() before the base class handles the close; without MenuOn() the
// menus would stay off after the window is gone.
void Import::closeEvent(QCloseEvent* event)
{
    App& a = app();
    a.ShowSchool();
    a.MenuOn();
    QWidget::closeEvent(event);
}
