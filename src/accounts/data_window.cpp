/*
 * Runs the window in which accounts are entered, called up, changed and deleted. A record goes
 * from the store into the shared App buffer and through FillFields into the boxes; formValues and
 * UnloadFields take it back out for a save. m_loaded keeps what the form and the store held at the
 * load, and saving and deleting compare against it to notice changes made elsewhere. The caption
 * on SaveNew decides whether a press adds or updates. Rows of the list can carry the account's
 * lasting key, by which a renumbered account is still found.
 */
#include "accounts/data_window.h"

#include "accounts/account_form.h"
#include "accounts/changed_elsewhere.h"
#include "app/app.h"
#include "app/date_check.h"
#include "app/money.h"
#include "app/text_check.h"
#include "main_window/menu_bar_gui.h"
#include "applications/application_info_window.h"
#include "email/email_recipients.h"
#include "email/email_wizard_window.h"
#include "email/single_email_window.h"
#include "store/account_forms.h"
#include "store/field_captions.h"
#include "store/account_support.h"
#include "store/vrn.h"
#include "ui/window_controls_gui.h"
#include "ui/letter_templates_gui.h"
#include "ui/calendar_selector_widget.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/sortable_listbox_widget.h"
#include "ui/window_place_gui.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QUrl>

namespace {

// The window deletes itself when it is closed, and a QPointer turns null by itself at that moment.
// So exists() is right after a close and instance() builds a new window, without any code here
// resetting the pointer.
QPointer<Data> g_dataWindow;

const QColor kRequiredBlue(0, 51, 255);
const QColor kValueBrown(41, 26, 16);
const QColor kViewPurple(86, 54, 108);
const QColor kModeGreen(73, 90, 0);
const QColor kMarkedRed(153, 0, 0);

// These captions steer the program as well as label the button: SaveNew_Action compares the
// button's text with kAddNewCaption to choose between adding and updating. Setting the button to
// any other text would send a new account down the update path.
const QString kAddNewCaption = QStringLiteral("Add New Record");
const QString kSaveCaption = QStringLiteral("Save Current Record");
const QString kApplicationInfo = QStringLiteral("Application Info");
// The notes hold at most this many characters.
constexpr int kNotesLength = 200;

using WindowControls::systemFont;

template <typename W>
W* dataPlace(QWidget* parent, const char* name, int left, int top, int width, int height, int fontSize = 0)
{
    W* w = WindowControls::place<W>(parent, name, left, top, width, height);
    w->setFont(systemFont(fontSize));
    return w;
}

// Both roles are set because a label draws its text with WindowText and an edit field with Text,
// so one helper serves either kind.
void colour(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

// A field's caption, from the one list the restore's question and the form's questions read too.
QString fieldCaption(const char* column)
{
    // A column the map does not hold gives an empty caption, so a misspelt name here shows up as a
    // label without text.
    return FieldCaptions::account().value(QLatin1String(column));
}

QLabel* caption(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                bool required = false)
{
    auto* l = dataPlace<QLabel>(parent, name, left, top, width, 20);
    l->setText(text);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (required) {
        l->setFont(systemFont(0, true));
        colour(l, kRequiredBlue);
    }
    return l;
}

// A limit of 0 leaves QLineEdit's own maximum of 32767 in force. SaveNew_Action reads these limits
// back through maxLength() to tell whether a box has cut a stored text, so a changed limit is
// followed there by itself.
QLineEdit* field(QWidget* parent, const char* name, int left, int top, int width, int limit = 0)
{
    auto* e = dataPlace<QLineEdit>(parent, name, left, top, width, 22);
    if (limit > 0)
        e->setMaxLength(limit);
    return e;
}

QLabel* value(QWidget* parent, const char* name, int left, int top, int width, bool right = false)
{
    auto* l = dataPlace<QLabel>(parent, name, left, top, width, 18);
    colour(l, kValueBrown);
    if (right)
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QPushButton* bevel(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height,
                   int fontSize = 0)
{
    auto* b = dataPlace<QPushButton>(parent, name, left, top, width, height, fontSize);
    b->setText(text);
    b->setAutoDefault(false);
    return b;
}

// The new menu is handed back through the last parameter, still empty; Open and PopulateTeacher
// fill it. It is a child of the button and goes with it, so the caller must not delete it.
QToolButton* menuButton(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                        QMenu** menu)
{
    auto* b = dataPlace<QToolButton>(parent, name, left, top, width, 22);
    b->setText(text);
    b->setPopupMode(QToolButton::InstantPopup);
    *menu = new QMenu(b);
    b->setMenu(*menu);
    return b;
}

// The photo: shows its picture at the picture's own size from the top-left corner, cut off at the
// edges, and takes dropped pictures and picture files.
class PhotoCanvas : public QLabel {
public:
    explicit PhotoCanvas(QWidget* parent, std::function<void(const QImage&)> dropped)
        : QLabel(parent), m_dropped(std::move(dropped))
    {
        setAcceptDrops(true);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // Judges by the suffix alone, in any letter case, and takes local files only: "photo.JPG"
    // passes, a picture's web address does not. The content is not looked at here, so a file that
    // cannot be read as a picture reaches the callback as a null image.
    static bool acceptedFile(const QUrl& url)
    {
        static const QStringList kinds{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"),
                                       QStringLiteral("gif")};
        return url.isLocalFile() && kinds.contains(QFileInfo(url.toLocalFile()).suffix().toLower());
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        const QMimeData* m = e->mimeData();
        if (m->hasImage() || (m->hasUrls() && !m->urls().isEmpty() && acceptedFile(m->urls().first())))
            e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override
    {
        const QMimeData* m = e->mimeData();
        // Picture data goes before file names when a drop carries both. Of several files only the
        // first is looked at, by the same test that let the drag enter.
        if (m->hasImage())
            m_dropped(qvariant_cast<QImage>(m->imageData()));
        else if (m->hasUrls() && !m->urls().isEmpty() && acceptedFile(m->urls().first()))
            m_dropped(QImage(m->urls().first().toLocalFile()));
        else
            return;
        e->acceptProposedAction();
    }

private:
    std::function<void(const QImage&)> m_dropped;
};

// The account list as a row sink of the store: hidden while it fills, sorted after in the list's
// order (last name, first name, ID), the same after every fill.
class AccountRows : public RowSink {
public:
    explicit AccountRows(SortableListbox* list) : m_list(list) {}
    void clear() override { m_list->DeleteAllRows(); }
    void addRow(const QStringList& cells) override { m_list->AddRow(cells); }
    // AddRow returns the place of the new row, which SetRowKey needs. ListAccounts_DoubleClick
    // later finds the account by this key, even when its number has changed since the fill.
    void addKeyedRow(const QStringList& cells, qint64 key) override { m_list->SetRowKey(m_list->AddRow(cells), key); }
    int rowCount() const override { return m_list->ListCount(); }
    // Every beginFill needs its endFill: without it the list would stay unpainted.
    void beginFill() override { m_list->setUpdatesEnabled(false); }
    void endFill() override { m_list->setUpdatesEnabled(true); }
    // The column asked for is ignored. Whatever order the statement used, the rows end in
    // AccountForm::listOrder, and insertPosition depends on that when a single row is added later.
    void sortByColumn(int) override { m_list->SortBy(AccountForm::listOrder); }

private:
    SortableListbox* m_list;
};

}  // namespace

// Creates and shows the window on the first call, and again on the first call after it was closed.
// Code that must not open it as a side effect asks exists() first.
Data& Data::instance()
{
    if (!g_dataWindow) {
        g_dataWindow = new Data;
        g_dataWindow->show();
    }
    return *g_dataWindow;
}

bool Data::exists()
{
    return !g_dataWindow.isNull();
}

// The size is set before the controls are built, and their fixed places are meant for it: the
// account list, the control furthest to the right, ends at 621 + 277 = 898 of 907 across and at 34
// + 606 = 640 of 651 down.
Data::Data() : ElasticWindow(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // While it is in front the commands that must wait stay off at every refresh of the menus.
    setProperty(Menu::KeepsCommandsOff, true);
    setWindowTitle(QStringLiteral("Account Manager"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    resize(907, 651);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    CreateControls();
}

Data::~Data() = default;

// Builds the controls and wires them, once per window: a second run would double the connections
// and the entries of m_returnFields. What depends on the settings or the store, such as the class,
// status and track menus, stays empty until Open.
void Data::CreateControls()
{
    // ---- Header and list ----
    Mode = dataPlace<QLabel>(this, "Mode", 10, 6, 323, 26);
    Mode->setFont(QFont(QStringLiteral("Helvetica"), 18, QFont::Bold));
    colour(Mode, kModeGreen);
    Separator1 = dataPlace<QLabel>(this, "Separator1", 6, 34, 415, 2);
    Separator1->setFrameShape(QFrame::HLine);
    View = dataPlace<QLabel>(this, "View", 700, 6, 198, 20);
    View->setFont(systemFont(0, true));
    View->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    colour(View, kViewPurple);
    Srch = bevel(this, "Srch", QStringLiteral("Last"), 426, 6, 50, 22);
    Srch->setCheckable(true);
    FindName = field(this, "FindName", 480, 6, 136, 0);
    FindName->installEventFilter(this);
    ListAccounts = dataPlace<SortableListbox>(this, "ListAccounts", 621, 34, 277, 606, 10);
    ListAccounts->setColumnCount(3);
    ListAccounts->setHeadings({QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")});
    ListAccounts->setColumnWidths(QStringLiteral("25%,40%,35%"));
    ListAccounts->header()->setSectionResizeMode(QHeaderView::Fixed);
    ListAccounts->setSelectionMode(QAbstractItemView::SingleSelection);
    ListAccounts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(ListAccounts, &QTreeWidget::itemDoubleClicked, this, [this] { ListAccounts_DoubleClick(); });

    // ---- Account fields ----
    StaticText1 = caption(this, "StaticText1", fieldCaption("ID"), 6, 44, 80, true);
    ID = field(this, "ID", 90, 44, 90);
    // An account ID is digits only.
    ID->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ID));
    StaticText24 = caption(this, "StaticText24", fieldCaption("Pin"), 184, 44, 50);
    PIN = field(this, "PIN", 238, 44, 92);
    StaticText3 = caption(this, "StaticText3", fieldCaption("Last"), 6, 70, 80, true);
    Last = field(this, "Last", 90, 70, 240, 15);
    StaticText4 = caption(this, "StaticText4", fieldCaption("First"), 6, 96, 80, true);
    First = field(this, "First", 90, 96, 240, 15);
    StaticText5 = caption(this, "StaticText5", fieldCaption("Teacher"), 6, 122, 80, true);
    Teacher = dataPlace<QComboBox>(this, "Teacher", 90, 122, 132, 22);
    Teacher->setEditable(true);
    TrackLabel1 = caption(this, "TrackLabel1", fieldCaption("Grade"), 224, 122, 42);
    Grade = dataPlace<QComboBox>(this, "Grade", 270, 122, 60, 22);
    Grade->setEditable(true);
    // The lists offer the classes and grades in use, and a new one can be typed: what is typed is
    // stored as typed, never completed to the first entry that starts with it ("3" is not "3E",
    // a new teacher "Lee" is not "Leeds"), nor added to the list.
    for (QComboBox* box : {Teacher, Grade}) {
        box->setCompleter(nullptr);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setDuplicatesEnabled(true);
    }
    StatusLabel = caption(this, "StatusLabel", fieldCaption("Status"), 6, 148, 80, true);
    // Two characters are enough for the longest accepted codes, such as R2, P1 and AG.
    Status = field(this, "Status", 90, 148, 36, 2);
    Status->installEventFilter(this);
    StaticStatus = dataPlace<QLabel>(this, "StaticStatus", 130, 148, 68, 20);
    BtnApplicaiton = bevel(this, "BtnApplicaiton", QStringLiteral("Applicaiton Info"), 200, 148, 130, 22);
    BtnApplicaiton->setToolTip(QStringLiteral("You must save a new account before entering application information."));
    TrackLabel = caption(this, "TrackLabel", fieldCaption("Track"), 6, 174, 80);
    Track = field(this, "Track", 90, 174, 36, 2);
    Track->installEventFilter(this);
    StaticTrack = dataPlace<QLabel>(this, "StaticTrack", 130, 174, 150, 20);
    StaticText22 = caption(this, "StaticText22", fieldCaption("FamilyID"), 6, 200, 80);
    EFFamilyID = field(this, "EFFamilyID", 90, 200, 90, 14);
    Siblings = dataPlace<QComboBox>(this, "Siblings", 184, 200, 236, 22);
    Siblings->addItem(QStringLiteral("...Siblings"));
    StaticText2 = caption(this, "StaticText2", fieldCaption("Phone"), 6, 226, 80);
    Phone = field(this, "Phone", 90, 226, 130, 14);
    StaticText23 = caption(this, "StaticText23", fieldCaption("Email"), 6, 252, 80);
    email = field(this, "email", 90, 252, 330);
    StaticText7 = caption(this, "StaticText7", fieldCaption("Address"), 6, 278, 80);
    Address = field(this, "Address", 90, 278, 330, 30);
    StaticText8 = caption(this, "StaticText8", fieldCaption("City"), 6, 304, 80);
    City = field(this, "City", 90, 304, 150, 15);
    StaticText9 = caption(this, "StaticText9", fieldCaption("State"), 242, 304, 24);
    ST = field(this, "ST", 270, 304, 36, 2);
    StaticText10 = caption(this, "StaticText10", fieldCaption("Zip"), 308, 304, 30);
    Zip = field(this, "Zip", 342, 304, 78, 5);

    // ---- Photo ----
    APicture = new PhotoCanvas(this, [this](const QImage& p) { APicture_DropObject(p); });
    APicture->setObjectName(QStringLiteral("APicture"));
    APicture->setGeometry(336, 40, 75, 85);
    GetPicture = bevel(this, "GetPicture", QStringLiteral("Get Picture"), 334, 128, 86, 18, 10);
    ClearPic = bevel(this, "ClearPic", QStringLiteral("Clear Picture"), 334, 148, 86, 18, 10);

    // ---- Money and counts ----
    GroupBox1 = dataPlace<QGroupBox>(this, "GroupBox1", 6, 332, 415, 110);
    GroupBox1->setTitle(QStringLiteral("Money and Counts"));
    StaticText19 = caption(GroupBox1, "StaticText19", fieldCaption("Balance"), 4, 20, 100);
    Balance = value(GroupBox1, "Balance", 108, 21, 70);
    Last_Transaction_Date = value(GroupBox1, "Last_Transaction_Date", 180, 21, 100);
    StaticText121 = caption(GroupBox1, "StaticText121", QStringLiteral("Family Bal."), 284, 20, 64);
    FamBal = value(GroupBox1, "FamBal", 340, 21, 70, true);
    StaticText12 = caption(GroupBox1, "StaticText12", fieldCaption("Last_Deposit"), 4, 40, 100);
    Last_Deposit = value(GroupBox1, "Last_Deposit", 108, 41, 70);
    Last_Deposit_Date = value(GroupBox1, "Last_Deposit_Date", 180, 41, 100);
    StaticText13 = caption(GroupBox1, "StaticText13", fieldCaption("Deposit_Total"), 4, 60, 100);
    Deposit_Total = value(GroupBox1, "Deposit_Total", 108, 61, 70);
    StaticText14 = caption(GroupBox1, "StaticText14", fieldCaption("Lunches"), 4, 80, 60);
    Lunches = value(GroupBox1, "Lunches", 68, 81, 40);
    StaticText16 = caption(GroupBox1, "StaticText16", fieldCaption("Milks"), 110, 80, 40);
    Milks = value(GroupBox1, "Milks", 154, 81, 40);
    StaticText15 = caption(GroupBox1, "StaticText15", fieldCaption("Breakfasts"), 196, 80, 66);
    Breakfasts = value(GroupBox1, "Breakfasts", 266, 81, 30);
    StaticText17 = caption(GroupBox1, "StaticText17", fieldCaption("Snacks"), 296, 60, 44);
    Snacks = value(GroupBox1, "Snacks", 344, 61, 30);
    StaticText18 = caption(GroupBox1, "StaticText18", fieldCaption("Ala_Carte"), 344, 40, 66);
    Ala_Carte = value(GroupBox1, "Ala_Carte", 340, 81, 70, true);

    Label1 = caption(this, "Label1", fieldCaption("Note"), 6, 446, 40);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    EFNotes = dataPlace<QPlainTextEdit>(this, "EFNotes", 6, 466, 415, 60);
    EFNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    EFNotes->setToolTip(QStringLiteral("Allergies, activity restrictions, and other notes can be kept here."));
    EFNotes->setTabChangesFocus(true);
    connect(EFNotes, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText fires textChanged again from inside this handler. The inner call finds 200
        // characters and does nothing, so it ends there. A pasted text of 250 characters keeps its
        // first 200, and the cursor is moved to the end because setPlainText puts it at the start.
        // A stored note is cut in the same way when FillFields shows it, which SaveNew_Action
        // allows for.
        const QString text = EFNotes->toPlainText();
        if (text.size() > kNotesLength) {
            EFNotes->setPlainText(text.left(kNotesLength));
            EFNotes->moveCursor(QTextCursor::End);
        }
    });

    GroupBox3 = dataPlace<QGroupBox>(this, "GroupBox3", 6, 530, 415, 46, 12);
    GroupBox3->setTitle(fieldCaption("Block_Activity"));
    Block_Lunch = dataPlace<QCheckBox>(GroupBox3, "Block_Lunch", 10, 20, 80, 20);
    Block_Lunch->setText(QStringLiteral("Lunch"));
    Block_Breakfast = dataPlace<QCheckBox>(GroupBox3, "Block_Breakfast", 100, 20, 90, 20);
    Block_Breakfast->setText(QStringLiteral("Breakfast"));
    Block_Ala = dataPlace<QCheckBox>(GroupBox3, "Block_Ala", 200, 20, 100, 20);
    Block_Ala->setText(QStringLiteral("A la Carte"));
    Block_Milk = dataPlace<QCheckBox>(GroupBox3, "Block_Milk", 310, 20, 80, 20);
    Block_Milk->setText(QStringLiteral("Milk"));

    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(8, 590, 19, 19);
    Delete = bevel(this, "Delete", QStringLiteral("Delete Record"), 40, 588, 100, 22, 10);
    PrintWindow = bevel(this, "PrintWindow", QStringLiteral("Print Window"), 150, 588, 100, 22, 10);
    PrintWindow->hide();
    EmailBtn = bevel(this, "EmailBtn", QStringLiteral("Email"), 260, 588, 80, 22, 10);

    // ---- Middle column ----
    ShowAll = bevel(this, "ShowAll", QStringLiteral("Show All"), 430, 40, 186, 24);
    ShowClass = menuButton(this, "ShowClass", QStringLiteral("...in Class"), 430, 68, 91, &m_classMenu);
    ShowStatus = menuButton(this, "ShowStatus", QStringLiteral("...Status"), 525, 68, 91, &m_statusMenu);
    BevelButton5 = menuButton(this, "BevelButton5", QStringLiteral("...in Track"), 430, 94, 91, &m_trackMenu);
    ShowGrade = menuButton(this, "ShowGrade", QStringLiteral("...Grade"), 525, 94, 91, &m_gradeMenu);
    StaticText241 = dataPlace<QLabel>(this, "StaticText241", 430, 130, 186, 20);
    StaticText241->setText(QStringLiteral("Email Wizard"));
    LetterPop = dataPlace<QComboBox>(this, "LetterPop", 430, 150, 186, 22);
    LetterPop->addItem(QStringLiteral("Select a template"));
    Label2 = dataPlace<QLabel>(this, "Label2", 430, 180, 186, 20);
    Label2->setText(QStringLiteral("Letter Writer"));
    LetterPop1 = dataPlace<QComboBox>(this, "LetterPop1", 430, 200, 186, 22);
    LetterPop1->addItem(QStringLiteral("Select a template"));
    EnrollmentDate = dataPlace<CalendarSelector>(this, "EnrollmentDate", 428, 240, 188, 60);
    BirthDate = dataPlace<CalendarSelector>(this, "BirthDate", 428, 304, 188, 60);
    BirthDate->hide();
    ClearNew = bevel(this, "ClearNew", QStringLiteral("Clear Record"), 440, 520, 163, 27);
    ClearNew->setFont(QFont(QStringLiteral("Helvetica"), 12));
    SaveNew = bevel(this, "SaveNew", kAddNewCaption, 440, 552, 163, 27, 12);
    SaveNew->setDefault(true);
    // Hidden until TurnOnEntry shows it. eventFilter checks that it is visible before Return may
    // click it.
    SaveNew->hide();
    // Within reach under the save button, so that a run of new accounts can keep their common data.
    CommonData = dataPlace<QCheckBox>(this, "CommonData", 440, 588, 176, 22);
    CommonData->setText(QStringLiteral("Remember Common Data"));
    CommonData->hide();

    // Tab follows the order in which a new account is typed, not the places on the screen: PIN
    // stands beside ID but comes last.
    setTabOrder(ID, Last);
    setTabOrder(Last, First);
    setTabOrder(First, Teacher);
    setTabOrder(Teacher, Status);
    setTabOrder(Status, Track);
    setTabOrder(Track, EFFamilyID);
    setTabOrder(EFFamilyID, Phone);
    setTabOrder(Phone, email);
    setTabOrder(email, Address);
    setTabOrder(Address, City);
    setTabOrder(City, ST);
    setTabOrder(ST, Zip);
    setTabOrder(Zip, PIN);

    connect(ClearNew, &QPushButton::clicked, this, [this] { ClearNew_Action(); });
    connect(SaveNew, &QPushButton::clicked, this, [this] { SaveNew_Action(); });
    // Return in a field of the account presses the default button, Add New Record or Save Current
    // Record, as in the family manager.
    // The class and grade boxes keep the focus themselves and hand keys to their line edits by a
    // direct call that no filter sees: their keys are taken on the boxes, before the boxes see
    // them, so that they do not put a list entry in place of what was typed.
    for (QWidget* e : std::initializer_list<QWidget*>{ID, PIN, Last, First, Teacher, Grade, Status, Track, EFFamilyID,
                                                      Phone, email, Address, City, ST, Zip}) {
        // Status and Track already have this filter. Qt moves a filter that is installed again to
        // the front instead of calling it twice, so their events still arrive here once.
        e->installEventFilter(this);
        m_returnFields << e;
    }
    connect(Delete, &QPushButton::clicked, this, [this] { Delete_Action(); });
    connect(GetPicture, &QPushButton::clicked, this, [this] { GetPicture_Action(); });
    connect(ClearPic, &QPushButton::clicked, this, [this] { ClearPic_Action(); });
    connect(EmailBtn, &QPushButton::clicked, this, [this] { EmailBtn_Action(); });
    connect(BtnApplicaiton, &QPushButton::clicked, this, [this] { BtnApplicaiton_Action(); });
    connect(ShowAll, &QPushButton::clicked, this, [this] { ShowAll_Action(); });
    connect(Srch, &QPushButton::clicked, this, [this] { Srch_Action(); });
    // currentIndexChanged also fires when code fills or resets the box, so the Siblings code sets
    // m_siblingsFilling around its own changes. The two letter boxes use activated, which fires
    // only on a choice by the user, and need no such flag.
    connect(Siblings, &QComboBox::currentIndexChanged, this, [this] { Siblings_Change(); });
    connect(LetterPop, &QComboBox::activated, this, [this] { LetterPop_Change(); });
    connect(LetterPop1, &QComboBox::activated, this, [this] { LetterPop1_Change(); });
}

// ---------------------------------------------------------------------------------------------
// Opening, closing, modes
// ---------------------------------------------------------------------------------------------

void Data::Open()
{
    // Makes the window ready for work: place, menus, entry mode, then the list. The menus come
    // first because they need only the settings held in App. When the store is not open, the
    // method stops after them, with a message, before entry mode is set and before any statement
    // is run.
    App& a = app();
    Code::CenterStage(this);
    // With trackYesNo set, the Track label looks like the labels of the required fields. ShowTrack
    // goes by the same setting: it sends the user back to an unknown track instead of clearing it.
    if (a.trackYesNo) {
        TrackLabel->setFont(StatusLabel->font());
        colour(TrackLabel, kRequiredBlue);
    }
    a.trans = QStringLiteral("Data");
    a.menuOff();
    WindowPlaces::restore(this, a.WndDataL, a.WndDataT);
    EnrollmentDate->Title->setText(fieldCaption("EnrollmentDate"));
    BirthDate->Title->setText(fieldCaption("BirthDate"));
    PopulateTeacher();
    m_statusMenu->clear();
    // Each action keeps its own copy of i, the position in statusChoices(). A capture by reference
    // would leave the actions pointing at a loop variable that is gone.
    for (int i = 0; i < AccountForm::statusChoices().size(); ++i)
        m_statusMenu->addAction(AccountForm::statusChoices()[i].caption, this, [this, i] { ShowStatus_Action(i); });
    m_trackMenu->clear();
    // m_trackNumbers runs parallel to the menu's items. The action receives a position, and
    // unnamed tracks are left out of the menu, so position 2 may well be track 3; the two must be
    // cleared and filled together.
    m_trackNumbers.clear();
    const auto tracks = AccountForm::trackChoices(a.Tracks);
    for (int i = 0; i < tracks.size(); ++i) {
        m_trackNumbers << tracks[i].track;
        m_trackMenu->addAction(tracks[i].caption, this, [this, i] { BevelButton5_Action(i); });
    }
    LetterPop_Open();
    LetterPop1_Open();
    if (!a.RDB || !a.RDB->isOpen()) {
        a.ui().message(QStringLiteral("The RDB module was shutdown early"));
        return;
    }
    // Decides only whether there is a list to fill: an empty table gives a beep and a blank form.
    // IDs of 0 and below are left out, here and in the fill.
    const int count = a.RDB->CountStudentCursor(QStringLiteral("Select rowid,  ID FROM Students WHERE ID > 0 ORDER BY Last"));
    if (count == 0) {
        a.ui().beep();
        TurnOnEntry();
    } else {
        TurnOnEntry();
        fill(QStringLiteral("Select rowid,  Id, Last, First FROM Students WHERE Id > 0 ORDER BY Last"));
    }
    FindName->setFocus();
}

void Data::closeEvent(QCloseEvent* event)
{
    // Gives back what Open took: the commands Open turned off come on again and trans is emptied.
    // The place is saved first, while the window still stands where the user left it. The base
    // class comes last, because it lets the close go on and with it the deletion of the window.
    App& a = app();
    WindowPlaces::save(this, a.WndDataL, a.WndDataT);
    a.WhichWindow = 0;
    a.ShowSchool();
    a.MenuOn();
    a.trans.clear();
    ElasticWindow::closeEvent(event);
}

bool Data::event(QEvent* e)
{
    // The menus are refreshed whenever the window comes to the front: keep the commands off.
    if (e->type() == QEvent::WindowActivate && isVisible())
        app().menuOff();
    return ElasticWindow::event(e);
}

// Puts the window into entry mode with an empty form. TurnOffBrowse sets the caption that makes
// the next save an add, and ClearData empties m_loaded, so that no key or compared text of the
// account shown before can reach the new one. With Remember Common Data checked, class, status,
// track and town stay in the form.
void Data::TurnOnEntry()
{
    ClearNew->show();
    SaveNew->show();
    CommonData->show();
    TurnOffBrowse();
    ClearData();
    ID->setReadOnly(false);
    Mode->setText(QStringLiteral("Data Entry Mode"));
}

void Data::TurnOffBrowse()
{
    Delete->hide();
    SaveNew->setText(kAddNewCaption);
}

// Puts the window into browse mode: Delete appears and the button's caption makes a press update
// the account loaded. The form is emptied here, so the caller has to fill it afterwards, or go
// back through TurnOnEntry when its account cannot be read.
void Data::TurnOnBrowse()
{
    ShowAll->show();
    Delete->show();
    CommonData->hide();
    TurnOffEntry();
    Mode->setText(QStringLiteral("Browse Mode"));
    ClearData();
}

void Data::TurnOffEntry()
{
    SaveNew->setText(kSaveCaption);
}

// Also leaves browse mode: the account on show is put away, neither saved nor deleted, and the
// next press of the save button adds a new one.
void Data::ClearNew_Action()
{
    ClearData();
    TurnOnEntry();
}

// Empties the boxes, m_loaded and the chosen picture together and has the buffer cleared, so that
// nothing of one account is compared with or saved into the next. Callers that still need the
// boxes, as InsertNewItem does for the list row, must run first. Remember Common Data keeps Zip,
// ST, City, Track, class and status with their shown names; the grade is cleared either way.
void Data::ClearData()
{
    Block_Lunch->setChecked(false);
    BtnApplicaiton->setText(kApplicationInfo);
    Block_Breakfast->setChecked(false);
    Block_Ala->setChecked(false);
    Block_Milk->setChecked(false);
    for (QLabel* l : {Ala_Carte, Snacks, Breakfasts, Lunches, Milks, Deposit_Total, Last_Deposit, Last_Deposit_Date,
                      Last_Transaction_Date, Balance})
        l->clear();
    Address->clear();
    EFFamilyID->clear();
    if (!CommonData->isChecked()) {
        Zip->clear();
        ST->clear();
        City->clear();
        StaticTrack->clear();
        StaticStatus->clear();
        Track->clear();
        Teacher->setCurrentIndex(-1);
        Teacher->setEditText(QString());
        Status->clear();
    }
    for (QLineEdit* e : {Phone, Last, First, email, PIN, ID})
        e->clear();
    Grade->setCurrentIndex(-1);
    Grade->setEditText(QString());
    setBackdrop(QImage());
    CurrentImage.clear();
    EFNotes->clear();
    app().ClearVariables();
    m_loaded = {};
    ID->setReadOnly(false);
    FamBal->clear();
    // Clearing the box changes its current item, which calls Siblings_Change. The flag keeps that
    // from being taken for a choice by the user.
    m_siblingsFilling = true;
    Siblings->clear();
    m_siblingsFilling = false;
    Siblings->hide();
    EnrollmentDate->Clear();
    BirthDate->Clear();
}

// ---------------------------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------------------------

void Data::fill(const QString& statement, const QVector<QVariant>& values)
{
    // The store writes the rows through this sink straight into ListAccounts. When it returns no
    // count, the caption above the list keeps its former text.
    AccountRows rows(ListAccounts);
    if (const auto shown = app().RDB->DisplayData(statement, values, rows))
        View->setText(VRN::RecordsShowing(*shown));
}

// Calls up the account of the row double-clicked. A row with a key is looked up by key for its
// present number, then read by that number; a row without one goes by the listed number. The form
// is already in browse mode and empty by then, so each look-up that fails goes back through
// TurnOnEntry, and FillFields is reached only with the right account in the buffer.
void Data::ListAccounts_DoubleClick()
{
    App& a = app();
    TurnOnBrowse();
    ClickedRow = ListAccounts->ListIndex();
    if (ClickedRow < 0) {
        a.ui().beep();
        return;
    }
    // The row's account, known by its lasting key: another station may have renumbered it, or
    // given its number to another child, since the list was filled.
    const QString listed = ListAccounts->Cell(ClickedRow, 0);
    const qint64 key = ListAccounts->RowKey(ClickedRow);
    QString told;
    // Counted before the first read. A higher count afterwards means the user was told of a lost
    // server in between, so a second message about a missing account would mislead.
    const int lossesTold = a.lostNoticesSaid();
    if (key > 0) {
        // Two reads, since the first goes by the key and the second by the number it yields.
        // Between them the number could pass to another account, so the key of what was read is
        // compared once more before the form shows it.
        const QString number = a.RDB->GetRecordByKey(key) ? a.ID : QString();
        // With its photo, under the number it has now; still the same account.
        if (number.isEmpty() || !a.RDB->GetSingleRecord(number) || a.AccountKey != QString::number(key)) {
            // A read cut by a lost server was told so: the account is not gone.
            if (a.ending() || a.lostNoticesSaid() != lossesTold) {
                app().ClearVariables();
                TurnOnEntry();
                return;
            }
            // Asks what became of the row's account, to give the reason. When PassedOver has
            // nothing to say, or is not asked, the plain sentence below takes its place, so why is
            // never empty when its first letter is changed.
            const VRN::ListedNow now =
                a.RDB->ListedRecordNow(false, key, AccountSupport::accountNumber(listed).value_or(0));
            QString why = now.result == VRN::FormSaved::Saved ? QString() : VRN::PassedOver(false, listed, now);
            if (why.isEmpty())
                why = QStringLiteral("account ") + listed + QStringLiteral(" is no longer in the data file");
            // The reason is worded for the middle of a sentence. Here it opens one: "account 120
            // is no longer in the data file" becomes "Account 120 is no longer in the data file;
            // nothing was called up."
            why[0] = why[0].toUpper();
            app().ClearVariables();
            TurnOnEntry();
            a.ui().beep();
            a.ui().beep();
            a.ui().message(why + QStringLiteral("; nothing was called up."));
            return;
        }
        // The row is put right on the spot: listed as 120 and now 345, it shows 345 from here on.
        // The message is kept in told until the form is filled, so that the user reads it with the
        // account in view.
        if (number != listed) {
            ListAccounts->SetCell(ClickedRow, 0, number);
            told = VRN::NowNumbered(QStringLiteral("account"), listed, number,
                                    QStringLiteral("it is called up under its number now."));
        }
    } else if (!a.RDB->GetSingleRecord(listed)) {
        // An account deleted at another station since the list was filled: the store has beeped;
        // the buffer still holds pieces of the account shown before, which must not appear as
        // this one.
        TurnOnEntry();
        return;
    }
    // FillFields has already written the status name for a loaded code; ShowRate then writes the
    // one for a typed code over it, so R2 ends as "Reduced2". It also beeps twice when the stored
    // status is not in the table.
    FillFields();
    ShowRate();
    ShowTrack();
    FindName->clear();
    if (!told.isEmpty())
        a.ui().message(told);
}

// Takes ID and names from the boxes, so it must run before ClearData. The place is found by
// comparing with the rows as listed, which works because the list stands in listOrder. If the
// store gives no key, the row gets 0, and a double-click then goes by its number.
void Data::InsertNewItem()
{
    QVector<QStringList> listed;
    for (int i = 0; i < ListAccounts->ListCount(); ++i)
        listed << QStringList{ListAccounts->Cell(i, 0), ListAccounts->Cell(i, 1), ListAccounts->Cell(i, 2)};
    const QStringList row{ID->text(), Last->text(), First->text()};
    const int at = AccountForm::insertPosition(listed, row);
    auto* item = new QTreeWidgetItem(row);
    ListAccounts->insertTopLevelItem(at, item);
    // The row keeps the account's lasting key, as the rows of a fill do.
    if (const auto id = AccountForm::typedId(ID->text()))
        ListAccounts->SetRowKey(at, app().RDB->AccountKey(*id).value_or(0));
}

void Data::UpdateListAccounts()
{
    // The saved account's rows are found by its ID: the list may have been refilled since it was
    // opened, or the account came through the siblings pop-up.
    const auto saved = AccountForm::typedId(ID->text());
    // The index stays where it is after a removal, because the next row moves up into its place.
    // IDs are compared as numbers, so "025" and "25" are the same account. The row is taken out
    // and put in anew rather than rewritten, since a changed name can change its place.
    for (int i = 0; i < ListAccounts->ListCount();) {
        if (saved && AccountSupport::accountNumber(ListAccounts->Cell(i, 0)) == saved)
            ListAccounts->RemoveRow(i);
        else
            ++i;
    }
    InsertNewItem();
    ClearData();
}

// The tag marks the row for code, the colour for the eye. For a row number outside the list there
// is no item, and nothing is coloured.
void Data::markRow(int row)
{
    ListAccounts->SetRowTag(row, QStringLiteral("X"));
    if (QTreeWidgetItem* item = ListAccounts->topLevelItem(row))
        for (int c = 0; c < ListAccounts->columnCount(); ++c)
            item->setForeground(c, kMarkedRed);
}

// Sees events before the filtered boxes do; returning true keeps an event from the box. Keys in
// FindName are handed to FindName_KeyDown, whose result decides. Return in a field of
// m_returnFields saves. Loss of focus in Status or Track refreshes the name beside it. The notes
// box is not filtered, so Return starts a new line there.
bool Data::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == FindName && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
            return FindName_KeyDown(QStringLiteral("\t"));
        if (k->key() == Qt::Key_Backspace)
            return FindName_KeyDown(QStringLiteral("\b"));
        // Keys without a printable character, such as the arrows, go on to the box as usual. Tab
        // and Backspace were dealt with above because their characters do not count as printable.
        if (!k->text().isEmpty() && k->text().at(0).isPrint())
            return FindName_KeyDown(k->text());
        return false;
    }
    if (e->type() == QEvent::KeyPress && m_returnFields.contains(watched)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // The key is taken even when the button cannot be pressed, so that a class or grade box
        // does not act on Return by itself.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (SaveNew->isVisible() && SaveNew->isEnabled())
                SaveNew->click();
            return true;
        }
    }
    if (e->type() == QEvent::FocusOut) {
        // A message box or menu taking the window's focus is not the user leaving the field.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (why == Qt::ActiveWindowFocusReason || why == Qt::PopupFocusReason)
            return ElasticWindow::eventFilter(watched, e);
        if (watched == Status)
            Status_LostFocus();
        else if (watched == Track)
            Track_LostFocus();
    }
    return ElasticWindow::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------
// Status, track, classes and grades
// ---------------------------------------------------------------------------------------------

void Data::ShowStatus1()
{
    // Refreshes the track's name too, but only for a number above 0. For track 0 the "Track Zero"
    // that ShowTrack has just written in FillFields therefore stays.
    const App& a = app();
    if (!Track->text().isEmpty()) {
        const qint64 n = static_cast<qint64>(NumericValue(Track->text()));
        if (n > 0)
            StaticTrack->setText(a.Tracks.value(static_cast<int>(n)));
    }
    StaticStatus->setText(AccountForm::loadedStatusName(Status->text()));
}

// The name is emptied for an unknown code, so the name of the former status does not stay beside
// it. The code itself is left in the box for the user to correct.
void Data::ShowRate()
{
    const auto name = AccountForm::typedStatusName(Status->text());
    StaticStatus->setText(name.value_or(QString()));
    if (!name) {
        app().ui().beep();
        app().ui().beep();
    }
}

// A known track shows its name and changes nothing else. For any other text, an empty one
// included, the setting decides: with trackYesNo the focus goes back to the field and its text
// stays, without it the text is cleared.
void Data::ShowTrack()
{
    const App& a = app();
    if (const auto name = AccountForm::trackName(Track->text().toUpper(), a.Tracks)) {
        StaticTrack->setText(*name);
        return;
    }
    if (a.trackYesNo)
        Track->setFocus();
    else
        Track->clear();
}

// Entry 0 of Teachers and Grades is passed over. Each menu action gets k - 1, the place of the
// same entry in the box beside it: Teachers[1] is item 0. Adding the first item to an empty box
// selects it, so both boxes are set back to no selection at the end; otherwise a new account would
// start with the first class.
void Data::PopulateTeacher()
{
    const App& a = app();
    m_classMenu->clear();
    Teacher->clear();
    for (int k = 1; k < a.Teachers.size(); ++k) {
        Teacher->addItem(a.Teachers[k]);
        m_classMenu->addAction(a.Teachers[k], this, [this, k] { ShowClass_Action(k - 1); });
    }
    m_gradeMenu->clear();
    Grade->clear();
    for (int k = 1; k < a.Grades.size(); ++k) {
        Grade->addItem(a.Grades[k]);
        m_gradeMenu->addAction(a.Grades[k], this, [this, k] { ShowGrade_Action(k - 1); });
    }
    Teacher->setCurrentIndex(-1);
    Grade->setCurrentIndex(-1);
}

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

void Data::FillFields()
{
    // Copies the buffer into the form and then records what was loaded. It must follow a
    // successful GetSingleRecord, since it tests nothing itself. The box texts come first, then
    // the family part and the shown names, and the snapshot last, when the boxes hold their final
    // texts.
    App& a = app();
    // The first five values are kept as the buffer has them. The empty ones are set at the end of
    // this method; until then a comparison against them would find no loaded form.
    m_loaded = {a.Status, a.Teacher, a.FamID, a.EnrollmentDate, a.Birthdate, {}, {}, {}, {}};
    const auto blocks = AccountForm::parseBlockFlags(a.Blocked);
    Block_Lunch->setChecked(blocks[0]);
    Block_Breakfast->setChecked(blocks[1]);
    Block_Ala->setChecked(blocks[2]);
    Block_Milk->setChecked(blocks[3]);
    Ala_Carte->setText(App::SDollars(a.Ala_Carte));
    Snacks->setText(a.Snacks);
    Breakfasts->setText(a.Breakfasts);
    Lunches->setText(a.Lunches);
    Milks->setText(a.Milks);
    Deposit_Total->setText(App::SDollars(a.Deposit_Total));
    Last_Deposit->setText(App::SDollars(a.Last_Deposit));
    Last_Deposit_Date->setText(a.Last_Deposit_Date);
    Last_Transaction_Date->setText(a.Last_Transaction_Date);
    Balance->setText(App::SDollars(a.Balance));
    Zip->setText(a.Zip);
    ST->setText(a.ST);
    City->setText(a.City);
    EFFamilyID->setText(a.FamID);
    Address->setText(a.Address);
    Track->setText(a.Track);
    // Set as text, not by choosing an entry, so a class or grade that the lists no longer offer is
    // still shown as stored.
    Teacher->setEditText(a.Teacher);
    Grade->setEditText(a.Grade);
    Status->setText(a.Status);
    Phone->setText(a.Phone);
    Last->setText(a.Last);
    First->setText(a.First);
    email->setText(a.email);
    PIN->setText(a.PIN);
    ID->setText(a.ID);
    // The number the account was called up under. Saving and deleting go by this and by
    // m_loaded.key, and messages name it, whatever the ID box holds later.
    OpenRecord = ID->text();
    setBackdrop(a.pict);
    // A picture chosen for the account shown before belongs to that account, never to this one.
    CurrentImage.clear();
    EFNotes->setPlainText(a.Notes);
    ID->setReadOnly(true);
    // The family is read only for a valid family number, and before the lines below take its
    // balance and member list from the buffer. If the read fails, the account is shown as one
    // without a family.
    const bool inFamily = AccountSupport::familyNumber(a.FamID).has_value() && a.RDB->FamilyGet(a.FamID);
    if (inFamily) {
        FamBal->setText(AccountForm::familyMoney(a.FamBalance));
        Siblings->show();
        PopulateSiblings();
    } else {
        FamBal->clear();
        Siblings->hide();
    }
    // Must come before the snapshot below: ShowTrack may clear a track the program does not know.
    // Taken afterwards, the snapshot holds the cleared box, so the save does not count that as a
    // change by the user and leaves the stored track alone.
    ShowTrack();
    ShowStatus1();
    BtnApplicaiton->setText(a.RDB->ApplicationButtonUpdate(a.ID));
    EnrollmentDate->SetDate(a.EnrollmentDate);
    BirthDate->SetDate(a.Birthdate);
    // Read back from the boxes, not from the buffer, so that a later difference is the user's
    // doing. A stored address of 34 characters shows as 30 in its box; compared with the stored
    // text it would look edited at every save.
    m_loaded.form = formValues();
    // Taken before the texts the save compares with, so that no restore falls between them unseen
    // (and after the account's look-up, which meets and tells a lost server).
    m_loaded.restoreMark = a.RDB->RestoreMark();
    m_loaded.stored = a.RDB->AccountFormStored(a.ID).value_or(QStringList());
    m_loaded.key = a.AccountKey.toLongLong();
}

// The order of the values must match VRN::accountFormColumns(), because the save and statusStored
// match value and column by position alone. A field added to one list and not at the same place in
// the other would shift all that follow. The ID is not among them: saving this form does not
// renumber an account.
QVector<QVariant> Data::formValues() const
{
    // The values as the save stores them: the status upper-cased, a family field that names no
    // family as 0 (no family).
    const qint64 family = AccountSupport::familyNumber(EFFamilyID->text()).value_or(0);
    const QString blocks = AccountForm::blockFlags(
        {Block_Lunch->isChecked(), Block_Breakfast->isChecked(), Block_Ala->isChecked(), Block_Milk->isChecked()});
    return {Address->text(),        blocks,         City->text(),       family,
            First->text(),          Grade->currentText(), Last->text(), EFNotes->toPlainText(),
            Phone->text(),          PIN->text(),    ST->text(),         Status->text().toUpper(),
            Teacher->currentText(), Track->text(),  Zip->text(),        email->text(),
            EnrollmentDate->GetDate(), BirthDate->GetDate()};
}

// Shows the account as stored, in the mode the window is in, and drops what was typed. If it can
// no longer be read, the form goes to entry mode rather than keep the old texts under that number.
void Data::reloadAccount(const QString& id)
{
    App& a = app();
    if (!a.RDB->GetSingleRecord(id)) {
        TurnOnEntry();
        return;
    }
    FillFields();
    ShowRate();
    ShowTrack();
}

// Brings the rows of one number into line with the store and leaves the form alone, so it can run
// while the user's entries are still on show. A row whose account is gone is removed; otherwise
// its last and first name are written anew.
void Data::showStoredRow(const QString& id)
{
    const auto number = AccountSupport::accountNumber(id);
    if (!number)
        return;
    const auto stored = app().RDB->RecordStored(VRN::AccountNumbered(*number), VRN::accountWhoColumns());
    // No record and an error means the read failed, not that the account is gone. Without this
    // test one failed read would take the row out of the list.
    if (!stored && app().RDB->RBData->error())
        return;
    for (int i = 0; i < ListAccounts->ListCount();) {
        if (AccountSupport::accountNumber(ListAccounts->Cell(i, 0)) != number) {
            ++i;
            continue;
        }
        if (!stored) {
            ListAccounts->RemoveRow(i);
            continue;
        }
        if (QTreeWidgetItem* item = ListAccounts->topLevelItem(i)) {
            item->setText(1, stored->value(0));
            item->setText(2, stored->value(1));
        }
        ++i;
    }
}

void Data::statusStored(const QString& status)
{
    // Takes over a status stored while the form is open. The box, the loaded status and both
    // snapshots have to move together. Going from P1 to F, a form snapshot left at P1 would make
    // the next save count the status as edited, and a loaded status left at P1 would add a second
    // history row for it.
    Status->setText(status);
    m_loaded.status = status;
    // Stored by this station: no change of another one.
    const auto at = VRN::accountFormColumns().indexOf(QStringLiteral("Status"));
    if (at >= 0 && at < m_loaded.stored.size())
        m_loaded.stored[at] = status;
    // Upper case, because formValues returns the status that way and the save compares the two
    // exactly.
    if (at >= 0 && at < m_loaded.form.size())
        m_loaded.form[at] = status.toUpper();
    ShowStatus1();
}

void Data::PopulateSiblings()
{
    App& a = app();
    // Clearing the box and adding its first item both change the current item. With the flag up
    // Siblings_Change ignores that; without it the code's own changes would be handled as choices.
    m_siblingsFilling = true;
    Siblings->clear();
    Siblings->addItem(QStringLiteral("...Siblings"));
    for (const QString& member : AccountForm::siblingIds(a.FamStudents, a.ID))
        Siblings->addItem(a.RDB->GetSibling(member));
    Siblings->setCurrentIndex(0);
    m_siblingsFilling = false;
}

// Opens the sibling chosen, which must be read before the form changes: when it cannot be, the
// account on show stays. The mode is not switched, because the pop-up is shown only by FillFields,
// with an account already loaded. The caption entry holds no ID and does nothing.
void Data::Siblings_Change()
{
    if (m_siblingsFilling)
        return;
    const auto id = AccountForm::siblingRowId(Siblings->currentText());
    if (!id)
        return;
    App& a = app();
    if (!a.RDB->GetSingleRecord(QString::number(*id)))
        return;
    FillFields();
    m_siblingsFilling = true;
    Siblings->setCurrentIndex(0);
    m_siblingsFilling = false;
}

// ---------------------------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------------------------

bool Data::CheckSave()
{
    return AccountForm::requiredFieldsValid(ID->text(), Last->text(), First->text(), Teacher->currentText(),
                                            Status->text());
}

// True means that the ID is taken, the user has been told and the focus is back in the field.
// Accounts and families share one range of numbers, so a family's number is refused as well.
bool Data::checkDupID()
{
    App& a = app();
    const auto id = AccountForm::typedId(ID->text());
    if (!id)
        return false;  // no account number: the required-field check refuses it
    QString said;
    if (a.RDB->StudentIdUsed(*id))
        said = QStringLiteral("You have already used this ID for another student!");
    else if (a.RDB->FamilyIdUsed(*id))
        said = QStringLiteral("You have already used this ID for a family!");
    if (said.isEmpty())
        return false;
    a.ui().beep();
    a.ui().beep();
    a.ui().message(said);
    ID->setFocus();
    return true;
}

// The reverse of FillFields: writes the form into the shared buffer, from which AddRecord takes a
// new account. It also unlocks the ID box. That suits a new account, but in SaveNew_Action every
// early way out after this call has to lock the box again, or the number of a loaded account could
// be typed over.
void Data::UnloadFields()
{
    App& a = app();
    a.Address = Address->text();
    a.Ala_Carte = Ala_Carte->text();
    a.Balance = Balance->text();
    a.Blocked = AccountForm::blockFlags(
        {Block_Lunch->isChecked(), Block_Breakfast->isChecked(), Block_Ala->isChecked(), Block_Milk->isChecked()});
    a.Breakfasts = Breakfasts->text();
    a.City = City->text();
    a.First = First->text();
    a.ID = ID->text();
    a.Last = Last->text();
    a.Last_Deposit = Last_Deposit->text();
    a.Last_Deposit_Date = Last_Deposit_Date->text();
    a.Last_Transaction_Date = Last_Transaction_Date->text();
    a.Lunches = Lunches->text();
    a.Milks = Milks->text();
    a.PIN = PIN->text();
    a.Phone = Phone->text();
    a.Snacks = Snacks->text();
    a.ST = ST->text();
    a.Status = Status->text();
    a.Teacher = Teacher->currentText();
    a.Grade = Grade->currentText();
    a.Track = Track->text();
    a.Zip = Zip->text();
    a.email = email->text();
    // An empty box is stored as "0", which stands for no family.
    a.FamID = EFFamilyID->text().isEmpty() ? QStringLiteral("0") : EFFamilyID->text();
    a.Notes = EFNotes->toPlainText();
    a.pict = m_backdrop;
    ID->setReadOnly(false);
    a.EnrollmentDate = EnrollmentDate->GetDate();
    a.Birthdate = BirthDate->GetDate();
}

namespace {


// The two date fields of the form through the one date check (empty is no date); false after the
// message naming the first that is no date, which then has the focus. A field that still holds
// the text loaded with the account is left as it is: an account imported or restored with a date
// as a roster writes it ("9/1/2026") can still be saved when only another field was changed.
bool datesTaken(CalendarSelector* enrollment, const QString& loadedEnrollment, CalendarSelector* birth,
                const QString& loadedBirth)
{
    // Enrollment comes first, then birth, and the first bad one ends the check. A good date is
    // written back in the form DateCheck gives it, so this must run before formValues and
    // UnloadFields read the fields. AddNew passes empty loaded texts, so there an empty field
    // matches and is passed over, while anything typed is read.
    for (const auto& [field, loaded] : {std::pair{enrollment, loadedEnrollment}, std::pair{birth, loadedBirth}}) {
        if (field->GetDate() == loaded)
            continue;
        const DateCheck::Day day = DateCheck::read(field->GetDate());
        if (day.ok) {
            field->SetDate(day.text);
            continue;
        }
        app().ui().message(DateCheck::refusal(field->Title->text(), field->GetDate(), day));
        field->NewDate->setFocus();
        return false;
    }
    return true;
}

// The refusal of a typed or pasted text that holds a NUL character, by the field's caption; empty
// when every field may be stored.
QString nulInForm(const Data& w)
{
    const auto& captionOf = FieldCaptions::account();
    return TextCheck::nulRefusal({
        {QStringLiteral("ID"), w.ID->text()},
        {captionOf[QStringLiteral("Pin")], w.PIN->text()},
        {captionOf[QStringLiteral("Last")], w.Last->text()},
        {captionOf[QStringLiteral("First")], w.First->text()},
        {captionOf[QStringLiteral("Teacher")], w.Teacher->currentText()},
        {captionOf[QStringLiteral("Grade")], w.Grade->currentText()},
        {captionOf[QStringLiteral("Status")], w.Status->text()},
        {captionOf[QStringLiteral("Track")], w.Track->text()},
        {captionOf[QStringLiteral("FamilyID")], w.EFFamilyID->text()},
        {captionOf[QStringLiteral("Phone")], w.Phone->text()},
        {captionOf[QStringLiteral("Email")], w.email->text()},
        {captionOf[QStringLiteral("Address")], w.Address->text()},
        {captionOf[QStringLiteral("City")], w.City->text()},
        {captionOf[QStringLiteral("State")], w.ST->text()},
        {captionOf[QStringLiteral("Zip")], w.Zip->text()},
        {captionOf[QStringLiteral("Note")], w.EFNotes->toPlainText()},
    });
}

}  // namespace

// One button for two jobs: with the add caption it goes to AddNew, otherwise it updates the
// account loaded. The update checks the fields, collects what differs from the load, and writes it
// with its history rows as one change. If another station changed the same record, the user is
// asked and a second round carries out the answer. The picture, the list and the form are dealt
// with only after the commit.
void Data::SaveNew_Action()
{
    App& a = app();
    const QDate today = a.clock().today();
    if (const QString refusal = nulInForm(*this); !refusal.isEmpty()) {
        a.ui().message(refusal);
        return;
    }
    if (SaveNew->text().compare(kAddNewCaption, Qt::CaseInsensitive) == 0) {
        if (checkDupID())
            return;
        AddNew();
        return;
    }
    if (!CheckSave()) {
        a.ui().beep();
        a.ui().beep();
        a.ui().message(QStringLiteral("There is an error in data entry. All fields labeled in BLUE must be entered "
                                      "correctly.\rPLEASE TRY AGAIN!!!"));
        return;
    }
    if (!datesTaken(EnrollmentDate, m_loaded.enrollment, BirthDate, m_loaded.birth))
        return;
    Status->setText(Status->text().toUpper());
    // The account saved and the values compared are the ones this form loaded.
    const QString loadedID = OpenRecord;
    // These two decide on history rows and ignore letter case; the comparison that decides what is
    // written is exact. A class changed from "lee" to "Lee" is therefore stored but leaves no "CT"
    // row.
    const bool statusChanged = m_loaded.status.compare(Status->text(), Qt::CaseInsensitive) != 0;
    const bool classChanged = m_loaded.teacher.compare(Teacher->currentText(), Qt::CaseInsensitive) != 0;
    const QString name = Last->text() + QStringLiteral(", ") + First->text();
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    // Only what the user changed is written; another station's changes since the load are kept
    // unless the user, told of them, chooses to overwrite.
    VRN::FormEdit edit;
    edit.loaded = m_loaded.stored;
    edit.values = formValues();
    // changed runs parallel to values and to the columns. A value without a counterpart in the
    // loaded form counts as changed, so a missing snapshot leads to writing the field, not to
    // dropping it.
    for (int i = 0; i < edit.values.size(); ++i)
        edit.changed << (i >= m_loaded.form.size() || edit.values[i] != m_loaded.form[i]);
    for (const QVariant& value : m_loaded.form)
        edit.tidied << db::RecordSet::asText(value);
    // A box shorter than its stored text (an import, a restore) shows that text cut: a box the
    // user left alone keeps the stored text whole.
    const QHash<QString, int> boxLength{
        {QStringLiteral("Address"), Address->maxLength()}, {QStringLiteral("City"), City->maxLength()},
        {QStringLiteral("FamilyID"), EFFamilyID->maxLength()}, {QStringLiteral("First"), First->maxLength()},
        {QStringLiteral("Last"), Last->maxLength()},       {QStringLiteral("Note"), kNotesLength},
        {QStringLiteral("Phone"), Phone->maxLength()},     {QStringLiteral("Pin"), PIN->maxLength()},
        {QStringLiteral("State"), ST->maxLength()},        {QStringLiteral("Status"), Status->maxLength()},
        {QStringLiteral("Track"), Track->maxLength()},     {QStringLiteral("Zip"), Zip->maxLength()},
        {QStringLiteral("Email"), email->maxLength()}};
    const QStringList& columns = VRN::accountFormColumns();
    // The City box holds 15 characters. A stored city of 20 shows as 15: left alone, it gets its
    // 20 back here; edited, the typed text counts. Columns not named above have length 0 and are
    // passed over.
    for (int i = 0; i < edit.values.size() && i < columns.size(); ++i) {
        const int length = boxLength.value(columns[i]);
        if (!edit.changed[i] && length > 0 && m_loaded.stored.value(i).size() > length)
            edit.values[i] = m_loaded.stored[i];
    }
    // Comes after the values were collected. The buffer's FamID, set here, is what the family
    // lists are checked against further down.
    UnloadFields();
    // The account and its change rows are one change: a status or class is never stored without
    // its history row, nor a row written for a save that did not happen.
    bool saved = false;
    bool held = false;
    QStringList outOfLists;
    // The first round asks the store to report a conflict instead of settling it. The user's
    // answer then replaces this value for the second round, so two rounds are enough to ask once
    // and act on it.
    auto onChanged = VRN::OnChangedElsewhere::Ask;
    VRN::FormSaved outcome;
    const int lossesTold = a.lostNoticesSaid();
    for (int round = 0; round < 2 && !saved; ++round) {
        // Emptied for each round, so that the written fields or the new number of the first
        // attempt are not read as results of the second. The block below ends the change before
        // any question is put, so no record is held while the user thinks.
        outcome = {};
        {
            // A posting at another station holds its accounts until it ends, which may be many
            // seconds: the save waits a short time only (Held), and the window never freezes for it.
            AccountSupport::AtomicChange change(*a.RDB, QStringLiteral("SaveAccountForm"));
            // The account is known by its lasting key: renumbered meanwhile, it is still saved,
            // under the number it has now.
            const auto number = AccountSupport::accountNumber(loadedID);
            if (change.ok() && number) {
                // Restored from a backup since the load: whatever the restore changed of what the
                // form shows, its names too, is asked about and told as the restore's.
                VRN::RecordRef account = VRN::AccountRef(m_loaded.key, *number);
                account.restoreMark = m_loaded.restoreMark;
                outcome = a.RDB->SaveRecordEdit(account, VRN::accountFormColumns(), edit, onChanged,
                                                QStringLiteral("SaveOpenRecord"));
            }
            saved = outcome.result == VRN::FormSaved::Saved;
            const QString savedID = outcome.numberNow.isEmpty() ? loadedID : outcome.numberNow;
            // Writes one history row under the number the account has now. The error is read
            // straight after the write, while it still belongs to this row, and it turns saved
            // false, which stops the commit.
            const auto changeRow = [&](const QString& trans, const QString& amount) {
                a.RDB->AddHistoryRecord(savedID, name, trans, amount, QString(), date, QString(), QString(), 0,
                                        QString());
                saved = saved && !a.RDB->RBData->error();
            };
            // It is not enough that the status differs from the loaded one: with Keep Theirs the
            // store may have left the field alone, and a row would then record a change that never
            // happened. Hence the look at outcome.written. From P1 to F the row carries "Change
            // Status" and F.
            if (saved && statusChanged && outcome.written.contains(QStringLiteral("Status")))
                changeRow(QStringLiteral("Change Status"), Status->text());
            if (saved && classChanged && outcome.written.contains(QStringLiteral("Teacher")))
                changeRow(QStringLiteral("CT"), Teacher->currentText());
            // A move to another family through the FamilyID box: the account leaves every other
            // family's list it stood in (it stands in one family's list at most).
            outOfLists.clear();
            if (saved && outcome.written.contains(QStringLiteral("FamilyID"))) {
                // No value counts as a failure and stops the commit. An empty list is a success
                // with nothing to tell: the account stood in no other family's list.
                const auto outOf = a.RDB->ListOnlyIn(AccountSupport::accountNumber(savedID).value_or(0),
                                                     AccountSupport::familyNumber(a.FamID).value_or(0));
                saved = outOf.has_value();
                outOfLists = outOf.value_or(QStringList());
            }
            // commit is called only while saved is still true, because && stops at false. A
            // history row or family list that failed thus leaves the whole change uncommitted, the
            // account's fields included.
            saved = saved && change.commit();
            held = outcome.result == VRN::FormSaved::Held;
        }
        // Any other result, good or bad, ends the rounds and is sorted out below.
        if (outcome.result != VRN::FormSaved::ChangedElsewhere)
            break;
        // Asked with nothing held: the save above was undone whole.
        const auto choice = ChangedElsewhere::ask(QStringLiteral("account"),
                                                  ChangedElsewhere::captions(outcome.theirs, FieldCaptions::account()),
                                                  outcome.restored);
        if (choice == ChangedElsewhere::Choice::Reload) {
            ID->setReadOnly(true);
            reloadAccount(outcome.numberNow.isEmpty() ? loadedID : outcome.numberNow);
            return;
        }
        if (choice == ChangedElsewhere::Choice::Cancel) {
            ID->setReadOnly(true);
            return;
        }
        onChanged = choice == ChangedElsewhere::Choice::Overwrite ? VRN::OnChangedElsewhere::Overwrite
                                                                   : VRN::OnChangedElsewhere::KeepTheirs;
    }
    if (outcome.result == VRN::FormSaved::OtherRecord || outcome.result == VRN::FormSaved::Missing) {
        // Nothing was written: the number names another account now, or none. The form keeps the
        // edit; the list shows what the number holds now.
        ID->setReadOnly(true);
        if (outcome.restored)
            a.ui().message(a.RDB->RestoredAway(false, loadedID, QStringLiteral("you opened this account"),
                                               QStringLiteral("saved")));
        else
            a.ui().message(outcome.result == VRN::FormSaved::OtherRecord
                               ? VRN::NowAnother(loadedID, QStringLiteral("student's account"), QStringLiteral("saved"))
                               : VRN::NoLonger(QStringLiteral("account"), loadedID, QStringLiteral("saved")));
        showStoredRow(loadedID);
        return;
    }
    // Told apart from the other failures because it passes: the same press works once the posting
    // has ended. The message therefore says to try again instead of speaking of a missing account.
    if (!saved && held) {
        ID->setReadOnly(true);
        a.ui().message(VRN::HeldByPosting(QStringLiteral("account ") + OpenRecord,
                                          QStringLiteral("press ") + kSaveCaption + QStringLiteral(" again")));
        return;
    }
    if (!saved) {
        ID->setReadOnly(true);
        // A save cut by a lost server was told so; the account is not gone.
        if (a.lostNoticesSaid() != lossesTold)
            return;
        a.ui().message(QStringLiteral("The account ") + OpenRecord +
                       QStringLiteral(" could not be saved: it is no longer in the data file, or the data file "
                                      "refused the change. The form still holds what you entered."));
        return;
    }
    // The changes of the user that were not written: another station changed the same fields and
    // the user kept theirs. Said, and the list shows the names as stored.
    QStringList kept;
    bool anyWritten = false;
    // Sorts the user's changes into written and given up. With Phone and City changed here, City
    // changed elsewhere too and Keep Theirs chosen, Phone sets anyWritten and City goes into kept,
    // so the message speaks of City alone. With City as the only change, it says that the account
    // was not saved.
    for (int i = 0; i < edit.changed.size() && i < columns.size(); ++i) {
        if (!edit.changed[i])
            continue;
        if (outcome.written.contains(columns[i]))
            anyWritten = true;
        else if (outcome.theirs.contains(columns[i]))
            kept << columns[i];
    }
    m_loaded = {};
    // Renumbered at another station meanwhile: the same account, saved under the number it has now.
    const QString savedID = outcome.numberNow.isEmpty() ? loadedID : outcome.numberNow;
    if (!outOfLists.isEmpty()) {
        QStringList said;
        for (const QString& family : std::as_const(outOfLists))
            said << VRN::TakenOutOfList(savedID, family);
        a.ui().message(said.join(QLatin1Char('\r')));
    }
    // The picture is stored apart from the change above, after its commit, and under the number
    // the account has now.
    if (!CurrentImage.isEmpty()) {
        a.RDB->AddImage(savedID, CurrentImage);
        CurrentImage.clear();
    }
    // Lists the row from the boxes and then clears the form, so the messages below use only values
    // taken before. showStoredRow follows because the boxes may hold a name that was not written;
    // it puts the stored one in the row. For an account opened as 120 and now 345, it drops the
    // row just made for 120.
    UpdateListAccounts();
    showStoredRow(loadedID);
    if (savedID != loadedID) {
        showStoredRow(savedID);
        a.ui().message(VRN::NowNumbered(QStringLiteral("account"), loadedID, savedID,
                                        QStringLiteral("your changes were saved to it under ") + savedID +
                                            QStringLiteral(".")));
    }
    if (!kept.isEmpty()) {
        const QStringList fields = ChangedElsewhere::captions(kept, FieldCaptions::account());
        const QString named = fields.join(QStringLiteral(" and "));
        a.ui().message(!anyWritten
                           ? QStringLiteral("The account ") + loadedID +
                                 QStringLiteral(" was not saved: another station changed ") + named +
                                 QStringLiteral(" since you opened it, and theirs was kept. The list shows the "
                                                "account as it is stored now.")
                           : QStringLiteral("Your change of ") + named + QStringLiteral(" in account ") + loadedID +
                                 QStringLiteral(" was not saved: another station changed it since you opened it, and "
                                                "theirs was kept. The list shows the account as it is stored now."));
    }
    PopulateTeacher();
    OpenRecord.clear();
    TurnOnEntry();
    ID->setFocus();
    ID->setReadOnly(false);
}

// Adds the form as a new account. The refusals come first: a used ID, the required fields, the
// dates, history left under the number. Only then is the form copied into the buffer, so a refused
// add has not yet touched it. After a successful add the form is emptied for the next account.
void Data::AddNew()
{
    App& a = app();
    const bool used = checkDupID();
    Status->setText(Status->text().toUpper());
    if (used)
        return;
    if (!CheckSave()) {
        a.ui().beep();
        a.ui().beep();
        a.ui().message(QStringLiteral("There is an error in our data entry. All fields labeled in BLUE must be "
                                      "entered correctly.\rPLEASE TRY AGAIN!!!"));
        return;
    }
    // A new account has no dates loaded: every date typed is checked.
    if (!datesTaken(EnrollmentDate, QString(), BirthDate, QString()))
        return;
    // History outlives a deleted account: a new account given its ID would show that history as
    // its own, so the user is told before it is added.
    const QString number = QString::number(*AccountForm::typedId(ID->text()));
    // The number above can be formed without a test because CheckSave has refused any text that
    // gives none. False here means that the ID is not to be used: nothing has been stored, and the
    // user can type another.
    if (!AccountSupport::takeIdWithLeftHistory(
            number, QStringLiteral("Add Record"),
            QStringLiteral("If you add this account with this ID, that history will be shown as its own. Choose another "
                           "ID to keep the two apart."),
            QStringLiteral("If you add this account with this ID, those entries will be posted to it. Choose another ID "
                           "to keep them apart."))) {
        ID->setFocus();
        return;
    }
    UnloadFields();
    // The account number as stored: "025" is account 25.
    a.ID = number;
    QString givenTo;
    bool held = false;
    // checkDupID has looked already, but another station can take the number between that look and
    // this write. AddRecord then fills givenTo, and the message can say who has the number. held
    // marks a wait that may pass, so that message says to press again. In each case the entries
    // stay in the form.
    if (!a.RDB->AddRecord(&givenTo, &held)) {
        a.ui().message(!givenTo.isEmpty()
                           ? VRN::NumberJustGiven(QStringLiteral("ID ") + number, givenTo, QStringLiteral("this account"))
                       : held ? VRN::AddHeld(QStringLiteral("the account ") + ID->text(),
                                             QStringLiteral("press ") + SaveNew->text() + QStringLiteral(" again"))
                              : QStringLiteral("The account ") + ID->text() +
                                    QStringLiteral(" was not added. The form still holds what you entered."));
        ID->setFocus();
        return;
    }
    // The box takes the stored number before the picture and the list row are made from it: typed
    // as "025", the account is listed as 25.
    ID->setText(a.ID);
    if (!CurrentImage.isEmpty()) {
        a.RDB->AddImage(ID->text(), CurrentImage);
        CurrentImage.clear();
    }
    InsertNewItem();
    ClearData();
    ID->setFocus();
    TurnOnEntry();
}

// ---------------------------------------------------------------------------------------------
// Deleting
// ---------------------------------------------------------------------------------------------

void Data::Delete_Action()
{
    // Deletes in three steps: see whether the account loaded is still there under its number, ask
    // with its balance and pending entries on show, then hand those same figures to
    // AccountForms::Delete to be compared again. If the account has moved or changed, the user is
    // told, the form is loaded anew and nothing is deleted.
    App& a = app();
    if (ID->text().isEmpty())
        return;
    QString explanation = QStringLiteral(
        "Deleting this record will not delete associated history and remove student from a family record if one "
        "exists!\rIts history stays and is still found by its ID.");
    // What the question shows, compared again when the account is deleted. The account is known by
    // its lasting key: a number given to another account since the load is told, and that account
    // is neither shown as this one nor deleted; an account renumbered meanwhile is shown under its
    // number now, to be deleted again if it should go.
    const auto number = AccountSupport::accountNumber(OpenRecord);
    const VRN::RecordRef account = VRN::AccountRef(m_loaded.key, number.value_or(0));
    // The number is copied first because reloadAccount sets OpenRecord to the account it loads.
    // For 120 renumbered to 345 the form then shows 345, and the rows of both numbers are brought
    // up to date.
    const auto refuse = [this, &a](const QString& message, const QString& now = QString()) {
        const QString shown = OpenRecord;
        a.ui().message(message);
        reloadAccount(now.isEmpty() ? shown : now);
        showStoredRow(shown);
        if (!now.isEmpty())
            showStoredRow(now);
    };
    // What tells that the account as loaded is not there to delete under its number; empty when
    // it is. now is the number of an account renumbered meanwhile.
    const auto notThere = [&](const VRN::FormSaved& found, QString& now) -> QString {
        // The restore is looked for first: an account missing or replaced because of it would
        // otherwise be told as another station's doing. Only the last case sets now, the account
        // still there under a new number, and refuse then loads the form by it.
        now.clear();
        if ((found.result == VRN::FormSaved::Missing || found.result == VRN::FormSaved::OtherRecord) &&
            a.RDB->RestoredSince(QStringLiteral("Students"), m_loaded.restoreMark, m_loaded.key))
            return a.RDB->RestoredAway(false, OpenRecord, QStringLiteral("you opened this account"),
                                       QStringLiteral("deleted"));
        if (found.result == VRN::FormSaved::Missing)
            return VRN::NoLonger(QStringLiteral("account"), OpenRecord, QStringLiteral("deleted"));
        if (found.result == VRN::FormSaved::OtherRecord)
            return VRN::NowAnother(OpenRecord, QStringLiteral("student's account"), QStringLiteral("deleted"));
        if (found.numberNow.isEmpty())
            return {};
        now = found.numberNow;
        return VRN::NowNumbered(QStringLiteral("account"), OpenRecord, now,
                                QStringLiteral("nothing was deleted. The form now shows it under its number; delete "
                                               "it again if it should go."));
    };
    if (number) {
        const VRN::FormSaved found = a.RDB->RecordNow(account);
        QString now;
        // A failed read says nothing about the account, so it is not told as gone. Delete looks at
        // the account again before anything is removed.
        const QString told = found.result == VRN::FormSaved::Failed ? QString() : notThere(found, now);
        if (!told.isEmpty()) {
            refuse(told, now);
            return;
        }
    }
    const QString shownBalance = a.RDB->RecordStored(account, {QStringLiteral("Balance")}).value_or(QStringList()).value(0);
    const auto standing = a.RDB->GetAccountStanding(OpenRecord);
    // The pending entries themselves, by their rows: one cleared and one new lunch keep a count.
    const auto shownEntries = number ? AccountSupport::pendingEntryRows(*a.RDB, *number) : std::nullopt;
    if (standing) {
        // The balance is held in cents and goes through Money::plain to become the text SDollars
        // formats. A debt is mentioned like a credit; only exactly 0 is left out.
        if (standing->balanceCents != 0)
            explanation += QStringLiteral("\rThis account still has a balance of ") +
                           App::SDollars(Money::plain(standing->balanceCents)) +
                           QStringLiteral(", which is deleted with it.");
        // The rows are counted when they could be read, because those same rows are handed to
        // Delete for the comparison. The standing's own count serves only in their place.
        const qsizetype pending = shownEntries ? shownEntries->size() : standing->pendingEntries;
        if (pending == 1)
            explanation += QStringLiteral("\rIt has 1 pending entry, which is deleted and never posted.");
        else if (pending > 0)
            explanation += QStringLiteral("\rIt has ") + QString::number(pending) +
                           QStringLiteral(" pending entries, which are deleted and never posted.");
    }
    platform::Question q;
    q.message = QStringLiteral("You are about to delete the record \r") + ID->text() + QLatin1Char(' ') +
                First->text() + QLatin1Char(' ') + Last->text() + QLatin1Char('\r');
    q.explanation = explanation;
    q.buttons = {QStringLiteral("Delete Record"), QStringLiteral("Cancel")};
    q.icon = platform::Icon::Caution;
    // Only the exact caption of the first button goes on, so closing the question any other way
    // deletes nothing.
    if (a.ui().ask(q) != QLatin1String("Delete Record"))
        return;
    if (!number || !shownEntries)
        return;
    // The loaded family is found by the column's position, the same for m_loaded.stored as for
    // accountFormColumns(). An unknown column gives -1, for which value() returns an empty text.
    const int familyAt = static_cast<int>(VRN::accountFormColumns().indexOf(QStringLiteral("FamilyID")));
    const AccountForms::Deleted outcome = AccountForms::Delete(
        *a.RDB, {m_loaded.key, *number, shownBalance, m_loaded.stored.value(familyAt), *shownEntries});
    QString toldNumber;
    const QString told = outcome.result == VRN::FormSaved::Saved || outcome.result == VRN::FormSaved::Failed
                             ? QString()
                             : notThere(outcome, toldNumber);
    QString refusal;
    if (told.isEmpty() && outcome.result == VRN::FormSaved::ChangedElsewhere) {
        QStringList changed = outcome.changed;
        // Takes the last name off so that it can be joined with "and": three names read "a, b and
        // c", a single one stands alone. This relies on the list holding at least one name.
        const QString last = changed.takeLast();
        refusal = (changed.isEmpty() ? last : changed.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last) +
                  QStringLiteral(" changed since it was shown here. The form now shows the account as it is "
                                 "stored; delete it again if it should go.");
    } else if (outcome.result == VRN::FormSaved::Failed) {
        return;  // told by the store; the account stays listed and shown
    }
    if (!told.isEmpty()) {
        // Told with nothing held; nothing was deleted.
        refuse(told, toldNumber);
        return;
    }
    if (!refusal.isEmpty()) {
        refuse(QStringLiteral("The account ") + OpenRecord + QStringLiteral(" was not deleted: ") + refusal);
        return;
    }
    const auto deleted = AccountSupport::accountNumber(ID->text());
    // Takes out every row of the deleted number and stays at the same index after a removal, since
    // the next row moves up. The number was read before ClearData empties the box.
    for (int i = 0; i < ListAccounts->ListCount();) {
        if (deleted && AccountSupport::accountNumber(ListAccounts->Cell(i, 0)) == deleted)
            ListAccounts->RemoveRow(i);
        else
            ++i;
    }
    ClearData();
    TurnOnEntry();
    OpenRecord.clear();
    // The list may have shown only a selection, such as one class. When its last row goes, the
    // accounts are listed again instead of leaving an empty list.
    if (ListAccounts->ListCount() == 0)
        fill(QStringLiteral("Select rowid,* from students where ID > 0"));
}
