/*
 * Runs the custom search window: menus and text fields are turned into a condition, the store
 * fills the found list, and found rows are handed to the list wizard. The first field decides
 * between students and families; that choice is kept as the text of the hidden SearchType label,
 * which kind() reads back for the second menu and the search. Row numbers of the menus are passed
 * to CustomSearch, so the combo boxes must hold exactly its rows in its order. Rows leave the
 * found list for the wizard only after the wizard has accepted them. The constructor must create
 * the controls before Event_Open sets their starting state.
 */
#include "lists/list_wizard_search_window.h"

#include "app/app.h"
#include "lists/list_rows.h"
#include "lists/lists_window.h"
#include "store/vrn.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/listbox_rows_gui.h"
#include "ui/sortable_listbox_widget.h"
#include "ui/window_place_gui.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// Becomes null by itself when the window is deleted, which closing does. exists() then turns
// false, and the next instance() builds a new window.
QPointer<ListWizardSearch> g_search;

constexpr int ListHeight = 457;
// Pixels taken off the list's height in the compact layout: 457 becomes 317, and a control placed
// at 469 moves up to 329.
constexpr int CompactCut = 140;

QFont helvetica(int size)
{
    QFont f(QStringLiteral("Helvetica"));
    f.setPointSize(size);
    return f;
}

}  // namespace

ListWizardSearch& ListWizardSearch::instance()
{
    if (!g_search) {
        // The pointer is set only after the constructor has returned, Event_Open included. Code
        // called from there must not use instance(), which would still find no window and build a
        // second one.
        g_search = new ListWizardSearch;
        g_search->show();
        g_search->raise();
    }
    return *g_search;
}

bool ListWizardSearch::exists()
{
    return !g_search.isNull();
}

ListWizardSearch::ListWizardSearch() : QWidget(nullptr)
{
    // Closing deletes the window, so a reference obtained from instance() must not be kept beyond
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ListWizardSearch"));
    setWindowTitle(QStringLiteral("List Wizard Search"));
    // A floating window in front of the document windows, with close and minimise buttons only.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFont(helvetica(14));
    setFixedSize(374, 640);
    CreateControls();
    Event_Open();
}

ListWizardSearch::~ListWizardSearch() = default;

void ListWizardSearch::CreateControls()
{
    // The compact layout: the list loses its foot, everything below it moves up.
    const int up = app().smallWindow ? CompactCut : 0;
    // Moves only what lies at or below the list's foot, so the list itself stays at 0. It returns
    // the widget with its own type, which lets each control be created, placed and stored in one
    // statement.
    const auto place = [up](auto* w, const char* name, int left, int top, int width, int height) {
        w->setObjectName(QLatin1String(name));
        w->setGeometry(left, top >= ListHeight ? top - up : top, width, height);
        return w;
    };
    const auto button = [&](const char* name, const QString& text, int left, int top, int width, int height) {
        auto* b = place(new QPushButton(text, this), name, left, top, width, height);
        b->setAutoDefault(false);
        // A click on a button leaves the keyboard focus in the field being filled in. It also
        // means the tab order below has only the list and the fields to link.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };

    SearchList = place(new SortableListbox(this), "SearchList", 0, 0, 374, ListHeight - up);
    // Each row carries the full set of cells, though only ID, Last and First are shown. The others
    // are hidden rather than left out because the whole row goes to the list wizard when it is
    // moved.
    SearchList->setColumnCount(ListRows::Count);
    SearchList->setHeadings(QStringList{QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("First")} +
                            QVector<QString>(ListRows::Count - 3).toList());
    SearchList->setColumnWidths(QStringLiteral("25%,35%,40%"));
    for (int c = 3; c < ListRows::Count; ++c)
        SearchList->setColumnHidden(c, true);
    SearchList->setSelectionMode(QAbstractItemView::SingleSelection);
    SearchList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SearchList->setRootIsDecorated(false);
    SearchList->setItemsExpandable(false);
    SearchList->header()->setSectionResizeMode(QHeaderView::Fixed);
    SearchList->header()->setSectionsMovable(false);

    SearchField0 = place(new QComboBox(this), "SearchField0", 10, 469, 164, 20);
    CompareField0 = place(new QLineEdit(this), "CompareField0", 10, 521, 164, 24);
    SearchField1 = place(new QComboBox(this), "SearchField1", 259, 469, 101, 20);
    CompareSearch1 = place(new QComboBox(this), "CompareSearch1", 259, 495, 101, 20);
    CompareField1 = place(new QLineEdit(this), "CompareField1", 259, 522, 99, 24);
    ResetSearchList = button("ResetSearchList", QStringLiteral("Clear List"), 186, 605, 172, 22);
    BeginListSearch = button("BeginListSearch", QStringLiteral("Search"), 10, 578, 167, 22);
    MoveFound = button("MoveFound", QStringLiteral("Move Found -->>>"), 186, 578, 172, 22);
    ClassOptions0 = place(new QComboBox(this), "ClassOptions0", 10, 550, 164, 22);
    ClassOptions1 = place(new QComboBox(this), "ClassOptions1", 259, 550, 99, 22);
    CompareSearch0 = place(new QComboBox(this), "CompareSearch0", 10, 493, 164, 20);
    SearchClause = button("SearchClause", QStringLiteral("AND"), 186, 495, 68, 22);
    SearchClause->setCheckable(true);
    SearchClause->setFont(QWidget().font());
    // Never shown; its text is the stored kind. "Untitled" matches neither kind, so kind() gives
    // None until a field is picked.
    SearchType = place(new QLabel(QStringLiteral("Untitled"), this), "SearchType", 188, 532, 49, 20);
    SearchType->setFont(QWidget().font());
    SearchType->hide();
    PictureButton1 = place(new HelpButton(this), "PictureButton1", 10, 612, 19, 19);
    PictureButton1->setToolTip(QString());
    SearchField1->hide();
    CompareSearch1->hide();
    CompareField1->hide();
    // The second class picker shows only while the second field is "Class".
    ClassOptions1->hide();

    BeginListSearch->setToolTip(QStringLiteral("After entering search criteria above, click here to preform a search."));
    MoveFound->setToolTip(QStringLiteral("Click to move found records to the List Wizard list."));

    setTabOrder(SearchList, SearchField0);
    setTabOrder(SearchField0, CompareField0);
    setTabOrder(CompareField0, SearchField1);
    setTabOrder(SearchField1, CompareSearch1);
    setTabOrder(CompareSearch1, CompareField1);
    setTabOrder(CompareField1, ClassOptions0);
    setTabOrder(ClassOptions0, ClassOptions1);
    setTabOrder(ClassOptions1, CompareSearch0);

    // The menus' own openings.
    for (QComboBox* ops : {CompareSearch0, CompareSearch1}) {
        ops->addItems(CustomSearch::operatorRows());
        ops->setCurrentIndex(0);
    }
    // Has to come after all controls exist and the operator menus are filled, because it hides the
    // second term's controls and ends by working out whether Search can be pressed.
    ChangeSearchField();

    // The activated signal comes only from a choice by the user. Setting an index in code runs
    // none of these handlers, so Event_Open has to call SearchField0_Change itself.
    connect(SearchField0, &QComboBox::activated, this, [this] { SearchField0_Change(); });
    connect(SearchField1, &QComboBox::activated, this, [this] { SearchField1_Change(); });
    // No update of the Search button is needed here: each of the six operator rows gives an
    // operator, so this choice cannot change whether the search can run.
    connect(CompareSearch0, &QComboBox::activated, this, [this] { CompareField0->setFocus(); });
    connect(CompareSearch1, &QComboBox::activated, this, [this] { CompareField1->setFocus(); });
    connect(ClassOptions0, &QComboBox::activated, this, [this] { ClassOptions0_Change(); });
    connect(ClassOptions1, &QComboBox::activated, this, [this] { ClassOptions1_Change(); });
    connect(SearchClause, &QPushButton::clicked, this, [this] { SearchClause_Action(); });
    connect(BeginListSearch, &QPushButton::clicked, this, [this] { BeginListSearch_Action(); });
    connect(ResetSearchList, &QPushButton::clicked, this, [this] { ResetSearchList_Action(); });
    connect(MoveFound, &QPushButton::clicked, this, [this] { MoveFound_Action(); });
    connect(SearchList, &QTreeWidget::itemDoubleClicked, this, [this] { SearchList_DoubleClick(); });
}

// ---- opening and closing ----

void ListWizardSearch::Event_Open()
{
    // The list wizard opens behind it when it is closed: found accounts are moved there.
    Lists* lists = Lists::instance();
    SetupTeacherChange();
    Code::CenterStage(this);
    // Keeps the x that CenterStage left and takes the list wizard's y, so the two windows line up
    // at the top. It must follow CenterStage to have the last word.
    move(x(), lists->y());
    SearchField0->setCurrentIndex(0);
    // On row 0 this mainly hides the first class picker, which CreateControls left showing; the
    // kind stays unset.
    SearchField0_Change();
    CompareSearch0->setCurrentIndex(0);
    CompareSearch1->setCurrentIndex(0);
    SearchField1->hide();
    CompareSearch1->hide();
    CompareField1->hide();
    app().menuOff();
    ChangeSearchField();
    CompareField0->setFocus();
}

void ListWizardSearch::openModal()
{
    // Not set back anywhere in the class; the flag ends with the window when it is closed.
    m_modal = true;
    // instance() has already shown the window, and Qt applies a change of modality only when a
    // window is next shown, so it is hidden first and shown again below.
    if (isVisible())
        hide();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void ListWizardSearch::closeEvent(QCloseEvent* event)
{
    // Runs before the base class accepts the event, while the window and its controls are still
    // whole.
    Event_Close();
    QWidget::closeEvent(event);
}

void ListWizardSearch::Event_Close()
{
    App& a = app();
    // While the list wizard stays open it remains the working window: the menus stay off and a
    // click on the main window still brings it forward. Its own closing hands them back.
    if (Lists::exists()) {
        // Reached only after exists() has said yes, since asking for the instance of a closed list
        // wizard would open it again.
        Lists* lists = Lists::instance();
        WindowPlaces::save(lists, a.WndListsL, a.WndListsT);
        return;
    }
    // With no list wizard left, the main window takes over again and the menus turned off in
    // Event_Open come back.
    a.WhichWindow = 0;
    a.ShowSchool();
    a.MenuOn();
}

// ---- menus ----

void ListWizardSearch::ChangeSearchField()
{
    // The separator is inserted at its own index and counts as a row, so combo box row i is entry
    // i of firstFieldRows(). kindOfFirstRow() and firstColumn() depend on that: without the
    // separator, the first family field would sit at row 11 and be read as a heading.
    SearchField0->clear();
    const QStringList& rows = CustomSearch::firstFieldRows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].isEmpty())
            SearchField0->insertSeparator(i);
        else
            SearchField0->addItem(rows[i]);
    }
    // Row 0 is a heading and names no column, so the update at the end leaves Search disabled
    // until a field is chosen.
    SearchField0->setCurrentIndex(0);
    SearchField1->hide();
    CompareSearch1->hide();
    CompareField1->hide();
    ClassOptions1->hide();
    SearchClause->setChecked(false);
    updateSearchButton();
}

void ListWizardSearch::BuildStudentList()
{
    SearchField1->clear();
    SearchField1->addItems(CustomSearch::secondFieldRows(CustomSearch::Kind::Students));
    // Filling an empty combo box selects row 0, so the choice is taken away afterwards. With no
    // row chosen secondColumn() is empty, and a search with a second term has to wait for a field.
    SearchField1->setCurrentIndex(-1);
}

void ListWizardSearch::BuildFamilyList()
{
    SearchField1->clear();
    SearchField1->addItems(CustomSearch::secondFieldRows(CustomSearch::Kind::Families));
    SearchField1->setCurrentIndex(-1);
}

void ListWizardSearch::SetupTeacherChange()
{
    ClassOptions0->clear();
    ClassOptions0->addItem(QStringLiteral("Choose a Class"));
    ClassOptions1->clear();
    ClassOptions1->addItem(QStringLiteral("Choose a Class"));
    const QStringList& teachers = app().Teachers;
    // Entry 0 of Teachers is passed over and the prompt takes its place, so picker row i is
    // teachers[i]. With no teachers, just the prompt is left.
    for (int i = 1; i < teachers.size(); ++i) {
        ClassOptions1->addItem(teachers[i]);
        ClassOptions0->addItem(teachers[i]);
    }
    ClassOptions1->setCurrentIndex(0);
    ClassOptions0->setCurrentIndex(0);
}

CustomSearch::Kind ListWizardSearch::kind() const
{
    // Compares exactly, letter case included, so these texts must stay the same as the ones
    // SearchField0_Change writes.
    if (SearchType->text() == QLatin1String("Students"))
        return CustomSearch::Kind::Students;
    if (SearchType->text() == QLatin1String("Families"))
        return CustomSearch::Kind::Families;
    return CustomSearch::Kind::None;
}

void ListWizardSearch::SearchField0_Change()
{
    CompareField0->setFocus();
    const int row = SearchField0->currentIndex();
    ClassOptions0->setVisible(SearchField0->currentText().compare(QLatin1String("Class"), Qt::CaseInsensitive) == 0);
    // The list wizard's kind and report menu are left alone here: they follow the rows that are
    // moved into its list, not the search being prepared.
    switch (CustomSearch::kindOfFirstRow(row)) {
    // The second menu is refilled on each choice of a first field, even within the same kind, so
    // an earlier choice there is lost. This keeps both terms on the columns of one kind.
    case CustomSearch::Kind::Families:
        SearchType->setText(QStringLiteral("Families"));
        BuildFamilyList();
        SearchStudents = false;
        break;
    case CustomSearch::Kind::Students:
        SearchType->setText(QStringLiteral("Students"));
        BuildStudentList();
        SearchStudents = true;
        break;
    // The heading leaves the former kind and second menu in place. That starts no search, because
    // row 0 has no column and searchable() is false.
    case CustomSearch::Kind::None:
        break;
    }
    ClassOptions1->hide();
    updateSearchButton();
}

void ListWizardSearch::SearchField1_Change()
{
    CompareField1->setFocus();
    ClassOptions1->setVisible(SearchField1->isVisible() &&
                              SearchField1->currentText().compare(QLatin1String("Class"), Qt::CaseInsensitive) == 0);
    updateSearchButton();
}

void ListWizardSearch::ClassOptions0_Change()
{
    // The search reads only the text field, so a picked class is copied into it and can still be
    // edited there. Row 0 is the prompt, not a class, and empties the field.
    if (ClassOptions0->currentIndex() > 0)
        CompareField0->setText(ClassOptions0->currentText());
    else
        CompareField0->clear();
}

void ListWizardSearch::ClassOptions1_Change()
{
    if (ClassOptions1->currentIndex() > 0)
        CompareField1->setText(ClassOptions1->currentText());
    else
        CompareField1->clear();
}

void ListWizardSearch::SearchClause_Action()
{
    // Read before anything changes, as it decides whether this click adds or takes away the second
    // term. A hidden term keeps its values, but searchable() and StartSearch leave it out.
    const bool show = SearchField1->isHidden();
    SearchField1->setVisible(show);
    CompareSearch1->setVisible(show);
    CompareField1->setVisible(show);
    if (!show)
        ClassOptions1->hide();
    SearchClause->setText(QStringLiteral("AND"));
    // A checkable button flips itself when clicked; setting the state here ties it to whether the
    // second term is showing.
    SearchClause->setChecked(show);
    updateSearchButton();
}

bool ListWizardSearch::searchable() const
{
    if (CustomSearch::firstColumn(SearchField0->currentIndex()).isEmpty() ||
        CustomSearch::operatorOf(CompareSearch0->currentIndex()).isEmpty())
        return false;
    // Asks isHidden(), not "not visible": this also runs from the constructor, when the window is
    // not yet on screen and no control counts as visible. Only the term's own hiding should drop
    // it from the check.
    if (!SearchField1->isHidden() && (CustomSearch::secondColumn(kind(), SearchField1->currentIndex()).isEmpty() ||
                                      CustomSearch::operatorOf(CompareSearch1->currentIndex()).isEmpty()))
        return false;
    return true;
}

void ListWizardSearch::updateSearchButton()
{
    // Nothing tracks the menus by itself, so code that changes a field menu or shows or hides the
    // second term must call this afterwards.
    BeginListSearch->setEnabled(searchable());
}

// ---- the search ----

void ListWizardSearch::BeginListSearch_Action()
{
    App& a = app();
    // The button follows the menus only, not the typed value, so an empty first value is caught
    // here with one beep. A search that fails beeps twice.
    if (SearchField0->currentText().isEmpty() || CompareSearch0->currentText().isEmpty() || CompareField0->text().isEmpty()) {
        a.ui().beep();
        return;
    }
    StartSearch();
}

void ListWizardSearch::StartSearch()
{
    App& a = app();
    // With "Balance" (row 7), "<" (row 1) and 0 entered, the term is Balance, "<", "0". With
    // "Class" (row 3) and "=" (row 0) it is Teacher, LIKE and the class name.
    QVector<CustomSearch::Term> terms{{CustomSearch::firstColumn(SearchField0->currentIndex()),
                                       CustomSearch::operatorOf(CompareSearch0->currentIndex()), CompareField0->text()}};
    if (!SearchField1->isHidden())
        terms.push_back({CustomSearch::secondColumn(kind(), SearchField1->currentIndex()),
                         CustomSearch::operatorOf(CompareSearch1->currentIndex()), CompareField1->text()});
    // Emptied before the condition is checked, so new results replace the old ones and a search
    // that cannot run does not leave earlier rows looking like its result.
    SearchList->DeleteAllRows();
    SearchList->setColumnWidths(QStringLiteral("25%,40%,35%"));
    // A heading, a separator or an empty row names no column: nothing to ask the store.
    const std::optional<ListCondition> condition = CustomSearch::condition(kind(), terms);
    ListboxRowSink<> rows(SearchList);
    // The order of the test matters: without a condition the store is not called, and the empty
    // optional is not read.
    if (!condition || !a.RDB->DisplayList(CustomSearch::kindText(kind()), rows, *condition)) {
        a.ui().beep();
        a.ui().beep();
    }
}

void ListWizardSearch::ResetSearchList_Action()
{
    // Clears the found rows only; the chosen fields and typed values stay for another search.
    SearchList->DeleteAllRows();
}

// ---- moving found accounts ----

bool ListWizardSearch::MoveFoundRecords()
{
    Lists* lists = Lists::instance();
    const QVector<QStringList> found = SearchList->contents().rows;
    // Refused rows stay here, so nothing found is lost.
    if (found.isEmpty() || !lists->AppendFound(found))
        return false;
    // Comes after the wizard has taken the rows, so a second press finds an empty list and cannot
    // add them twice.
    SearchList->DeleteAllRows();
    return true;
}

// Renames the wizard's list, which moving a single row by double-click does not do.
void ListWizardSearch::MoveFound_Action()
{
    // The list is named after the search only when the search's rows went onto it.
    if (MoveFoundRecords())
        Lists::instance()->Display->setText(QStringLiteral("Custom Search"));
}

void ListWizardSearch::SearchList_DoubleClick()
{
    App& a = app();
    const int k = SearchList->ListIndex();
    // With Shift held, a double-click drops the row from the found list without moving it. Without
    // Shift, the row goes to the list wizard and is dropped here only if it was accepted.
    if (a.ui().shiftDown()) {
        if (k < 0)
            a.ui().beep();
        else
            SearchList->RemoveRow(k);
        return;
    }
    if (k < 0) {
        a.ui().beep();
        return;
    }
    // Reads all columns, the hidden ones included, because the wizard needs the complete row and
    // not just the three cells on show.
    QStringList row;
    for (int c = 0; c < SearchList->ColumnCount(); ++c)
        row << SearchList->Cell(k, c);
    if (Lists::instance()->AppendFound({row}))
        SearchList->RemoveRow(k);
}
