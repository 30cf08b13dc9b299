/*
 * Runs a single window that fills its own table with one month's statistics for the accounts of
 * another table. The caller gets the window from instance() and supplies the source through
 * setList; without a source, a report stays empty. Begin Report clears the old rows, then passes
 * each listed account to MealStatsReport::Row and adds what comes back. Closing the window deletes
 * it, and the next instance() builds a new one.
 */
#include "list_tools/meal_stats_window.h"

#include "app/app.h"
#include "list_tools/meal_stats.h"
#include "store/vrn.h"
#include "ui/code_gui.h"
#include "ui/help_button_widget.h"
#include "ui/sortable_listbox_widget.h"
#include "ui/window_controls_gui.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Turns null by itself when the window is deleted, which is how exists() and instance() notice
// that it was closed.
QPointer<MealStats> g_mealStatsWindow;

using WindowControls::place;

}  // namespace

MealStats& MealStats::instance()
{
    if (!g_mealStatsWindow) {
        g_mealStatsWindow = new MealStats;
        g_mealStatsWindow->show();
    }
    return *g_mealStatsWindow;
}

bool MealStats::exists()
{
    return !g_mealStatsWindow.isNull();
}

MealStats::MealStats() : QWidget(nullptr)
{
    // A reference from instance() is therefore good only until the window closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Meal Stats"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    resize(981, 752);
    setMinimumSize(64, 64);
    setFont(QFont(QStringLiteral("Helvetica"), 12));

    const QDate today = app().clock().today();
    Year = place<QComboBox>(this, "Year", 12, 13, 169, 19);
    Year->addItems(MealStatsReport::YearRows(today.year()));
    // YearRows starts three years back, so index 3 is the current year.
    Year->setCurrentIndex(3);
    Month = place<QComboBox>(this, "Month", 12, 36, 169, 17);
    Month->addItems(MealStatsReport::MonthRows());
    // January is 1 and row 0 is "Choose Month", so the month number is the row index as it stands.
    Month->setCurrentIndex(today.month());
    ReportDate = place<QLabel>(this, "ReportDate", 238, 23, 298, 20);
    ReportDate->setFont(QFont(QStringLiteral("Helvetica"), 14, QFont::Bold));
    Print = place<QPushButton>(this, "Print", 609, 11, 103, 20);
    Print->setText(QStringLiteral("Print"));
    // Nothing is printed from this window: the button shows disabled rather than doing nothing.
    Print->setEnabled(false);
    Export = place<QPushButton>(this, "Export", 721, 11, 103, 20);
    Export->setText(QStringLiteral("Export"));
    // Stays hidden until a report has been run, as there is nothing to export before.
    Export->hide();
    BeginReport = place<QPushButton>(this, "BeginReport", 833, 11, 136, 20);
    BeginReport->setText(QStringLiteral("Begin Report"));
    HistList = place<SortableListbox>(this, "HistList", 12, 71, 957, 638);
    HistList->setColumnCount(14);
    HistList->setHeadings(MealStatsReport::Headings());
    HistList->setHasHeading(true);
    // One width for each of the fourteen headings; a new column needs an entry here, in the
    // headings and in the column count.
    HistList->setColumnWidths(QStringLiteral("8%,18%,5%,7%,5%,7%,5%,7%,5%,7%,5%,7%,7%,8%"));
    PictureButton1 = new HelpButton(this);
    PictureButton1->setObjectName(QStringLiteral("PictureButton1"));
    PictureButton1->setGeometry(12, 721, 19, 19);
    setTabOrder(Year, HistList);
    setTabOrder(HistList, BeginReport);
    setTabOrder(BeginReport, Month);
    setTabOrder(Month, Export);
    setTabOrder(Export, Print);
    setTabOrder(Print, PictureButton1);

    for (QPushButton* b : {Print, Export, BeginReport})
        b->setAutoDefault(false);
    connect(BeginReport, &QPushButton::clicked, this, &MealStats::BeginReport_Action);
    connect(Export, &QPushButton::clicked, this, &MealStats::Export_Action);
}

MealStats::~MealStats() = default;

void MealStats::BeginReport_Action()
{
    // Without this a second run would add its rows below those of the first.
    HistList->DeleteAllRows();
    ReportDate->setText(QStringLiteral("Report for: ") + Month->currentText() + QStringLiteral(", ") + Year->currentText());
    App& a = app();
    // Taken once before the loop, so that all rows of a report cover the same month.
    const QString prefix = MealStatsReport::DatePrefix(Year->currentText(), Month->currentIndex());
    // The row count is read again before each row.
    for (int i = 0; a.RDB && m_table && i < m_table->ListCount(); ++i) {
        const auto row = MealStatsReport::Row(*a.RDB, m_table->Cell(i, 0), m_table->Cell(i, 1), m_table->Cell(i, 2), prefix);
        // An account whose history could not be read is left out and the report goes on with the
        // next.
        if (row)
            HistList->AddRow(*row);
    }
    Export->show();
}

void MealStats::Export_Action()
{
    if (!ZRM::WriteTabTextFile(HistList))
        app().ui().message(QStringLiteral("I was unable export this information."));
}
