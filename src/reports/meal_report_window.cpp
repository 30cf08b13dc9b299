/*
 * Runs the window in which a meal report is checked, completed with bulk entries and posted.
 * Opening settles the report kind, then fills the list with the pending entries or the rows of a
 * backup file. What the user types lives in the widgets: it is copied into the posting before a
 * calculation or a run, and the results are copied back to the labels. The posting and the store
 * reach the list through ListRows, which shows it as a table with some columns that are not on
 * screen. Deleting, refreshing and rebuilding all work on that same list.
 */
#include "reports/meal_report_window.h"

#include "app/app.h"
#include "app/support_contact.h"
#include "platform/text_lines.h"
#include "reports/meal_report_files.h"
#include "reports/meal_report_print.h"
#include "store/listed_entry.h"
#include "store/vrn.h"
#include "ui/calendar_date_widget.h"
#include "ui/code_gui.h"
#include "ui/progress.h"
#include "ui/sortable_listbox_widget.h"
#include "ui/zrm.h"
#include "ui/window_place_gui.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHash>
#include <QMenu>
#include <QMouseEvent>
#include <QFile>
#include <QPointer>

namespace {

// Becomes null by itself when the window is deleted, which closing it brings about, so the next
// call of instance() builds a fresh window.
QPointer<MealReport> g_mealReportWindow;

// These become the object names of the bulk fields, in the order A to Z. Lookups by object name
// are case-sensitive, so the mixed spelling has to be kept.
const char* const kQtyNames[26] = {"aQty", "bQty", "cQty", "dQty", "eQty", "fQty", "gQty", "hQty", "iQty",
                                   "jQty", "Kqty", "Lqty", "Mqty", "nqty", "oqty", "pqty", "qqty", "rqty",
                                   "Sqty", "TQty", "UQTY", "VQty", "WQty", "XQty", "Yqty", "Zqty"};
const char* const kAmtNames[26] = {"aAmt", "bAmt", "cAmt", "dAmt", "eAmt", "fAmt", "gAmt", "hAmt", "iAmt",
                                   "jAmt", "kAmt", "LAmt", "MAmt", "namt", "oamt", "pamt", "qamt", "ramt",
                                   "samt", "tamt", "uamt", "vamt", "wamt", "xamt", "yamt", "zamt"};

// The posting as this window runs it: its report hooks and its window steps.
class MealReportWindowPosting : public MealPosting {
public:
    // Only the reference is stored. The posting is made while the window is still under
    // construction, so none of the window's widgets may be used here.
    explicit MealReportWindowPosting(MealReport& w) : m_window(w) {}
    // Without a list there is nothing to back up and the answer is false. The file's path is kept
    // in m_backup for dropBackup.
    bool BackupMeal() override { return cTable && MealReportFiles::BackupMeal(*cTable, &m_backup, &which); }
    void dropBackup() override
    {
        // The path is emptied in the same step, so a second call finds nothing to remove.
        if (!m_backup.isEmpty())
            QFile::remove(std::exchange(m_backup, {}));
    }
    QString SaveMeal(qint64 count) override { return MealReportFiles::SaveMeal(*this, count); }
    bool doMealReport(qint64 count) override
    {
        // PrintSpecial is handed over by reference and comes back cleared once the report has
        // printed; Refresh_Action sets it again.
        return MealReportPrint::doMealReport(*this, count, m_window.PrintSpecial);
    }
    void hideContinue() override { m_window.ContinueMealReport->hide(); }
    void closeWindow() override { m_window.close(); }

private:
    MealReport& m_window;
    QString m_backup;  // the list backup file of the run, once written
};

QLabel* mealReportLabel(QWidget* parent, const QString& text, int x, int y, int w, int h, int size = 12, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, h);
    QFont f = l->font();
    f.setPointSize(size);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

QLineEdit* field(QWidget* parent, const QString& name, int x, int y, int w, int h)
{
    // Fields start at "0" rather than empty, so a row the user never touches still gives the
    // posting a number.
    auto* e = new QLineEdit(QStringLiteral("0"), parent);
    e->setObjectName(name);
    e->setGeometry(x, y, w, h);
    QFont f = e->font();
    f.setPointSize(10);
    e->setFont(f);
    return e;
}

// The item names of an item list, one line each, indented.
QString itemLines(const QString& items)
{
    // The first field is the number of items, and each later field holds an item with its name in
    // the second part. "2:::A:*:Milk:::B:*:Juice" gives n = 2, so fields 1 and 2 are read and the
    // lines are Milk and Juice. If the count is larger than the fields present, the surplus lines
    // hold only the indent.
    const QStringList fields = items.split(QStringLiteral(":::"));
    const qint64 n = static_cast<qint64>(NumericValue(fields.value(0)));
    QString out;
    for (qint64 i = 2; i <= n + 1; ++i)
        out += QStringLiteral("     ") + fields.value(static_cast<int>(i) - 1).section(QStringLiteral(":*:"), 1, 1) +
               QLatin1Char('\r');
    return out;
}

}  // namespace

// The list box as the posting and the store's list filler see it; each row's Meal row id is its tag,
// and the entry's identity and the number it was listed by are its record.
class MealReport::ListRows : public RowTable, public RowSink {
public:
    // Keeps a reference only, so the list box must exist before this object is made and must stay
    // the same one while it is in use.
    explicit ListRows(SortableListbox& list) : m_list(list) {}
    int rowCount() const override { return m_list.ListCount(); }
    QString cell(int row, int column) const override
    {
        // The row id, the identity and the listed number are not columns of the list box. They are
        // answered from the row's tag and record, so callers can read them by column number like
        // any other cell.
        if (column == VRN::MealReportRowIdColumn)
            return m_list.RowTag(row).toString();
        if (const int k = recordField(column); k >= 0)
            return m_list.RowRecord(row).toStringList().value(k);
        return m_list.Cell(row, column);
    }
    void setCell(int row, int column, const QString& text) override
    {
        if (const int k = recordField(column); k >= 0) {
            // The record is copied, changed and stored back whole. A record that is too short is
            // padded with empty strings first, so that setting field 1 of an empty record does not
            // index past its end.
            QStringList record = m_list.RowRecord(row).toStringList();
            while (record.size() <= k)
                record << QString();
            record[k] = text;
            m_list.SetRowRecord(row, record);
            return;
        }
        m_list.SetCell(row, column, text);
    }
    bool takeRow(int row) override
    {
        // A row number outside the list is answered with false and removes nothing.
        if (row < 0 || row >= m_list.ListCount())
            return false;
        m_list.RemoveRow(row);
        return true;
    }
    void clear() override { m_list.DeleteAllRows(); }
    void addRow(const QStringList& cells) override
    {
        // Only the first nine cells are shown. The row number AddRow returns is used for the tag
        // and the record, so both land on the row just added.
        const int r = m_list.AddRow(cells.mid(0, 9));
        m_list.SetRowTag(r, cells.value(VRN::MealReportRowIdColumn));
        // The entry's identity and the number it was listed by travel with the row through sorts,
        // as its row id does.
        m_list.SetRowRecord(r, QStringList{cells.value(VRN::MealReportIdentityColumn),
                                           cells.value(VRN::MealReportListedNumberColumn)});
    }

private:
    static int recordField(int column)
    {
        // Gives the position inside the row's record, which addRow fills in this same order, or -1
        // for a column that is not kept there.
        return column == VRN::MealReportIdentityColumn       ? 0
               : column == VRN::MealReportListedNumberColumn ? 1
                                                             : -1;
    }

    SortableListbox& m_list;
};

// The pointer is set before OpenReport runs, so code that asks for the window during opening,
// through instance() or exists(), finds this one and does not start a second.
MealReport& MealReport::instance()
{
    if (!g_mealReportWindow) {
        g_mealReportWindow = new MealReport;
        g_mealReportWindow->OpenReport();
    }
    return *g_mealReportWindow;
}

bool MealReport::exists()
{
    return !g_mealReportWindow.isNull();
}

// Builds and connects the widgets but reads no entries; that is left to OpenReport, which
// instance() calls once construction is complete.
MealReport::MealReport() : m_posting(std::make_unique<MealReportWindowPosting>(*this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Untitled"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(911, 592);

    IsBackup = mealReportLabel(this, {}, 17, 6, 375, 24, 14, true);
    IsBackup->setStyleSheet(QStringLiteral("color: rgb(248, 0, 2)"));
    ReportKind = mealReportLabel(this, {}, 13, 38, 362, 16);
    ReportKind->setStyleSheet(QStringLiteral("color: rgb(237, 24, 30)"));

    cTable = new SortableListbox(this);
    cTable->setGeometry(453, 20, 447, 560);
    // Has to come after cTable is created, since ListRows binds to that very list box.
    m_rows = std::make_unique<ListRows>(*cTable);
    StaticText8 = mealReportLabel(this, QStringLiteral("COUNT:"), 226, 144, 53, 20);
    COUNT = mealReportLabel(this, {}, 286, 144, 89, 20);

    mealReportLabel(this, QStringLiteral("Worker Information"), 13, 61, 150, 16)->setAlignment(Qt::AlignRight);
    mealReportLabel(this, QStringLiteral("Bulk Guest Entry"), 216, 66, 137, 16)->setAlignment(Qt::AlignRight);
    struct Row {
        const char* caption;
        int cx, cy, cw;
        QLineEdit** target;
        const char* name;
        int fx, fy;
    };
    // Each row gives the address of the member pointer to fill, so the loop below both creates the
    // field and assigns it to FW, RW and so on. The connections after the loop rely on those
    // pointers being set.
    const Row rows[] = {{"Free Workers", 13, 81, 86, &FW, "FW", 115, 79},
                        {"Reduced Workers", 13, 100, 86, &RW, "RW", 115, 98},
                        {"(P1) Paid Workers", 4, 119, 95, &PW, "PW", 115, 117},
                        {"Adult Workers", 13, 138, 86, &AW, "AW", 115, 136},
                        {"(P1) Milk Tickets", 4, 157, 95, &MT, "MT", 115, 155},
                        {"Guest Child", 202, 88, 95, &GC, "GC", 313, 86},
                        {"Guest Adult", 202, 107, 95, &GA, "GA", 313, 105}};
    for (const Row& r : rows) {
        mealReportLabel(this, QString::fromLatin1(r.caption), r.cx, r.cy, r.cw, 16, 10)->setAlignment(Qt::AlignRight);
        *r.target = field(this, QString::fromLatin1(r.name), r.fx, r.fy, 48, 19);
    }
    connect(MT, &QLineEdit::editingFinished, this, [this] { MT_LostFocus(); });
    connect(GC, &QLineEdit::editingFinished, this, [this] { GC_LostFocus(); });
    connect(GA, &QLineEdit::editingFinished, this, [this] { GA_LostFocus(); });
    AutoDeposit = new QCheckBox(QStringLiteral("Auto Deposit"), this);
    AutoDeposit->setGeometry(226, 176, 102, 22);
    AutoDeposit->setChecked(true);

    mealReportLabel(this, QStringLiteral("Bulk Ala Carte Information"), 13, 179, 184, 16)->setAlignment(Qt::AlignRight);
    for (int k = 0; k < 26; ++k) {
        // A to M fill the left column and N to Z the right one. For N, k = 13 gives n = 0 at
        // height 204; for Z, k = 25 gives n = 12 at 204 + 19 * 12 = 432.
        const int n = k < 13 ? k : k - 13;
        const int x = k < 13 ? 13 : 249;
        const int y = (k < 13 ? 202 : 204) + 19 * n;
        mealReportLabel(this, QString(QChar('A' + k)), x, y, 13, 16);
        Title[k] = mealReportLabel(this, {}, x + 26, y, 64, 14, 10);
        Qty[k] = field(this, QString::fromLatin1(kQtyNames[k]), x + 102, y - 3, 35, 19);
        Amt[k] = mealReportLabel(this, {}, x + 146, y, 46, 16, 10);
        Amt[k]->setObjectName(QString::fromLatin1(kAmtNames[k]));
        // k is captured by value, so each field keeps its own row number after the loop has moved
        // on.
        connect(Qty[k], &QLineEdit::editingFinished, this, [this, k] { Qty_LostFocus(k); });
    }
    mealReportLabel(this, QStringLiteral("Bulk Amt"), 269, 457, 84, 16);
    BulkAmt = mealReportLabel(this, {}, 352, 457, 89, 16);
    BulkAmt->setAlignment(Qt::AlignRight);

    ContinueMealReport = new QPushButton(QStringLiteral("CONTINUE"), this);
    ContinueMealReport->setGeometry(305, 534, 136, 38);
    ContinueMealReport->setAutoDefault(false);
    connect(ContinueMealReport, &QPushButton::clicked, this, [this] { ContinueMealReport_Action(); });
    Refresh = new QToolButton(this);
    Refresh->setText(QStringLiteral("Refresh Meal"));
    Refresh->setGeometry(13, 457, 92, 28);
    Refresh->setFocusPolicy(Qt::NoFocus);
    Refresh->hide();
    connect(Refresh, &QToolButton::clicked, this, [this] { Refresh_Action(); });
    btnRebuildMeal = new QToolButton(this);
    btnRebuildMeal->setObjectName(QStringLiteral("btnRebuildMeal"));
    btnRebuildMeal->setText(QStringLiteral("Rebuild Meal -- Use under tech supervision only!"));
    btnRebuildMeal->setGeometry(453, 0, 447, 22);
    btnRebuildMeal->hide();
    connect(btnRebuildMeal, &QToolButton::clicked, this, [this] { btnRebuildMeal_Action(); });
    Expand = new QToolButton(this);
    Expand->setText(QStringLiteral("Expand"));
    Expand->setGeometry(391, 0, 60, 22);
    Expand->hide();
    connect(Expand, &QToolButton::clicked, this, [this] { Expand_Action(); });
    PictureButton1 = new QToolButton(this);
    PictureButton1->setText(QStringLiteral("?"));
    PictureButton1->setGeometry(6, 567, 21, 20);
    PictureButton1->setFocusPolicy(Qt::NoFocus);
    connect(PictureButton1, &QToolButton::clicked, this, [this] { PictureButton1_Action(); });

    Label1 = mealReportLabel(this, QStringLiteral("Change Report Date"), 41, 507, 184, 34, 18);
    CalendarDate1 = new CalendarDate(this);
    CalendarDate1->setGeometry(41, 544, 136, 36);
    CalendarDate1->setToolTip(QStringLiteral("This control is used to change the date of a posting and printing. This "
                                             "date will reflect in history, summaries, etc."));
    EFShortDate = new QLineEdit(this);
    EFLongDate = new QLineEdit(this);
    EFLongTime = new QLineEdit(this);
    // These three stay hidden and read-only. GetTodaysDate and CONTINUE write the posting's dates
    // and time into them.
    for (QLineEdit* e : {EFShortDate, EFLongDate, EFLongTime}) {
        e->setReadOnly(true);
        e->hide();
    }
    // Tab: workers, milk tickets, guests, the bulk rows A to Z, then the rest.
    QList<QWidget*> order = {FW, RW, PW, AW, MT, GC, GA};
    for (QLineEdit* q : Qty)
        order << q;
    order << AutoDeposit << ContinueMealReport << cTable << CalendarDate1 << btnRebuildMeal << Expand;
    // Each call links one pair of neighbours, so the pairs must be made from front to back for the
    // chain to come out in the listed order.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    connect(cTable, &QTreeWidget::itemDoubleClicked, this, [this] { cTable_DoubleClick(); });
    // Mouse events of a list go to its viewport, not to the list widget. A double click on empty
    // space gives no itemDoubleClicked signal, so eventFilter catches it here.
    cTable->viewport()->installEventFilter(this);
    // The columns and the starting sort order must be in place before OpenReport, because LoadList
    // fills the one and passes the other to the store.
    cTable_Open();
    Refresh_Open();
}

// Defined here because ListRows is complete only in this file, and the smart pointer needs the
// full type to delete it.
MealReport::~MealReport() = default;

// ---------------------------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------------------------

void MealReport::OpenReport()
{
    // The order matters: EstablishReportType sets the letter by which LoadList asks for entries,
    // and the prices are read before they are noted as shown. The count is taken last, from the
    // filled list.
    App& a = app();
    GetTodaysDate();
    WindowPlaces::restore(this, a.WndMealReportL, a.WndMealReportT);
    Code::CenterStage(this);
    LoadMealReport();
    EstablishReportType();
    // The prices just read are those the report shows; CONTINUE compares the stored ones with them.
    m_posting->takeShownPrices();
    LoadList();
    showCount();
    ReportKind->setText(m_posting->which);
    a.menuOff();
    a.MealReportOpen = true;
    m_posting->Rebuild = false;
}

void MealReport::EstablishReportType()
{
    App& a = app();
    MealPosting& p = *m_posting;
    const auto is = [&](const char* kind) { return p.which.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0; };
    if (is("Trial Lunch") || is("Lunch Report")) {
        p.reportType = QStringLiteral("Lunch");
        p.whichLastReport = 1;
        p.Trans = QStringLiteral("L");
    } else {
        // Every kind that is not lunch lands here first, breakfast being the fallback. The snack
        // test below then overwrites all three values, so it has to stay after this branch.
        p.reportType = QStringLiteral("BreakFast");
        p.whichLastReport = 2;
        p.Trans = QStringLiteral("B");
    }
    if (is("Trial Snack") || is("Snack Report")) {
        p.reportType = QStringLiteral("Snack");
        p.whichLastReport = 3;
        p.Trans = QStringLiteral("S");
    }
    a.WhichLastReport = p.whichLastReport;
}

void MealReport::Event_Close()
{
    // Puts App back to the state of having no report open: kind, backup path and flags are
    // cleared, and the school display and the menus come back. closeEvent sees to it that this
    // runs once per window.
    App& a = app();
    WindowPlaces::save(this, a.WndMealReportL, a.WndMealReportT);
    a.RDB->CountMealType();
    a.WhichWindow = 0;
    a.LastReportFlag = false;
    a.Which.clear();
    a.BackupPath.clear();
    a.loadingBackup = false;
    a.ShowSchool();
    a.MenuOn();
    a.MealReportOpen = false;
}

bool MealReport::eventFilter(QObject* watched, QEvent* event)
{
    // Only a double click that hits no row is taken: it beeps and goes no further. One on a row
    // passes through and reaches cTable_DoubleClick by way of the list's own signal.
    if (event->type() == QEvent::MouseButtonDblClick && cTable && watched == cTable->viewport() &&
        !cTable->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        app().ui().beep();
        return true;
    }
    return ElasticWindow::eventFilter(watched, event);
}

void MealReport::closeEvent(QCloseEvent* event)
{
    // A window can be asked to close more than once, by the user and by the posting's closeWindow.
    // The flag keeps the closing steps from running a second time.
    if (!m_closed) {
        m_closed = true;
        Event_Close();
    }
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// Settings, list and dates
// ---------------------------------------------------------------------------------------------

void MealReport::LoadMealReport()
{
    App& a = app();
    // Without a database the settings are not read again, and the titles show the item names App
    // already holds.
    if (a.RDB) {
        a.RDB->PerfsMassLoad();
        a.RDB->PrefsReadRates();
    }
    for (int k = 0; k < 26; ++k)
        Title[k]->setText(a.AlaItem.value(k));
}

void MealReport::LoadList()
{
    App& a = app();
    ProgressHandle& progress = ProgressHandle::shared();
    progress.show();
    progress.setMaximum(0);
    progress.refresh();
    progress.setTitle(QStringLiteral("Reading Meal List..."));
    // Only a list read from the store takes a mark, and only after the read succeeded.
    // deleteListed later compares with that mark to tell whether the store's Meal data was
    // restored since.
    if (m_posting->loadingBackup) {
        LoadFromBackup(m_posting->backupPath);
        progress.setValue(1);
        IsBackup->setText(QStringLiteral("Displayed report is from backup file"));
    } else {
        // A list that could not be read is not a report of nothing pending: it cannot be posted.
        if (!a.RDB || !a.RDB->MealLoadReport(m_posting->Trans, refreshMenuValue, *m_rows))
            ContinueMealReport->hide();
        else
            m_listMark = a.RDB->RestoreMark();
        progress.setValue(1);
        IsBackup->clear();
    }
    progress.close();
    // Part of every load, so a refresh of a list that covers several days shows the notice again.
    CheckMultiDays();
}

void MealReport::CheckMultiDays()
{
    App& a = app();
    // An empty list has no first row to compare with, and a list flagged as being rebuilt is not
    // checked.
    if (m_posting->rebuildMealFlag || cTable->ListCount() == 0)
        return;
    // Only the text before the first space is compared, so entries made at different times of one
    // day count as the same day. The loop stops at the first row that differs, so the notice
    // appears once however many rows do.
    const QString first = cTable->Cell(0, 3).section(QLatin1Char(' '), 0, 0);
    for (int i = 1; i < cTable->ListCount(); ++i) {
        if (cTable->Cell(i, 3).section(QLatin1Char(' '), 0, 0) != first) {
            a.ui().message(
                QStringLiteral("It has been detected that the entries on this list were entered on at least two "
                               "different days.\r\rThere may be several reasons for this but the one to be most "
                               "concerned about is that you may have multiple days entered which each need a separate "
                               "report. If this is the case please contact Norvex for help.\r\rAfter reviewing the "
                               "entries, if you are certain that these entries belong on the same report then you may "
                               "proceed to post your report."));
            return;
        }
    }
}

void MealReport::GetTodaysDate()
{
    // The posting is given the calendar's date before its own GetTodaysDate runs. Text that does
    // not match the pattern gives an invalid QDate.
    m_posting->CalendarDate1 = QDate::fromString(CalendarDate1->GetDate(), QStringLiteral("yyyy-MM-dd"));
    m_posting->GetTodaysDate();
    // Set after the posting's own step, so the calendar's text is what DateShort ends up holding.
    m_posting->DateShort = CalendarDate1->GetDate();
    EFShortDate->setText(m_posting->EFShortDate);
    EFLongDate->setText(m_posting->EFLongDate);
    EFLongTime->setText(m_posting->EFLongTime);
}

void MealReport::showCount()
{
    COUNT->setText(QString::number(cTable->ListCount()));
}

// ---------------------------------------------------------------------------------------------
// Bulk entries
// ---------------------------------------------------------------------------------------------

void MealReport::copyFieldsToPosting()
{
    // Goes one way, from the widgets to the posting, and overwrites what the posting held. An
    // amount worked out by the posting must therefore reach its label before the next copy, or it
    // is lost.
    MealPosting& p = *m_posting;
    p.FW = FW->text();
    p.RW = RW->text();
    p.PW = PW->text();
    p.AW = AW->text();
    p.MT = MT->text();
    p.GC = GC->text();
    p.GA = GA->text();
    for (int k = 0; k < 26; ++k) {
        p.aQty[k] = Qty[k]->text();
        p.aAmt[k] = Amt[k]->text();
    }
    p.AutoDeposit = AutoDeposit->isChecked();
    p.CalendarDate1 = QDate::fromString(CalendarDate1->GetDate(), QStringLiteral("yyyy-MM-dd"));
    // Until this is set the posting has no list to work on, and BackupMeal answers false.
    p.cTable = m_rows.get();
}

void MealReport::SumBulk()
{
    copyFieldsToPosting();
    m_posting->SumBulk();
    BulkAmt->setText(m_posting->BulkAmt);
}

void MealReport::Qty_LostFocus(int k)
{
    copyFieldsToPosting();
    m_posting->setBulkRowAmount(k);
    // The label must be updated before SumBulk, which copies all labels back into the posting. In
    // the other order the old amount would replace the new one and go into the total.
    Amt[k]->setText(m_posting->aAmt[k]);
    SumBulk();
}

// ---------------------------------------------------------------------------------------------
// CONTINUE
// ---------------------------------------------------------------------------------------------

void MealReport::ContinueMealReport_Action()
{
    // Picks up what stands in the fields at this moment, including a changed report date or Auto
    // Deposit setting that no other handler has passed on.
    copyFieldsToPosting();
    // The window may close during the run; it is deleted only once the run has returned.
    QPointer<MealReport> self(this);
    m_posting->ContinueMealReport_Action();
    if (self) {
        EFShortDate->setText(m_posting->EFShortDate);
        EFLongDate->setText(m_posting->EFLongDate);
        EFLongTime->setText(m_posting->EFLongTime);
        // A refused run may have taken up prices saved elsewhere: the bulk rows show them.
        for (int k = 0; k < 26; ++k)
            Amt[k]->setText(m_posting->aAmt[k]);
        BulkAmt->setText(m_posting->BulkAmt);
    }
}

// ---------------------------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------------------------

void MealReport::cTable_Open()
{
    // Columns without a heading have no width but still carry data: column 5 goes into the
    // deletion request, column 6 holds the item list and column 8 the rebuild's marks. Moving a
    // column means changing those reads too.
    cTable->setColumnCount(9);
    cTable->setHeadings({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Desc"),
                         QStringLiteral("Scan Date"), QString(), QString(), QString(), QStringLiteral("Zone"),
                         QString()});
    // The Zone column gets room only in the district program; elsewhere its width is 0.
    if (app().ProgramType.compare(QLatin1String("MultiSchool-District"), Qt::CaseInsensitive) == 0)
        cTable->setColumnWidths(QStringLiteral("18%,33%,12%,28%,0%,0%,0%,10%,0%"));
    else
        cTable->setColumnWidths(QStringLiteral("20%,35%,15%,30%,0%,0%,0%,0%,0%"));
}

bool MealReport::cTable_SortColumn(int column)
{
    // False tells the caller that nothing was sorted here; only the ID column is handled.
    if (column != 0)
        return false;
    // IDs are compared as numbers, because as text "10" would come before "9".
    cTable->Sort(0, SortableListbox::Number, false);
    return true;
}

void MealReport::cTable_DoubleClick()
{
    App& a = app();
    const int r = cTable->ListIndex();
    if (r < 0) {
        a.ui().beep();
        return;
    }
    // A plain double click shows the row's a la carte items, and one with Shift held offers to
    // delete the entry.
    const bool shift = a.ui().shiftDown();
    const QString items = cTable->Cell(r, 6);
    // The count in front of the item list decides whether there is anything to show. An empty cell
    // gives no message on a plain double click.
    const qint64 n = static_cast<qint64>(NumericValue(items.section(QStringLiteral(":::"), 0, 0)));
    if (!shift) {
        if (n > 0)
            a.ui().message(QStringLiteral("Ala Carte Items:\r") + itemLines(items));
    } else {
        platform::Question q;
        q.icon = platform::Icon::Note;
        q.message = QStringLiteral("You are about to delete an entry");
        q.explanation = QStringLiteral("Student ID = ") + cTable->Cell(r, 0) + QStringLiteral("\rStudent Name = ") +
                        cTable->Cell(r, 1) + QStringLiteral("\rTransaction = ") + cTable->Cell(r, 2) +
                        QLatin1Char('\r');
        if (NumericValue(cTable->Cell(r, 2)) > 0)
            q.explanation += QStringLiteral("Ala Carte Items:\r") + itemLines(items);
        q.buttons = {QStringLiteral("Delete Entry"), QStringLiteral("Cancel")};
        // Any answer other than this button, closing the question included, leaves the entry
        // alone.
        if (a.ui().ask(q) == QLatin1String("Delete Entry"))
            deleteListed(r);
    }
    showCount();
}

void MealReport::deleteListed(int r)
{
    App& a = app();
    // The values the user saw travel with the row id, so the store's entry can be compared with
    // what was on screen. A row that came from a file has an id of 0 or less.
    const ListedEntry::Shown entry{m_posting->Trans,
                                   cTable->RowTag(r).toLongLong(),
                                   cTable->Cell(r, 0),
                                   cTable->Cell(r, 1),
                                   cTable->Cell(r, 3),
                                   static_cast<qint64>(NumericValue(cTable->Cell(r, 5))),
                                   cTable->Cell(r, 2)};
    // With no database the outcome counts as failed, so the row stays on the list.
    const ListedEntry::Outcome outcome = a.RDB ? ListedEntry::remove(*a.RDB, entry) : ListedEntry::Outcome::Failed;
    // A failed statement has been reported, and one held elsewhere is told: the entry is still
    // pending, and so the row stays.
    if (outcome == ListedEntry::Outcome::Failed)
        return;
    if (outcome == ListedEntry::Outcome::Held) {
        a.ui().message(ListedEntry::notDeleted(outcome, entry));
        return;
    }
    // A row read from a backup file has no pending entry of its own to find: it leaves this
    // report's list whether or not a pending entry agreed with it.
    if (outcome == ListedEntry::Outcome::Deleted || entry.rowId <= 0) {
        cTable->RemoveRow(r);
        return;
    }
    // Another station posted or deleted the entry meanwhile: the report shows what is pending now,
    // which is what it would post.
    const bool restored = a.RDB->RestoredSince(QStringLiteral("Meal"), m_listMark);
    // RestoredSince has to be asked before this call. Reloading a pending list takes a new mark,
    // and comparing with that one would miss a restore made while the old list was on screen.
    reloadPendingKeepingOthers();
    a.ui().message(ListedEntry::notDeleted(outcome, entry, restored) +
                   QStringLiteral("\rThe list now shows the pending entries as stored."));
}

void MealReport::reloadPendingKeepingOthers()
{
    // The rows a rebuild added from a file stand for no pending entry, so reading the pending
    // entries again cannot bring them back: they stay, after the pending ones as the rebuild put
    // them, or the posting would leave them uncharged. The rebuild's marks stay with the entries
    // they were set on, or a marked entry would be charged a second time.
    QVector<QStringList> kept;
    QHash<qint64, QString> marks;
    for (int r = 0; r < m_rows->rowCount(); ++r) {
        const qint64 id = m_rows->cell(r, VRN::MealReportRowIdColumn).toLongLong();
        if (id > 0) {
            // Marks are kept by row id, not by position, because the reloaded list may be shorter
            // or in another order. A mark whose entry is no longer pending finds no row and is
            // dropped.
            if (!m_rows->cell(r, 8).isEmpty())
                marks.insert(id, m_rows->cell(r, 8));
            continue;
        }
        QStringList cells;
        // Copies the columns that are off screen as well, so that addRow can give the row back its
        // id, identity and listed number. Its mark in column 8 travels along.
        for (int c = 0; c <= VRN::MealReportListedNumberColumn; ++c)
            cells << m_rows->cell(r, c);
        kept << cells;
    }
    LoadList();
    // Done before the file's rows are added back, as those bring their own marks in their cells.
    for (int r = 0; r < m_rows->rowCount(); ++r)
        if (const auto mark = marks.constFind(m_rows->cell(r, VRN::MealReportRowIdColumn).toLongLong());
            mark != marks.cend())
            m_rows->setCell(r, 8, *mark);
    for (const QStringList& cells : kept)
        m_rows->addRow(cells);
}

void MealReport::Refresh_Open()
{
    if (app().ProgramType.compare(QLatin1String("MultiSchool-District"), Qt::CaseInsensitive) == 0) {
        auto* menu = new QMenu(Refresh);
        const QStringList entries = {QStringLiteral("Sort By Entry Order"), QStringLiteral("Sort By School, Name"),
                                     QStringLiteral("Sort By School, ID")};
        for (int i = 0; i < entries.size(); ++i)
            connect(menu->addAction(entries[i]), &QAction::triggered, this, [this, i] {
                // The position in the menu is the sort value handed to MealLoadReport, so the
                // entries must keep this order: 0 for entry order, 1 for school and name, 2 for
                // school and ID.
                refreshMenuValue = i;
                Refresh_Action();
            });
        Refresh->setMenu(menu);
        // The district program starts sorted by school and name, with track headings asked for,
        // before the user has chosen anything.
        refreshMenuValue = 1;
        PrintSpecial = refreshMenuValue != 0;
    } else {
        refreshMenuValue = 0;
        PrintSpecial = false;
    }
}

void MealReport::Refresh_Action()
{
    // Set afresh each time, since a printed report clears it. Only the district program gives the
    // button a menu, so elsewhere this stays false.
    PrintSpecial = Refresh->menu() != nullptr;
    LoadList();
    showCount();
}

void MealReport::PictureButton1_Action()
{
    ZRM::OpenWebPage(ZRM::ManualUrl(windowTitle()));
}

void MealReport::Expand_Action()
{
    // Every column, those the rebuild left without room included, takes an equal share. (An empty
    // width list would leave the hidden columns hidden.)
    const int n = cTable->columnCount();
    QStringList shares;
    // With nine columns each share is 100 / 9, written as 11.1111%.
    for (int c = 0; c < n; ++c)
        shares << QString::number(100.0 / n, 'f', 4) + QLatin1Char('%');
    cTable->setColumnWidths(shares.join(QLatin1Char(',')));
}

void MealReport::LoadFromBackup(const QString& path)
{
    Refresh->hide();
    // The list is emptied before the path is looked at, so a missing path leaves an empty list
    // rather than the rows of an earlier load.
    m_rows->clear();
    if (path.isEmpty())
        return;
    const MealReportFiles::BackupRows loaded = MealReportFiles::readListBackup(path);
    // Rows that were read are added before the two checks below. A failed read is only reported,
    // while a refused file also takes away CONTINUE.
    for (const QStringList& row : loaded.rows)
        m_rows->addRow(row);
    if (loaded.failed) {
        app().ui().beep();
        app().ui().message(QStringLiteral("error MealLoadReport"));
    }
    if (!loaded.refused.isEmpty()) {
        // An empty list must not be posted in place of the file: the report cannot go on.
        ContinueMealReport->hide();
        app().ui().beep();
        app().ui().message(loaded.refused);
    }
}

QString MealReport::Strip(const QString& text)
{
    return MealReportFiles::Strip(text);
}

void MealReport::btnRebuildMeal_Action()
{
    App& a = app();
    // Shown at the first click, even if the rebuild is then cancelled, so the columns can be
    // widened in either case.
    Expand->show();
    if (m_rebuilt) {
        // A second rebuild would put the same entries on the list again and charge them twice.
        a.ui().message(QStringLiteral("This report has already been rebuilt. Close the window and open it again to "
                                      "rebuild from another file."));
        return;
    }
    platform::Question q;
    q.icon = platform::Icon::Caution;
    q.explanation = QStringLiteral("Please call Norvex technical support for help with this process before you go on:  ") +
                    QString::fromLatin1(SupportContact::Phone);
    q.buttons = {QStringLiteral("Rebuild Meal Report"), QStringLiteral("Cancel")};
    if (a.ui().ask(q) != QLatin1String("Rebuild Meal Report")) {
        a.ui().message(QStringLiteral("No changes were made"));
        return;
    }
    const QString path = a.ui().openFile(QString(), QString(), QStringLiteral("Text files (*.txt *.text)"));
    // A cancelled dialog gives an empty path. Both this and a file that is gone end the rebuild
    // before the list is touched, and m_rebuilt stays false, so the user can try again.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        a.ui().message(QStringLiteral("Process Canceled..."));
        return;
    }
    const auto lines = TextLines::read(path);
    if (!lines) {
        a.ui().message(QStringLiteral("The file \"") + path + QStringLiteral("\" could not be read. No changes were made."));
        return;
    }
    if (!lines->isEmpty() && MealReportFiles::rebuildHeaderAccepted(lines->first())) {
        // Every line is checked before any is added: a file with a bad line adds nothing.
        const int identity = MealReportFiles::identityField(lines->first());
        QVector<QStringList> read;
        for (int i = 1; i < lines->size(); ++i) {
            // Blank lines are skipped but still counted, so the line number in a refusal matches
            // the file: index 1 is the file's second line and is reported as 2.
            if (lines->at(i).trimmed().isEmpty())
                continue;
            const QStringList row = MealReportFiles::rebuildRow(lines->at(i), identity);
            const QString problem = MealReportFiles::rowProblem(row);
            if (!problem.isEmpty()) {
                a.ui().message(MealReportFiles::refusedLine(path, i + 1, problem) +
                               QString());
                return;
            }
            read << row;
        }
        for (const QStringList& row : read) {
            // An entry that is on the list already (pending, or listed by the file before) must
            // not be charged twice.
            bool onList = false;
            // The row count is read anew each time, so rows added earlier in this loop are
            // compared too. The search ends at the first match.
            for (int r = 0; r < m_rows->rowCount() && !onList; ++r)
                onList = MealReportFiles::sameEntry(row, *m_rows, r);
            if (!onList)
                m_rows->addRow(row);
        }
    }
    // Set here because the rebuild can come before any bulk field was left or CONTINUE pressed,
    // and until then the posting may have no list to compare.
    m_posting->cTable = m_rows.get();
    const bool compared = m_posting->compareRebuiltEntries(false);
    // This flag stops a second rebuild in this window, while Rebuild tells the posting what kind
    // of list it is working on. Closing and reopening gives a new window in which both start out
    // false.
    m_rebuilt = true;
    m_posting->Rebuild = true;
    showCount();
    // Column 8 gets 5% so that the rebuild's marks can be seen. The columns without a figure can
    // be brought into view with Expand.
    cTable->setColumnWidths(QStringLiteral("18%,33%,14%,30%,,,,,5%"));
    // The findings are added to the message only if the comparison could be made and has something
    // to say; otherwise the message stands alone.
    const QString found = compared ? m_posting->rebuiltText() : QString();
    a.ui().message(QStringLiteral("Your report has been rebuilt!") +
                   (found.isEmpty() ? QString() : QLatin1Char('\r') + found));
}
