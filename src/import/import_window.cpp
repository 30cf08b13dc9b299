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

using ImportRules::Names;

namespace {

QPointer<Import> g_window;

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top, int width)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(left, top, width, 24);
    return b;
}

SortableListbox* list(QWidget* parent, const char* name, int columns)
{
    auto* l = new SortableListbox(parent);
    l->setObjectName(QLatin1String(name));
    l->setColumnCount(columns);
    l->setHasHeading(false);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->numberSortOnFirstHeading = false;
    return l;
}

}  // namespace

Import& Import::instance()
{
    if (!g_window) {
        g_window = new Import;
        Code::CenterStage(g_window);
        g_window->ResetFieldList();
        app().FamID = QStringLiteral("0");
        app().menuOff();
        g_window->show();
    }
    return *g_window;
}

bool Import::exists()
{
    return !g_window.isNull();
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
    struct Code {
        QLabel** label;
        const char* labelName;
        const char* caption;
        QLineEdit** field;
        const char* fieldName;
        int column;
        int row;
    };
    const Code codes[] = {{&StaticText2, "StaticText2", "Free", &ImpFree, "ImpFree", 0, 0},
                          {&StaticText4, "StaticText4", "Reduced", &ImpReduced, "ImpReduced", 0, 1},
                          {&StaticText12, "StaticText12", "R2", &ImpR2, "ImpR2", 0, 2},
                          {&StaticText6, "StaticText6", "P1", &ImpP1, "ImpP1", 1, 0},
                          {&StaticText7, "StaticText7", "P2", &ImpP2, "ImpP2", 1, 1},
                          {&StaticText8, "StaticText8", "P3", &ImpP3, "ImpP3", 1, 2},
                          {&StaticText5, "StaticText5", "Adult", &ImpAdult, "ImpAdult", 1, 3}};
    for (const Code& c : codes) {
        const int left = 495 + c.column * 128;
        const int top = 66 + c.row * 26;
        *c.label = new QLabel(QLatin1String(c.caption), this);
        (*c.label)->setObjectName(QLatin1String(c.labelName));
        (*c.label)->setGeometry(left, top, 58, 20);
        *c.field = new QLineEdit(this);
        (*c.field)->setObjectName(QLatin1String(c.fieldName));
        (*c.field)->setGeometry(left + 58, top, 64, 20);
    }
    setTabOrder(ImpFree, ImpReduced);
    setTabOrder(ImpReduced, ImpR2);
    setTabOrder(ImpR2, ImpP1);
    setTabOrder(ImpP1, ImpP2);
    setTabOrder(ImpP2, ImpP3);
    setTabOrder(ImpP3, ImpAdult);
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
    CheckImport();
}

void Import::GetDataList()
{
    const QString file = ImportLists::chooseImportFile();
    if (file.isEmpty())
        return;
    const auto cells = ImportLists::firstLineFields(file);
    if (!cells) {
        app().ui().beep();
        return;
    }
    if (cells->size() > 1) {
        for (const QString& c : *cells)
            DataList->AddRow({c, QString()});
    }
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

ImportSetup Import::setup() const
{
    ImportSetup s;
    s.mode = QStringLiteral("IMPORT");
    s.file = importFile;
    s.pairedNames = ImportLists::pairedNames(DataList);
    s.names = Names::Window;
    s.status.compare = CompareStatus->isChecked();
    s.status.words = {ImpFree->text(), ImpReduced->text(), ImpR2->text(), ImpP1->text(),
                      ImpP2->text(),   ImpP3->text(),      ImpAdult->text()};
    return s;
}

void Import::ImportRecords()
{
    App& a = app();
    if (!a.RDB)
        return;
    ImportRun(*a.RDB, *this).ImportRecords(setup());
    ResetFieldList();
}

void Import::ChangeDataPass()
{
    App& a = app();
    if (!a.RDB)
        return;
    ImportRun(*a.RDB, *this).ChangeData(setup());
    ResetFieldList();
}

void Import::AddLog(const QString& text)
{
    m_log += text + QChar(13);
    QString shown = text + QChar(13);
    shown.replace(QChar(13), QChar('\n'));
    ImportLog->moveCursor(QTextCursor::End);
    ImportLog->insertPlainText(shown);
}

void Import::addPictureLine(const QString& line)
{
    m_log = line + QChar(13) + m_log;
    showLog();
    ImportLog->repaint();
}

void Import::showLog()
{
    QString shown = m_log;
    shown.replace(QChar(13), QChar('\n'));
    ImportLog->setPlainText(shown);
}

void Import::setRecordNumber(const QString& number)
{
    RecordNumber->setText(number);
    RecordNumber->repaint();
}

void Import::closeEvent(QCloseEvent* event)
{
    App& a = app();
    a.ShowSchool();
    a.MenuOn();
    QWidget::closeEvent(event);
}
