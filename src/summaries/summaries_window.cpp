/*
 * Lists posted summary records for a chosen type, period and track, with column totals and
 * enrolment counts beneath. A search freezes the selectors into m_listed, loads the matching rows
 * into m_rows, fills the total labels and then rebuilds the list from those rows. Each list row
 * carries its full stored record, which a double click uses to show an adjustment's reason or,
 * with Shift held, to hand the row to the adjustment window. Printing takes its headings from the
 * frozen selection and its rows and figures from the list and labels on screen. One window exists
 * at a time and it deletes itself on closing.
 */
#include "summaries/summaries_window.h"

#include "app/app.h"
#include "store/vrn.h"
#include "summaries/summary_adjust_window.h"
#include "ui/window_controls_gui.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/sortable_listbox_widget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

namespace {

// Turns null by itself when the window is deleted on closing, so the next call to instance()
// builds a new one instead of using a dead pointer.
QPointer<SummariesWnd> g_summariesWindow;

using WindowControls::systemFont;

template <typename W>
W* summariesPlace(QWidget* parent, const char* name, int left, int top, int width, int height, int fontSize)
{
    W* w = WindowControls::place<W>(parent, name, left, top, width, height);
    w->setFont(systemFont(fontSize));
    return w;
}

QLabel* centredLabel(QWidget* parent, const QString& name, int left, int top, int width, const QString& text)
{
    // The Latin-1 bytes are a temporary that lives until the end of this statement, so the pointer
    // is valid for this call only.
    auto* l = summariesPlace<QLabel>(parent, name.toLatin1().constData(), left, top, width, 20, 9);
    l->setText(text);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Columns 0 and 1 hold the type and date and column 19 the reason. The figures between them, a la
// carte included, share alignment and totals.
constexpr int FirstNumberColumn = 2;
constexpr int LastNumberColumn = 18;

// A pop-up's list as wide as its widest row (with room for a scroll bar), never narrower than
// the box itself.
void fitPopUp(QComboBox* box)
{
    const QFontMetrics metrics(box->font());
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(box->itemText(i)));
    const int margins = 2 * box->style()->pixelMetric(QStyle::PM_ComboBoxFrameWidth) +
                        box->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24;
    box->view()->setMinimumWidth(std::max(box->width(), widest + margins));
}

// Colour of a listed row: adjustments (a reason of two characters or more) are red.
bool isAdjustment(const QStringList& row)
{
    // A row without a reason cell yields an empty string and so counts as no adjustment. Month
    // rows of a school year have a blank reason and are never red.
    return row.value(19).size() > 1;
}

}  // namespace

// Creates and shows the window on first use and returns the open one afterwards. The reference is
// good only until the window closes, so callers should fetch it again rather than keep it.
SummariesWnd& SummariesWnd::instance()
{
    if (!g_summariesWindow) {
        g_summariesWindow = new SummariesWnd;
        g_summariesWindow->show();
    }
    return *g_summariesWindow;
}

// Lets a caller ask whether the window is open without creating it, which instance() would do.
bool SummariesWnd::exists()
{
    return !g_summariesWindow.isNull();
}

SummariesWnd::SummariesWnd() : ElasticWindow(nullptr)
{
    // Closing deletes the object, which is what clears g_summariesWindow.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Summaries"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    resize(962, 579);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    CreateControls();
}

SummariesWnd::~SummariesWnd() = default;

// Builds every control once, at fixed positions. The order matters in places: a box is filled
// before it is measured or given an index, and the change handlers are connected last.
void SummariesWnd::CreateControls()
{
    StaticText1 = summariesPlace<QLabel>(this, "StaticText1", 19, 15, 82, 19, 12);
    StaticText1->setText(QStringLiteral("View Criteria"));

    SumList = summariesPlace<SortableListbox>(this, "SumList", 11, 46, 937, 471, 9);
    SumList->setColumnCount(20);
    SumList->setHeadings({QString(), QStringLiteral("Date"), QStringLiteral("FW"), QStringLiteral("RW"),
                          QStringLiteral("PW"), QStringLiteral("AW"), QStringLiteral("Free"), QStringLiteral("Red"),
                          QStringLiteral("Red-2"), QStringLiteral("Pay1"), QStringLiteral("Pay2"), QStringLiteral("Pay3"),
                          QStringLiteral("Adult"), QStringLiteral("CG"), QStringLiteral("AG"), QStringLiteral("Milk"),
                          QStringLiteral("Meals"), QStringLiteral("Total"), QStringLiteral("ALC"), QString()});
    // The reason (19) travels with each row without a visible width; the stored row's id is the
    // row's tag.
    SumList->setColumnWidths(QStringLiteral("1.6%,8%,3.19%,3.19%,3.19%,3.19%,6.4%,6.4%,6.2%,6.4%,6.2%,5.8%,5.4%,4.2%,"
                                            "4.2%,5.4%,7.3%,8%,7%,0"));
    SumList->header()->setSectionResizeMode(QHeaderView::Fixed);
    // The widths fill the list (the last column's sliver is cut): no horizontal scroll bar. The
    // number columns, 2 to 18, are right-aligned, headings included.
    SumList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SumList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (int c = FirstNumberColumn; c <= LastNumberColumn; ++c)
        SumList->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    SumList->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(SumList, &QTreeWidget::itemDoubleClicked, this, [this] { SumList_DoubleClick(); });

    Search = summariesPlace<QPushButton>(this, "Search", 593, 13, 69, 20, 12);
    Search->setText(QStringLiteral("Search"));
    connect(Search, &QPushButton::clicked, this, [this] { Search_Action(); });

    Type = summariesPlace<QComboBox>(this, "Type", 264, 13, 98, 19, 12);
    Type->addItems(SummaryDisplay::typeRows());
    Month = summariesPlace<QComboBox>(this, "Month", 368, 12, 121, 20, 12);
    Month->addItems(SummaryDisplay::monthRows());
    // The pop-up shows every row whole, "Entire School Year" too, however narrow the box.
    fitPopUp(Month);
    const QDate today = app().clock().today();
    Month->setCurrentIndex(SummaryDisplay::monthRowOf(today.month()));
    Year = summariesPlace<QComboBox>(this, "Year", 501, 13, 80, 20, 12);
    Year->addItems(SummaryDisplay::yearRows(today.year()));
    Year->setCurrentIndex(3);

    PrintSummary = summariesPlace<QPushButton>(this, "PrintSummary", 687, 13, 105, 21, 12);
    PrintSummary->setText(QStringLiteral("Print Report"));
    MoneySummary = summariesPlace<QPushButton>(this, "MoneySummary", 798, 13, 118, 22, 10);
    MoneySummary->setText(QStringLiteral("Print Money Summary"));
    MoneySummary->setFocusPolicy(Qt::NoFocus);
    // This button and Print Report stand in for each other: Type_Change and DisplaySummary show
    // one and hide the other.
    MoneySummary->hide();
    connect(PrintSummary, &QPushButton::clicked, this, &SummariesWnd::PrintSummary_Action);
    connect(MoneySummary, &QPushButton::clicked, this, &SummariesWnd::MoneySummary_Action);

    // The column number is both the index into Result and part of the object name, so the table
    // need not be in order. It must cover each column from 2 to 18, because the loops in
    // DisplaySummary and printListing use those labels without a null check. The captions stand
    // only until a listing writes its totals over them.
    struct Total {
        int column, left, width;
        const char* caption;
    };
    static const Total totals[] = {{2, 61, 53, "FW"},       {3, 121, 23, "RW"},     {4, 155, 22, "PW"},
                                   {5, 180, 26, "AW"},      {6, 211, 53, "Free"},   {7, 275, 50, "Reduced"},
                                   {9, 395, 50, "Pay1"},    {10, 451, 50, "Pay2"},  {11, 505, 50, "Pay3"},
                                   {12, 552, 53, "Adult"},  {13, 609, 38, "C-Guest"}, {14, 649, 35, "A-Guest"},
                                   {15, 688, 44, "Milk"},   {16, 746, 56, "Meals"}, {17, 818, 56, "Total"},
                                   {18, 892, 50, "Ala Carte"}, {8, 335, 50, "R-2"}};
    for (const Total& t : totals)
        Result[t.column] = centredLabel(this, QStringLiteral("Result%1").arg(t.column), t.left, 521, t.width,
                                        QLatin1String(t.caption));

    Track = summariesPlace<QComboBox>(this, "Track", 98, 13, 153, 20, 12);
    Track->addItems(SummaryDisplay::trackRows(app().TrackNo, app().Tracks));

    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(10, 550, 19, 19);

    BevelButton1 = summariesPlace<QPushButton>(this, "BevelButton1", 704, 549, 98, 22, 0);
    BevelButton1->setText(QStringLiteral("Export List"));
    connect(BevelButton1, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });
    BevelButton2 = summariesPlace<QPushButton>(this, "BevelButton2", 810, 549, 136, 22, 0);
    BevelButton2->setText(QStringLiteral("Add Adjustment"));
    // Stays hidden until the first listing, when DisplaySummary shows it.
    BevelButton2->hide();
    connect(BevelButton2, &QPushButton::clicked, this, [this] { BevelButton2_Action(); });

    EnrolledP2 = centredLabel(this, QStringLiteral("EnrolledP2"), 451, 548, 50, QStringLiteral("Pay2"));
    EnrolledP3 = centredLabel(this, QStringLiteral("EnrolledP3"), 505, 548, 50, QStringLiteral("Pay3"));
    EnrolledAdult = centredLabel(this, QStringLiteral("EnrolledAdult"), 552, 548, 53, QStringLiteral("Adult"));
    EnrolledFree = centredLabel(this, QStringLiteral("EnrolledFree"), 211, 548, 53, QStringLiteral("Free"));
    EnrolledReduced = centredLabel(this, QStringLiteral("EnrolledReduced"), 276, 548, 49, QStringLiteral("Reduced"));
    EnrolledR2 = centredLabel(this, QStringLiteral("EnrolledR2"), 335, 548, 50, QStringLiteral("R-2"));
    EnrolledP1 = centredLabel(this, QStringLiteral("EnrolledP1"), 395, 548, 50, QStringLiteral("Pay1"));
    Label1 = summariesPlace<QLabel>(this, "Label1", 105, 547, 100, 20, 0);
    Label1->setText(QStringLiteral("Enrollment"));
    Label1->setAlignment(Qt::AlignCenter);

    // Connected only now because filling a box already changes its index. An earlier connection
    // would run Track_Change while the enrolment labels were still null.
    connect(Type, &QComboBox::currentIndexChanged, this, [this] { Type_Change(); });
    connect(Track, &QComboBox::currentIndexChanged, this, [this] { Track_Change(); });
}

// Turns the menu off while the window is open; closeEvent turns it back on, so the two must stay
// paired. The first enrolment counts use track 0, meaning all tracks, whatever the track box
// shows.
void SummariesWnd::Open()
{
    Code::CenterStage(this);
    app().menuOff();
    UpdateEnrollment(0);
}

void SummariesWnd::closeEvent(QCloseEvent* event)
{
    app().MenuOn();
    ElasticWindow::closeEvent(event);
}

// Swaps the two print buttons and nothing else. The listed rows stay as they are until the next
// search.
void SummariesWnd::Type_Change()
{
    const bool all = Type->currentText().startsWith(QLatin1Char('A'));
    MoneySummary->setVisible(all);
    PrintSummary->setVisible(!all);
}

void SummariesWnd::Track_Change()
{
    UpdateEnrollment(SummaryDisplay::trackValue(Track->currentText()));
}

// Runs one count per label and shows it behind its status code, for example "P1-120". Without a
// store the labels keep their text.
void SummariesWnd::UpdateEnrollment(int track)
{
    VRN* rdb = app().RDB.get();
    if (!rdb)
        return;
    const std::pair<QLabel*, const char*> labels[] = {{EnrolledReduced, "R"}, {EnrolledR2, "R2"}, {EnrolledP1, "P1"},
                                                      {EnrolledP2, "P2"},    {EnrolledP3, "P3"}, {EnrolledFree, "F"},
                                                      {EnrolledAdult, "A"}};
    for (const auto& [label, code] : labels) {
        const QString count = rdb->GetEnrollment(QLatin1String(code), track);
        // A count that could not be taken (already reported) shows as unknown, never as zero.
        label->setText(QLatin1String(code) + QLatin1Char('-') + (count.isEmpty() ? QStringLiteral("?") : count));
    }
}

void SummariesWnd::DisplaySummary()
{
    VRN* rdb = app().RDB.get();
    if (!rdb)
        return;
    SumList->DeleteAllRows();
    // The selectors are read once here. Later changes to the boxes then cannot give a printout
    // headings that differ from the rows it contains.
    m_listed = SummaryDisplay::select(Type->currentText(), Month->currentText(), Year->currentText(),
                                      Track->currentText());
    ReportName = m_listed.reportName;
    m_rows = SummaryDisplay::load(*rdb, m_listed);
    if (const auto totals = SummaryDisplay::totals(m_rows, m_listed.type))
        for (int c = 2; c <= 18; ++c)
            Result[c]->setText(totals->value(c - 2));
    // The Control key is read at the moment of the search, and its view of the a la carte column
    // is not offered when all types are listed together.
    showRows(m_listed.type != QLatin1String("A") && app().ui().controlDown());
    BevelButton2->show();
    // Sets the buttons for type "A" only; for other types they stay as Type_Change left them.
    if (m_listed.type == QLatin1String("A")) {
        PrintSummary->hide();
        MoneySummary->show();
    }
}

// Rebuilds the list from m_rows without querying the store again. The Control-key view alters only
// the copied cells, so m_rows and the record attached to each row keep the stored values.
void SummariesWnd::showRows(bool controlView)
{
    SumList->setUpdatesEnabled(false);
    SumList->DeleteAllRows();
    for (const QStringList& stored : m_rows) {
        // A loaded row is longer than what is shown: cells 0 to 19 are the columns, 20 is the
        // stored row's id, and in a single-month listing the record as stored follows from 21.
        QStringList cells = stored.mid(0, 20);
        if (controlView)
            cells[18] = SummaryDisplay::controlAlaCarte(stored);
        const int row = SumList->AddRow(cells);
        SumList->SetRowTag(row, stored.value(20));
        // The record travels with the row itself, so it still belongs to the right row after the
        // list is sorted, when the row number no longer matches the index in m_rows.
        SumList->SetRowRecord(row, stored);
        for (int c = FirstNumberColumn; c <= LastNumberColumn; ++c)
            SumList->topLevelItem(row)->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        if (isAdjustment(stored))
            for (int c = 0; c < SumList->columnCount(); ++c)
                SumList->topLevelItem(row)->setForeground(c, QColor(255, 0, 0));
    }
    SumList->setUpdatesEnabled(true);
}

// A plain double click shows the reason of an adjustment. With Shift held, the row's figures go to
// the adjustment window for correction instead.
void SummariesWnd::SumList_DoubleClick()
{
    const int row = SumList->ListIndex();
    if (row < 0)
        return;
    // The stored values, not the cells as shown: the Control-key view changes the a la carte cell.
    const QStringList stored = listedRecord(row);
    const QString reason = stored.value(19);
    if (app().ui().shiftDown()) {
        // Only a single stored row that already has a reason can be corrected. School-year month
        // rows stand for many records and have no id, so they stop here.
        if (reason.isEmpty() || stored.value(20).isEmpty())
            return;
        app().ui().message(QStringLiteral("If you are making an adjustment to an existing summary entry you will need to "
                                          "reset the date. Also check the type and track so the adjustment get's "
                                          "recorded properly."));
        SummaryAdjustWnd& adjust = SummaryAdjustWnd::instance();
        // The fields are numbered from 1 in record order, where the track sits between the total
        // and the a la carte amount. Columns 2 to 17 therefore go to fields 3 to 18, column 18 to
        // field 20 and the reason to field 21. Type, date and track are not filled in, which is
        // why the message asks the user to check them.
        for (int c = 2; c <= 17; ++c)
            adjust.AdjField(c + 1)->setText(stored.value(c));
        adjust.AdjField(20)->setText(stored.value(18));
        adjust.AdjField(21)->setText(reason);
        // Hands over the row id together with the record as it was listed, so that a save can be
        // compared with what the store holds by then.
        adjust.takeRow(stored.value(20), stored.mid(21));
        adjust.raise();
        adjust.activateWindow();
        return;
    }
    // Only reasons of three characters or more are shown; other rows do nothing on a plain double
    // click.
    if (reason.size() > 2)
        app().ui().message(QStringLiteral("This was an adjustment entry.") + QChar(13) + QChar(13) + reason);
}

QStringList SummariesWnd::listedRecord(int row) const
{
    // A row without a record gives an empty list, and value() on that returns empty strings, so
    // callers can read any position without a length check.
    return SumList->RowRecord(row).toStringList();
}

// Copies the rows cell by cell from the list, so a printout follows the order on screen and shows
// the Control-key a la carte figures if that view is active.
SummaryPrint::Listing SummariesWnd::printListing() const
{
    SummaryPrint::Listing l;
    l.typeText = m_listed.typeText;
    l.monthText = m_listed.monthText;
    l.yearText = m_listed.yearText;
    l.trackText = m_listed.trackText;
    l.reportName = ReportName;
    for (int row = 0; row < SumList->ListCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < 20; ++c)
            cells << SumList->Cell(row, c);
        l.rows << cells;
    }
    // Two empty entries stand in for type and date, so that a total has the same index as its
    // column.
    for (int c = 0; c <= 18; ++c)
        l.totals << (c >= 2 ? Result[c]->text() : QString());
    // The order is fixed by position, from free to adult, and each text keeps its code prefix,
    // such as "F-120".
    for (QLabel* label : {EnrolledFree, EnrolledReduced, EnrolledR2, EnrolledP1, EnrolledP2, EnrolledP3, EnrolledAdult})
        l.enrolled << label->text();
    return l;
}

void SummariesWnd::PrintSummary_Action()
{
    SummaryPrint::PrintSummary(printListing());
}

void SummariesWnd::MoneySummary_Action()
{
    SummaryPrint::PrintMoneySummary(printListing());
}

void SummariesWnd::BevelButton1_Action()
{
    // Works on the list widget itself, not on m_rows.
    Code::ListExport(SumList);
}

// Opens the adjustment window without handing over a row, unlike the Shift double click, which
// passes an existing record to be corrected.
void SummariesWnd::BevelButton2_Action()
{
    SummaryAdjustWnd& adjust = SummaryAdjustWnd::instance();
    adjust.show();
    adjust.raise();
    adjust.activateWindow();
}
