/*
 * Shows posted transactions in one top-level window, with pick lists of students and families, a
 * day search, filters, printing, export and e-mail. A double-click or a search asks app().RDB for
 * a record set, HistoryRows turns it into HistoryLine rows, and setRows puts them into
 * HistoryList. That list box is the sole store of the rows: filtering, item rows, printing and
 * mailing start again from shownRows(). The caption in HName is state as well as text, since
 * DisplayHistory reads it to choose the row format, so it must be set or cleared before the rows
 * are shown.
 */
#include "history/history_window.h"

#include "app/app.h"
#include "history/history_mail.h"
#include "history/history_print.h"
#include "store/like_text.h"
#include "store/vrn.h"
#include "ui/calendar_date_widget.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/printing.h"
#include "ui/sortable_listbox_widget.h"
#include "ui/window_place_gui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The window deletes itself when closed, and the QPointer then turns null by itself, so no handler
// has to reset it.
QPointer<History> g_historyWindow;

using enum AnchoredWidgets::Anchor;

// The size for which the coordinates in CreateControls are given. resizeEvent measures the
// difference from it, so a change here without new coordinates shifts the anchored controls.
constexpr int HistoryDesignedWidth = 1039;
constexpr int HistoryDesignedHeight = 650;

// A store list's rows into a list box of the window.
class HistoryListRows : public RowSink {
public:
    // The list box is borrowed, not owned, so it must outlive this adapter. The refill methods
    // create the adapter on the stack for one query.
    explicit HistoryListRows(SortableListbox* list) : m_list(list) {}
    void clear() override { m_list->DeleteAllRows(); }
    void addRow(const QStringList& cells) override { m_list->AddRow(cells); }
    int rowCount() const override { return m_list->ListCount(); }
    // Painting is held from beginFill to endFill, so the two must come in pairs or the list box
    // stays frozen.
    void beginFill() override { m_list->setUpdatesEnabled(false); }
    void endFill() override { m_list->setUpdatesEnabled(true); }
    void sortByColumn(int column) override { m_list->Sort(column, SortableListbox::Text, false); }

private:
    SortableListbox* m_list;
};

QFont historyHelvetica(int size, bool bold = false)
{
    QFont f(QStringLiteral("Helvetica"));
    f.setPointSize(size);
    f.setBold(bold);
    return f;
}

// A pick list in last-name order (an empty one has nothing to sort).
void sortByLastName(SortableListbox* list)
{
    // Column 1 is Last in both pick lists, where column 0 holds the ID and column 2 First.
    if (list->ListCount() > 1)
        list->Sort(1, SortableListbox::Text, false);
}

// The condition goes into the SQL text as it stands, so typed text belongs in a bound parameter
// behind a ? and not in the condition. "ID > 0" gives "SELECT rowid, ID, Last, First FROM Students
// WHERE ID > 0 ORDER BY Last".
QString studentQuery(const QString& condition)
{
    return QStringLiteral("SELECT rowid, ID, Last, First FROM Students WHERE ") + condition + QStringLiteral(" ORDER BY Last");
}

QString familyQuery(const QString& condition)
{
    return QStringLiteral("SELECT rowid, FamilyID, Last, First FROM Families WHERE ") + condition +
           QStringLiteral(" ORDER BY Last");
}

}  // namespace

// Creates and shows the window at the first call and again after it was closed; a window already
// open is returned as it is, without being raised.
History& History::instance()
{
    if (!g_historyWindow) {
        // The pointer is set after the constructor has returned, so nothing that runs inside it,
        // Event_Open included, may call instance(): that would start building a second window.
        g_historyWindow = new History;
        g_historyWindow->show();
    }
    return *g_historyWindow;
}

// Asks without creating the window, which instance() would do.
bool History::exists()
{
    return !g_historyWindow.isNull();
}

History::History() : QWidget(nullptr)
{
    // Needed for instance() to work: a window that was merely hidden on closing would keep the
    // pointer set, and instance() would return it without showing it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("History"));
    setWindowTitle(QStringLiteral("History"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setFont(historyHelvetica(14));
    resize(HistoryDesignedWidth, HistoryDesignedHeight);
    // The least width equals the designed width, so the controls are not pushed together sideways.
    // The height may shrink to 500, which makes dh in resizeEvent as low as 500 - 650 = -150.
    setMinimumSize(HistoryDesignedWidth, 500);
    setMaximumSize(32000, 32000);
    // The controls must exist before Event_Open, which fills, checks and hides some of them.
    CreateControls();
    Event_Open();
}

History::~History() = default;

// Builds the controls at their designed coordinates, gives them their first contents and connects
// the signals last, so that this first filling starts no search and no filter.
void History::CreateControls()
{
    // Names a control, sets its geometry and records it in m_anchored. A control made without this
    // helper would stay at its first place when the window is resized. The type of the pointer is
    // kept, so the result can be assigned straight to the member.
    const auto place = [this](auto* w, const char* name, int left, int top, int width, int height, int anchors) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(left, top, width, height);
        m_anchored.push_back({w, QRect(left, top, width, height), anchors});
        return w;
    };
    const auto button = [&](const char* name, const QString& text, int left, int top, int width, int height,
                            int anchors) {
        auto* b = place(new QPushButton(text, this), name, left, top, width, height, anchors);
        b->setAutoDefault(false);
        return b;
    };
    const QFont groupTitle = historyHelvetica(10, true);

    GroupBox2 = place(new QGroupBox(QStringLiteral("SINGLE DAY SEARCH"), this), "GroupBox2", 14, 483, 228, 118, L | B);
    GroupBox2->setFont(groupTitle);
    SingleDaySearch = place(new CalendarDate(this), "SingleDaySearch", 101, 501, 136, 36, L | B);
    RemoveType = place(new QComboBox(this), "RemoveType", 22, 543, 212, 20, L | B);
    // These texts are data too: RemoveDateInfo passes the chosen one to HistoryRows::RemoveKind,
    // which takes the letter to filter by from it. Rewording an entry can therefore change which
    // rows are removed.
    RemoveType->addItems({QStringLiteral("Remove Nothing"), QStringLiteral("Remove Ala Carte"), QStringLiteral("Remove Milk"),
                          QStringLiteral("Remove Breakfasts"), QStringLiteral("Remove Deposits"),
                          QStringLiteral("Remove Lunches"), QStringLiteral("Remove Snacks"), QStringLiteral("Remove Changes")});
    RemoveType->setCurrentIndex(0);
    BeginHistorySearch = button("BeginHistorySearch", QStringLiteral("Get Day"), 22, 505, 80, 27, L | B);
    SearchAla = place(new QComboBox(this), "SearchAla", 22, 573, 212, 20, L | B);
    // A first entry that SearchAla_Open, called further down, replaces with the real list.
    SearchAla->addItem(QStringLiteral("Search All"));

    GroupBox1 = place(new QGroupBox(QStringLiteral("TIME FRAME SEARCH"), this), "GroupBox1", 254, 509, 303, 88, L | B);
    GroupBox1->setFont(groupTitle);
    CDBegin = place(new CalendarDate(this), "CDBegin", 416, 528, 136, 36, L | B);
    CDEnd = place(new CalendarDate(this), "CDEnd", 416, 561, 136, 36, L | B);
    Reset = button("Reset", QStringLiteral("Reset"), 262, 550, 65, 22, L | B);
    Reset->setFocusPolicy(Qt::NoFocus);
    Label3 = place(new QLabel(QStringLiteral("Begin Date"), this), "Label3", 339, 538, 72, 20, L | B);
    Label4 = place(new QLabel(QStringLiteral("End Date"), this), "Label4", 341, 570, 72, 20, L | B);

    // The top of 1220 lies below the designed height of 650, so this field is out of view at the
    // designed size. Clear and DisplayHistorySearch still use it.
    SearchHistoryID = place(new QLineEdit(this), "SearchHistoryID", 142, 1220, 87, 22, L | T);
    QFont geneva(QStringLiteral("Geneva"));
    geneva.setPointSize(10);
    SearchHistoryID->setFont(geneva);
    ClearHistory = button("ClearHistory", QStringLiteral("Clear"), 273, 609, 131, 30, L | B);
    PrintHistory = button("PrintHistory", QStringLiteral("Print"), 397, 609, 160, 30, L | B);

    HistoryList = place(new SortableListbox(this), "HistoryList", 0, 38, 553, 385, L | T | R | B);
    HistoryList->setColumnCount(HistoryRows::Columns);
    // The last column has width 0: it carries the item list or payment reference out of sight,
    // where HistoryList_DoubleClick and shownRows() read it.
    HistoryList->setColumnWidths(QStringLiteral("16%,25%,12%,12%,12%,24%,0"));
    HistoryList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    HistoryList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Rows can be dragged to another place in the list (never onto another row: see setRows).
    HistoryList->setDragDropMode(QAbstractItemView::InternalMove);
    HistoryList->setDefaultDropAction(Qt::MoveAction);
    // The rows form a flat list, item rows included, so there are no branches to draw or to open.
    HistoryList->setRootIsDecorated(false);
    HistoryList->setItemsExpandable(false);

    HName = place(new QLabel(this), "HName", 5, 6, 399, 27, L | T);
    HName->setFont(historyHelvetica(18));
    HID = place(new QLabel(this), "HID", 434, 6, 118, 20, L | T);
    EmailHistory = button("EmailHistory", QStringLiteral("Email History"), 82, 452, 123, 20, L | B);

    const QFont system10 = [] {
        QFont f = QWidget().font();
        f.setPointSize(10);
        return f;
    }();
    // Out of view at the designed size, as are PrintOnly and PrintQtY, yet HistoryDump reads this
    // button and PrintQtY for its options.
    PrintAll = place(new QRadioButton(QStringLiteral("Print All Histories"), this), "PrintAll", 262, 1199, 150, 20, L | T);
    PrintAll->setFont(system10);

    SMTPSocket1 = new platform::SmtpSender(this);
    SMTPSocket1->setObjectName(QStringLiteral("SMTPSocket1"));

    ProgressBar1 = place(new QProgressBar(this), "ProgressBar1", 94, 431, 99, 12, L | B);
    // Equal limits of 0 make Qt show a busy indicator instead of a percentage, as the length of a
    // mail transfer or search is not known beforehand.
    ProgressBar1->setRange(0, 0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    PrintAlaCarte =
        place(new QCheckBox(QStringLiteral("Show Ala Carte Items On Report"), this), "PrintAlaCarte", 262, 479, 295, 20, L | B);
    ShowAlaCarte = button("ShowAlaCarte", QStringLiteral("Show Ala Carte"), 434, 431, 123, 36, L | B);
    ShowAlaCarte->setFocusPolicy(Qt::NoFocus);
    HideAlaCarte = button("HideAlaCarte", QStringLiteral("Hide Ala Carte"), 262, 431, 123, 36, L | B);
    HideAlaCarte->setFocusPolicy(Qt::NoFocus);
    BevelButton1 = button("BevelButton1", QStringLiteral("Fix History Date"), 4, 1220, 126, 22, L | T);
    BevelButton1->setFont(QWidget().font());
    BevelButton1->setFocusPolicy(Qt::NoFocus);

    FamilyList = place(new SortableListbox(this), "FamilyList", 802, 34, 228, 605, T | R | B);
    FamilyList->setColumnCount(3);
    FamilyList->setColumnWidths(QStringLiteral("33%,33%,34%"));
    FamilyList->setSelectionMode(QAbstractItemView::SingleSelection);
    FamilyList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StudentList = place(new SortableListbox(this), "StudentList", 570, 34, 227, 605, T | R | B);
    StudentList->setColumnCount(3);
    StudentList->setColumnWidths(QStringLiteral("25%,40%,35%"));
    StudentList->header()->setSectionResizeMode(QHeaderView::Fixed);
    StudentList->setSelectionMode(QAbstractItemView::SingleSelection);
    StudentList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    FindStudent = place(new QLineEdit(this), "FindStudent", 650, 4, 147, 29, T | R);
    FindName = place(new QLineEdit(this), "FindName", 878, 4, 152, 29, T | R);
    Label1 = place(new QLabel(QStringLiteral("Students"), this), "Label1", 570, 8, 77, 20, T | R);
    Label1->setFont(historyHelvetica(18));
    Label2 = place(new QLabel(QStringLiteral("Families"), this), "Label2", 805, 8, 68, 20, T | R);
    Label2->setFont(historyHelvetica(18));
    PrintOnly = place(new QRadioButton(QStringLiteral("Print Only"), this), "PrintOnly", 262, 1230, 78, 20, L | T);
    PrintOnly->setFont(system10);
    // The group makes the two print choices exclude each other.
    auto* printGroup = new QButtonGroup(this);
    printGroup->addButton(PrintAll);
    printGroup->addButton(PrintOnly);
    PrintQtY = place(new QLineEdit(this), "PrintQtY", 410, 1259, 80, 22, L | T);
    PrintQtY->setFont(QFont(QStringLiteral("Helvetica")));
    PictureButton1 = place(new HelpButton(this), "PictureButton1", 8, 623, 19, 19, L | B);
    BevelButton2 = button("BevelButton2", QStringLiteral("Export History"), 101, 611, 141, 22, L | B);
    BevelButton2->setFont(QWidget().font());

    // The open handlers of the controls.
    SearchAla_Open();
    HistoryList->setHeadings({QStringLiteral("ID"), QStringLiteral("Date"), QStringLiteral("Trans"), QStringLiteral("Amount"),
                              QStringLiteral("Balance"), QStringLiteral("Scan Date"), QString()});
    for (SortableListbox* list : {StudentList, FamilyList})
        list->setHeadings({QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")});
    PrintAlaCarte->setChecked(true);

    // Events.
    connect(RemoveType, &QComboBox::currentIndexChanged, this, [this] { RemoveType_Change(); });
    connect(BeginHistorySearch, &QPushButton::clicked, this, [this] { BeginHistorySearch_Action(); });
    connect(SearchAla, &QComboBox::currentIndexChanged, this, [this] { SearchAla_Change(); });
    // The filter sees the mouse press before the combo box does, so OpenFlag is already false when
    // the choice changes.
    SearchAla->installEventFilter(this);
    connect(Reset, &QPushButton::clicked, this, [this] { Reset_Action(); });
    // A date picked in either field sets the time frame; until then (and after Reset) an
    // account's whole history is listed.
    for (CalendarDate* date : {CDBegin, CDEnd})
        connect(date->NewDate, &QDateEdit::dateChanged, this, [this] { TimeFrameSet = true; });
    connect(ClearHistory, &QPushButton::clicked, this, [this] { ClearHistory_Action(); });
    connect(PrintHistory, &QPushButton::clicked, this, [this] { PrintHistory_Action(); });
    connect(HistoryList, &QTreeWidget::itemDoubleClicked, this, [this] { HistoryList_DoubleClick(); });
    connect(EmailHistory, &QPushButton::clicked, this, [this] { EmailHistory_Action(); });
    connect(SMTPSocket1, &platform::SmtpSender::serverError, this,
            [this](int code, const QString& text, const platform::MailMessage&) { SMTPSocket1_ServerError(code, text); });
    connect(SMTPSocket1, &platform::SmtpSender::mailSent, this, [this] { SMTPSocket1_MailSent(); });
    connect(SMTPSocket1, &platform::SmtpSender::error, this,
            [this](int code, const QString& text, int) { SMTPSocket1_Error(code, text); });
    connect(SMTPSocket1, &platform::SmtpSender::finished, this, [this] {
        // Whatever the outcome, the next message may be sent.
        ProgressBar1->hide();
        EmailHistory->setEnabled(true);
    });
    connect(ShowAlaCarte, &QPushButton::clicked, this, [this] { ShowAlaCarte_Action(); });
    connect(HideAlaCarte, &QPushButton::clicked, this, [this] { HideAlaCarte_Action(); });
    connect(BevelButton1, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });
    connect(BevelButton2, &QPushButton::clicked, this, [this] { BevelButton2_Action(); });
    connect(FamilyList, &QTreeWidget::itemDoubleClicked, this, [this] { FamilyList_DoubleClick(); });
    connect(StudentList, &QTreeWidget::itemDoubleClicked, this, [this] { StudentList_DoubleClick(); });
    // The filter takes the keys away from both find fields; their text is changed by the KeyDown
    // handlers and not by QLineEdit.
    FindStudent->installEventFilter(this);
    FindName->installEventFilter(this);
}

// ---- opening and closing ----

void History::Event_Open()
{
    App& a = app();
    a.menuOff();
    WindowPlaces::restore(this, a.WndHistoryL, a.WndHistoryT);
    PrintAll->setChecked(true);
    // Stays hidden until a double-click opens an account or family with a usable address.
    EmailHistory->hide();
    refillFamilies(QString(), false);
    refillStudents(QString(), false);
    // Without family balances there are no family accounts to pick, so the list, its find field
    // and its label go.
    if (!a.FamilyBalance) {
        FamilyList->hide();
        FindName->hide();
        Label2->hide();
    }
    Code::CenterStage(this);
}

// The place is saved here, while the window still exists; Qt deletes it after the close has been
// accepted.
void History::closeEvent(QCloseEvent* event)
{
    Event_Close();
    QWidget::closeEvent(event);
}

// The counterpart of Event_Open: what was switched off there, the main menu, is switched on again
// here, so a way of closing that skips this would leave the menu off.
void History::Event_Close()
{
    App& a = app();
    WindowPlaces::save(this, a.WndHistoryL, a.WndHistoryT);
    a.WhichWindow = 0;
    a.ShowSchool();
    a.MenuOn();
}

// Works from the designed size and not from the previous one, so rounding cannot add up over many
// resizes. At a width of 1139, dw is 100: FamilyList, anchored right, moves from 802 to 902, and
// HistoryList, anchored on both sides, grows from 553 to 653.
void History::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int dw = width() - HistoryDesignedWidth;
    const int dh = height() - HistoryDesignedHeight;
    AnchoredWidgets::place(m_anchored, dw, dh);
}

bool History::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SearchAla && event->type() == QEvent::MouseButtonPress) {
        SearchAla_MouseDown();
        // Not consumed, so the combo box still opens its list.
        return false;
    }
    if ((watched == FindStudent || watched == FindName) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Backspace are replaced by fixed characters because the handlers compare with
        // exactly these. A key without text, such as an arrow, arrives as an empty string and
        // leaves the field's text as it was.
        QString text = key->text();
        if (key->key() == Qt::Key_Tab)
            text = QStringLiteral("\t");
        else if (key->key() == Qt::Key_Backspace)
            text = QStringLiteral("\b");
        return watched == FindStudent ? FindStudent_KeyDown(text) : FindName_KeyDown(text);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- pick lists ----

void History::refillStudents(const QString& lastName, bool every)
{
    HistoryListRows rows(StudentList);
    // Only real accounts: the posting lock's row (ID -1) is no one's history.
    if (every)
        app().RDB->DisplayHistoryList(studentQuery(QStringLiteral("ID > 0")), {}, rows);
    else if (lastName.isEmpty())
        app().RDB->DisplayHistoryList(studentQuery(QStringLiteral("ID > 0")), {}, rows);
    else
        app().RDB->DisplayHistoryList(studentQuery(QStringLiteral("ID > 0 AND Last LIKE ?") + QLatin1String(LikeText::Escape)),
                                      {LikeText::startsWith(lastName)}, rows);
    sortByLastName(StudentList);
}

// Same as refillStudents, for FamilyList and FamilyID.
void History::refillFamilies(const QString& lastName, bool every)
{
    HistoryListRows rows(FamilyList);
    if (every || lastName.isEmpty())
        app().RDB->FamilyDisplay(familyQuery(QStringLiteral("FamilyID > 0")), {}, rows);
    else
        app().RDB->FamilyDisplay(familyQuery(QStringLiteral("FamilyID > 0 AND Last LIKE ?") + QLatin1String(LikeText::Escape)),
                                 {LikeText::startsWith(lastName)}, rows);
    sortByLastName(FamilyList);
}

// Tab empties the field and keeps the focus in it, leaving the list alone. Backspace drops the
// whole text, not one character, and lists all students again.
bool History::FindStudent_KeyDown(const QString& key)
{
    if (key == QLatin1String("\t")) {
        FindStudent->clear();
        FindStudent->setFocus();
        return true;
    }
    if (key == QLatin1String("\b")) {
        FindStudent->clear();
        refillStudents(QString(), true);
        return true;
    }
    // The key is appended to the full text although selectAll has marked it: after "S", typing "m"
    // gives "Sm" and narrows the list to names beginning with that, where a plain line edit would
    // have replaced the "S".
    FindStudent->setText(FindStudent->text() + key);
    FindStudent->selectAll();
    refillStudents(FindStudent->text(), false);
    return true;
}

// Backspace and typed characters work as in FindStudent_KeyDown, on the families.
bool History::FindName_KeyDown(const QString& key)
{
    if (key == QLatin1String("\b")) {
        FindName->clear();
        refillFamilies(QString(), true);
        return true;
    }
    FindName->setText(FindName->text() + key);
    FindName->selectAll();
    refillFamilies(FindName->text(), false);
    return true;
}

// Shows the picked student's history, then the name, ID and mail button. GetSingleRecord loads the
// account into the shared fields of App (First, Last, ID, email), which are read right after it,
// before another lookup can overwrite them.
void History::StudentList_DoubleClick()
{
    App& a = app();
    const int row = StudentList->ListIndex();
    if (row < 0) {
        a.ui().beep();
        return;
    }
    const QString id = StudentList->Cell(row, 0);
    // Must come before the name is set, because ShowClicked clears HName.
    ShowClicked(id);
    if (!a.RDB->GetSingleRecord(id)) {
        // The account is gone since the list was filled: its ID, and no one else's name.
        HName->clear();
        HID->setText(id);
        EmailHistory->hide();
        return;
    }
    HName->setText(a.First + QLatin1Char(' ') + a.Last);
    HID->setText(a.ID);
    // An address of five characters or fewer counts as none. historyemail then keeps its former
    // value, and hiding the button is what stops the list from going to the previous account's
    // address.
    if (a.email.size() > 5) {
        a.historyemail = a.email;
        EmailHistory->show();
    } else {
        EmailHistory->hide();
    }
}

// Same course as StudentList_DoubleClick, but FamilyGet fills the Fam fields of App, and these
// supply the caption and the address.
void History::FamilyList_DoubleClick()
{
    App& a = app();
    const int row = FamilyList->ListIndex();
    if (row < 0) {
        a.ui().beep();
        return;
    }
    const QString id = FamilyList->Cell(row, 0);
    ShowClicked(id);
    if (!a.RDB->FamilyGet(id)) {
        HName->clear();
        HID->setText(id);
        EmailHistory->hide();
        return;
    }
    HName->setText(a.FamFirst + QLatin1Char(' ') + a.FamLast);
    HID->setText(a.FamID);
    if (a.FamEmail.size() > 5) {
        a.historyemail = a.FamEmail;
        EmailHistory->show();
    } else {
        EmailHistory->hide();
    }
}

// ---- the history list ----

QVector<HistoryLine> History::shownRows() const
{
    QVector<HistoryLine> out;
    for (int r = 0; r < HistoryList->ListCount(); ++r) {
        HistoryLine line;
        for (int c = 0; c < HistoryRows::Columns; ++c)
            line.cells << HistoryList->Cell(r, c);
        line.tag = HistoryList->RowTag(r);
        out.push_back(line);
    }
    return out;
}

// Replaces the whole content of the list; the selection is lost with the old rows. Painting is off
// meanwhile, so a long history does not flicker in row by row.
void History::setRows(const QVector<HistoryLine>& lines)
{
    HistoryList->setUpdatesEnabled(false);
    HistoryList->DeleteAllRows();
    for (const HistoryLine& l : lines) {
        const int row = HistoryList->AddRow(l.cells);
        // Item rows have no tag and are left without one.
        if (l.tag.isValid())
            HistoryList->SetRowTag(row, l.tag);
        // A row takes no drop itself, so a dragged row lands between rows and the list stays flat.
        QTreeWidgetItem* item = HistoryList->topLevelItem(row);
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    }
    HistoryList->setUpdatesEnabled(true);
}

// Expects a record set already checked for null, and the caption of the new list already in HName:
// a day caption puts holder names into the Date column, any other caption leaves dates there.
void History::DisplayHistory(db::RecordSet* rows)
{
    HistoryNames names([](const QString& id) { return app().RDB->HolderName(id); });
    // std::ref hands over this one object, so the names looked up are kept in one place for the
    // whole fill. It lives as long as the call that uses it.
    setRows(HistoryRows::FromRecords(rows, HistoryRows::IsDayList(HName->text()), std::ref(names)));
    if (HistoryList->ListCount() > 0)
        HistoryList->scrollToItem(HistoryList->topLevelItem(HistoryList->ListCount() - 1));
}

// Empties the list and the captions, also when a query gives no record set. The picked time frame
// and the RemoveType choice stay.
void History::Clear()
{
    HistoryList->DeleteAllRows();
    SearchHistoryID->clear();
    SearchHistoryID->setFocus();
    EmailHistory->hide();
    HID->clear();
    HName->clear();
}

void History::ShowClicked(const QString& id)
{
    // After a day search HName still holds "All history for ...", and DisplayHistory would take
    // the account's rows for a day list.
    HName->clear();
    auto rows = TimeFrameSet ? app().RDB->AccountHistory(id, CDBegin->GetDate(), CDEnd->GetDate())
                             : app().RDB->AccountHistory(id, QString(), QString());
    if (!rows) {
        Clear();
        app().ui().beep();
        return;
    }
    DisplayHistory(rows.get());
}

bool History::DisplayHistorySearch(const QString&)
{
    App& a = app();
    ProgressBar1->show();
    HName->clear();
    const QString text = SearchHistoryID->text();
    // The common way out of both failures: it empties list and field, hides the progress bar shown
    // above and returns false, so the caller can return its result directly.
    const auto fail = [&](bool noHistory) {
        a.ui().beep();
        a.ui().beep();
        HistoryList->DeleteAllRows();
        SearchHistoryID->clear();
        if (noHistory)
            HName->setText(QStringLiteral("No History for Entry"));
        SearchHistoryID->setFocus();
        ProgressBar1->hide();
        return false;
    };
    if (NumericValue(text) < 1)
        return fail(false);
    if (a.RDB->CountHistoryCursor(text, text) <= 0)
        return fail(true);
    if (HistoryList->ListCount() > 0)
        HistoryList->scrollToItem(HistoryList->topLevelItem(HistoryList->ListCount() - 1));
    SearchHistoryID->clear();
    ProgressBar1->hide();
    return true;
}

// The beginning of this text is what HistoryRows::IsDayList recognises, so it must not be changed
// or translated on its own. The date follows the default locale's long format.
QString History::dayCaption(const QDate& day) const
{
    return QStringLiteral("All history for ") + QLocale().toString(day, QLocale::LongFormat);
}

void History::BeginHistorySearch_Action()
{
    const QDate day = SingleDaySearch->NewDate->date();
    // A day's rows belong to many accounts, so there is no single address to mail them to.
    EmailHistory->hide();
    // Set before DisplayHistory, which tells a day list by this caption.
    HName->setText(dayCaption(day));
    auto rows = app().RDB->DayHistory(HistoryRows::DayText(day));
    if (!rows) {
        Clear();
        app().ui().beep();
        return;
    }
    DisplayHistory(rows.get());
}

void History::SearchAla_Open()
{
    // Keeps clearing and filling from running SearchAla_Change once the signal is connected.
    const QSignalBlocker quiet(SearchAla);
    SearchAla->clear();
    SearchAla->addItem(QStringLiteral("Search Ala Carte"));
    const App& a = app();
    for (int i = 0; i < 26; ++i) {
        const QString name = a.AlaItem.value(i);
        // Slot 2 with the name "Cookie" becomes "C-Cookie". Unnamed slots are skipped, so an
        // entry's index does not give its letter; SearchAla_Change goes by the text.
        if (!name.isEmpty())
            SearchAla->addItem(QString(QChar(u'A' + i)) + QLatin1Char('-') + name);
    }
    SearchAla->setCurrentIndex(0);
}

bool History::SearchAla_MouseDown()
{
    OpenFlag = false;
    return false;
}

// Lists the buyers of the chosen item on the SINGLE DAY SEARCH date in StudentList, in place of
// the students there; the rows of HistoryList stay. Backspace in FindStudent brings all students
// back.
void History::SearchAla_Change()
{
    if (OpenFlag)
        return;
    App& a = app();
    const QDate day = SingleDaySearch->NewDate->date();
    EmailHistory->hide();
    const QString choice = SearchAla->currentText();
    // Everything after the first dash is the name, so "C-Sugar-free bar" gives "Sugar-free bar".
    // The first entry, "Search Ala Carte", has no dash and gives an empty item.
    const QString item = choice.contains(QLatin1Char('-')) ? choice.section(QLatin1Char('-'), 1) : QString();
    HName->setText(dayCaption(day));
    auto rows = a.RDB->AlaCarteBuyerRows(HistoryRows::DayText(day), item);
    if (!rows) {
        Clear();
        return;
    }
    // Emptied after the query has succeeded, so a failed one leaves the pick list as it was.
    StudentList->DeleteAllRows();
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QString id = rows->text(QStringLiteral("HistoryID"));
        if (!a.RDB->isaStudent(id.toLongLong()))
            continue;
        // Names only: the photos of a whole day's buyers are not needed for a list.
        if (a.RDB->GetSingleRecordNoPicture(id))
            StudentList->AddRow({a.ID, a.Last, a.First});
    }
}

void History::Reset_Action()
{
    const QDate today = app().clock().today();
    CDBegin->NewDate->setDate(today);
    CDEnd->NewDate->setDate(today);
    // Must stay last: setting the dates above emits dateChanged when they differ from today, and
    // its handler sets TimeFrameSet to true.
    TimeFrameSet = false;
}

bool History::HistoryList_SortColumn(int column)
{
    return HistoryList->SortColumn(column);
}

void History::HistoryList_DoubleClick()
{
    const int row = HistoryList->ListIndex();
    if (row < 0)
        return;
    // Column 2 is the shown transaction name, which decides how the hidden text of the items
    // column is to be read.
    const auto text = HistoryRows::RowDetails(HistoryList->Cell(row, 2), HistoryList->Cell(row, HistoryRows::ItemsColumn));
    if (text)
        app().ui().message(*text);
}

// Filters what is on show, so choices add up: "Remove Milk" followed by "Remove Lunches" leaves
// neither. Rows taken out are kept nowhere else and come back when the history is listed again.
void History::RemoveDateInfo()
{
    setRows(HistoryRows::RemoveKind(shownRows(), RemoveType->currentText()));
}

void History::RemoveAlaCarte()
{
    setRows(HistoryRows::WithoutItemRows(shownRows()));
}

void History::ShowAlaCarte_Action()
{
    setRows(HistoryRows::WithItemRows(shownRows()));
}

// Prints the rows as shown, in their present order. Without a printer to draw on it returns before
// anything is collected.
void History::HistoryDump()
{
    Printing::NameJob(QStringLiteral("History"));
    auto g = Printing::OpenPrinter();
    if (!g)
        return;
    const App& a = app();
    HistoryPrint::Options o;
    o.printAll = PrintAll->isChecked();
    o.quantity = PrintQtY->text();
    o.withItems = PrintAlaCarte->isChecked();
    o.accountID = HID->text();
    o.caption = HName->text();
    o.schoolName = a.SchoolName;
    o.printedAt = app().clock().now();
    o.dx = a.Horizontal;
    o.dy = a.Verticle;
    QVector<QStringList> rows;
    for (const HistoryLine& l : shownRows())
        rows << l.cells;
    // The rows go over as plain cells; the tags have no use on paper.
    HistoryPrint::Dump(*g, rows, o);
    g->end();
}

void History::BevelButton1_Action()
{
    app().RDB->FixHistory();
}

void History::BevelButton2_Action()
{
    Code::ListExport(HistoryList);
}

// ---- e-mail ----

void History::EmailHistory_Action()
{
    App& a = app();
    platform::SmtpSettings s;
    s.server = a.smptServer;
    s.port = HistoryMail::Port(a.UseSSLsmtp, a.port);
    s.userName = a.UserName;
    s.password = a.Password;
    s.caFile = a.station().MailCAFile;
    s.connectTimeoutMs = mailConnectTimeoutMs;
    SMTPSocket1->setSettings(s);

    const QStringList to = HistoryMail::Recipients(a.historyemail);
    // Leaves before the button is disabled; no sending has started then, so no finished signal
    // would enable it again.
    if (to.isEmpty()) {
        a.ui().message(QStringLiteral("I couldn't find a valid looking email address. Please check account and try again."));
        return;
    }
    platform::MailMessage m;
    m.from = a.ReturnAddress;
    m.to = to;
    m.subject = HistoryMail::Subject(a.SchoolName);
    QVector<QStringList> rows;
    for (const HistoryLine& l : shownRows())
        rows << l.cells;
    m.body = HistoryMail::Body(HName->text(), rows, PrintAlaCarte->isChecked());
    SMTPSocket1->append(m);
    // One message at a time: the button comes back when the server has answered.
    EmailHistory->setEnabled(false);
    ProgressBar1->show();
    // Comes after the button is disabled and the bar shown, as the finished handler undoes both:
    // in the reverse order an immediate failure could leave the button disabled.
    SMTPSocket1->send();
}

// Leaves the progress bar and the button to the finished handler.
void History::SMTPSocket1_ServerError(int, const QString& text)
{
    app().ui().message(QStringLiteral("Error: ") + text);
}

void History::SMTPSocket1_MailSent()
{
    ProgressBar1->hide();
    app().ui().message(QStringLiteral("Your emaill has been sent."));
}

void History::SMTPSocket1_Error(int code, const QString& text)
{
    ProgressBar1->hide();
    app().ui().message(QStringLiteral("Error: ") + QString::number(code) + QStringLiteral("\r") + text);
}
