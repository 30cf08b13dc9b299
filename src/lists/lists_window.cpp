/*
 * Builds the list wizard's window and holds the table helpers its searches, removals, reports and
 * changes share. Construction runs CreateControls, which makes and wires the controls, and then
 * Event_Open, which fits them to the screen layout and puts them in their starting state. Every
 * control's designed rectangle is kept in m_anchored, and resizeEvent places the controls from
 * those rectangles and the growth over m_designed, so a layout change must alter both together.
 * The table itself is the list: rows() reads its cells as they stand, while listedRows() reads
 * what each row was built from.
 */
#include "lists/lists_window.h"

#include "app/app.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/sortable_listbox_widget.h"
#include "ui/window_place_gui.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

namespace {

// Empties itself when the window is destroyed, so after a close exists() answers false and
// instance() builds a new window.
QPointer<Lists> g_window;

using enum AnchoredWidgets::Anchor;

constexpr int DesignedWidth = 900;
constexpr int DesignedHeight = 700;
// The compact layout cuts this much from the foot of the table; everything below moves up.
constexpr int CompactCut = 140;
// The table's foot is at 34 + 496 = 530. The compact layout moves up the controls whose top is at
// 530 or more but less than OutOfView.
constexpr int TableTop = 34;
constexpr int TableHeight = 496;
// Working controls lie below this, out of view in both layouts.
constexpr int OutOfView = 1500;

QFont helvetica(int size, bool bold = false)
{
    QFont f(QStringLiteral("Helvetica"));
    f.setPointSize(size);
    f.setBold(bold);
    return f;
}

}  // namespace

// The pointer is set only once the constructor has returned, so code the constructor runs must not
// call instance(): it would build a second window.
Lists* Lists::instance()
{
    if (!g_window) {
        g_window = new Lists;
        g_window->show();
    }
    return g_window.data();
}

bool Lists::exists()
{
    return !g_window.isNull();
}

// The order must follow the column numbers used for the cells. The five empty headings at the end
// are as many as the Stored columns that CreateControls hides.
QStringList Lists::headings()
{
    return {QStringLiteral("ID"),     QStringLiteral("Last"),       QStringLiteral("First"),  QStringLiteral("Bal"),
            QStringLiteral("Class"),  QStringLiteral("Status"),     QStringLiteral("Track"),  QStringLiteral("Last Trans"),
            QStringLiteral("Phone"),  QStringLiteral("Address"),    QStringLiteral("City"),   QStringLiteral("St"),
            QStringLiteral("Zip"),    QStringLiteral("Marked"),     QStringLiteral("Type"),   QStringLiteral("Email"),
            QStringLiteral("PIN"),    QStringLiteral("Family ID"),  QString(),                QString(),
            QString(),                QString(),                    QString()};
}

Lists::Lists() : QWidget(nullptr), m_designed(DesignedWidth, DesignedHeight)
{
    // Closing destroys the window and its list; the next opening starts with an empty table.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Lists"));
    setWindowTitle(QStringLiteral("List Wizard"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setFont(helvetica(14));
    resize(DesignedWidth, DesignedHeight);
    // Smaller than the designed size, so the growth in resizeEvent can be negative: at 800 by 500
    // the full layout gets -100 and -200.
    setMinimumSize(800, 500);
    setMaximumSize(32000, 32000);
    // The controls must exist before Event_Open, which moves, hides and fills them.
    CreateControls();
    Event_Open();
}

Lists::~Lists() = default;

// Null for a null button and for one built without a menu. fillMenu and BtnRemove_Open use the
// result unchecked, so a button they fill must be made with withMenu set.
QMenu* Lists::menuOf(QPushButton* button)
{
    return button ? button->menu() : nullptr;
}

void Lists::CreateControls()
{
    const auto place = [this](auto* w, const char* name, int left, int top, int width, int height, int anchors) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(left, top, width, height);
        // Keeps the designed rectangle, not the current one, so each resize starts from the same
        // base and not from the result of the last.
        m_anchored.push_back({w, QRect(left, top, width, height), anchors});
        return w;
    };
    // A bevel button; with a menu it drops the menu down when pressed. No button takes the focus.
    const auto button = [&](const char* name, const QString& text, int left, int top, int width, int height,
                            int anchors, int size, bool withMenu = false) {
        auto* b = place(new QPushButton(text, this), name, left, top, width, height, anchors);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        if (size > 0)
            b->setFont(helvetica(size));
        else
            b->setFont(QWidget().font());
        if (withMenu)
            b->setMenu(new QMenu(b));
        return b;
    };
    const int system = 0;

    // More than a title: e-mail, letters, deletion and ID cards take the list's kind from this
    // text. It is empty until a search or AppendFound sets it.
    SearchType = place(new QLabel(this), "SearchType", 12, 3, 163, 28, L | T);
    SearchType->setFont(helvetica(24));
    Display = place(new QLabel(this), "Display", 187, 3, 444, 28, L | T);
    Display->setFont(helvetica(24));
    SearchDisplayed = place(new QLabel(QStringLiteral("Search Displayed"), this), "SearchDisplayed", 643, 7, 242, 20, T | R);
    SearchDisplayed->setFont(helvetica(14));
    SearchDisplayed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    STable = place(new SortableListbox(this), "STable", 12, TableTop, 877, TableHeight, L | T | R | B);
    STable->setColumnCount(ColumnCount);
    // The Stored columns are hidden, not left out, so their cells stay on the row and rowAt can
    // still read them.
    STable->setColumnHidden(ColStoredBalance, true);
    STable->setColumnHidden(ColStoredGrade, true);
    STable->setColumnHidden(ColStoredLast, true);
    STable->setColumnHidden(ColStoredFirst, true);
    STable->setColumnHidden(ColStoredKey, true);
    // Holds only until Event_Open calls ResetFields, which sets other widths.
    STable->setColumnWidths(QStringLiteral("12%,18%,16%,12%,12%,12%"));
    // Several rows can be selected at once, and Remove Selected takes them all.
    STable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    STable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    STable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    STable->setRootIsDecorated(false);
    STable->setItemsExpandable(false);
    STable->setDragDropMode(QAbstractItemView::NoDragDrop);
    STable->header()->setSectionsMovable(false);

    BtnStudentSearch = button("BtnStudentSearch", QStringLiteral("Select Student Search"), 12, 534, 225, 22, L | B, system, true);
    BevelButton3 = button("BevelButton3", QStringLiteral("Remove Selected"), 361, 548, 111, 22, L | B, 12);
    BtnFamilySearch = button("BtnFamilySearch", QStringLiteral("Select Family Search"), 12, 558, 225, 22, L | B, system, true);
    BtnMySchool = button("BtnMySchool", QStringLiteral("My School"), 361, 574, 111, 22, L | B, 12);
    PushButton1 = button("PushButton1", QStringLiteral("CustomSearch"), 12, 582, 225, 20, L | B, system);
    BtnSelectClass = button("BtnSelectClass", QStringLiteral("Select Class"), 12, 604, 104, 23, L | B, 12, true);
    BtnSelectGrade = button("BtnSelectGrade", QStringLiteral("Select Grade"), 118, 604, 119, 23, L | B, 12, true);
    BtnApplicationInfo = button("BtnApplicationInfo", QStringLiteral("Application Search"), 12, 631, 225, 22, L | B,
                                system, true);
    BevelButton1 = button("BevelButton1", QStringLiteral("Find Family Teachers"), 34, 672, 136, 22, L | B, 12);
    BevelButton2 = button("BevelButton2", QStringLiteral("Reset"), 178, 672, 53, 22, L | B, 12);
    PictureButton1 = place(new HelpButton(this), "PictureButton1", 12, 675, 19, 19, B);
    PictureButton1->setToolTip(QString());
    BtnDelete = button("BtnDelete", QStringLiteral("Delete "), 289, 672, 80, 23, R | B, 12);

    // The group boxes are frames only. Their buttons are children of the window, so they are
    // placed in window coordinates and anchored one by one.
    GroupBox3 = place(new QGroupBox(QStringLiteral("REPORTS AND LISTS"), this), "GroupBox3", 486, 542, 196, 147, R | B);
    GroupBox3->setFont(helvetica(10, true));
    BtnPrintReport = button("BtnPrintReport", QStringLiteral("Print Report"), 496, 566, 80, 23, R | B, 12, true);
    BtnBarcodes = button("BtnBarcodes", QStringLiteral("Barcodes"), 588, 566, 80, 23, R | B, 12);
    BtnLagels = button("BtnLagels", QStringLiteral("Labels"), 496, 595, 80, 23, R | B, 12, true);
    BevelButton9 = button("BevelButton9", QStringLiteral("ID Cards"), 588, 595, 80, 23, R | B, 12);

    GroupBox2 = place(new QGroupBox(QStringLiteral("LIST ACTIONS"), this), "GroupBox2", 686, 542, 200, 147, R | B);
    GroupBox2->setFont(helvetica(10, true));
    BtnEmail = button("BtnEmail", QStringLiteral("Email"), 704, 560, 80, 23, R | B, 12);
    BtnExport = button("BtnExport", QStringLiteral("Export"), 796, 561, 80, 23, R | B, 12, true);
    BtnMealStats = button("BtnMealStats", QStringLiteral("Meal Stats"), 704, 586, 80, 23, R | B, 12);
    BtnRemove = button("BtnRemove", QStringLiteral("Remove"), 796, 586, 80, 23, R | B, 12, true);
    BtnAddFamilyBalance = button("BtnAddFamilyBalance", QStringLiteral("Family Bal"), 704, 611, 80, 23, R | B, 12);
    BtnLetters = button("BtnLetters", QStringLiteral("Letters"), 796, 611, 80, 23, R | B, 12);
    BtnSpecial = button("BtnSpecial", QStringLiteral("Special"), 704, 637, 80, 23, R | B, 12, true);
    BtnClassList = button("BtnClassList", QStringLiteral("Class List"), 704, 663, 99, 22, R | B, system, true);
    BtnClassList->setEnabled(false);
    BtnChangeClass = button("BtnChangeClass", QStringLiteral("Change All"), 808, 663, 68, 22, R | B, 12);
    // Stays disabled until an entry is picked on the Class List button, since Change All takes its
    // new value from that button's caption.
    BtnChangeClass->setEnabled(false);
    // The group boxes lie behind their buttons.
    GroupBox3->lower();
    GroupBox2->lower();

    // Working controls, out of view.
    OtherListName = place(new QLineEdit(this), "OtherListName", 20, 1545, 200, 22, L | T);
    OtherListName->setEnabled(false);
    StaticText1 = place(new QLabel(QStringLiteral("Special Report Name"), this), "StaticText1", 230, 1545, 200, 20, L | T);
    ReportType = place(new QComboBox(this), "ReportType", 440, 1545, 200, 20, L | T);
    ReportType->setEnabled(false);
    QComboBox** fields[] = {&RepField1, &RepField2, &RepField3, &RepField4, &RepField5, &RepField6};
    QFont geneva(QStringLiteral("Geneva"));
    geneva.setPointSize(10);
    // Two staggered rows: i = 3 makes RepField4 at left 20 + 330 = 350 and top 1580 + 28 = 1608.
    for (int i = 0; i < 6; ++i) {
        const QByteArray name = "RepField" + QByteArray::number(i + 1);
        *fields[i] = place(new QComboBox(this), name.constData(), 20 + 110 * i, 1580 + (i % 2) * 28, 100, 20, L | T);
        (*fields[i])->setEnabled(false);
        (*fields[i])->setFont(geneva);
        (*fields[i])->hide();
    }

    // Help tags.
    BtnStudentSearch->setToolTip(QStringLiteral("Use this menu to pull up students using the selected built-in search."));
    BtnFamilySearch->setToolTip(QStringLiteral("Use this menu to pull up families using the selected built-in search."));
    PushButton1->setToolTip(QStringLiteral("Click this button to enter a custom search for students or families."));
    BtnApplicationInfo->setToolTip(
        QStringLiteral("Use this menu to list the free and reduced students whose applications were taken by one method."));
    BevelButton2->setToolTip(QStringLiteral("Click this button to clear the search list."));
    BtnMySchool->setToolTip(QStringLiteral("Click this button to show only accounts in your school."));
    BtnEmail->setToolTip(QStringLiteral("Send email messages to the list above if the row contains an email address."));
    BtnLetters->setToolTip(QStringLiteral("Send email messages to the list above if the row contains an email address."));
    BtnExport->setToolTip(QStringLiteral("Use this option to export data to a tab delimited text file."));
    BtnMealStats->setToolTip(QStringLiteral("Use this option to  view student meal stats by a given month."));
    BtnRemove->setToolTip(QStringLiteral("This option allows you to remove rows from the list above."));
    BtnAddFamilyBalance->setToolTip(QStringLiteral("Use this option to retrieve the family balance of students on the list."));
    BtnChangeClass->setToolTip(QStringLiteral("Clicking this button will change all the class names in the list above with "
                                              "the name selected from the menu to the right."));

    // The menu buttons fill their own menus.
    BtnStudentSearch_Open();
    BtnFamilySearch_Open();
    // The class and grade menus copy the application's lists, from index 1 on, as they stand now.
    // A later change to those lists shows only when these methods run again.
    BtnSelectClass_Open();
    BtnSelectGrade_Open();
    BtnRemove_Open();
    fillMenu(BtnApplicationInfo, applicationMethods(),
             [this](int i) { BtnApplicationInfo_Action(applicationMethods().value(i)); });
    connect(BevelButton3, &QPushButton::clicked, this, [this] { BevelButton3_Action(); });
    connect(BtnMySchool, &QPushButton::clicked, this, [this] { BtnMySchool_Action(); });
    connect(BtnAddFamilyBalance, &QPushButton::clicked, this, [this] { BtnAddFamilyBalance_Action(); });
    connect(BevelButton1, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });
    connect(BevelButton2, &QPushButton::clicked, this, [this] { BevelButton2_Action(); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    // Table events.
    connect(STable, &QTreeWidget::itemSelectionChanged, this, [this] { STable_Change(); });
    connect(STable, &QTreeWidget::itemDoubleClicked, this, [this] { STable_DoubleClick(); });
    STable->numberSortOnFirstHeading = true;

    // The list actions, each from its own file; the buttons they do not answer stay disabled.
    for (QPushButton* b : {BtnPrintReport, BtnBarcodes, BtnLagels, BevelButton9, BtnDelete, BtnEmail, BtnExport,
                           BtnMealStats, BtnLetters, BtnSpecial})
        b->setEnabled(false);
    // These calls enable the buttons they answer, so they must come after the loop that disables
    // them.
    setupReportActions();
    setupToolActions();
    setupMailActions();
}

// ---- opening and closing ----

void Lists::Event_Open()
{
    App& a = app();
    // The compact layout: the table loses its foot and everything below it moves up.
    const bool compact = a.smallWindow;
    // In numbers: the table's height goes from 496 to 356, Select Student Search moves from top
    // 534 to 394, and the window's designed height becomes 560.
    if (compact) {
        for (Anchored& c : m_anchored) {
            if (c.widget == STable)
                c.designed.setHeight(TableHeight - CompactCut);
            else if (c.designed.top() >= TableTop + TableHeight && c.designed.top() < OutOfView)
                c.designed.moveTop(c.designed.top() - CompactCut);
        }
        // Must shrink by the same cut as the rectangles, or resizeEvent would measure the growth
        // from the wrong height and shift the controls.
        m_designed = QSize(DesignedWidth, DesignedHeight - CompactCut);
    }
    // My School keeps the rows whose Track equals ActLike, so it is offered only when that number
    // is above zero.
    BtnMySchool->setVisible(a.ActLike > 0);
    SearchStudents = true;
    move(10, y());
    WindowPlaces::restore(this, a.WndListsL, a.WndListsT);
    SetUpTable();
    // Fills the Print Report menu before any search has chosen the list's kind; a family search
    // replaces it.
    ReportsStudent();
    ResetFields();
    a.menuOff();
    resize(m_designed);
    Code::CenterStage(this);
    SetupTeacherChange();
    // SetupTeacherChange has just enabled the pick list, so this must follow it. The list opens
    // again when a class or track change is set up.
    BtnClassList->setEnabled(false);
}

// The place is saved while the window still stands; its deletion follows once the event is
// accepted.
void Lists::closeEvent(QCloseEvent* event)
{
    Event_Close();
    QWidget::closeEvent(event);
}

// The counterpart of Event_Open: it saves the place to the fields that were restored there and
// turns the menu on again.
void Lists::Event_Close()
{
    App& a = app();
    WindowPlaces::save(this, a.WndListsL, a.WndListsT);
    a.WhichWindow = 0;
    a.ShowSchool();
    a.MenuOn();
}

void Lists::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Growth over the designed size, not over the last size: a full layout drawn out to 1000 by
    // 760 gives 100 and 60.
    const int dw = width() - m_designed.width();
    const int dh = height() - m_designed.height();
    AnchoredWidgets::place(m_anchored, dw, dh);
}

// ---- the table ----

void Lists::SetUpTable()
{
    STable->setHeadings(headings());
}

void Lists::ResetFields()
{
    // Setting up a track change hides these four; opening the window and Reset bring them back.
    BtnPrintReport->setVisible(true);
    ReportType->setVisible(true);
    OtherListName->setVisible(true);
    StaticText1->setVisible(true);
    StaticText1->setText(QStringLiteral("Report Name"));
    for (QComboBox* f : {RepField1, RepField2, RepField3, RepField4, RepField5, RepField6}) {
        f->setVisible(false);
        if (f->count() > 0)
            f->setCurrentIndex(0);
    }
    if (ReportType->count() > 0)
        ReportType->setCurrentIndex(0);
    // The table stands at left 6; its first six columns share the width, the rest stay on the
    // far side with their values kept.
    for (Anchored& c : m_anchored)
        if (c.widget == STable) {
            // Widens by what the left edge gives up, so the right edge stays: 12 + 877 and 6 + 883
            // are both 889. The width must come first, as it reads the old left. A repeated Reset
            // adds 6 - 6 = 0.
            c.designed.setWidth(c.designed.width() + c.designed.left() - 6);
            c.designed.moveLeft(6);
        }
    // Does the same to the table as it now stands, without waiting for a resize; setLeft keeps the
    // right edge.
    QRect g = STable->geometry();
    g.setLeft(6);
    STable->setGeometry(g);
    STable->setColumnWidths(QStringLiteral("15%,20%,20%,15%,15%,15%"));
    // Ends the typing into Class cells that a track change allows.
    STable->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Counts all rows, not the selected ones, although a change of selection also calls it.
void Lists::CountStable()
{
    SearchDisplayed->setText(QStringLiteral("Records on List: ") + QString::number(STable->ListCount()));
    STable->viewport()->update();
}

// Compares the whole cell, ignoring case, so "2" does not remove "12". It goes from the last row
// up because a removal shifts the later rows: going down, the second of two matching neighbours
// would be skipped.
void Lists::RemoveRow(int column, const QString& value)
{
    for (int r = STable->ListCount() - 1; r >= 0; --r)
        if (STable->Cell(r, column).compare(value, Qt::CaseInsensitive) == 0)
            STable->RemoveRow(r);
    ShowCount();
}

void Lists::STable_Change()
{
    CountStable();
}

void Lists::STable_DoubleClick()
{
    const int row = STable->ListIndex();
    // No current row: beep and leave the list alone.
    if (row < 0) {
        app().ui().beep();
        return;
    }
    STable->RemoveRow(row);
    ShowCount();
}

// Answers true only for the ID column, which it sorts by number, so 9 comes before 10; as text
// "10" would come first. For other columns it does nothing and returns false.
bool Lists::STable_SortColumn(int column)
{
    if (column != 0)
        return false;
    STable->Sort(0, SortableListbox::Number, false);
    return true;
}

// The cells as they stand now, hidden columns included, with fetched family balances and typed
// text in them.
QStringList Lists::rowAt(int row) const
{
    QStringList cells;
    for (int c = 0; c < STable->ColumnCount(); ++c)
        cells << STable->Cell(row, c);
    return cells;
}

// What the row was built from, or its present cells if no record was kept. After "12" is typed
// into a Class cell, rowAt gives "12" and this still gives the earlier class, which
// classCellEdited uses to put the cell back.
QStringList Lists::listedRowAt(int row) const
{
    const QVariant record = STable->RowRecord(row);
    return record.isValid() ? record.toStringList() : rowAt(row);
}

// For the changes of accounts, which compare each row with what it was built from; rows() would
// hand them edited cells instead.
QVector<QStringList> Lists::listedRows() const
{
    QVector<QStringList> out;
    for (int r = 0; r < STable->ListCount(); ++r)
        out << listedRowAt(r);
    return out;
}

// For printing, export, e-mail and deletion: a copy in the table's present order, so emptying the
// table afterwards does not alter it.
QVector<QStringList> Lists::rows() const
{
    QVector<QStringList> out;
    for (int r = 0; r < STable->ListCount(); ++r)
        out << rowAt(r);
    return out;
}
