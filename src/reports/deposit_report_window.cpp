/*
 * Shows the deposits that a run will post and starts that run. ListRows wraps the list box, so the
 * store fills it as a RowSink while the run reads the same rows as a RowTable. Open copies App's
 * selectors into the run and loads the pending deposits; online payments come from outside
 * instead, through beginOnlineLoading and then endOnlineLoading or failOnlineLoading.
 * Continue1_Action hands over the picked date, and the run acts on the window through
 * WindowPosting. A hidden Continue button stands for a run that has begun, and the double-click
 * and closing handlers test it.
 */
#include "reports/deposit_report_window.h"

#include "main_window/qev_loading.h"

#include "app/app.h"
#include "app/app_shell.h"
#include "reports/deposit_entry.h"
#include "store/vrn.h"
#include "ui/calendar_date_widget.h"
#include "ui/code_gui.h"
#include "ui/progress.h"
#include "ui/sortable_listbox_widget.h"
#include "ui/zrm.h"
#include "ui/window_place_gui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace {

// The window deletes itself on closing, and a QPointer turns null by itself then, so instance()
// builds a new window afterwards without any reset here.
QPointer<DepositReport> g_depositReportWindow;

// The run as this window drives it: its Continue button and its closing.
class WindowPosting : public DepositPosting {
public:
    explicit WindowPosting(DepositReport& w) : m_window(w) {}

protected:
    // Hiding the button is more than looks: Continue1_Action, Dtable_DoubleClick and closeEvent
    // take the hidden button as the sign that the run has begun.
    void hideContinue() override { m_window.Continue1->hide(); }
    void closeWindow() override { m_window.close(); }
    void onlineRunPosted() override
    {
        // The count on the main window's button is out of date once the payments are posted: it
        // is counted afresh (the payments not credited are new still).
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = w->findChild<QPushButton*>(QStringLiteral("QEVBtn"), Qt::FindDirectChildrenOnly)) {
                b->setText(QStringLiteral("QEV"));
                // Paints the plain caption at once instead of waiting for the event loop, before
                // the recount below starts.
                b->repaint();
            }
        if (app().shell())
            app().shell()->qevRecount();
    }

private:
    DepositReport& m_window;
};

QFont fontOf(const QString& family, int size, bool bold = false)
{
    QFont f = family.isEmpty() ? QApplication::font() : QFont(family);
    f.setPointSize(size);
    f.setBold(bold);
    return f;
}

}  // namespace

// The list box as the run and the store's list filler see it; the pending row id is its last,
// hidden column. Pending amounts are shown as money.
class DepositReport::ListRows : public RowTable, public RowSink {
public:
    // Keeps only a reference, so the list box must outlive this object; both belong to the same
    // window.
    explicit ListRows(SortableListbox& list) : m_list(list) {}
    int rowCount() const override { return m_list.ListCount(); }
    QString cell(int row, int column) const override { return m_list.Cell(row, column); }
    void setCell(int row, int column, const QString& text) override { m_list.SetCell(row, column, text); }
    void clear() override { m_list.DeleteAllRows(); }
    void addRow(const QStringList& cells) override
    {
        // The shown columns and, past them, the pending entry's identity, which its history row takes.
        QStringList row = cells.mid(0, DepositPosting::ColIdentity + 1);
        // A short row is filled up with empty cells so that every index up to ColIdentity exists:
        // a row of 8 cells gets one more and has 9. The amount below can then be indexed whatever
        // the filler passed.
        while (row.size() <= DepositPosting::ColIdentity)
            row << QString();
        row[DepositPosting::ColAmount] = App::SDollars(row[DepositPosting::ColAmount]);
        m_list.AddRow(row);
    }

private:
    SortableListbox& m_list;
};

DepositReport& DepositReport::instance()
{
    if (!g_depositReportWindow) {
        // The pointer is set before show(), so code that runs during the showing and calls
        // instance() gets this window and not a second one.
        g_depositReportWindow = new DepositReport;
        g_depositReportWindow->show();
    }
    return *g_depositReportWindow;
}

bool DepositReport::exists()
{
    return !g_depositReportWindow.isNull();
}

// The run object is made before the controls exist. That works because WindowPosting only stores
// the reference; it must not touch a control until the body below has finished.
DepositReport::DepositReport() : ElasticWindow(nullptr), m_posting(std::make_unique<WindowPosting>(*this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Deposit Report"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    resize(536, 570);

    Label1 = new QLabel(QStringLiteral("Change Report Date"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(208, 2, 166, 34);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(fontOf(QStringLiteral("Helvetica"), 14));
    CalendarDate1 = new CalendarDate(this);
    CalendarDate1->setObjectName(QStringLiteral("CalendarDate1"));
    CalendarDate1->setGeometry(386, 0, 136, 36);
    DepReport = new QLabel(this);
    DepReport->setObjectName(QStringLiteral("DepReport"));
    DepReport->setGeometry(20, 8, 180, 22);
    DepReport->setFont(fontOf(QString(), 12, true));

    Dtable = new SortableListbox(this);
    Dtable->setObjectName(QStringLiteral("Dtable"));
    Dtable->setGeometry(20, 37, 502, 487);
    Dtable->setFont(fontOf(QStringLiteral("Geneva"), 10));
    Dtable->setColumnCount(DepositPosting::ColumnCount);
    Dtable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Dtable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows = std::make_unique<ListRows>(*Dtable);
    Dtable_Open();
    connect(Dtable, &QTreeWidget::itemDoubleClicked, this, [this] { Dtable_DoubleClick(); });
    // The tree's itemDoubleClicked signal comes only for a row. Mouse events arrive at the
    // viewport, so the filter sits there to catch a double-click on empty space.
    Dtable->viewport()->installEventFilter(this);

    Continue1 = new QPushButton(QStringLiteral("Continue"), this);
    Continue1->setObjectName(QStringLiteral("Continue1"));
    Continue1->setGeometry(339, 536, 177, 29);
    Continue1->setFont(fontOf(QString(), 14, true));
    Continue1->setDefault(true);
    connect(Continue1, &QPushButton::clicked, this, [this] { Continue1_Action(); });

    PictureButton1 = new QToolButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setText(QStringLiteral("?"));
    PictureButton1->setGeometry(12, 541, 19, 19);
    PictureButton1->setFocusPolicy(Qt::NoFocus);
    connect(PictureButton1, &QToolButton::clicked, this, [this] { PictureButton1_Action(); });

    // The run holds a plain pointer to the rows. In the class m_rows is declared before m_posting,
    // so the run is destroyed first and its pointer never outlasts the rows.
    m_posting->Dtable = m_rows.get();
}

// Defined here because the unique_ptr to ListRows needs the complete class to delete it, and the
// header only declares it.
DepositReport::~DepositReport() = default;

void DepositReport::Dtable_Open()
{
    Dtable->setHeadings({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Dep Amt"),
                         QStringLiteral("Entry Date"), QString(), QString(), QString(), QString()});
    // Zero widths hide the last four columns, but their cells stay readable: the double-click
    // takes the reference from one, and the run finds the pending row's id in another.
    Dtable->setColumnWidths(QStringLiteral("20%,35%,15%,30%,0,0,0,0"));
}

void DepositReport::Open()
{
    App& a = app();
    a.menuOff();
    WindowPlaces::restore(this, a.WndDepositReportL, a.WndDepositReportT);
    Code::CenterStage(this);
    // The run's selectors are copied now; a later command cannot change what this report does.
    m_posting->which = a.Which;
    m_posting->online = a.QEVdeposit;
    // An online run opens with an empty list, which the main window fills once it has the
    // payments.
    if (!m_posting->online)
        LoadDepList();
    DepReport->setText(m_posting->which);
}

void DepositReport::LoadDepList()
{
    m_posting->alaAmt.clear();
    m_posting->gaAmt.clear();
    m_posting->gcAmt.clear();
    m_posting->MilkAmt.clear();
    ProgressHandle& progress = ProgressHandle::shared();
    progress.show();
    progress.setMaximum(0);
    progress.refresh();
    progress.setTitle(QStringLiteral("Filling List..."));
    app().RDB->DepLoadReport(*m_rows);
    // The mark belongs to this filling of the list. Dtable_DoubleClick later passes it to
    // RestoredSince, so it must be taken again whenever the list is loaded again.
    m_listMark = app().RDB->RestoreMark();
    progress.close();
}

void DepositReport::Continue1_Action()
{
    // The button is also disabled while payments load or after the loading failed, but this method
    // is public and can be called without a click, so it tests the states itself. The hidden
    // button stops a second start of the same run.
    if (m_loading || m_loadFailed || Continue1->isHidden())
        return;
    // The date is read at each press, so after a refused date the operator can pick another and
    // press again.
    m_posting->reportDateText = CalendarDate1->GetDate();
    m_posting->Continue1_Action();
}

bool DepositReport::eventFilter(QObject* watched, QEvent* event)
{
    // The position is already in viewport coordinates, as itemAt expects; a null item means that
    // no row lies there. Returning true ends the event here, so the tree does not handle it as
    // well.
    if (event->type() == QEvent::MouseButtonDblClick && Dtable && watched == Dtable->viewport() &&
        !Dtable->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        app().ui().beep();
        return true;
    }
    return ElasticWindow::eventFilter(watched, event);
}

void DepositReport::Dtable_DoubleClick()
{
    App& a = app();
    const int row = Dtable->ListIndex();
    if (row < 0) {
        a.ui().beep();
        return;
    }
    // The run keeps its notes by list row number (m_pendingHeld, m_payees, m_notPosted). Removing
    // row 3 during a run would turn row 4 into row 3 and those notes would point at other
    // deposits.
    if (Continue1->isHidden())
        return;
    QStringList cells;
    for (int c = 0; c < DepositPosting::ColumnCount; ++c)
        cells << Dtable->Cell(row, c);
    // A plain double-click only shows the reference, or beeps when there is none; deleting needs
    // the Shift key and then a confirmation.
    if (!a.ui().shiftDown()) {
        if (!cells.value(DepositPosting::ColReference).isEmpty())
            a.ui().message(QStringLiteral("Reference:\r") + cells.value(DepositPosting::ColReference));
        else
            a.ui().beep();
        return;
    }
    platform::Question q;
    q.icon = platform::Icon::Note;
    q.message = QStringLiteral("You are about to delete an entry");
    q.explanation = DepositEntry::deleteExplanation(cells);
    q.buttons = {QStringLiteral("Delete Entry"), QStringLiteral("Cancel")};
    // The answer is compared with the button's caption, so the text here must stay the same as in
    // q.buttons; any other answer keeps the entry.
    if (a.ui().ask(q) != QStringLiteral("Delete Entry"))
        return;
    if (m_posting->online) {
        // An online payment is not stored here; taken off the list it is offered at the next import.
        m_posting->removedOnlineDates << cells.value(DepositPosting::ColDate);
        Dtable->RemoveRow(row);
        return;
    }
    const ListedEntry::Outcome outcome = DepositEntry::DeleteDeposit(cells);
    if (outcome == ListedEntry::Outcome::Deleted) {
        Dtable->RemoveRow(row);
        return;
    }
    // A failed statement has been reported; the row stays, as the deposit does.
    if (outcome == ListedEntry::Outcome::Failed)
        return;
    // The text is made before the list is loaded again, because LoadDepList replaces m_listMark
    // and the question whether a restore came in between needs the old mark.
    QString told = DepositEntry::notDeleted(outcome, cells, a.RDB->RestoredSince(QStringLiteral("Meal"), m_listMark));
    if (outcome != ListedEntry::Outcome::Held) {
        // The report posts what its list shows: the list shows what is pending now.
        LoadDepList();
        told += QStringLiteral("\rThe list now shows the pending deposits as stored.");
    }
    a.ui().message(told);
}

void DepositReport::PictureButton1_Action()
{
    ZRM::OpenWebPage(ZRM::ManualUrl(windowTitle()));
}

void DepositReport::beginOnlineLoading(const QString& askedFrom)
{
    m_posting->onlineAskedFrom = askedFrom;
    // The main window turns this report into a run of online payments.
    m_posting->which = QStringLiteral("Deposit");
    m_posting->online = true;
    m_loading = true;
    m_loadFailed = false;
    // These dates belong to the payments of the previous list and would wrongly hold back the last
    // import time of the new one.
    m_posting->removedOnlineDates.clear();
    Dtable->DeleteAllRows();
    Continue1->setEnabled(false);
}

void DepositReport::endOnlineLoading(const QVector<QStringList>& rows)
{
    // Only beginOnlineLoading resets m_loadFailed. A new try after a failed fetch must therefore
    // start there, or Continue1_Action goes on refusing.
    m_loading = false;
    Dtable->DeleteAllRows();
    // The rows go straight to the list box and not through ListRows::addRow, so their amounts are
    // shown as delivered. Seven cells plus the empty one make 8, which leaves ColRowId (7) empty:
    // no pending row stands behind an online payment.
    for (const QStringList& r : rows)
        Dtable->AddRow(r.mid(0, 7) << QString());
    Continue1->setEnabled(true);
}

void DepositReport::endOnlineLoading(const QEV::Loaded& loaded)
{
    // The list is filled first, so the messages that follow appear over the payments that were
    // accepted.
    endOnlineLoading(loaded.rows);
    if (!loaded.nothing.isEmpty())
        app().ui().message(QEV::nothingMessage(loaded.nothing));
    if (loaded.refused.isEmpty())
        return;
    // Refused lines are not posted; like payments taken off the list, the next import must still
    // take them in, so the last import time does not pass their dates.
    m_posting->removedOnlineDates << loaded.refusedDates;
    app().ui().beep();
    app().ui().message(QEV::refusedMessage(loaded.refused));
}

void DepositReport::failOnlineLoading()
{
    m_loading = false;
    m_loadFailed = true;
    Dtable->DeleteAllRows();
    Continue1->setEnabled(false);
}

QVector<QStringList> DepositReport::rows() const
{
    QVector<QStringList> out;
    for (int r = 0; r < Dtable->ListCount(); ++r) {
        QStringList cells;
        // Copies cells 0 to 7; the identity that ListRows::addRow puts past them is not part of
        // the result.
        for (int c = 0; c < DepositPosting::ColumnCount; ++c)
            cells << Dtable->Cell(r, c);
        out << cells;
    }
    return out;
}

void DepositReport::closeEvent(QCloseEvent* event)
{
    // A run in progress (a question open) ends the window itself, after its commit or rollback.
    if (Continue1->isHidden() && !m_posting->left() && !m_posting->committed() && app().RDB &&
        app().RDB->RBData && app().RDB->RBData->inTransaction()) {
        // Refused only while the transaction is open and the run is neither left nor committed.
        // When the run closes the window itself, one of those two is true and the closing goes
        // through.
        event->ignore();
        return;
    }
    Event_Close();
    ElasticWindow::closeEvent(event);
}

void DepositReport::Event_Close()
{
    App& a = app();
    WindowPlaces::save(this, a.WndDepositReportL, a.WndDepositReportT);
    // The closing must also work when no store is open, hence the test.
    if (a.RDB)
        a.RDB->CountMealType();
    a.WhichWindow = 0;
    a.BackupPath.clear();
    a.loadingBackup = false;
    a.ShowSchool();
    a.MenuOn();
    // Reset so that the next deposit report does not open as an online one. The run is not
    // affected, as it reads its own copy.
    a.QEVdeposit = false;
}
