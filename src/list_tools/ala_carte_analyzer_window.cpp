/*
 * Shows the monthly a la carte figures in a single window that instance creates on first use and
 * that deletes itself on closing. The buttons turn the pop-ups or the clock into a month and year
 * text and hand them to Populate, which has the figures worked out in m_rows and then redraws the
 * list box from it. m_rows stays in letter order whatever the box shows, because the calculation
 * finds an item by its row. Opening switches the menu off and closing switches it on again, so the
 * two must stay paired.
 */
#include "list_tools/ala_carte_analyzer_window.h"

#include "app/app.h"
#include "list_tools/ala_carte_analysis.h"
#include "store/vrn.h"
#include "ui/code_gui.h"
#include "ui/sortable_listbox_widget.h"
#include "ui/window_controls_gui.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// A QPointer turns null by itself when the window is deleted, so instance can build a new one
// after a close and exists never sees a dangling pointer.
QPointer<AlaCarteAnalyzer> g_alaCarteAnalyzerWindow;

using WindowControls::place;

// The text is read as Latin-1, so a caption with characters beyond that would come out wrong.
QLabel* rightLabel(QWidget* parent, const char* name, const char* text, int left, int top, int width, int height)
{
    auto* l = place<QLabel>(parent, name, left, top, width, height);
    l->setText(QLatin1String(text));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The totals can be selected and copied but not typed over; they are written by Populate and
// emptied by ClearStats.
QLineEdit* readOnly(QWidget* parent, const char* name, int left, int top)
{
    auto* f = place<QLineEdit>(parent, name, left, top, 77, 22);
    f->setReadOnly(true);
    return f;
}

}  // namespace

AlaCarteAnalyzer& AlaCarteAnalyzer::instance()
{
    // Event_Open runs once per window, before it is shown, so calling instance while the window is
    // open neither recentres it nor switches the menu off again. An existing window is returned as
    // it is, without being raised.
    if (!g_alaCarteAnalyzerWindow) {
        g_alaCarteAnalyzerWindow = new AlaCarteAnalyzer;
        g_alaCarteAnalyzerWindow->Event_Open();
        g_alaCarteAnalyzerWindow->show();
    }
    return *g_alaCarteAnalyzerWindow;
}

bool AlaCarteAnalyzer::exists()
{
    return !g_alaCarteAnalyzerWindow.isNull();
}

AlaCarteAnalyzer::AlaCarteAnalyzer() : QWidget(nullptr)
{
    // Closing deletes the window rather than hiding it; the next opening starts with fresh rows
    // and today's years.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Ala Carte Data"));
    resize(502, 664);
    setMinimumSize(64, 64);

    PopupChooseMonth = place<QComboBox>(this, "PopupChooseMonth", 59, 20, 160, 20);
    PopupChooseMonth->addItems(AlaCarteAnalysis::MonthRows());
    PopupChooseMonth->setCurrentIndex(0);
    Year = place<QComboBox>(this, "Year", 231, 21, 80, 20);
    BtnPrepareReport = place<QPushButton>(this, "BtnPrepareReport", 338, 21, 122, 20);
    BtnPrepareReport->setText(QStringLiteral("Prepare Report"));
    list = place<SortableListbox>(this, "list", 35, 52, 425, 487);
    list->setColumnCount(5);
    list->setHeadings({QStringLiteral("Item"), QStringLiteral("Description"), QStringLiteral("Each"),
                       QStringLiteral("QTY"), QStringLiteral("Total")});
    list->setHasHeading(true);
    list->setColumnWidths(QStringLiteral("10%,50%,15%,10%"));
    Label1 = rightLabel(this, "Label1", "Ala Carte Transactions QTY =", 163, 544, 208, 20);
    Label1->setToolTip(QStringLiteral("These are total transactions and not total ala carte items. A T"));
    AlaTransQty = readOnly(this, "AlaTransQty", 383, 543);
    Label2 = rightLabel(this, "Label2", "Total Items =", 163, 569, 208, 20);
    AlaTotal = readOnly(this, "AlaTotal", 383, 568);
    Label3 = rightLabel(this, "Label3", "Total Dollar Amount =", 163, 594, 208, 20);
    AlaDollars = readOnly(this, "AlaDollars", 383, 593);
    BevelButton2 = place<QPushButton>(this, "BevelButton2", 35, 551, 141, 22);
    BevelButton2->setText(QStringLiteral("Export Ala Carte"));
    BevelButton3 = place<QPushButton>(this, "BevelButton3", 35, 576, 141, 22);
    BevelButton3->setText(QStringLiteral("Disclaimer"));
    Label5 = rightLabel(this, "Label5", "QUICK LOOKS", 20, 626, 131, 20);
    BtnThisMonth = place<QPushButton>(this, "BtnThisMonth", 188, 626, 123, 20);
    BtnThisMonth->setText(QStringLiteral("This Month"));
    BtnLastMonth = place<QPushButton>(this, "BtnLastMonth", 338, 626, 122, 20);
    BtnLastMonth->setText(QStringLiteral("Last Month"));

    // Year_Open: the years from the clock, then the 26 rows.
    Year->addItems(AlaCarteAnalysis::YearRows(app().clock().today().year()));
    // Index 4 is the current year, after the prompt and three earlier years; it must follow any
    // change to the rows YearRows gives.
    Year->setCurrentIndex(4);
    // Needs the list box, which showRows fills, so it comes after the controls are placed.
    Setup();

    for (QPushButton* b : {BtnPrepareReport, BevelButton2, BevelButton3, BtnThisMonth, BtnLastMonth})
        b->setAutoDefault(false);
    connect(BtnPrepareReport, &QPushButton::clicked, this, &AlaCarteAnalyzer::BtnPrepareReport_Action);
    connect(BtnThisMonth, &QPushButton::clicked, this, &AlaCarteAnalyzer::BtnThisMonth_Action);
    connect(BtnLastMonth, &QPushButton::clicked, this, &AlaCarteAnalyzer::BtnLastMonth_Action);
    connect(BevelButton2, &QPushButton::clicked, this, &AlaCarteAnalyzer::BevelButton2_Action);
    connect(BevelButton3, &QPushButton::clicked, this, &AlaCarteAnalyzer::BevelButton3_Action);
}

AlaCarteAnalyzer::~AlaCarteAnalyzer() = default;

void AlaCarteAnalyzer::Event_Open()
{
    Code::CenterStage(this);
    app().menuOff();
}

void AlaCarteAnalyzer::closeEvent(QCloseEvent* event)
{
    // Undoes the menuOff of Event_Open. The base class then handles the event as usual.
    app().MenuOn();
    QWidget::closeEvent(event);
}

void AlaCarteAnalyzer::Setup()
{
    // Starting from an empty table keeps a second call from adding another 26 rows. Each row gets
    // its five empty cells first because AlaCarteAnalysis::Setup fills cells and adds no rows.
    m_rows = VectorRowTable();
    for (int i = 0; i < AlaCarteAnalysis::Items; ++i)
        m_rows.addRow(QStringList(5, QString()));
    const App& a = app();
    // Names and prices are taken over here, so a report prices items as the settings stood at the
    // last Setup.
    AlaCarteAnalysis::Setup(m_rows, a.AlaItem, a.AlaAmt);
    showRows();
}

void AlaCarteAnalyzer::ClearStats()
{
    AlaCarteAnalysis::ClearStats(m_rows);
    AlaTransQty->clear();
    AlaTotal->clear();
    AlaDollars->clear();
    showRows();
}

void AlaCarteAnalyzer::Populate(const QString& month, const QString& year)
{
    // Cleared before the database check, so without an open database the window shows blank
    // figures instead of those of an earlier report.
    ClearStats();
    App& a = app();
    if (!a.RDB)
        return;
    const AlaCarteAnalysis::Totals t = AlaCarteAnalysis::Populate(*a.RDB, m_rows, month, year);
    AlaTransQty->setText(t.transactions);
    AlaTotal->setText(t.items);
    AlaDollars->setText(t.dollars);
    showRows();
}

void AlaCarteAnalyzer::showRows()
{
    // The box is rebuilt from m_rows each time, which puts it back in letter order after a sort by
    // the user.
    list->DeleteAllRows();
    for (const QStringList& row : m_rows.rows) {
        // Alignment goes to the row number AddRow returned, covering the Each, QTY and Total
        // columns.
        const int r = list->AddRow(row);
        for (int c : {2, 3, 4})
            list->topLevelItem(r)->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void AlaCarteAnalyzer::BtnPrepareReport_Action()
{
    // The pop-up index serves as the month number, 0 while "Choose Month" is still selected.
    Populate(QString::number(PopupChooseMonth->currentIndex()), Year->currentText());
}

void AlaCarteAnalyzer::BtnThisMonth_Action()
{
    // The quick looks take month and year from the clock and leave both pop-ups as they are, so
    // the pop-ups may name another month than the one on show.
    const QDate today = app().clock().today();
    Populate(QString::number(today.month()), QString::number(today.year()));
}

void AlaCarteAnalyzer::BtnLastMonth_Action()
{
    // Month and year come as a pair, so in January the report is for December of the year before.
    const auto [month, year] = AlaCarteAnalysis::LastMonth(app().clock().today());
    Populate(QString::number(month), QString::number(year));
}

void AlaCarteAnalyzer::BevelButton2_Action()
{
    // The export is handed the list box, not m_rows.
    Code::ListExport(list);
}

void AlaCarteAnalyzer::BevelButton3_Action()
{
    app().ui().message(AlaCarteAnalysis::DisclaimerText());
}
