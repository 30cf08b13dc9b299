/*
 * Takes deposits by hand: an account is looked up, the amount gives a projected balance, and an
 * accepted deposit joins the pending list. The window only moves texts between its controls and
 * the entry object, which looks up, checks and stores; each result comes back as an outcome that
 * decides what is shown, cleared and focused. Keys, focus changes and double-clicks of the main
 * controls arrive in eventFilter, which calls the matching handler. The store fills both lists
 * through ListboxSink, and the count and total are worked out from the rows shown, so they are
 * refreshed after the list changes.
 */
#include "reports/deposit_window.h"

#include "app/app.h"
#include "store/vrn.h"
#include "ui/window_controls_gui.h"
#include "ui/calendar_date_widget.h"
#include "ui/code_gui.h"
#include "ui/elastic_canvas_widget.h"
#include "ui/sortable_listbox_widget.h"
#include "ui/window_place_gui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

// Turns null by itself when the closed window is deleted, which is what exists() and instance()
// test.
QPointer<Deposit> g_deposit;

// Fills a list box from the store's list fillers; a tag column also becomes each row's tag.
class ListboxSink : public RowSink {
public:
    explicit ListboxSink(SortableListbox& list, int tagColumn = -1) : m_list(list), m_tagColumn(tagColumn) {}
    void clear() override { m_list.DeleteAllRows(); }
    void addRow(const QStringList& cells) override
    {
        // The tag is set on the index that AddRow returns, not on the last row. A row with too few
        // cells gets an empty tag, which StudentList_DoubleClick ignores.
        const int row = m_list.AddRow(cells);
        if (m_tagColumn >= 0)
            m_list.SetRowTag(row, cells.value(m_tagColumn));
    }
    int rowCount() const override { return m_list.ListCount(); }
    // Painting stops during a filling. Each beginFill needs its endFill, or the list stays frozen
    // on the screen.
    void beginFill() override { m_list.setUpdatesEnabled(false); }
    void endFill() override { m_list.setUpdatesEnabled(true); }
    void selectRow(int row) override { m_list.SetListIndex(row); }
    void sortByColumn(int column) override { m_list.Sort(column, SortableListbox::Text, false); }

private:
    SortableListbox& m_list;
    int m_tagColumn;
};

QFont depositFontOf(const QString& family, int size, bool bold = false)
{
    QFont f = family.isEmpty() ? QApplication::font() : QFont(family);
    // Size 0 means the font's own size: Qt refuses a point size of zero, so it is not set at all.
    if (size > 0)
        f.setPointSize(size);
    f.setBold(bold);
    return f;
}

using WindowControls::place;

QLabel* depositLabel(QWidget* parent, const char* name, int left, int top, int width, int height, const QString& text,
              const QFont& font, Qt::Alignment align)
{
    auto* l = place<QLabel>(parent, name, left, top, width, height, font);
    l->setText(text);
    // Centres each label vertically on top of the given alignment. A label that must start at the
    // top has to set its alignment again afterwards, as ShowDeposit does.
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

QString displayed(QString text)
{
    // The texts of the entry object break lines with a carriage return, while a label breaks them
    // at a line feed. The parameter is a copy, so the caller's text keeps its own breaks.
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

}  // namespace

Deposit& Deposit::instance()
{
    if (!g_deposit) {
        // Assigned before show(), so that a call of instance() during the showing finds this
        // window.
        g_deposit = new Deposit;
        g_deposit->show();
    }
    return *g_deposit;
}

bool Deposit::exists()
{
    return !g_deposit.isNull();
}

Deposit::Deposit() : ElasticWindow(nullptr)
{
    // Closing deletes the window, so a pointer to it must not be kept past that; callers ask
    // instance() or exists() again.
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
}

Deposit::~Deposit() = default;

void Deposit::Layout()
{
    setWindowTitle(QStringLiteral("Deposit"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(773, 571);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
}

void Deposit::CreateControls()
{
    _CreateControls0();
}

void Deposit::_CreateControls0()
{
    const QFont system14 = depositFontOf(QString(), 14);
    const QFont system12 = depositFontOf(QString(), 12);
    const QFont system0 = depositFontOf(QString(), 0);
    const QFont geneva14 = depositFontOf(QStringLiteral("Geneva"), 14);

    IDNumber = place<QLineEdit>(this, "IDNumber", 84, 67, 80, 22, geneva14);
    DepositAmount = place<QLineEdit>(this, "DepositAmount", 84, 95, 80, 22, system14);
    Accept = place<QPushButton>(this, "Accept", 125, 390, 126, 27, depositFontOf(QString(), 12, true));
    Accept->setText(QStringLiteral("Accept Deposit"));
    Accept->setDefault(true);
    StaticText1 = depositLabel(this, "StaticText1", 2, 68, 75, 17, QStringLiteral("ID Number "), system12, Qt::AlignRight);
    StaticText2 = depositLabel(this, "StaticText2", 2, 98, 75, 16, QStringLiteral("Amount"), system12, Qt::AlignRight);

    ListDeposit = place<SortableListbox>(this, "ListDeposit", 262, 44, 328, 457, depositFontOf(QStringLiteral("Geneva"), 10));
    ListDeposit->setColumnCount(DepositEntry::ColumnCount);
    // The list's open event: the headings of the four columns that show.
    ListDeposit->setHeadings({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Dep Amt"),
                              QStringLiteral("Entry Time"), QString(), QString(), QString(), QString()});
    // The last four columns have no width but still hold their cells. rowCells reads them, and the
    // reference and the deletion depend on them.
    ListDeposit->setColumnWidths(QStringLiteral("22%,35%,20%,23%,0,0,0,0"));
    ListDeposit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListDeposit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    ShowDeposit = depositLabel(this, "ShowDeposit", 17, 158, 222, 122, QString(), system14, Qt::AlignLeft);
    // Replaces the vertical centring that depositLabel gave, so that a look-up of several lines
    // starts at the top of the panel.
    ShowDeposit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ShowDeposit->setWordWrap(true);
    StaticText3 = depositLabel(this, "StaticText3", 525, 10, 103, 16, QStringLiteral("Total Saved"), system14, Qt::AlignRight);
    TotalSaved = depositLabel(this, "TotalSaved", 638, 9, 76, 24, QString(), system14, Qt::AlignLeft);
    DNotes = place<QPlainTextEdit>(this, "DNotes", 13, 298, 238, 80, system12);
    DNotes->setReadOnly(true);
    DNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DPicture = place<ElasticCanvas>(this, "DPicture", 176, 51, 75, 80, system0);
    DPicture->setFocusPolicy(Qt::NoFocus);
    BevelButton1 = place<QPushButton>(this, "BevelButton1", 262, 16, 221, 25, system14);
    BevelButton1->setText(QStringLiteral("Refresh Transactions"));
    Milk = place<QPushButton>(this, "Milk", 13, 390, 102, 27, system0);
    Milk->setText(QStringLiteral("Deposit Milk"));

    StudentList = place<SortableListbox>(this, "StudentList", 596, 66, 161, 435, depositFontOf(QStringLiteral("Arial"), 12));
    StudentList->setColumnCount(3);
    StudentList->setHasHeading(false);
    // Only the name shows. Column 1 holds the account number, which becomes the row's tag, and
    // VRN::PickListKeyColumn holds the account's key; a double-click needs both.
    StudentList->setColumnWidths(QStringLiteral("100%,0,0"));
    StudentList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StudentList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StudentList->header()->setSectionsClickable(false);
    FindName = place<QLineEdit>(this, "FindName", 596, 44, 161, 22, system0);

    CalendarDate1 = place<CalendarDate>(this, "CalendarDate1", 28, 10, 136, 36, system0);
    // Never shown to the cashier; Accept_Action sets it to the current day.
    CalendarDate1->setVisible(false);
    StaticText21 = depositLabel(this, "StaticText21", 2, 129, 75, 16, QStringLiteral("Reference"), system12, Qt::AlignRight);
    Reference = place<QLineEdit>(this, "Reference", 84, 124, 80, 22, system14);
    Label2 = depositLabel(this, "Label2", 364, 513, 114, 20, QStringLiteral("Total Deposits"), system0, Qt::AlignRight);
    DepositTotal = place<QLineEdit>(this, "DepositTotal", 486, 511, 104, 22, geneva14);
    DepositTotal->setReadOnly(true);
    DepositTotal->setAlignment(Qt::AlignRight);
    // Left out of the keyboard path, as the total is worked out and not typed.
    DepositTotal->setFocusPolicy(Qt::NoFocus);

    // The keyboard path of a deposit: ID, amount, reference, then Return.
    setTabOrder(IDNumber, DepositAmount);
    setTabOrder(DepositAmount, Reference);
    setTabOrder(Reference, Accept);
    setTabOrder(Accept, ListDeposit);
    setTabOrder(ListDeposit, BevelButton1);
    setTabOrder(BevelButton1, Milk);
    setTabOrder(Milk, FindName);
    setTabOrder(FindName, StudentList);

    // The casts give the list one element type; pointers to different widget classes would not
    // form a list that the loop can use. These fields report keys and focus changes to
    // eventFilter.
    for (QWidget* w : {static_cast<QWidget*>(IDNumber), static_cast<QWidget*>(DepositAmount),
                       static_cast<QWidget*>(Reference), static_cast<QWidget*>(FindName)})
        w->installEventFilter(this);
    // Mouse events of a list arrive at its viewport, not at the list itself, so the filter is
    // installed there and eventFilter compares with the viewport.
    ListDeposit->viewport()->installEventFilter(this);
    StudentList->viewport()->installEventFilter(this);
    connect(Accept, &QPushButton::clicked, this, [this] { Accept_Action(); });
    connect(BevelButton1, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });
    connect(Milk, &QPushButton::clicked, this, [this] { Milk_Action(); });
}

// ---------------------------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------------------------

void Deposit::Open()
{
    App& a = app();
    Code::CenterStage(this);
    WindowPlaces::restore(this, a.WndDepositL, a.WndDepositT);
    // The entry object starts afresh with each opening, before the lists are read and the first
    // deposit can be typed.
    entry.TransNumber = 0;
    entry.Trans = QStringLiteral("D");
    // The list must be filled before the count and the total below, since both are taken from its
    // rows.
    ReadAll();
    IDNumber->setFocus();
    TotalSaved->setText(QString::number(ListDeposit->ListCount()));
    a.menuOff();
    resize(775, height());
    move(10, y());
    // Column 1 of each name row, the account number, becomes the row's tag.
    ListboxSink names(*StudentList, 1);
    DepositEntry::ReadNames(names);
    Code::CenterStage(this);
    SumDeposits();
}

void Deposit::closeEvent(QCloseEvent* event)
{
    // Set before anything else: controls lose the focus while the window closes, and without the
    // flag eventFilter would start look-ups or move the focus in a window that is going away.
    m_closing = true;
    Event_Close();
    ElasticWindow::closeEvent(event);
}

void Deposit::Event_Close()
{
    App& a = app();
    // The backup is written only when a folder is set and is really there; otherwise the window
    // closes without one. The rows come from the list box, so this must happen while the controls
    // still exist.
    if (!a.ExternalsLocation.isEmpty() && QDir(a.ExternalsLocation).exists())
        DepositEntry::BackupDeposit(depositRows());
    WindowPlaces::save(this, a.WndDepositL, a.WndDepositT);
    a.trans.clear();
    CheckClose();
    if (a.RDB)
        a.RDB->CountMealType();
    a.WhichWindow = 0;
    a.ShowSchool();
    a.MenuOn();
}

// ---------------------------------------------------------------------------------------------
// Pending list
// ---------------------------------------------------------------------------------------------

void Deposit::ReadAll()
{
    ListboxSink sink(*ListDeposit);
    app().RDB->DepLoadDep(sink);
    // Taken anew with each filling, as deleteListed asks RestoredSince about the time since the
    // list was last read.
    m_listMark = app().RDB->RestoreMark();
}

void Deposit::BevelButton1_Action()
{
    ReadAll();
}

// Returns the row as DepositEntry expects it, hidden columns included, in the order of its column
// numbers. The deletion works from these cells, so none may be left out.
QStringList Deposit::rowCells(int row) const
{
    QStringList cells;
    for (int c = 0; c < DepositEntry::ColumnCount; ++c)
        cells << ListDeposit->Cell(row, c);
    return cells;
}

// Gives the rows from top to bottom as shown. Accept_Action puts new deposits at row 0, so those
// accepted since the last reading come first, the newest on top.
QVector<QStringList> Deposit::depositRows() const
{
    QVector<QStringList> rows;
    for (int r = 0; r < ListDeposit->ListCount(); ++r)
        rows << rowCells(r);
    return rows;
}

// Adds up the amount cells as texts, through DepositEntry, without reading the store. The total is
// therefore that of the list shown, even if another station has changed the pending deposits
// since.
void Deposit::SumDeposits()
{
    QStringList amounts;
    for (int r = 0; r < ListDeposit->ListCount(); ++r)
        amounts << ListDeposit->Cell(r, DepositEntry::ColAmount);
    DepositTotal->setText(DepositEntry::SumDeposits(amounts));
}

// To be called after rows were added, removed or read again, as neither figure follows the list by
// itself.
void Deposit::refreshCounts()
{
    TotalSaved->setText(QString::number(ListDeposit->ListCount()));
    SumDeposits();
}

// ---------------------------------------------------------------------------------------------
// Look-up and projected balance
// ---------------------------------------------------------------------------------------------

void Deposit::showPanel(const QString& text)
{
    // m_panel keeps the text with its original line breaks; only the label gets the converted one.
    m_panel = text;
    ShowDeposit->setText(displayed(text));
}

void Deposit::showLookUp(const DepositEntry::LookUp& found)
{
    // Milk deposits have no account to show, so the form stays as it is. Callers must not take
    // this for a failed look-up, which is why they compare the field with "Milk" themselves.
    if (found.milk)
        return;
    if (!found.found) {
        // Why a number was not taken shows where the cashier looks, with no box to take the keys
        // of the next number typed or scanned; nothing of another account stays beside it.
        if (!found.told.isEmpty()) {
            showPanel(found.told);
            DPicture->setBackdrop(QImage());
            DPicture->update();
            DNotes->clear();
        }
        // An ID that could not be looked up stays as typed for another try.
        if (!found.unread)
            IDNumber->clear();
        IDNumber->setFocus();
        return;
    }
    showPanel(found.text);
    DPicture->setBackdrop(found.picture);
    DPicture->update();
    DNotes->setPlainText(found.notes);
    // The look-up can answer with another number than the one typed, such as the family's. The
    // field takes that number, so IDNumber_LostFocus finds it looked up already and does not
    // search again.
    IDNumber->setText(found.idText);
}

QString Deposit::FillInfoNew()
{
    const DepositEntry::LookUp found = entry.FillInfoNew(IDNumber->text());
    showLookUp(found);
    // An empty text tells the caller that nothing was found; IDNumber_KeyDown and
    // IDNumber_LostFocus send the focus back on it, except for "Milk".
    return found.found ? found.text : QString();
}

bool Deposit::IDNumber_KeyDown(const QString& key)
{
    // The look-up runs while the field still has the focus, and the Tab key then moves on as
    // usual. For an unknown number showLookUp has emptied the field by then, so
    // DepositAmount_GotFocus finds no number and sends the focus back.
    if (key == QString(QChar(9)) && !IDNumber->text().isEmpty()) {
        const QString shown = FillInfoNew();
        if (IDNumber->text().compare(QStringLiteral("Milk"), Qt::CaseInsensitive) != 0 && shown.isEmpty())
            IDNumber->setFocus();
    }
    return false;
}

void Deposit::IDNumber_LostFocus()
{
    // The field still holding what the last look-up left there (the Tab key's look-up, or the
    // family's number it put in) needs no second look-up.
    if (IDNumber->text().isEmpty() || entry.isLookedUp(IDNumber->text()))
        return;
    // Reached when the field was left in another way than by a look-up on Tab, for example with a
    // mouse click, so an account is checked before its amount is typed.
    const QString shown = FillInfoNew();
    if (IDNumber->text().compare(QStringLiteral("Milk"), Qt::CaseInsensitive) != 0 && shown.isEmpty())
        IDNumber->setFocus();
}

void Deposit::DepositAmount_GotFocus()
{
    // An amount or a reference makes no sense without an account, so an empty number sends the
    // cashier back to the first field.
    if (IDNumber->text().isEmpty())
        IDNumber->setFocus();
}

void Deposit::Reference_GotFocus()
{
    DepositAmount_GotFocus();
}

bool Deposit::FillInfo2()
{
    const QString projected = entry.FillInfo2(IDNumber->text(), DepositAmount->text());
    // An empty answer leaves the panel alone, so the account already shown does not disappear when
    // no balance can be projected.
    if (!projected.isEmpty())
        showPanel(projected);
    return false;
}

void Deposit::DepositAmount_LostFocus()
{
    // Without an amount there is nothing to project, and the look-up text stays in the panel.
    if (!DepositAmount->text().isEmpty())
        FillInfo2();
}

void Deposit::Reference_LostFocus()
{
    // Leaving the reference works out the projected balance again from the number and amount as
    // they are then.
    DepositAmount_LostFocus();
}

// ---------------------------------------------------------------------------------------------
// Accepting
// ---------------------------------------------------------------------------------------------

void Deposit::clearForm()
{
    IDNumber->clear();
    DepositAmount->clear();
    showPanel(QString());
    Reference->clear();
    DPicture->setBackdrop(QImage());
    DPicture->update();
    DNotes->clear();
    // The focus moves last. If it was in the amount field, leaving that field runs
    // DepositAmount_LostFocus, which does nothing because the amount is empty by now; in another
    // order it could write a projection into the cleared panel.
    IDNumber->setFocus();
}

void Deposit::Accept_Action()
{
    // The hidden date field follows the day of each deposit.
    CalendarDate1->SetDate(app().clock().today().toString(QStringLiteral("yyyy-MM-dd")));
    // Return can arrive before the number was looked up, so the entry object may do the look-up
    // here. Its result is shown first, and the outcome below then decides about the focus and the
    // fields.
    const DepositEntry::Accepted r = entry.Accept(IDNumber->text(), DepositAmount->text(), Reference->text());
    if (r.lookedUp)
        showLookUp(r.lookUp);
    switch (r.outcome) {
    case DepositEntry::Accepted::NoId:
        app().ui().beep();
        showPanel(QString());
        return;
    case DepositEntry::Accepted::NoAmount:
    case DepositEntry::Accepted::BadAmount:
        DepositAmount->setFocus();
        // The whole amount is selected so that the next key typed replaces it. A missing and an
        // unusable amount are treated alike.
        DepositAmount->selectAll();
        return;
    case DepositEntry::Accepted::UnknownId:
        // Only the number is dropped. The amount and the reference stay, and the reason that
        // showLookUp may have put in the panel stays readable.
        IDNumber->clear();
        IDNumber->setFocus();
        return;
    case DepositEntry::Accepted::NotLookedUp:
        // Nothing was stored; the form keeps what was typed so that it can be accepted again.
        IDNumber->setFocus();
        return;
    case DepositEntry::Accepted::StoreFailed:
        // Not stored: the form keeps what was typed so that it can be accepted again.
        return;
    case DepositEntry::Accepted::AccountGone:
        // The account shown is gone or its number is another's now: what the panel showed is no
        // longer true, and the number typed must not be taken again unseen. The amount and the
        // reference stay for the account the user looks up next.
        IDNumber->clear();
        showPanel(QString());
        DPicture->setBackdrop(QImage());
        DPicture->update();
        DNotes->clear();
        IDNumber->setFocus();
        return;
    case DepositEntry::Accepted::Stored:
        // The only outcome that goes on past the switch; each other case returns, so no row is
        // added for a deposit that was not stored.
        break;
    }
    // The stored row goes to the top without reading the list again, and the tree takes ownership
    // of the item. It must be in before refreshCounts, which counts the rows: 12 listed deposits
    // become 13.
    ListDeposit->insertTopLevelItem(0, new QTreeWidgetItem(r.row));
    refreshCounts();
    clearForm();
}

void Deposit::Milk_Action()
{
    // The word stands in the number field in place of an account. As the field is then not empty,
    // DepositAmount_GotFocus lets the focus stay on the amount. The panel is cleared so that no
    // earlier account seems to receive the deposit.
    IDNumber->setText(QStringLiteral("Milk"));
    showPanel(QString());
    DepositAmount->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Name search
// ---------------------------------------------------------------------------------------------

bool Deposit::FindName_KeyDown(const QString& key)
{
    // Keys come in as characters: 9 is Tab and 8 is Backspace. Tab leaves the search and empties
    // its field, but the names found stay listed.
    if (key == QString(QChar(9))) {
        FindName->clear();
        IDNumber->setFocus();
    } else if (key == QString(QChar(8))) {
        // Backspace does not take off one letter; it ends the search and lists all the names
        // again.
        FindName->clear();
        ListboxSink sink(*StudentList, 1);
        DepositEntry::ReadNames(sink);
    } else {
        // The key is added here because returning true keeps it from the field itself. With "sm"
        // in the field, typing "i" searches for "smi". The selection does not change this, since
        // the text is joined here and not typed over.
        FindName->setText(FindName->text() + key);
        FindName->selectAll();
        ListboxSink sink(*StudentList, 1);
        DepositEntry::SearchNames(FindName->text(), sink);
    }
    return true;
}

void Deposit::StudentList_DoubleClick()
{
    const int row = StudentList->ListIndex();
    if (row < 0) {
        app().ui().beep();
        return;
    }
    const QString listed = StudentList->RowTag(row).toString();
    // A row without a number cannot be picked, so it is passed over without a message.
    if (listed.isEmpty())
        return;
    // The row's account, by the key the row carries: its number may have been given to another
    // account since the list was filled.
    IDNumber->setText(listed);
    QString told;
    // The key decides which account is meant; the number listed goes along for comparison. A
    // message for the cashier comes back in told.
    const DepositEntry::LookUp found =
        entry.FillInfoPicked(StudentList->Cell(row, VRN::PickListKeyColumn).toLongLong(), listed, &told);
    showLookUp(found);
    // Holds the result of this pick, and empties an earlier one when nothing was found; the test
    // further down relies on it.
    entry.DepMsg = found.found ? found.text : QString();
    if (!told.isEmpty())
        app().ui().message(told);
    // A failed reading is left out here, because it says nothing about the list being out of date.
    if (!found.found && !found.unread) {
        // The list no longer shows what is stored: it is filled again.
        FindName->clear();
        ListboxSink sink(*StudentList, 1);
        DepositEntry::ReadNames(sink);
    }
    if (IDNumber->text().compare(QStringLiteral("Milk"), Qt::CaseInsensitive) != 0 && entry.DepMsg.isEmpty()) {
        IDNumber->setFocus();
        return;
    }
    // The account is settled, so the amount comes next. The number field was filled above, so
    // DepositAmount_GotFocus does not send the focus back.
    DepositAmount->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Deleting a pending deposit
// ---------------------------------------------------------------------------------------------

void Deposit::ListDeposit_DoubleClick()
{
    App& a = app();
    const int row = ListDeposit->ListIndex();
    if (row < 0) {
        a.ui().beep();
        IDNumber->setFocus();
        return;
    }
    // The cells are copied before any question is asked, so the question and the deletion speak of
    // the same deposit.
    const QStringList cells = rowCells(row);
    if (!a.ui().shiftDown()) {
        if (!cells.value(DepositEntry::ColReference).isEmpty())
            a.ui().message(QStringLiteral("Deposit Reference:\r") + cells.value(DepositEntry::ColReference));
        else
            a.ui().beep();
    } else {
        platform::Question q;
        q.icon = platform::Icon::Note;
        q.message = QStringLiteral("You are about to delete an entry");
        q.explanation = DepositEntry::deleteExplanation(cells);
        q.buttons = {QStringLiteral("Delete Entry"), QStringLiteral("Cancel")};
        // Compared by caption, so this text must match the one in q.buttons; any other answer
        // deletes nothing.
        if (a.ui().ask(q) == QStringLiteral("Delete Entry"))
            deleteListed(row, cells);
    }
    // Covers both results of deleteListed, a single row removed or the whole list read again, and
    // does no harm when nothing changed.
    refreshCounts();
    IDNumber->setFocus();
}

void Deposit::deleteListed(int row, const QStringList& cells)
{
    const ListedEntry::Outcome outcome = DepositEntry::DeleteDeposit(cells);
    if (outcome == ListedEntry::Outcome::Deleted) {
        // The row is removed only after the store reports the deletion, so the list never hides a
        // deposit that is still pending.
        ListDeposit->RemoveRow(row);
        return;
    }
    // A failed statement has been reported; the row stays, as the deposit does.
    if (outcome == ListedEntry::Outcome::Failed)
        return;
    // Asked before ReadAll, which replaces m_listMark; with the new mark a restore made since the
    // old list was read would go unnoticed.
    QString told =
        DepositEntry::notDeleted(outcome, cells, app().RDB->RestoredSince(QStringLiteral("Meal"), m_listMark));
    // For Held the entry stays listed and only the message is shown; the outcomes left over here
    // call for a fresh list.
    if (outcome != ListedEntry::Outcome::Held) {
        // The list may show other deposits that are gone or moved too: it shows what is stored.
        ReadAll();
        told += QStringLiteral("\rThe list now shows the pending deposits as stored.");
    }
    app().ui().message(told);
}

// ---------------------------------------------------------------------------------------------
// Keyboard and focus
// ---------------------------------------------------------------------------------------------

void Deposit::keyPressEvent(QKeyEvent* event)
{
    // Return presses the default button from anywhere in the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A line edit does not use up Return, so the key climbs to the window. In the name search
        // eventFilter lets it pass for the same reason.
        Accept_Action();
        return;
    }
    ElasticWindow::keyPressEvent(event);
}

bool Deposit::eventFilter(QObject* watched, QEvent* event)
{
    // While the window closes, events still pass to the base class but no handler of this window
    // runs.
    if (m_closing)
        return ElasticWindow::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The event is not stopped here: it goes on to the base class below, so Tab still moves to
        // the next field after the look-up.
        if (watched == IDNumber && key->key() == Qt::Key_Tab)
            IDNumber_KeyDown(QString(QChar(9)));
        if (watched == FindName && !isReturn) {
            QString text = key->text();
            if (key->key() == Qt::Key_Tab)
                text = QString(QChar(9));
            else if (key->key() == Qt::Key_Backspace)
                text = QString(QChar(8));
            // Keys without a text, such as the arrows or Shift alone, stay with the field. Those
            // with one are handled wholly by FindName_KeyDown.
            if (!text.isEmpty())
                return FindName_KeyDown(text);
        }
    } else if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
        // A change of the active window (a message box) is no move to another field.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Without this test, a message box would take the focus from the number field, start a
        // look-up, and perhaps open the next message. Focus changes before the window is visible
        // are passed over too.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !isVisible())
            return ElasticWindow::eventFilter(watched, event);
        // When the focus goes from one field to another, the one left reports first and the one
        // entered after it, so the look-up has run before DepositAmount_GotFocus tests the number.
        if (type == QEvent::FocusOut && watched == IDNumber)
            IDNumber_LostFocus();
        else if (type == QEvent::FocusIn && watched == DepositAmount)
            DepositAmount_GotFocus();
        else if (type == QEvent::FocusOut && watched == DepositAmount)
            DepositAmount_LostFocus();
        else if (type == QEvent::FocusIn && watched == Reference)
            Reference_GotFocus();
        else if (type == QEvent::FocusOut && watched == Reference)
            Reference_LostFocus();
    } else if (type == QEvent::MouseButtonDblClick) {
        if (watched == ListDeposit->viewport()) {
            ListDeposit_DoubleClick();
            // Returning true stops the tree's own handling of the double-click, which matters
            // because the handler may have removed or refilled the rows by now.
            return true;
        }
        if (watched == StudentList->viewport()) {
            StudentList_DoubleClick();
            return true;
        }
    }
    return ElasticWindow::eventFilter(watched, event);
}
