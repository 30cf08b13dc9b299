/*
 * Shows the finished roster and prints or previews it. The rows are put into PrintableListBox from
 * outside, while setRoster supplies the title, month and group. Preview and printing both run the
 * report over the rows now in the list, but printing puts a general information sheet in front,
 * whose approved counts are taken from those same rows. Printing therefore needs the month, the
 * group and an open data file; the preview needs none of them.
 */
#include "applications/application_roster_window.h"

#include "app/app.h"
#include "applications/application_roster_report.h"
#include "applications/general_information.h"
#include "platform/printer.h"
#include "store/vrn.h"
#include "ui/printing.h"
#include "ui/report_data_list_box_widget.h"
#include "ui/report_window.h"
#include "ui/window_controls_gui.h"

#include <algorithm>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

namespace {

QPointer<ApplicationRoster> g_applicationRosterWindow;

using WindowControls::place;

// A page setup with nothing chosen yet: the printer's letter page, portrait.
QPageLayout newPageSetup()
{
    // The margins are in points, so 18 is a quarter of an inch.
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                       QPageLayout::Point);
}

}  // namespace

ApplicationRoster& ApplicationRoster::instance()
{
    // The window is shown only when it is created; a later call returns it as it stands. Use
    // exists() to ask for it without opening one.
    if (!g_applicationRosterWindow) {
        g_applicationRosterWindow = new ApplicationRoster;
        g_applicationRosterWindow->show();
    }
    return *g_applicationRosterWindow;
}

bool ApplicationRoster::exists()
{
    return !g_applicationRosterWindow.isNull();
}

ApplicationRoster::ApplicationRoster() : QWidget(nullptr)
{
    WindowControls::setUpSizable(this, QStringLiteral("Application Roster"), 824, 562);
    setMaximumSize(32000, 32000);
    CreateControls();
}

ApplicationRoster::~ApplicationRoster() = default;

void ApplicationRoster::CreateControls()
{
    ReportName = place<QLabel>(this, "ReportName", 27, 20, 769, 20);
    QFont f(QStringLiteral("Helvetica"));
    f.setPointSize(16);
    ReportName->setFont(f);
    ReportName->setText(QStringLiteral("Untitled"));

    PrintableListBox = place<ReportDataListBox>(this, "PrintableListBox", 20, 62, 784, 448);
    // The order must match the cells that MonthlyRoster::build adds, and Enrolled reads the status
    // from column 3.
    PrintableListBox->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Teacher"), QStringLiteral("Grade"),
                                       QStringLiteral("Status"), QStringLiteral("Method"), QStringLiteral("Cert Date"),
                                       QStringLiteral("Change/Exit"), QStringLiteral("Select Y/N")});
    PrintableListBox->setRootIsDecorated(false);
    PrintableListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    // The user cannot drag the columns; resizeEvent sets their widths.
    PrintableListBox->header()->setSectionResizeMode(QHeaderView::Fixed);
    PrintableListBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The preview stays reachable: the button is shown, and it is the window's default button.
    PrintPreviewButton = place<QPushButton>(this, "PrintPreviewButton", 20, 522, 156, 20);
    PrintPreviewButton->setText(QStringLiteral("Print Preview"));
    PrintPreviewButton->setDefault(true);
    connect(PrintPreviewButton, &QPushButton::clicked, this, [this] { PrintPreviewButton_Action(); });

    PrintButton = place<QPushButton>(this, "PrintButton", 724, 522, 80, 20);
    PrintButton->setText(QStringLiteral("Print"));
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButton_Action(); });
    setTabOrder(PrintableListBox, PrintPreviewButton);
    setTabOrder(PrintPreviewButton, PrintButton);
}

void ApplicationRoster::setRoster(const QString& title, const QString& month, const QString& track)
{
    // The list's rows are not touched here, so the caller must keep title, month and group in step
    // with the rows it fills in.
    ReportName->setText(title);
    m_month = month;
    m_track = track;
}

qint64 ApplicationRoster::Enrolled(const QString& letter) const
{
    QStringList statuses;
    // One status is collected per row, not per student: a student listed under both "F" and "R"
    // adds one to each letter's list entries.
    for (int row = 0; row < PrintableListBox->ListCount(); ++row)
        statuses << PrintableListBox->Cell(row, 3);
    return GeneralInformation::countStatus(statuses, letter);
}

ReportWindow* ApplicationRoster::PrintPreviewButton_Action()
{
    ApplicationRosterReport report(ReportName->text());
    if (!report.Run(*PrintableListBox))
        return nullptr;
    // The preview window shares ownership of the document, which therefore outlives the local
    // report.
    std::shared_ptr<ReportDocument> document = report.Document();
    if (!document)
        return nullptr;
    auto* preview = new ReportWindow;
    preview->setRptDoc(document);
    preview->show();
    return preview;
}

void ApplicationRoster::PrintButton_Action()
{
    App& a = app();
    // The sheet's figures belong to the roster's own month and group; without them it would
    // print the figures of every month in the data file under this roster's title.
    if (m_month.isEmpty() || m_track.isEmpty() || !a.RDB) {
        a.ui().message(QStringLiteral("Prepare the roster from the Application Analysis window before printing it."));
        return;
    }
    GeneralInformation::Inputs in;
    in.now = a.clock().now();
    in.rosterTitle = ReportName->text();
    in.month = m_month;
    in.track = m_track;
    ApplicationRosterReport report(ReportName->text());

    QPageLayout setup = newPageSetup();
    // Leaving the page setup without accepting it ends here, before a print job is opened. The
    // same setup later goes to both the printer and the report, so the rows are laid out for the
    // page they print on.
    if (!a.printer().pageSetup(setup))
        return;
    Printing::NameJob(QStringLiteral("Application Roster"));
    std::unique_ptr<platform::Graphics> g = Printing::OpenPrinter(setup);
    if (!g)
        return;
    // Counted from the list at print time, so the sheet agrees with the roster pages that follow
    // it.
    in.approvedFree = Enrolled(QStringLiteral("F"));
    in.approvedReduced = Enrolled(QStringLiteral("R"));
    GeneralInformation::draw(*g, *a.RDB, in);
    // The sheet has the first page to itself; the roster starts on the next one.
    g->nextPage();
    if (report.Run(*PrintableListBox, setup))
        if (std::shared_ptr<ReportDocument> document = report.Document())
            document->Print(*g);
    // Reached even when the report gives no document, so the job holding the sheet is still
    // finished.
    g->end();
}

// Uses the controls without a null check, so CreateControls must have run before the window is
// first shown.
void ApplicationRoster::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize s = event->size();
    // 114 is the 62 above the list plus 52 below it for the buttons: the opening height of 562
    // leaves 448, as in CreateControls. The floor of 0 covers a window smaller than these margins.
    PrintableListBox->setGeometry(20, 62, std::max(0, s.width() - 40), std::max(0, s.height() - 114));
    // Column widths as shares of the list: 20%, 15%, 7%, 7%, 15%, 15%, 15%, the rest to the last.
    // Measured from the list's new size: its viewport follows only once the list has handled its
    // own resize, which has not happened yet while the window is first shown.
    const int width = PrintableListBox->maximumViewportSize().width();
    const int shares[] = {20, 15, 7, 7, 15, 15, 15};
    int used = 0;
    for (int c = 0; c < 7; ++c) {
        // Whole-number division rounds down and the last column takes what is left: a width of 750
        // gives 150, 112, 52, 52, 112, 112 and 112, together 702, and leaves 48.
        const int w = width * shares[c] / 100;
        PrintableListBox->setColumnWidth(c, w);
        used += w;
    }
    PrintableListBox->setColumnWidth(7, std::max(0, width - used));
    // Keeps both buttons at their opening distance from the lower edge and Print at its distance
    // from the right: 562 - 40 = 522 and 824 - 100 = 724.
    PrintPreviewButton->move(20, s.height() - 40);
    PrintButton->move(s.width() - 100, s.height() - 40);
}
