/*
 * Keeps a single window that lists saved report files and reprints the one clicked. Choosing a
 * kind sets Type and fills the list; a later click reads Type to pick the meal or the deposit
 * print routine, so the kind must be chosen first.
 */
#include "reports/last_report_window.h"

#include "app/app.h"
#include "reports/reprint.h"
#include "ui/code_gui.h"

#include <QPointer>

namespace {

// Turns null by itself when the window is destroyed, so the next instance() call builds a new one
// instead of using a dangling pointer.
QPointer<LastReport> g_lastReportWindow;

ReportArchive::Layout archiveLayout()
{
    return {QStringLiteral("Last Report Manager"),
            650,
            539,
            {8, 15},
            {112, 15},
            {216, 15},
            {320, 15},
            {8, 49},
            {215, 515},
            {432, 197},
            {8, 515},
            QStringLiteral("If on occasion you would like to delete reports from past months, pull up the months you "
                           "wish to delete in the list box to the left and press the delete button below. The delete "
                           "function will allow you to pull up multiple months before deleting making the process a "
                           "little faster. Deleted reports cannot be retrieved. To remove a report from the list, hold "
                           "down the shift key while double-clicking the item to remove. Removed items will not be "
                           "deleted. Only item shown in the list will be deleted.")};
}

}  // namespace

LastReport& LastReport::instance()
{
    if (!g_lastReportWindow) {
        g_lastReportWindow = new LastReport;
        Code::CenterStage(g_lastReportWindow);
    }
    return *g_lastReportWindow;
}

// Tests without creating, unlike instance().
bool LastReport::exists()
{
    return !g_lastReportWindow.isNull();
}

LastReport::LastReport() : ReportArchive(archiveLayout()) {}

void LastReport::kindChosen(const QString& kind, int index)
{
    // The match is case-sensitive: "Deposit" gives 2, while "deposit" or a meal kind gives 1.
    Type = kind == QLatin1String("Deposit") ? 2 : 1;
    PopulateMeal(kind, monthRows().value(index), index);
}

void LastReport::PopulateMeal(const QString& kind, const QString& monthText, int monthIndex)
{
    populate(kind, monthText, monthIndex, false);
}

void LastReport::PrintClickedReport(const QString& name)
{
    App& a = app();
    a.LastReportFlag = true;
    // The flag dates the page headers of this reprint only: a missing file, a cancelled dialog or
    // an error must not leave it for the next report.
    struct ClearFlag {
        // Leaves the flag false whatever it held on entry.
        ~ClearFlag() { app().LastReportFlag = false; }
    } clearFlag;
    // With Type still 0 neither branch runs and nothing prints. Path and name are joined as they
    // are, with no separator added.
    if (Type == 1)
        ZRM::PrintLastMeal(ReportPath + name);
    else if (Type == 2)
        ZRM::PrintLastDeposit(ReportPath + name);
}
