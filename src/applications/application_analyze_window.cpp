/*
 * Shows applications by month of the school year in a grid and starts the monthly roster from it.
 * The constructor builds the controls, fills the year and group lists and runs the first search,
 * so the window opens with a grid already asked for. Search hands the grid to the data store with
 * the chosen year and group, while a month picked from the menu hands the same grid and the roster
 * window's list to MonthlyRoster. Both read the choices from the controls at that moment and do
 * nothing without a data store.
 */
#include "applications/application_analyze_window.h"

#include "app/app.h"
#include "applications/application_lists_gui.h"
#include "applications/application_roster.h"
#include "applications/application_roster_window.h"
#include "applications/application_texts.h"
#include "applications/general_information.h"
#include "store/vrn.h"
#include "ui/help_button_widget.h"
#include "ui/sortable_listbox_widget.h"
#include "ui/window_controls_gui.h"

#include <algorithm>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QToolButton>

namespace {

// Becomes null by itself when the window is destroyed, so the next instance() call builds a new
// one instead of using a dead pointer.
QPointer<ApplicationAnalyze> g_applicationAnalyzeWindow;

// In school-year order, July first. Entry i heads grid column i + 1 and is also the month index
// given to the roster: SEP is entry 2, column 3.
const char* const kMonths[12] = {"JUL", "AUG", "SEP", "OCT", "NOV", "DEC", "JAN", "FEB", "MAR", "APR", "MAY", "JUN"};

using WindowControls::place;

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
              Qt::Alignment alignment)
{
    auto* l = place<QLabel>(parent, name, left, top, width, 20);
    l->setText(text);
    l->setAlignment(alignment | Qt::AlignVCenter);
    return l;
}

}  // namespace

// The window is shown only when it is created; a later call returns the existing one without
// showing it or bringing it to the front.
ApplicationAnalyze& ApplicationAnalyze::instance()
{
    if (!g_applicationAnalyzeWindow) {
        // The pointer is set only after the constructor has returned. The first search runs inside
        // the constructor, so code reached from there must not call instance(), which would start
        // a second window.
        g_applicationAnalyzeWindow = new ApplicationAnalyze;
        g_applicationAnalyzeWindow->show();
    }
    return *g_applicationAnalyzeWindow;
}

// Asks without creating, unlike instance(), which opens the window when there is none.
bool ApplicationAnalyze::exists()
{
    return !g_applicationAnalyzeWindow.isNull();
}

ApplicationAnalyze::ApplicationAnalyze() : QWidget(nullptr)
{
    WindowControls::setUpSizable(this, QStringLiteral("Application Analysis"), 956, 660);
    // Has to come before the first search, which reads the grid, the year list and the group list.
    CreateControls();
    // The window's open event: the grid of the current school year for the whole school.
    PushButton1_Action();
}

ApplicationAnalyze::~ApplicationAnalyze() = default;

void ApplicationAnalyze::CreateControls()
{
    AppStats = place<SortableListbox>(this, "AppStats", 7, 101, 944, 550);
    QFont grid(QStringLiteral("Arial"));
    grid.setPointSize(11);
    AppStats->setFont(grid);
    // One name column, twelve months and the account ID.
    AppStats->setColumnCount(14);
    QStringList headings{QStringLiteral("Name")};
    for (const char* m : kMonths)
        headings << QLatin1String(m);
    headings << QString();
    AppStats->setHeadings(headings);
    // The account ID travels in the last column, never shown.
    AppStats->setColumnWidths(QStringLiteral("16%,7%,7%,7%,7%,7%,7%,7%,7%,7%,7%,7%,7%,0"));
    AppStats->setSelectionMode(QAbstractItemView::SingleSelection);
    AppStats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AppStats->setRootIsDecorated(false);
    AppStats->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AppStats->headerItem()->setTextAlignment(0, Qt::AlignLeft);
    for (int c = 1; c <= 12; ++c)
        AppStats->headerItem()->setTextAlignment(c, Qt::AlignHCenter);

    Label1 = label(this, "Label1", QStringLiteral("Year"), 744, 0, 55, Qt::AlignRight);
    CBApplicationYear = place<QComboBox>(this, "CBApplicationYear", 811, 2, 140, 20);
    // The user may type a year that is not in the list, so the searches take the current text and
    // not the row index.
    CBApplicationYear->setEditable(true);
    CBApplicationYear_Open();

    PushButton1 = place<QPushButton>(this, "PushButton1", 659, 3, 80, 20);
    PushButton1->setText(QStringLiteral("Search"));
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    POPGroup = place<QComboBox>(this, "POPGroup", 751, 28, 200, 20);
    POPGroup_Open();
    Label2 = label(this, "Label2", QStringLiteral("Search Group"), 599, 29, 140, Qt::AlignRight);
    Label3 = label(this, "Label3", QStringLiteral("Report Status"), 223, 38, 110, Qt::AlignRight);

    PoPReportStatus = place<QComboBox>(this, "PoPReportStatus", 243, 60, 165, 20);
    // The row index goes to the roster together with the text, so the order of these three entries
    // matters as much as their wording.
    PoPReportStatus->addItems({QStringLiteral("Free and Reduced"), QStringLiteral("Free"), QStringLiteral("Reduced")});
    PoPReportStatus->setCurrentIndex(0);

    RBBoth = place<QRadioButton>(this, "RBBoth", 7, 27, 255, 20);
    RBBoth->setText(QStringLiteral("Current and Preceeding Month"));
    // Radio buttons of one parent exclude each other, so reading RBCurrent alone is enough to know
    // which of the two is chosen.
    RBBoth->setChecked(true);
    RBCurrent = place<QRadioButton>(this, "RBCurrent", 7, 50, 135, 20);
    RBCurrent->setText(QStringLiteral("Current Month"));
    Label4 = label(this, "Label4", QStringLiteral("Status for month reflects?"), 7, 3, 204, Qt::AlignLeft);

    BtnReportMonth = place<QToolButton>(this, "BtnReportMonth", 244, 12, 165, 22);
    BtnReportMonth->setText(QStringLiteral("Prepare Report For..."));
    // A click opens the month menu at once; the button has no action of its own.
    BtnReportMonth->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(BtnReportMonth);
    for (int i = 0; i < 12; ++i) {
        QAction* act = menu->addAction(QLatin1String(kMonths[i]));
        // The month index is captured by value, as the loop variable is gone when the entry is
        // chosen.
        connect(act, &QAction::triggered, this, [this, i] { BtnReportMonth_Action(i); });
    }
    BtnReportMonth->setMenu(menu);

    EFWhen = place<QLineEdit>(this, "EFWhen", 871, 71, 80, 22);
    EFWhen->setReadOnly(true);
    // Never shown by this code; it keeps the period text of the last roster made.
    EFWhen->setVisible(false);

    PictureButton1 = place<HelpButton>(this, "PictureButton1", 421, 60, 19, 19);
}

void ApplicationAnalyze::CBApplicationYear_Open()
{
    CBApplicationYear->clear();
    CBApplicationYear->addItems(ApplicationTexts::schoolYearRows(app().clock().today()));
    CBApplicationYear->setCurrentIndex(0);
}

// The separator takes up a row and tracks without a name are left out, so a row index is not a
// track number. With only tracks 1 and 3 named, "1-..." is row 2 and "3-..." is row 3; the number
// at the front of the text tells the track, and the text is passed along with the index.
void ApplicationAnalyze::POPGroup_Open()
{
    App& a = app();
    POPGroup->clear();
    POPGroup->addItem(QStringLiteral("Entire Database"));
    if (a.trackYesNo) {
        POPGroup->insertSeparator(1);
        for (int n = 1; n <= 6; ++n) {
            const QString name = a.Tracks.value(n);
            if (!name.isEmpty())
                POPGroup->addItem(QString::number(n) + QLatin1Char('-') + name);
        }
    }
    POPGroup->setCurrentIndex(0);
}

void ApplicationAnalyze::PushButton1_Action()
{
    App& a = app();
    if (!a.RDB)
        return;
    ApplicationLists::Grid grid(AppStats);
    a.RDB->ApplicationAnalyze(grid, CBApplicationYear->currentText(), POPGroup->currentIndex(), POPGroup->currentText());
}

void ApplicationAnalyze::BtnReportMonth_Action(int index)
{
    App& a = app();
    if (!a.RDB)
        return;
    MonthlyRoster::Choice choice;
    choice.statusIndex = PoPReportStatus->currentIndex();
    choice.statusText = PoPReportStatus->currentText();
    choice.monthIndex = index;
    choice.schoolYear = CBApplicationYear->currentText();
    choice.currentOnly = RBCurrent->isChecked();

    // The roster window is fetched, and opened if need be, before the build because the rows are
    // written straight into its list. Its title and period are set afterwards, since they come
    // from the result.
    ApplicationRoster& roster = ApplicationRoster::instance();
    ApplicationLists::Grid grid(AppStats);
    ApplicationLists::RosterRows rows(roster.PrintableListBox);
    const MonthlyRoster::Result result = MonthlyRoster::build(*a.RDB, choice, grid, rows);
    EFWhen->setText(result.when);
    // The information sheet prints the figures of the month and group this roster was made for.
    roster.setRoster(result.title, result.when,
                     GeneralInformation::trackText(POPGroup->currentIndex(), POPGroup->currentText()));
}

void ApplicationAnalyze::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize s = event->size();
    // Keeps the margins of the first layout: at 956 by 660 this gives 944 by 550, as in
    // CreateControls. The lower bound of 0 keeps a very small window from asking for a negative
    // size.
    AppStats->setGeometry(7, 101, std::max(0, s.width() - 12), std::max(0, s.height() - 110));
    PictureButton1->move(421, s.height() - 600);
}
