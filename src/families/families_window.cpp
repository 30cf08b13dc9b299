/*
 * Runs the family record window: a form, a list of its member accounts, and two searchable lists
 * of families and students. A double click on a family loads it through the shared App buffer, and
 * a snapshot of the form, the stored texts, the key and the members is taken. Save and delete work
 * against that snapshot, so changes from other stations are noticed and put to the user. The
 * caption of the AddFamily button decides whether a press adds or saves. Event filters turn keys
 * in the search and student ID fields into list fills and added members.
 */
#include "families/families_window.h"

#include "accounts/changed_elsewhere.h"
#include "app/app.h"
#include "app/text_check.h"
#include "main_window/menu_bar_gui.h"
#include "app/money.h"
#include "email/email_wizard_window.h"
#include "families/family_texts.h"
#include "store/account_support.h"
#include "store/family_forms.h"
#include "store/field_captions.h"
#include "store/like_text.h"
#include "store/vrn.h"
#include "ui/window_controls_gui.h"
#include "ui/letter_templates_gui.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/progress.h"
#include "ui/sortable_listbox_widget.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <iterator>

using AccountSupport::accountNumber;

namespace {

// The window is deleted on close and this pointer then turns null by itself, so instance() does
// not hand out a destroyed window.
QPointer<Families> g_familiesWindow;

// A field's caption, from the one list the restore's question and the form's questions read too.
QString fieldCaption(const char* column)
{
    return FieldCaptions::household().value(QLatin1String(column));
}

// These captions also hold state. AddFamily_Action compares the button's text with the first two
// to choose add or save, and BevelButton1_Action reads the current width from kExpand. Set the
// button texts only through these constants, or the comparisons fail.
const QString kAddCaption = QStringLiteral("Add Family");
const QString kSaveCaption = QStringLiteral("Save Family");
const QString kExpand = QStringLiteral("Expand");
const QString kCollapse = QStringLiteral("Collapse");

using WindowControls::systemFont;

template <typename W>
W* familiesPlace(QWidget* parent, const char* name, int left, int top, int width, int height, const QFont& font = systemFont())
{
    return WindowControls::place<W>(parent, name, left, top, width, height, font);
}

// Right alignment is the default, so a caption ends next to the field it stands before; the
// headings pass AlignLeft themselves.
QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height,
              Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter, const QFont& font = systemFont(12))
{
    auto* l = familiesPlace<QLabel>(parent, name, left, top, width, height, font);
    l->setText(text);
    l->setAlignment(align);
    return l;
}

QLineEdit* field(QWidget* parent, const char* name, int left, int top, int width, int height = 22)
{
    return familiesPlace<QLineEdit>(parent, name, left, top, width, height, QFont(QStringLiteral("Helvetica"), 14));
}

QPushButton* familiesButton(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height,
                    const QFont& font = systemFont(12))
{
    auto* b = familiesPlace<QPushButton>(parent, name, left, top, width, height, font);
    b->setText(text);
    b->setAutoDefault(false);
    return b;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height,
                 const QString& tip)
{
    auto* c = familiesPlace<QCheckBox>(parent, name, left, top, width, height, systemFont(12));
    c->setText(text);
    c->setToolTip(tip);
    return c;
}

// A list box as a row sink of the store: drawn once, after it is filled.
class FamilyListRows : public RowSink {
public:
    explicit FamilyListRows(SortableListbox* list) : m_list(list) {}
    void clear() override { m_list->DeleteAllRows(); }
    void addRow(const QStringList& cells) override { m_list->AddRow(cells); }
    // AddRow returns the index of the new row, and the key is set on that row. With the key a
    // later double click can find the record even after its number has changed.
    void addKeyedRow(const QStringList& cells, qint64 key) override { m_list->SetRowKey(m_list->AddRow(cells), key); }
    int rowCount() const override { return m_list->ListCount(); }
    // Painting is off between beginFill and endFill. A fill that ended without endFill would leave
    // the list frozen on the screen.
    void beginFill() override { m_list->setUpdatesEnabled(false); }
    void endFill() override { m_list->setUpdatesEnabled(true); }

private:
    SortableListbox* m_list;
};

// Why a pick from a list called up nothing: the record the row showed is gone (its number
// another's now, or none's), in the words the till's and the deposit window's picks use.
QString pickedGone(bool families, qint64 key, const QString& listed)
{
    const VRN::ListedNow now =
        app().RDB->ListedRecordNow(families, key, AccountSupport::accountNumber(listed).value_or(0));
    // A Saved result gives no reason here, and the general sentence below takes its place. That
    // keeps why non-empty, which the upper-casing of its first character needs.
    QString why = now.result == VRN::FormSaved::Saved ? QString() : VRN::PassedOver(families, listed, now);
    if (why.isEmpty())
        why = (families ? QStringLiteral("family ") : QStringLiteral("account ")) + listed +
              QStringLiteral(" is no longer in the data file");
    why[0] = why[0].toUpper();
    return why + QStringLiteral("; nothing was called up.");
}

// The shared progress window as the store's progress sink.
class ProgressRows : public ProgressSink {
public:
    // Works on one shared handle, and making this object shows the progress window at once. The
    // handle is held by reference and not owned here.
    ProgressRows() : m_handle(ProgressHandle::shared()) { m_handle.show(); }
    void setTitle(const QString& title) override { m_handle.setTitle(title); }
    void setLabel(const QString& text) override { m_handle.setStage(text); }
    void setMaximum(int maximum) override { m_handle.setMaximum(maximum); }
    void setValue(int value) override
    {
        m_handle.setValue(value);
        m_handle.refresh();
    }
    void close() override { m_handle.close(); }

private:
    ProgressHandle& m_handle;
};

// Column 1 is Last in both lists that are sorted here; column 0 holds the ID and column 2 the
// first name.
void sortByLast(SortableListbox* list)
{
    // A list of no rows has nothing to sort.
    if (list->ListCount() > 1)
        list->Sort(1, SortableListbox::Text, false);
}

}  // namespace

// Event_Open runs only when the window is built, before it is shown. A call while the window is
// open returns the same one with its form untouched.
Families& Families::instance()
{
    if (!g_familiesWindow) {
        g_familiesWindow = new Families;
        g_familiesWindow->Event_Open();
        g_familiesWindow->show();
    }
    return *g_familiesWindow;
}

bool Families::exists()
{
    return !g_familiesWindow.isNull();
}

Families::Families() : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // While it is in front the commands that must wait stay off at every refresh of the menus.
    setProperty(Menu::KeepsCommandsOff, true);
    setWindowTitle(QStringLiteral("Family Manager"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(CollapsedWidth, 657);
    setMinimumSize(64, 64);
    CreateControls();
}

Families::~Families() = default;

// Called once, by the constructor. It only creates and wires the controls; the lists and the
// template menus are filled later in Event_Open, where the store is tested first for the lists.
void Families::CreateControls()
{
    FamilyList = familiesPlace<SortableListbox>(this, "FamilyList", 381, 69, 228, 574, systemFont(12));
    FamilyList->setColumnCount(3);
    FamilyList->setSelectionMode(QAbstractItemView::SingleSelection);
    FamilyList->setRootIsDecorated(false);
    FamilyIDEF = field(this, "FamilyIDEF", 76, 44, 101);
    // A family ID is a whole number, digits only: IDs of families and accounts share one space.
    FamilyIDEF->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), FamilyIDEF));
    StaticText1 = label(this, "StaticText1", fieldCaption("FamilyID"), -1, 44, 65, 20);
    StaticText2 = label(this, "StaticText2", fieldCaption("First"), 204, 71, 29, 20);
    StaticText3 = label(this, "StaticText3", fieldCaption("Last"), 35, 69, 33, 25);
    StaticText4 = label(this, "StaticText4", fieldCaption("Address"), 5, 99, 59, 20);
    StaticText5 = label(this, "StaticText5", fieldCaption("City"), 17, 126, 47, 20);
    StaticText6 = label(this, "StaticText6", fieldCaption("State"), 25, 153, 40, 20);
    StaticText7 = label(this, "StaticText7", fieldCaption("Zip"), 128, 154, 24, 19);
    StaticText8 = label(this, "StaticText8", fieldCaption("Phone"), 17, 181, 47, 20);
    StaticText9 = label(this, "StaticText9", fieldCaption("Email"), 167, 181, 40, 20);
    LastEf = field(this, "LastEf", 76, 71, 126);
    FirstEF = field(this, "FirstEF", 245, 71, 110);
    AddressEF = field(this, "AddressEF", 76, 98, 280);
    CityEf = field(this, "CityEf", 76, 125, 280);
    StateEF = field(this, "StateEF", 77, 152, 45);
    ZipEF = field(this, "ZipEF", 164, 152, 72);
    PhoneEF = field(this, "PhoneEF", 76, 179, 87);
    EmailEF = field(this, "EmailEF", 213, 178, 143, 23);
    StatusEF = field(this, "StatusEF", 76, 210, 46);
    // Hidden, but still part of the record: Stuff and the student look-ups fill it, and formValues
    // and CaptureFields read it. Without it the status would drop out of what is saved.
    StatusEF->hide();
    StaticText10 = label(this, "StaticText10", QStringLiteral("GUARDIAN INFORMATION"), 14, 14, 203, 25,
                         Qt::AlignLeft | Qt::AlignVCenter, systemFont(16));

    GroupBox1 = familiesPlace<QGroupBox>(this, "GroupBox1", 14, 331, 358, 186, systemFont(12));
    GroupBox1->setTitle(fieldCaption("Students"));
    // Positions inside the group box are given in window coordinates: shift them into the box.
    auto inBox = [](QWidget* w) { w->move(w->x() - 14, w->y() - 331); };
    StaticText11 = label(GroupBox1, "StaticText11",
                         QStringLiteral("To add a student enter their ID in the field above and press TAB or double "
                                        "click on their name from the list on the far right. To remove a student ID "
                                        "from the list, double-click on the item."),
                         25, 406, 138, 104, Qt::AlignLeft | Qt::AlignTop, QFont(QStringLiteral("Geneva"), 10));
    StaticText11->setWordWrap(true);
    // The label was placed at 25, 406 in window coordinates and moves to 25 - 14 = 11, 406 - 331 =
    // 75 inside the group box. The 14 and 331 are the box's own corner, so moving the box means
    // changing both numbers in inBox as well.
    inBox(StaticText11);
    ListStudents = familiesPlace<SortableListbox>(GroupBox1, "ListStudents", 177, 354, 188, 156,
                                          QFont(QStringLiteral("Helvetica"), 14));
    inBox(ListStudents);
    ListStudents->setColumnCount(3);
    ListStudents->setHasHeading(false);
    ListStudents->setColumnWidths(QStringLiteral("20%,40%,40%"));
    // A member ID shows whole ("100234", not "10..."); the names give up the room.
    ListStudents->keepWhole(0);
    ListStudents->setRootIsDecorated(false);
    ListStudents->setSelectionMode(QAbstractItemView::SingleSelection);
    // The user can drag members into another order. memberIDs reads the rows from top to bottom,
    // so the new order goes into the list that formValues builds.
    ListStudents->setDragDropMode(QAbstractItemView::InternalMove);
    ListStudents->setDefaultDropAction(Qt::MoveAction);
    GetData = familiesButton(GroupBox1, "GetData", QStringLiteral("Get Data"), 31, 379, 113, 15, systemFont(10));
    GetData->setToolTip(QStringLiteral("Old Way: This button was used to retrieve address, phone, etc from a student "
                                       "record to enter it in the fields above. The easier way is to click on the "
                                       "student list when the window is expanded."));
    inBox(GetData);
    IDEnterEF = field(GroupBox1, "IDEnterEF", 33, 354, 108);
    inBox(IDEnterEF);
    // The filter gives this field its own Tab, Return and focus-out handling, through which a
    // typed ID becomes a member row.
    IDEnterEF->installEventFilter(this);

    AddFamily = familiesButton(this, "AddFamily", kAddCaption, 31, 580, 119, 20);
    // Event_Open enables it once the store is open and the lists are filled, and returns before
    // that point when there is no open store.
    AddFamily->setEnabled(false);
    DeleteFamily = familiesButton(this, "DeleteFamily", QStringLiteral("Delete Family"), 31, 522, 116, 20);
    // Enabled only by GetClickedSelection, after a family from the list was loaded, since a delete
    // needs the loaded key and members.
    DeleteFamily->setEnabled(false);
    ClearFamily = familiesButton(this, "ClearFamily", QStringLiteral("Clear Fields"), 31, 551, 116, 20);
    StaticText12 = label(this, "StaticText12", fieldCaption("Family_Amt"), 181, 244, 91, 20);
    StaticText13 = label(this, "StaticText13", fieldCaption("Status"), 17, 212, 47, 20);
    StaticText13->hide();
    view = label(this, "view", QString(), 229, 18, 132, 20);
    {
        QPalette p = view->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        view->setPalette(p);
    }
    addressetc = check(this, "addressetc", QStringLiteral("Update Student Record"), 182, 548, 189, 30,
                       QStringLiteral("When checked, address information is updated in the student record."));
    FamBalEF = field(this, "FamBalEF", 275, 241, 80);
    // Shown but not editable, and formValues leaves it out, so a save of this form does not carry
    // the balance among its changes.
    FamBalEF->setReadOnly(true);
    RemoveStudents = check(this, "RemoveStudents", QStringLiteral("Remove Students on Delete"), 180, 580, 185, 20,
                           QStringLiteral("When checked, students are deleted when a family is deleted."));
    KeepComon = check(this, "KeepComon", QStringLiteral("Keep Common Data"), 26, 612, 150, 20,
                      QStringLiteral("When checked, city state and zip information is preserved between entries."));
    // On by default: ClearFields then keeps city, state and zip, which saves typing them again for
    // a family of the same town.
    KeepComon->setChecked(true);
    StaticText14 = label(this, "StaticText14", fieldCaption("Dep_Total") + QLatin1Char(':'), 0, 248, 91, 20);
    StaticDepTotal = label(this, "StaticDepTotal", QString(), 99, 248, 77, 20);
    FamilyPin = field(this, "FamilyPin", 254, 44, 101);
    StaticText15 = label(this, "StaticText15", fieldCaption("FamilyPIN"), 177, 44, 65, 20);
    EmailEF1 = field(this, "EmailEF1", 213, 209, 143, 23);
    StaticText16 = label(this, "StaticText16", QStringLiteral("Email"), 167, 212, 40, 20);
    ClearFamily1 = familiesButton(this, "ClearFamily1", QStringLiteral("Resyncronize and Close"), 177, 624, 184, 20);
    ClearFamily1->setToolTip(QStringLiteral("It is important to resyncronize and close if you have added students to "
                                            "a family or deleted students from a family."));
    FindName = familiesPlace<QLineEdit>(this, "FindName", 384, 41, 171, 22);
    // Printable keys, Tab and Backspace go to FindName_KeyDown through the filter, and the field
    // itself does not see them.
    FindName->installEventFilter(this);
    FindStudent = familiesPlace<QLineEdit>(this, "FindStudent", 612, 41, 171, 22);
    FindStudent->installEventFilter(this);
    // Begins at 612, right of FamilyList, which ends at 381 + 228 = 609. It belongs to the part
    // that the Expand button brings into view.
    ListAccounts = familiesPlace<SortableListbox>(this, "ListAccounts", 612, 69, 227, 574);
    ListAccounts->setColumnCount(3);
    ListAccounts->setHeadings({QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")});
    ListAccounts->setColumnWidths(QStringLiteral("25%,40%,35%"));
    ListAccounts->header()->setSectionResizeMode(QHeaderView::Fixed);
    ListAccounts->setSelectionMode(QAbstractItemView::SingleSelection);
    ListAccounts->setRootIsDecorated(false);
    StaticText101 = label(this, "StaticText101", QStringLiteral("Family List"), 384, 13, 203, 25,
                          Qt::AlignLeft | Qt::AlignVCenter, systemFont(16));
    StaticText1011 = label(this, "StaticText1011", QStringLiteral("School Student List"), 612, 13, 203, 25,
                           Qt::AlignLeft | Qt::AlignVCenter, systemFont(16));
    BevelButton1 = familiesButton(this, "BevelButton1", kExpand, 499, 9, 101, 22, systemFont());
    BevelButton1->setFocusPolicy(Qt::NoFocus);
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(5, 638, 19, 19);
    StaticText241 = label(this, "StaticText241", QStringLiteral("Email Wizard"), 76, 276, 102, 15,
                          Qt::AlignRight | Qt::AlignVCenter, systemFont());
    LetterPop = familiesPlace<QComboBox>(this, "LetterPop", 189, 276, 165, 20);
    LetterPop->addItem(QStringLiteral("Select a template"));
    Label1 = label(this, "Label1", QStringLiteral("Letter Writer"), 35, 303, 141, 15, Qt::AlignRight | Qt::AlignVCenter,
                   systemFont());
    LetterPop1 = familiesPlace<QComboBox>(this, "LetterPop1", 190, 302, 165, 20);
    LetterPop1->addItem(QStringLiteral("Select a template"));
    BevelButton2 = familiesButton(this, "BevelButton2", QStringLiteral("Untitled"), -83, 276, 60, 22, systemFont());

    // setTabOrder takes pairs, so the loop below starts at 1 and links each control to the one
    // before it. A new control gets its place in the chain by being put into this array.
    QWidget* order[] = {FamilyIDEF, LastEf,       FirstEF,      AddressEF,      CityEf,    StateEF,
                        ZipEF,      PhoneEF,      StatusEF,     EmailEF,        EmailEF1,  FamilyPin,
                        IDEnterEF,  GetData,      ListStudents, AddFamily,      DeleteFamily, ClearFamily,
                        addressetc, FamBalEF,     RemoveStudents, KeepComon,    ClearFamily1, FindName,
                        FindStudent, ListAccounts, LetterPop,   LetterPop1,     BevelButton2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Return in a record field presses the window's default familiesButton, Add/Save Family.
    for (QLineEdit* e : {FamilyIDEF, LastEf, FirstEF, AddressEF, CityEf, StateEF, ZipEF, PhoneEF, EmailEF, EmailEF1,
                         FamilyPin})
        connect(e, &QLineEdit::returnPressed, this, [this] {
            // The student ID field is left out of this loop: its Return is taken by eventFilter as
            // the end of an ID and must not save the family. The enabled test is needed because
            // the action is called directly and not through the button, which would refuse a click
            // by itself.
            if (AddFamily->isEnabled())
                AddFamily_Action();
        });
    connect(FamilyList, &QTreeWidget::itemDoubleClicked, this, [this] { FamilyList_DoubleClick(); });
    connect(ListAccounts, &QTreeWidget::itemDoubleClicked, this, [this] { ListAccounts_DoubleClick(); });
    connect(ListStudents, &QTreeWidget::itemDoubleClicked, this, [this] { ListStudents_DoubleClick(); });
    connect(GetData, &QPushButton::clicked, this, [this] { GetData_Action(); });
    connect(AddFamily, &QPushButton::clicked, this, [this] { AddFamily_Action(); });
    connect(DeleteFamily, &QPushButton::clicked, this, [this] { DeleteFamily_Action(); });
    connect(ClearFamily, &QPushButton::clicked, this, [this] { ClearFamily_Action(); });
    connect(ClearFamily1, &QPushButton::clicked, this, [this] { ClearFamily1_Action(); });
    connect(BevelButton1, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });
    connect(BevelButton2, &QPushButton::clicked, this, [this] { BevelButton2_Action(); });
    // activated comes only from the user's choice. chooseTemplate sets the index back to 0 itself,
    // and with currentIndexChanged that would call it again.
    connect(LetterPop, &QComboBox::activated, this, [this] { LetterPop_Change(); });
    connect(LetterPop1, &QComboBox::activated, this, [this] { LetterPop1_Change(); });
}

// ---------------------------------------------------------------------------------------------
// Opening, closing, layout
// ---------------------------------------------------------------------------------------------

void Families::Event_Open()
{
    // The menus go off and the template menus are filled before the store is tested. The lists,
    // the count and the enabling of AddFamily come after the test, since they depend on a.RDB.
    App& a = app();
    Code::CenterStage(this);
    a.menuOff();
    FamilyList->setHeadings({QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")});
    LetterPop_Open();
    LetterPop1_Open();
    if (!a.RDB || !a.RDB->isOpen()) {
        a.ui().message(QStringLiteral("The RDB module was shutdown early"));
        return;
    }
    // Hidden during the fill and the sort, so the rows are not drawn in between.
    FamilyList->hide();
    fillFamilies(QStringLiteral("Select rowid,  FamilyID, Last, First FROM Families WHERE FamilyId > 0 Order by Last"));
    FamilyList->show();
    fillAccounts(QStringLiteral("Select rowid,id, Last, first, last from Students  WHERE ID >0 order by Last"));
    displayCount();
    FamilyIDEF->setFocus();
    AddFamily->setEnabled(true);
}

void Families::Event_Close()
{
    app().MenuOn();
}

void Families::closeEvent(QCloseEvent* event)
{
    // Turns the menus on again before the base class handles the close, undoing the menuOff of
    // Event_Open and of the activations since.
    Event_Close();
    QWidget::closeEvent(event);
}

bool Families::event(QEvent* e)
{
    // The menus are refreshed whenever the window comes to the front: keep the commands off.
    if (e->type() == QEvent::WindowActivate && isVisible())
        app().menuOff();
    return QWidget::event(e);
}

void Families::displayCount()
{
    // Counts through a statement of its own, not from the rows of the list: a search that narrows
    // FamilyList leaves the number as it is.
    const int count = app().RDB->FamilyCount(QStringLiteral("Select rowid,  FamilyID from Families where FamilyID >0"));
    view->setText(QString::number(count) + QStringLiteral(" Records Entered"));
}

// Only the width changes and the current height is kept. The window is centred again afterwards,
// as it has grown or shrunk on one side.
void Families::BevelButton1_Action()
{
    if (BevelButton1->text() == kExpand) {
        resize(ExpandedWidth, height());
        BevelButton1->setText(kCollapse);
    } else {
        resize(CollapsedWidth, height());
        BevelButton1->setText(kExpand);
    }
    Code::CenterStage(this);
}

// ---------------------------------------------------------------------------------------------
// The record form
// ---------------------------------------------------------------------------------------------

void Families::ClearFields()
{
    // Puts the form back into add mode: the ID can be typed again, no family counts as open and
    // the button reads Add. Code that still needs the fields or OpenFamilyRecord has to run before
    // this.
    FamilyIDEF->clear();
    FamilyIDEF->setReadOnly(false);
    FirstEF->clear();
    LastEf->clear();
    AddressEF->clear();
    if (!KeepComon->isChecked()) {
        CityEf->clear();
        StateEF->clear();
        ZipEF->clear();
    }
    PhoneEF->clear();
    EmailEF->clear();
    EmailEF1->clear();
    FamBalEF->clear();
    StaticDepTotal->clear();
    IDEnterEF->clear();
    StatusEF->clear();
    FamilyPin->clear();
    AddFamily->setEnabled(true);
    FamilyIDEF->setFocus();
    OpenFamilyRecord.clear();
    ListStudents->DeleteAllRows();
    DeleteFamily->setEnabled(false);
    AddFamily->setText(kAddCaption);
}

// Returns true when the number is taken, after telling the user. Families and students share one
// number space, so both are searched. Text that is no number returns false here, because
// AddFamily_Action has dealt with that case before it calls.
bool Families::CheckDupID()
{
    App& a = app();
    const auto id = accountNumber(FamilyIDEF->text());
    if (!id)
        return false;
    QString said;
    if (a.RDB->StudentIdUsed(*id))
        said = QStringLiteral("You have already used this ID for a student!");
    else if (a.RDB->FamilyIdUsed(*id))
        said = QStringLiteral("You have already used this ID for another family!");
    if (said.isEmpty())
        return false;
    a.ui().beep();
    a.ui().beep();
    a.ui().message(said);
    FamilyIDEF->setFocus();
    return true;
}

QStringList Families::memberIDs() const
{
    QStringList ids;
    for (int i = 0; i < ListStudents->ListCount(); ++i)
        ids << ListStudents->Cell(i, 0);
    return ids;
}

// Copies the form into the shared App buffer. FamilyFormAdd is handed only the members and the
// check box, so the other values have to be here before it is called.
void Families::CaptureFields()
{
    App& a = app();
    // The family list shows names as stored: a save that stores them shows them there after it.
    a.FamID = FamilyIDEF->text();
    a.FamFirst = FirstEF->text();
    a.FamLast = LastEf->text();
    a.FamAddress = AddressEF->text();
    a.FamCity = CityEf->text();
    a.FamState = StateEF->text();
    a.FamZip = ZipEF->text();
    a.FamPhone = PhoneEF->text();
    a.FamPIN = FamilyPin->text();
    // The two address fields travel as one value; Stuff splits it again with emailAddresses.
    a.FamEmail = FamilyTexts::emailPair(EmailEF->text(), EmailEF1->text());
    a.FamBalance = FamBalEF->text();
    a.FamStatus = StatusEF->text();
    a.FamStudents = FamilyTexts::memberList(memberIDs());
}

// Fills the form from the buffer. FamilyIDEF must be set before the members are loaded:
// GetStudentName compares each account's family with that field and would otherwise refuse the
// members of this very family.
void Families::Stuff()
{
    App& a = app();
    FamilyIDEF->setText(a.FamID);
    // The number of an open family cannot be edited here, because the save uses this text to name
    // the record it loaded. ClearFields lifts the lock.
    FamilyIDEF->setReadOnly(true);
    FirstEF->setText(a.FamFirst);
    LastEf->setText(a.FamLast);
    AddressEF->setText(a.FamAddress);
    CityEf->setText(a.FamCity);
    StateEF->setText(a.FamState);
    ZipEF->setText(a.FamZip);
    PhoneEF->setText(a.FamPhone);
    const auto [first, second] = FamilyTexts::emailAddresses(a.FamEmail);
    EmailEF->setText(first);
    EmailEF1->setText(second);
    FamBalEF->setText(App::SDollars(a.FamBalance));
    FamilyPin->setText(a.FamPIN);
    StaticDepTotal->setText(a.FamDepTotal);
    // Copied before the members load, because each GetStudentName call refills shared buffer
    // fields. The copy goes into the form only after the loop.
    const QString status = a.FamStatus;
    ListStudents->DeleteAllRows();
    // Loading the members replaces the family link of the buffer: the list is read first.
    for (const QString& id : FamilyTexts::listedMembers(a.FamStudents))
        GetStudentName(id);
    StatusEF->setText(status);
    // GetStudentName leaves the focus in the student ID field, so the focus is set back last.
    FamilyIDEF->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Saving
// ---------------------------------------------------------------------------------------------

namespace {

// The members the form lists, in row order, each the account it showed: the number shown and
// the lasting key the row keeps. A row without a first name is listed only.
QVector<VRN::ShownAccount> shownMembers(const SortableListbox* list)
{
    // A row whose first cell is no number is left out. The last value of an entry is true when a
    // first name is shown, so a row of 100234 with an empty name cell goes along as false.
    QVector<VRN::ShownAccount> members;
    for (int i = 0; i < list->ListCount(); ++i)
        if (const auto id = accountNumber(list->Cell(i, 0)))
            members.push_back({*id, list->RowTag(i).toLongLong(), !list->Cell(i, 1).isEmpty()});
    return members;
}

// Tells why the form's save or add (notDone: " was not saved") stored nothing, when a row stayed
// held, a listed student's account is gone or listed students belong to another family now.
// False when it was none of these.
bool tellNotSaved(const Families& w, const VRN::FamilySaved& outcome, const QString& notDone)
{
    // The caller shows its own general message when this returns false. A branch that has spoken
    // must therefore return true, or the user would be told twice.
    App& a = app();
    if (outcome.result == VRN::FormSaved::Held && outcome.addsHeld) {
        a.ui().message(VRN::AddHeld(QStringLiteral("the family ") + w.FamilyIDEF->text(),
                                    QStringLiteral("press ") + w.AddFamily->text() + QStringLiteral(" again")));
        return true;
    }
    if (outcome.result == VRN::FormSaved::Held) {
        a.ui().message(VRN::HeldByPosting(QStringLiteral("family ") + w.FamilyIDEF->text(),
                                          QStringLiteral("press ") + w.AddFamily->text() + QStringLiteral(" again")));
        return true;
    }
    if (!outcome.memberGone.isEmpty()) {
        // The button's caption tells which operation failed, since this function serves both the
        // add and the save.
        const bool adding = w.AddFamily->text() == kAddCaption;
        const QString verb = adding ? QStringLiteral("added") : QStringLiteral("saved");
        // Two causes are told apart: the number names another account now, or no account has it
        // any more. The way out is the same for both, so the advice to take the row off is joined
        // to either.
        a.ui().message((outcome.memberNumberTaken
                            ? VRN::NowAnother(outcome.memberGone, QStringLiteral("student's account"), verb)
                            : VRN::NoLonger(QStringLiteral("account"), outcome.memberGone, verb)) +
                       QStringLiteral(" Take it off the list to ") +
                       (adding ? QStringLiteral("add") : QStringLiteral("save")) +
                       QStringLiteral(" the family without it. The form still holds what you entered."));
        return true;
    }
    if (outcome.otherFamilies.isEmpty())
        return false;
    // Named as the list shows them, with the family that holds them now.
    QStringList named;
    for (const VRN::FamilyMember& m : outcome.otherFamilies) {
        // Finds the member's row in order to name it. If the list does not hold it, -1 leaves the
        // name out. A row of 100234, First, Last that family 9 holds becomes "100234 First Last
        // (family 9)".
        const int row = [&] {
            for (int i = 0; i < w.ListStudents->ListCount(); ++i)
                if (w.ListStudents->Cell(i, 0) == m.id)
                    return i;
            return -1;
        }();
        const QString name = row < 0 ? QString() : QLatin1Char(' ') + w.ListStudents->Cell(row, 1) + QLatin1Char(' ') +
                                                       w.ListStudents->Cell(row, 2);
        named << m.id + name + QStringLiteral(" (family ") + m.familyID + QLatin1Char(')');
    }
    a.ui().message(QStringLiteral("The family ") + w.FamilyIDEF->text() + notDone +
                   QStringLiteral(": these students belong to another family now, so they were not taken from it:\r") +
                   named.join(QLatin1Char('\r')) +
                   QStringLiteral("\rTake them off the list, or load their family and let them go there first. The "
                                  "form still holds what you entered."));
    return true;
}

// What a record gone left under the number (its history) would show as the new family's own, and
// pending deposits that no family holds under it would be credited to it: the user is told before
// the number is taken, as the Account Manager's Add tells of an account's. True when the number
// may be taken.
bool takeFamilyNumber(qint64 number)
{
    // Two kinds of remains are looked for under the number: history and pending deposits. With
    // neither there is no question, and the number may be taken at once.
    App& a = app();
    const QString left = a.RDB->LeftUnder(VRN::Holder::Household, number);
    const QString pending = a.RDB->PendingUnder(VRN::Holder::Household, number);
    if (left.isEmpty() && pending.isEmpty())
        return true;
    platform::Question q;
    QStringList said;
    QStringList why;
    if (!left.isEmpty()) {
        said << left;
        why << QStringLiteral("If you add this family with this ID, that will be shown as its own. Choose another ID "
                              "to keep the two apart.");
    }
    if (!pending.isEmpty()) {
        said << pending;
        why << QStringLiteral("If you add this family with this ID, those deposits will be credited to it. Choose "
                              "another ID to keep them apart.");
    }
    // Both findings go into one question: the facts are joined as the message and their
    // consequences as the explanation, in the same order.
    q.message = said.join(QLatin1Char('\r'));
    q.explanation = why.join(QLatin1Char(' '));
    q.buttons = {kAddCaption, QStringLiteral("Cancel")};
    q.icon = platform::Icon::Caution;
    q.defaultButton = 1;
    // Any answer other than the Add caption counts as no, and the add stops before the shared
    // buffer is filled.
    return a.ui().ask(q) == kAddCaption;
}

void tellRenumbered(const VRN::FamilySaved& outcome)
{
    // The news about the members is gathered into one message, shown after the save or add has
    // succeeded. With nothing to tell, no box appears.
    QStringList said;
    for (const auto& [shown, now] : outcome.membersRenumbered)
        said << VRN::NowNumbered(QStringLiteral("account"), shown, now,
                                 QStringLiteral("the family lists it under ") + now + QLatin1Char('.'));
    for (const auto& [member, other] : outcome.takenOutOf)
        said << VRN::TakenOutOfList(member, other);
    // The count switches noun, verb and pronoun: one account gives "Account 12 was ... lists it",
    // two give "Accounts 12, 15 were ... lists them".
    if (!outcome.linkedBefore.isEmpty())
        said << (outcome.linkedBefore.size() == 1 ? QStringLiteral("Account ") : QStringLiteral("Accounts ")) +
                    outcome.linkedBefore.join(QStringLiteral(", ")) +
                    (outcome.linkedBefore.size() == 1 ? QStringLiteral(" was") : QStringLiteral(" were")) +
                    QStringLiteral(" linked to this family's number already, and the family lists ") +
                    (outcome.linkedBefore.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) +
                    QStringLiteral(" among its members now.");
    if (!said.isEmpty())
        app().ui().message(said.join(QLatin1Char('\r')));
}

}  // namespace

// Adds or saves, depending on the button's caption; the Save caption with an ID that is no number
// does neither. Refusals leave the form filled, so the user can correct it and press again. The
// form is cleared after an add, or after a save in which none of the user's changes was kept out.
void Families::AddFamily_Action()
{
    App& a = app();
    // A save cut by a lost server was told so: the family is not gone, nor was the change refused.
    const int lossesTold = a.lostNoticesSaid();
    const auto& captionOf = FieldCaptions::household();
    // A refusal text ends the action before the shared buffer or the store is touched. The field
    // names come from the same list as the form's labels, except the ID and the second e-mail,
    // which are named here.
    if (const QString refusal = TextCheck::nulRefusal({
            {QStringLiteral("Family ID"), FamilyIDEF->text()},
            {captionOf[QStringLiteral("Last")], LastEf->text()},
            {captionOf[QStringLiteral("First")], FirstEF->text()},
            {captionOf[QStringLiteral("Address")], AddressEF->text()},
            {captionOf[QStringLiteral("City")], CityEf->text()},
            {captionOf[QStringLiteral("State")], StateEF->text()},
            {captionOf[QStringLiteral("Zip")], ZipEF->text()},
            {captionOf[QStringLiteral("Phone")], PhoneEF->text()},
            {captionOf[QStringLiteral("Email")], EmailEF->text()},
            {QStringLiteral("second Email"), EmailEF1->text()},
            {captionOf[QStringLiteral("Status")], StatusEF->text()},
            {captionOf[QStringLiteral("FamilyPIN")], FamilyPin->text()},
        });
        !refusal.isEmpty()) {
        a.ui().message(refusal);
        return;
    }
    const auto id = accountNumber(FamilyIDEF->text());
    if (AddFamily->text() == kAddCaption) {
        if (!id) {
            a.ui().message(QStringLiteral("Please assign a family ID number."));
            FamilyIDEF->setFocus();
        } else if (!CheckDupID() && CheckStatus() && takeFamilyNumber(*id)) {
            // The family number as stored: "007" is family 7.
            FamilyIDEF->setText(QString::number(*id));
            // Reached only after CheckDupID, CheckStatus and takeFamilyNumber, tried in that order
            // with &&, so the question about what is left under the number comes only for an ID
            // that passed the other two. The ID was rewritten just before, so that the buffer gets
            // the plain number.
            CaptureFields();
            const VRN::FamilySaved added = a.RDB->FamilyFormAdd(shownMembers(ListStudents), addressetc->isChecked());
            if (added.result == VRN::FormSaved::Saved) {
                // The new row takes its names from the form and its key from the store, so it is
                // made after the add and before ClearFields.
                InsertNewItem();
                ClearFields();
                tellRenumbered(added);
            } else if (!added.numberGivenTo.isEmpty()) {
                // The number was free when CheckDupID looked, but was taken before the add could
                // use it. The form stays filled and the focus goes to the ID, so that another
                // number can be typed.
                a.ui().message(VRN::NumberJustGiven(QStringLiteral("family ID ") + FamilyIDEF->text(),
                                                    added.numberGivenTo, QStringLiteral("this family")));
                FamilyIDEF->setFocus();
            } else if (!tellNotSaved(*this, added, QStringLiteral(" was not added"))) {
                a.ui().message(QStringLiteral("The family ") + FamilyIDEF->text() +
                               QStringLiteral(" was not added. The form still holds what you entered."));
            }
        }
    } else if (AddFamily->text() == kSaveCaption && id) {
        CaptureFields();
        // Only what the user changed is written; another station's changes since the load (a
        // member taken off) are kept unless the user, told of them, chooses to overwrite.
        VRN::FormEdit edit;
        edit.loaded = m_loadedStored;
        edit.values = formValues();
        // A position past the end of the loaded list counts as changed. Positions follow
        // formValues: if only the phone was edited, the flags are false everywhere except at index
        // 6.
        for (int i = 0; i < edit.values.size(); ++i)
            edit.changed << (i >= m_loadedForm.size() || edit.values[i] != m_loadedForm[i]);
        // formValues upper-cases the status and takes blanks out of the PIN, so the loaded form
        // can differ from the stored texts in edit.loaded without any edit by the user. Both
        // versions go along with the save.
        for (const QVariant& value : m_loadedForm)
            edit.tidied << db::RecordSet::asText(value);
        auto onChanged = VRN::OnChangedElsewhere::Ask;
        VRN::FamilySaved outcome;
        const QString family = FamilyIDEF->text();
        // The first round goes with Ask. Overwrite and KeepTheirs carry the user's answer into a
        // second round, while Cancel and Reload leave the function from inside the loop.
        for (int round = 0; round < 2; ++round) {
            // The family as loaded, known by its lasting key: the number may name another one now.
            outcome = FamilyForms::Save(*a.RDB, family, m_loadedKey, edit, shownMembers(ListStudents), onChanged,
                                        addressetc->isChecked(), m_loadedRestoreMark);
            if (outcome.result != VRN::FormSaved::ChangedElsewhere)
                break;
            const auto choice = ChangedElsewhere::ask(QStringLiteral("family"),
                                                      ChangedElsewhere::captions(outcome.theirs, FieldCaptions::household()),
                                                      outcome.restored);
            // Cancel leaves the form as typed and the snapshot as it was, so the next press
            // compares with the same loaded values again.
            if (choice == ChangedElsewhere::Choice::Cancel)
                return;
            if (choice == ChangedElsewhere::Choice::Reload) {
                // A reload takes a fresh snapshot through showLoaded, so the next save is compared
                // with what is stored now. The list row is refreshed below in either case, even if
                // the family could not be read into the buffer.
                if (a.RDB->FamilyGet(OpenFamilyRecord))
                    showLoaded(OpenFamilyRecord);
                showStoredNames(family);
                return;
            }
            onChanged = choice == ChangedElsewhere::Choice::Overwrite ? VRN::OnChangedElsewhere::Overwrite
                                                                       : VRN::OnChangedElsewhere::KeepTheirs;
        }
        // Restored from a backup since the load: told as the restore's.
        if (outcome.restored && (outcome.result == VRN::FormSaved::OtherRecord || outcome.result == VRN::FormSaved::Missing)) {
            a.ui().message(a.RDB->RestoredAway(true, family, QStringLiteral("you opened this family"),
                                               QStringLiteral("saved")) +
                           QStringLiteral(" The form still holds what you entered."));
            // A missing family loses its rows in the list. A number that names another household
            // now keeps its row, which gets the names stored under that number.
            if (outcome.result == VRN::FormSaved::Missing)
                dropRows(family);
            else
                showStoredNames(family);
            return;
        }
        if (outcome.result == VRN::FormSaved::OtherRecord) {
            a.ui().message(VRN::NowAnother(family, QStringLiteral("family"), QStringLiteral("saved")) +
                           QStringLiteral(" The form still holds what you entered."));
            showStoredNames(family);
            return;
        }
        if (outcome.result == VRN::FormSaved::Missing) {
            a.ui().message(VRN::NoLonger(QStringLiteral("family"), family, QStringLiteral("saved")) +
                           QStringLiteral(" The form still holds what you entered."));
            dropRows(family);
            return;
        }
        if (outcome.result == VRN::FormSaved::Saved) {
            // The names are read back from the store and not taken from the form, since another
            // station's version of them may have been kept.
            showStoredNames(family);
            tellRenumbered(outcome);
            // The user's changes that another station's were kept over, as the user chose: the
            // user is told, and sees the family as it is stored.
            const QStringList& columns = VRN::familyFormColumns();
            QStringList kept;
            bool wroteMine = false;
            for (int i = 0; i < columns.size(); ++i) {
                // Only the user's own changes are sorted into written and kept out. One that was
                // not written but equals the stored text is passed over: if the user and another
                // station both set City to the same value, there is nothing to tell.
                if (!edit.changed.value(i))
                    continue;
                if (outcome.written.contains(columns[i]))
                    wroteMine = true;
                else if (db::RecordSet::asText(edit.values.value(i)) != outcome.stored.value(i))
                    kept << columns[i];
            }
            if (kept.isEmpty()) {
                ClearFields();
            } else {
                // Shows the stored family and takes a new snapshot of it. The return below skips
                // the end of the function, so Delete stays enabled for the family that is still
                // open.
                if (a.RDB->FamilyGet(family))
                    showLoaded(family);
                const QString fields =
                    ChangedElsewhere::captions(kept, FieldCaptions::household()).join(QStringLiteral(" and "));
                a.ui().message(
                    (wroteMine ? QStringLiteral("Your change of ") + fields +
                                     QStringLiteral(" was not saved: another station changed it since you opened the "
                                                    "family ") +
                                     family + QStringLiteral(", and theirs was kept.")
                               : QStringLiteral("The family ") + family +
                                     QStringLiteral(" was not saved: another station changed ") + fields +
                                     QStringLiteral(" since you opened it, and theirs was kept.")) +
                    QStringLiteral(" The family is shown as it is stored now."));
                return;
            }
        } else if (outcome.result == VRN::FormSaved::Failed && !outcome.numberNow.isEmpty()) {
            // Given another number at another station since it was opened: its members are linked
            // by the number, so the save is made on the family opened again under its number now.
            a.ui().message(VRN::NowNumbered(QStringLiteral("family"), family, outcome.numberNow,
                                            QStringLiteral("nothing was saved. Please open it under ") +
                                                outcome.numberNow +
                                                QStringLiteral(" and save your changes there. The form still holds "
                                                               "what you entered.")));
            return;
        } else if (!tellNotSaved(*this, outcome, QStringLiteral(" was not saved"))) {
            // The count grew, so a notice about the lost server was given during this save. A
            // second message would put the blame on the family or the data file.
            if (a.lostNoticesSaid() != lossesTold)
                return;
            a.ui().message(QStringLiteral("The family ") + FamilyIDEF->text() +
                           QStringLiteral(" could not be saved: it is no longer in the data file, or the data file "
                                          "refused the change. The form still holds what you entered."));
            return;
        }
    }
    DeleteFamily->setEnabled(false);
}

// ---------------------------------------------------------------------------------------------
// Members
// ---------------------------------------------------------------------------------------------

bool Families::IDEnterEF_KeyDown(const QString& key)
{
    // Only remembers the key; IDEnterEF_LostFocus reads it to tell Tab from other ways of leaving
    // the field. False lets the field handle the key itself.
    KeyPressed = key;
    return false;
}

void Families::IDEnterEF_LostFocus()
{
    // Leaving an empty field does nothing at all. That matters because the focus is often put back
    // here after an ID, and the user then leaves without typing another.
    const QString typed = IDEnterEF->text();
    if (typed.isEmpty())
        return;
    // Text that gives no positive number is just cleared. After a positive one the focus comes
    // back in any case, so a run of IDs can be entered; after other text only Tab brings it back.
    if (NumericValue(typed) > 0) {
        GetStudentName(typed);
        IDEnterEF->setFocus();
    }
    IDEnterEF->clear();
    if (KeyPressed == QLatin1String("\t"))
        IDEnterEF->setFocus();
}

void Families::GetStudentName(const QString& id)
{
    App& a = app();
    // Only a whole number names an account; "12abc" names none.
    if (!accountNumber(id)) {
        a.ui().beep();
        a.ui().beep();
        return;
    }
    // Loads the account into the shared buffer, from which the family check below and AddStudent
    // both read.
    if (!a.RDB->GetSingleRecord(id))
        return;  // the store has beeped; nothing is listed
    // A typed ID is refused as a picked one is: a student of another family stays there until
    // that family is loaded and lets it go. Its own family may list it again.
    const auto family = accountNumber(a.FamID);
    // With 7 in the form, an account linked to 7 may be listed, one linked to 9 is refused, and
    // one linked to 0 or to no number passes. While the ID field is empty, an account that has a
    // family is refused as well.
    if (family && *family > 0 && family != accountNumber(FamilyIDEF->text())) {
        a.ui().message(QStringLiteral("This student already has a family assigned. Load the family first."));
        IDEnterEF->setFocus();
        return;
    }
    AddStudent();
    IDEnterEF->setFocus();
}

void Families::AddStudent()
{
    const App& a = app();
    // Each row keeps the lasting key of the account it shows: the save links that account,
    // whatever number it has by then. An account is listed once, and so is a number.
    const qint64 key = a.AccountKey.toLongLong();
    // Either match is enough to stop: the same account under a new number, or another account
    // under a number that is listed already.
    for (int i = 0; i < ListStudents->ListCount(); ++i)
        if (ListStudents->RowTag(i).toLongLong() == key || ListStudents->Cell(i, 0) == a.ID)
            return;
    ListStudents->AddRow({a.ID, a.First, a.Last});
    // AddRow has put the new row at the end, so the last index is the one to tag. shownMembers
    // reads the tag back as the account's key.
    ListStudents->SetRowTag(ListStudents->ListCount() - 1, key);
}

// Works on the account that the caller has just loaded into the buffer. With a family ID in the
// form it only adds the member, and refuses one that already has a family; without an ID, the
// student also supplies the household fields for a new family. False means that nothing was added.
bool Families::StuffStudentInfo()
{
    App& a = app();
    if (NumericValue(FamilyIDEF->text()) > 0) {
        if (NumericValue(a.FamID) > 0) {
            a.ui().message(QStringLiteral("This student already has a family assigned. Load the family first."));
            FamilyIDEF->setFocus();
            return false;
        }
        AddStudent();
        return true;
    }
    AddStudent();
    // FirstEF is not filled: the first name in the buffer is the student's, while the form asks
    // for the guardian's.
    LastEf->setText(a.Last);
    AddressEF->setText(a.Address);
    CityEf->setText(a.City);
    StateEF->setText(a.ST);
    ZipEF->setText(a.Zip);
    PhoneEF->setText(a.Phone);
    EmailEF->setText(a.email);
    StatusEF->setText(a.Status);
    FamilyPin->setText(a.PIN);
    FamilyIDEF->setFocus();
    return true;
}

void Families::ListStudents_DoubleClick()
{
    // Takes the row off the form's list only. The store learns of it when the family is saved and
    // the member list is compared with the loaded one.
    const int row = ListStudents->ListIndex();
    if (row < 0) {
        app().ui().beep();
        return;
    }
    ListStudents->RemoveRow(row);
}

void Families::GetData_Action()
{
    App& a = app();
    const int row = ListStudents->ListIndex();
    // No selected row gives an empty ID, which is no number, so the one test below covers both
    // cases.
    const QString id = row < 0 ? QString() : ListStudents->Cell(row, 0);
    if (!accountNumber(id)) {
        a.ui().beep();
        return;
    }
    if (!a.RDB->GetSingleRecord(id))
        return;
    LastEf->setText(a.Last);
    AddressEF->setText(a.Address);
    CityEf->setText(a.City);
    StateEF->setText(a.ST);
    ZipEF->setText(a.Zip);
    PhoneEF->setText(a.Phone);
    EmailEF->setText(a.email);
    StatusEF->setText(a.Status);
    FamilyPin->setText(a.PIN);
}

// ---------------------------------------------------------------------------------------------
// The lists
// ---------------------------------------------------------------------------------------------

void Families::fillFamilies(const QString& statement, const QVector<QVariant>& values)
{
    // The rows object is a thin adapter that lives for this one call. The sort runs only after a
    // fill that returned true.
    FamilyListRows rows(FamilyList);
    if (app().RDB->FamilyDisplay(statement, values, rows))
        sortByLast(FamilyList);
}

void Families::fillAccounts(const QString& statement, const QVector<QVariant>& values)
{
    FamilyListRows rows(ListAccounts);
    if (app().RDB->FamDisplayData(statement, values, rows))
        sortByLast(ListAccounts);
}

// Compares numbers and not text, so "007" finds the row of family 7. The rows come back in
// ascending order, and the callers that remove rows rely on that when they walk the result
// backwards.
QList<int> Families::familyRows(const QString& familyID) const
{
    QList<int> rows;
    const auto family = accountNumber(familyID);
    if (!family)
        return rows;
    for (int i = 0; i < FamilyList->ListCount(); ++i)
        if (accountNumber(FamilyList->Cell(i, 0)) == family)
            rows << i;
    return rows;
}

void Families::FamilyList_DoubleClick()
{
    GetClickedSelection();
}

// Loads the selected family and switches the form to save mode. When it returns false the form and
// its mode are as before, because the buffer is shown only after a successful read.
bool Families::GetClickedSelection()
{
    App& a = app();
    const int row = FamilyList->ListIndex();
    if (row < 0)
        return false;
    QString id = FamilyList->Cell(row, 0);
    const qint64 key = FamilyList->RowKey(row);
    // A row with a key is read by that key; a row without one falls back to the number it shows.
    if (key > 0) {
        // The row's family, known by its lasting key, under the number it has now.
        const int lossesTold = a.lostNoticesSaid();
        if (!a.RDB->FamilyGetByKey(key)) {
            // A read cut by a lost server was told so: the family is not gone.
            if (!a.ending() && a.lostNoticesSaid() == lossesTold)
                a.ui().message(pickedGone(true, key, id));
            return false;
        }
        // The number has changed since the list was filled. The row is corrected and id follows
        // it, since the snapshot and OpenFamilyRecord below must hold the number the family has
        // now.
        if (a.FamID != id) {
            const QString listed = id;
            id = a.FamID;
            FamilyList->SetCell(row, 0, id);
            a.ui().message(VRN::NowNumbered(QStringLiteral("family"), listed, id,
                                            QStringLiteral("it is called up under its number now.")));
        }
    } else if (!a.RDB->FamilyGet(id)) {
        // A family deleted at another station since the list was filled: the store has beeped,
        // and the buffer's leftovers must not show as this family.
        return false;
    }
    clickedRow = row;
    showLoaded(id);
    DeleteFamily->setEnabled(true);
    AddFamily->setText(kSaveCaption);
    // DeleteFamily_Action and the Reload choice of a save work from this number and not from the
    // ID field.
    OpenFamilyRecord = id;
    return true;
}

// The order of the values is fixed: AddFamily_Action pairs index i here with column i of
// VRN::familyFormColumns() when it reports changes that were kept out. A field added in only one
// of the two would set names against the wrong values.
QVector<QVariant> Families::formValues() const
{
    // The values as the save stores them: the status upper-cased, the PIN without blanks.
    QString pin = FamilyPin->text();
    // A PIN typed as "12 34" becomes "1234", so a blank alone does not count as a change.
    pin.remove(QLatin1Char(' '));
    return {FirstEF->text(),  LastEf->text(),  AddressEF->text(),
            CityEf->text(),   StateEF->text(), ZipEF->text(),
            PhoneEF->text(),  FamilyTexts::emailPair(EmailEF->text(), EmailEF1->text()),
            FamilyTexts::memberList(memberIDs()), StatusEF->text().toUpper(), pin};
}

void Families::showLoaded(const QString& familyID)
{
    const App& a = app();
    // Read before Stuff: loading the members refills the buffers.
    const qint64 key = a.FamKey.toLongLong();
    Stuff();
    rememberLoaded(familyID, key);
}

void Families::rememberLoaded(const QString& familyID, qint64 key)
{
    // The snapshot is taken from the filled form and not from the buffer. What the form itself
    // alters while showing a record is then on both sides of the later comparison and is not
    // mistaken for the user's edit.
    m_loadedForm = formValues();
    // Taken before the texts the save compares with, so that no restore falls between them unseen.
    m_loadedRestoreMark = app().RDB->RestoreMark();
    m_loadedStored = app().RDB->FamilyFormStored(familyID).value_or(QStringList());
    m_loadedKey = key;
    // Maps the number of each listed member to its key. Clearing first keeps members of the family
    // loaded before out of the next delete.
    m_loadedMembers.clear();
    for (const VRN::ShownAccount& member : shownMembers(ListStudents))
        m_loadedMembers.insert(member.id, member.key);
}

void Families::showStoredNames(const QString& familyID)
{
    const auto stored = app().RDB->FamilyFormStored(familyID);
    if (!stored)
        return;
    // The list shows Last before First, while the form's values run the other way, so the
    // positions are looked up by column name. In the list, column 1 is Last and column 2 is First.
    const int first = static_cast<int>(VRN::familyFormColumns().indexOf(QStringLiteral("First")));
    const int last = static_cast<int>(VRN::familyFormColumns().indexOf(QStringLiteral("Last")));
    for (const int row : familyRows(familyID)) {
        FamilyList->SetCell(row, 1, stored->value(last));
        FamilyList->SetCell(row, 2, stored->value(first));
    }
}

void Families::dropRows(const QString& familyID)
{
    // Found by its ID: the list may have been sorted or searched since.
    const QList<int> rows = familyRows(familyID);
    // Backwards, because removing a row shifts those below it. With rows 2 and 5, removing 5 first
    // leaves 2 valid; the other way round, row 5 would by then be at 4.
    for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i)
        FamilyList->RemoveRow(rows[i]);
    displayCount();
}

// Returns true on each path, so eventFilter swallows the key and the text is set only here. Tab
// empties the field and leaves the list as it is, Backspace empties it and lists the families
// afresh, and any other key narrows the list to last names with the typed beginning.
bool Families::FindName_KeyDown(const QString& key)
{
    if (key == QLatin1String("\t")) {
        FindName->clear();
        return true;
    }
    if (key == QLatin1String("\b")) {
        FindName->clear();
        FamilyListRows rows(FamilyList);
        app().RDB->FamilyDisplay(QStringLiteral("Select rowid,Familyid, Last, first, last from Families  order by Last"),
                                 {}, rows);
        return true;
    }
    // The key is added to the whole text, whatever is selected: S followed by m searches for Sm.
    // selectAll only marks the text and does not make the next key replace it.
    FindName->setText(FindName->text() + key);
    FindName->selectAll();
    FamilyListRows rows(FamilyList);
    // The typed text is bound to the ? and not joined into the statement. The statement orders by
    // Last itself, so no sort follows as it does in fillFamilies.
    app().RDB->FamilyDisplay(
        QStringLiteral("Select rowid, FamilyID, Last, First from Families WHERE Last LIKE ?") +
            QLatin1String(LikeText::Escape) + QStringLiteral(" order by Last"),
        {LikeText::startsWith(FindName->text())}, rows);
    return true;
}

// The same scheme as FindName_KeyDown for the student list: it fills ListAccounts through
// FamDisplayData, which is given statements on Students.
bool Families::FindStudent_KeyDown(const QString& key)
{
    if (key == QLatin1String("\t")) {
        FindStudent->clear();
        return true;
    }
    if (key == QLatin1String("\b")) {
        FindStudent->clear();
        FamilyListRows rows(ListAccounts);
        app().RDB->FamDisplayData(QStringLiteral("Select rowid,id, Last, first, last from Students  order by Last"), {},
                                  rows);
        return true;
    }
    FindStudent->setText(FindStudent->text() + key);
    FindStudent->selectAll();
    FamilyListRows rows(ListAccounts);
    app().RDB->FamDisplayData(QStringLiteral("Select rowid, ID, Last, First from Students WHERE Last LIKE ?") +
                                  QLatin1String(LikeText::Escape) + QStringLiteral(" order by Last"),
                              {LikeText::startsWith(FindStudent->text())}, rows);
    return true;
}

void Families::ListAccounts_DoubleClick()
{
    App& a = app();
    const int row = ListAccounts->ListIndex();
    if (row < 0) {
        a.ui().beep();
        return;
    }
    // Taken before the pick is carried out. The family search is emptied afterwards only when a
    // family ID already stood in the form.
    const bool familyTyped = NumericValue(FamilyIDEF->text()) > 0;
    // The row's account, known by its lasting key: another station may have renumbered it, or
    // swapped its number with another child's, since the list was filled.
    const QString listed = ListAccounts->Cell(row, 0);
    const qint64 key = ListAccounts->RowKey(row);
    QString told;
    // The number shown in the row is used for the look-up only where the row has no key. Either
    // read leaves the account in the shared buffer, where StuffStudentInfo expects it.
    if (key > 0) {
        const int lossesTold = a.lostNoticesSaid();
        if (!a.RDB->GetRecordByKey(key)) {
            // A read cut by a lost server was told so: the account is not gone.
            if (!a.ending() && a.lostNoticesSaid() == lossesTold)
                a.ui().message(pickedGone(false, key, listed));
            return;
        }
        if (a.ID != listed) {
            ListAccounts->SetCell(row, 0, a.ID);
            told = VRN::NowNumbered(QStringLiteral("account"), listed, a.ID,
                                    QStringLiteral("it is called up under its number now."));
        }
    } else if (!a.RDB->GetSingleRecord(listed)) {
        return;
    }
    if (!told.isEmpty())
        a.ui().message(told);
    // StuffStudentInfo stands first because it does the work of the pick; were the operands
    // swapped, a pick without a family ID would add nothing.
    if (StuffStudentInfo() && familyTyped)
        FindName->clear();
}

void Families::InsertNewItem()
{
    const QString last = LastEf->text();
    // Starts at the end and stops at the first row whose last name sorts after the new one,
    // ignoring case. With last names A, B and C, a new b goes to index 2, behind its equal. The
    // place is right only while the list is in order of Last.
    int at = FamilyList->ListCount();
    for (int i = 0; i < FamilyList->ListCount(); ++i) {
        if (FamilyList->Cell(i, 1).compare(last, Qt::CaseInsensitive) > 0) {
            at = i;
            break;
        }
    }
    // The tree widget owns the item from here on.
    FamilyList->insertTopLevelItem(at, new QTreeWidgetItem(QStringList{FamilyIDEF->text(), last, FirstEF->text()}));
    // The row keeps the family's lasting key, as the rows of a fill do.
    if (const auto id = accountNumber(FamilyIDEF->text()))
        FamilyList->SetRowKey(at, app().RDB->FamilyKey(*id).value_or(0));
    displayCount();
}

// ---------------------------------------------------------------------------------------------
// Delete, clear, resynchronise
// ---------------------------------------------------------------------------------------------

QString Families::pendingRefusal(const QString& family, int pending)
{
    // Used by the refusal before the question and by the one after it, so both give the count in
    // the same words: 1 reads "1 pending deposit", 3 reads "3 pending deposits".
    const QString deposits = pending == 1 ? QStringLiteral("1 pending deposit")
                                          : QString::number(pending) + QStringLiteral(" pending deposits");
    return QStringLiteral("The family ") + family + QStringLiteral(" has ") + deposits +
           QStringLiteral(" that no deposit report has posted yet, so it was not deleted. Post the pending deposits "
                          "with a deposit report, or delete them in the deposit window, then delete the family.");
}

void Families::DeleteFamily_Action()
{
    // Goes in a fixed order: read what the family holds, see whether the number still names the
    // family that was opened, refuse on pending deposits, ask, delete, and explain a refusal by
    // the store. The checks stand before the question so that it does not describe another
    // household.
    App& a = app();
    if (OpenFamilyRecord.isEmpty()) {
        a.ui().beep();
        return;
    }
    platform::Question q;
    q.message = QStringLiteral("You are about to delete the record \r") + FamilyIDEF->text() + QLatin1Char(' ') +
                FirstEF->text() + QLatin1Char(' ') + LastEf->text() + QLatin1Char('\r');
    // Money the family still holds, or deposits not yet posted to it, go with it: say so. The
    // delete compares the family with what the question said.
    const auto standing = a.RDB->GetFamilyStanding(OpenFamilyRecord);
    // Gone, or another household under its number, since the families were restored from a
    // backup: told as the restore's.
    const auto restoredAway = [&] {
        a.ui().message(a.RDB->RestoredAway(true, OpenFamilyRecord, QStringLiteral("you opened this family"),
                                           QStringLiteral("deleted")));
        showStoredNames(OpenFamilyRecord);
    };
    // A missing standing has more than one explanation. A restore since the load is tested first,
    // because the plain message below would not mention it.
    if (!standing && a.RDB->RestoredSince(QStringLiteral("Families"), m_loadedRestoreMark, m_loadedKey)) {
        restoredAway();
        return;
    }
    // After this return standing holds a value, which the code below relies on when it
    // dereferences it.
    if (!standing) {
        a.ui().message(QStringLiteral("The family ") + OpenFamilyRecord +
                       QStringLiteral(" could not be deleted: it is no longer in the data file, or the data file "
                                      "could not be read. Nothing was changed."));
        return;
    }
    // A number given to another household since the family was opened: no question about what
    // that household holds, as if it were the family shown.
    if (const auto number = accountNumber(OpenFamilyRecord); number && m_loadedKey > 0) {
        // Asks what has become of the key kept since the load and whether the opened number still
        // fits it. Without a positive key this is skipped, as there is then nothing to compare the
        // number with.
        const VRN::FormSaved now = a.RDB->RecordNow(VRN::FamilyRef(m_loadedKey, *number));
        if (now.result == VRN::FormSaved::OtherRecord &&
            a.RDB->RestoredSince(QStringLiteral("Families"), m_loadedRestoreMark, m_loadedKey)) {
            restoredAway();
            return;
        }
        if (now.result == VRN::FormSaved::OtherRecord) {
            a.ui().message(VRN::NowAnother(OpenFamilyRecord, QStringLiteral("family"), QStringLiteral("deleted")));
            showStoredNames(OpenFamilyRecord);
            return;
        }
        // Saved only means here that the record is still there; a filled numberNow says that it
        // moved to another number. The delete is refused under the old one and the user is sent to
        // the new one.
        if (now.result == VRN::FormSaved::Saved && !now.numberNow.isEmpty()) {
            a.ui().message(VRN::NowNumbered(QStringLiteral("family"), OpenFamilyRecord, now.numberNow,
                                            QStringLiteral("nothing was deleted. Open it under its number to delete "
                                                           "it.")));
            showStoredNames(OpenFamilyRecord);
            return;
        }
    }
    // Pending deposits are cash received: deleted with the family they would appear on no deposit
    // report, and left under its number they would be credited to the next household given it.
    if (standing->pendingDeposits > 0) {
        a.ui().message(pendingRefusal(OpenFamilyRecord, standing->pendingDeposits));
        return;
    }
    {
        QStringList said;
        // A balance of zero is not mentioned and leaves the icon as it is. Any other balance, a
        // negative one too, adds the sentence and the caution icon.
        if (standing->balanceCents != 0)
            said << QStringLiteral("This family still has a balance of ") +
                        App::SDollars(Money::plain(standing->balanceCents)) +
                        QStringLiteral(", which is deleted with it.");
        q.explanation = said.join(QLatin1Char('\r'));
        if (!said.isEmpty())
            q.icon = platform::Icon::Caution;
    }
    // What else goes, and what stays.
    QString fate = RemoveStudents->isChecked()
                       ? QStringLiteral("Its member accounts are deleted with it (with their balances, photos and "
                                        "pending entries).")
                       : QStringLiteral("Its member accounts stay and no longer belong to a family.");
    fate += QStringLiteral(" The history of the family and of its members stays.");
    q.explanation = q.explanation.isEmpty() ? fate : q.explanation + QLatin1Char('\r') + fate;
    q.buttons = {QStringLiteral("Delete Now..."), QStringLiteral("No")};
    // Only this exact caption goes on; any other answer returns with nothing done. The text must
    // stay the same as in q.buttons, or no answer would ever delete.
    if (a.ui().ask(q) != QLatin1String("Delete Now..."))
        return;
    // The members are those the family holds when the delete runs, not the list as loaded here;
    // the family, and the members deleted with it, are known by their names as loaded.
    const FamilyForms::Deleted deleted = FamilyForms::Delete(*a.RDB, OpenFamilyRecord, m_loadedKey, *standing,
                                                             RemoveStudents->isChecked(), m_loadedMembers);
    if (deleted.result == VRN::FormSaved::OtherRecord) {
        // Three cases share the OtherRecord result: the family's own number names another
        // household, a listed member's number names another account, or the family holds an
        // account that was not listed when it was loaded.
        if (deleted.otherMember.isEmpty())
            a.ui().message(VRN::NowAnother(OpenFamilyRecord, QStringLiteral("family"), QStringLiteral("deleted")));
        else if (deleted.memberListed)
            a.ui().message(VRN::NowAnother(deleted.otherMember, QStringLiteral("student's account"),
                                           QStringLiteral("deleted")) +
                           QStringLiteral(" Open the family again to see its members as they are now."));
        else
            a.ui().message(QStringLiteral("The family ") + OpenFamilyRecord + QStringLiteral(" now holds the account ") +
                           deleted.otherMember +
                           QStringLiteral(", which was not listed here; nothing was deleted. Open the family again "
                                          "to see its members as they are now."));
        // Gives the row the names now stored under the number, so that the list stops showing the
        // old household there.
        showStoredNames(OpenFamilyRecord);
        return;
    }
    if (deleted.result == VRN::FormSaved::Missing) {
        a.ui().message(VRN::NoLonger(QStringLiteral("family"), OpenFamilyRecord, QStringLiteral("deleted")));
        dropRows(OpenFamilyRecord);
        return;
    }
    // Exact equality: this branch is for pending deposits as the only change. If the balance or
    // the members changed too, the general branch further down names them all.
    if (deleted.result == VRN::FormSaved::ChangedElsewhere && deleted.pendingNow > 0 &&
        deleted.theirs == QStringList{QStringLiteral("Pending")}) {
        // Stored at another station or at this one's deposit window: either way since the question.
        a.ui().message(QStringLiteral("Since you were asked, a deposit was stored for this family. ") +
                       pendingRefusal(OpenFamilyRecord, deleted.pendingNow));
        return;
    }
    if (deleted.result == VRN::FormSaved::Held) {
        a.ui().message(QStringLiteral("The family ") + OpenFamilyRecord +
                       QStringLiteral(" was not deleted: another station is storing or posting a deposit for it just "
                                      "now. Nothing was changed. Press Delete Family again in a moment."));
        return;
    }
    if (deleted.result == VRN::FormSaved::ChangedElsewhere) {
        // Built from the column names that the delete reports. Only the balance is shown with its
        // new figure, which is read from the first of the stored values.
        QStringList changed;
        if (deleted.theirs.contains(QStringLiteral("Family_Amt")))
            changed << QStringLiteral("its balance (") + App::SDollars(Money::plain(CentsValue(deleted.stored.value(0)))) +
                           QStringLiteral(" now)");
        if (deleted.theirs.contains(QStringLiteral("Students")))
            changed << QStringLiteral("its member list");
        if (deleted.theirs.contains(QStringLiteral("Pending")))
            changed << QStringLiteral("its pending deposits");
        a.ui().message(QStringLiteral("The family ") + OpenFamilyRecord +
                       QStringLiteral(" was not deleted: since you were asked, another station changed ") +
                       changed.join(QStringLiteral(", ")) +
                       QStringLiteral(". Nothing was changed. Press Delete Family again to be asked with what it "
                                      "holds now."));
        return;
    }
    if (deleted.result != VRN::FormSaved::Saved) {
        // When told is set the function stays silent, so that one failure does not bring up two
        // messages.
        if (!deleted.told)
            a.ui().message(QStringLiteral("The family ") + OpenFamilyRecord +
                           QStringLiteral(" could not be deleted. Nothing was changed."));
        return;
    }
    // The family's rows are found by its ID: the list may have been sorted or searched since.
    const QList<int> rows = familyRows(OpenFamilyRecord);
    for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i)
        FamilyList->RemoveRow(rows[i]);
    ClearFields();
    // The list can run empty when a search had narrowed it to this one family. It is then filled
    // again with the families whose ID is above 0.
    if (FamilyList->ListCount() == 0) {
        FamilyListRows all(FamilyList);
        a.RDB->FamilyDisplay(QStringLiteral("Select rowid,* from families where FamilyID > 0"), {}, all);
    }
    displayCount();
}

void Families::ClearFamily_Action()
{
    ClearFields();
}

void Families::ClearFamily1_Action()
{
    // Declared outside the block, so the progress object has ended its life before the result is
    // used to close the window.
    bool done = false;
    {
        ProgressRows progress;
        done = app().RDB->syncronizeFamilyID(&progress);
    }
    // Refused (a posting runs, a row stayed held) or failed: the user has been told, and the
    // window stays open with what its form holds.
    if (done)
        close();
}

// ---------------------------------------------------------------------------------------------
// Letters and e-mail
// ---------------------------------------------------------------------------------------------

void Families::LetterPop_Open()
{
    LetterTemplates::Fill(LetterPop);
}

void Families::LetterPop1_Open()
{
    LetterTemplates::Fill(LetterPop1);
}

// Serves both menus: emails is true for the e-mail wizard and false for the letter writer. The
// subject is read before the index goes back to 0, since afterwards the menu shows its first entry
// again.
void Families::chooseTemplate(QComboBox* pop, bool emails)
{
    App& a = app();
    if (a.WindowOpening)
        return;
    if (!emails)
        a.EmailFromDataWnd = true;
    // Index 0 is the line that asks for a choice and -1 means no entry at all, so neither names a
    // template.
    if (pop->currentIndex() <= 0) {
        EmailWizard::PlaceholderChosen();
        pop->setCurrentIndex(0);
        return;
    }
    const QString subject = pop->currentText();
    pop->setCurrentIndex(0);
    const QString name = FirstEF->text() + QLatin1Char(' ') + LastEf->text();
    QVector<QStringList> rows;
    // The letter is filled from the family this form loaded, whatever number it has by then.
    const QString key = QString::number(m_loadedKey);
    // Makes one row for each address field with more than seven characters: two filled fields give
    // two rows, and shorter text is passed over. A letter needs no address and gets a single row
    // with that cell empty.
    if (emails) {
        for (const QLineEdit* field : {EmailEF, EmailEF1})
            if (field->text().size() > 7)
                rows.push_back({FamilyIDEF->text(), name, field->text(), key});
    } else {
        rows.push_back({FamilyIDEF->text(), name, QString(), key});
    }
    EmailWizard::FromRecord(emails, QStringLiteral("Families"), rows, subject);
}

void Families::LetterPop_Change()
{
    chooseTemplate(LetterPop, true);
}

void Families::LetterPop1_Change()
{
    chooseTemplate(LetterPop1, false);
}

// Shows the first e-mail address from the shared buffer, not from the form, and below it the
// UTF-16 code of each character, so that characters that do not show can be seen. For the text
// "ab" the second line reads 97 98.
void Families::BevelButton2_Action()
{
    const QString address = FamilyTexts::emailAddresses(app().FamEmail).first;
    QString codes;
    for (const QChar c : address)
        codes += QString::number(c.unicode()) + QLatin1Char(' ');
    app().ui().message(address + QLatin1Char('\r') + codes);
}

// ---------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------

bool Families::eventFilter(QObject* watched, QEvent* e)
{
    // Both search fields share this branch, and the handler picks the method by the watched field.
    // Tab and Shift+Tab are swallowed, so they empty the field while the focus stays in it.
    if ((watched == FindName || watched == FindStudent) && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        auto handler = [this, watched](const QString& key) {
            return watched == FindName ? FindName_KeyDown(key) : FindStudent_KeyDown(key);
        };
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
            return handler(QStringLiteral("\t"));
        if (k->key() == Qt::Key_Backspace)
            return handler(QStringLiteral("\b"));
        // Printable text goes to the search. Other keys, such as the arrows, end in false and are
        // left to the field.
        if (!k->text().isEmpty() && k->text().at(0).isPrint())
            return handler(k->text());
        return false;
    }
    if (watched == IDEnterEF && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab) {
            // The false returned below lets Tab move the focus on. That brings the FocusOut event,
            // and IDEnterEF_LostFocus then finds the remembered Tab and takes the focus back.
            IDEnterEF_KeyDown(QStringLiteral("\t"));
        } else if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // A scanner ends an ID with Return: take it like Tab.
            IDEnterEF_KeyDown(QStringLiteral("\t"));
            // Return does not move the focus, so the ID is taken by a direct call. True keeps the
            // key from reaching the field as well.
            IDEnterEF_LostFocus();
            return true;
        } else {
            IDEnterEF_KeyDown(k->text());
        }
        return false;
    }
    if (watched == IDEnterEF && e->type() == QEvent::FocusOut) {
        // A message box or menu taking the window's focus is not the user leaving the field.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        // GetStudentName can open a message box while the field still holds the ID. Without this
        // test, losing the focus to that box would run the same ID a second time.
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
            IDEnterEF_LostFocus();
    }
    return QWidget::eventFilter(watched, e);
}
