/*
 * Lists saved list backups in a single window and starts the meal report window on the one chosen.
 * The handover runs through shared App state: LoadClickedBackup writes the path, the report kind
 * and the loading flag there, then has the meal report window created, whose opening runs with
 * these values in place. A refused or cancelled load returns before the flag is set.
 */
#include "reports/report_backup_manager_window.h"

#include "app/app.h"
#include "reports/meal_report_window.h"
#include "ui/code_gui.h"
#include "ui/zrm.h"

#include <QPointer>

namespace {

// Becomes null by itself when closing deletes the window, so instance() then makes a fresh one.
QPointer<ReportBackupManager> g_window;

// The values go to Layout by position: deposit comes before snack, so 323 belongs to the hidden
// Deposit button and 219 puts Snack third in the row.
ReportArchive::Layout archiveLayout()
{
    return {QStringLiteral("Report Backup Manager"),
            662,
            547,
            {11, 7},
            {115, 7},
            {323, 7},
            {219, 7},
            {11, 41},
            {218, 515},
            {437, 8},
            {9, 519},
            QStringLiteral(
                "A situation may occur when you need to a report backup and try to print/post the report again. It is "
                "very important that you understand the consequences of using a backup. If you have any questions as "
                "to whether you should use the backup or not, give Norvex a call to discuss the matter.\n\nTo delete "
                "backup files from past months, pull up the months you wish to delete in the list box to the left and "
                "press the delete button below. The delete function will allow you to pull up multiple months before "
                "deleting making the process a little faster. Deleted reports cannot be retrieved. To remove a report "
                "from the list, hold down the shift key while double-clicking the item to remove. Removed items will "
                "not be deleted. Only item shown in the list will be deleted.")};
}

}  // namespace

ReportBackupManager& ReportBackupManager::instance()
{
    if (!g_window) {
        g_window = new ReportBackupManager;
        Code::CenterStage(g_window);
    }
    return *g_window;
}

bool ReportBackupManager::exists()
{
    return !g_window.isNull();
}

ReportBackupManager::ReportBackupManager() : ReportArchive(archiveLayout())
{
    Deposit->hide();
}

void ReportBackupManager::PopulateBackup(const QString& kind, const QString& monthText, int monthIndex)
{
    populate(kind, monthText, monthIndex, true);
}

void ReportBackupManager::LoadClickedBackup(const QString& name)
{
    App& a = app();
    if (name.isEmpty()) {
        // No row chosen: there is nothing to load.
        a.ui().beep();
        return;
    }
    // The kind is the part before the first dash: a name starting with Lunch- gives Lunch, and
    // further down the title Lunch Report.
    const QString kind = name.section(QLatin1Char('-'), 0, 0);
    a.BackupPath = a.ExternalsLocation + QStringLiteral("RptBackup") + ZRM::Divider() + name;
    // Asks exists() because instance() would itself create the window.
    if (MealReport::exists()) {
        // The open window's list holds pending entries; loading a backup over it would post them as
        // a backup, and they would be charged again at the next report.
        a.ui().message(QStringLiteral("Please close the meal report window before you load a backup file into it."));
        return;
    }
    platform::Question q;
    q.icon = platform::Icon::Caution;
    q.message = QStringLiteral("Before proceeding it is very important that you have made a backup of your data.");
    q.explanation = QStringLiteral("Continuing past this point will alter data in a maner that cannot be reversed. If "
                                   "you have any questions about using this function, please call Norvex to inquire "
                                   "further.");
    q.buttons = {QStringLiteral("Load Backup File to Report Window"), QStringLiteral("Cancel")};
    // Any answer but the load button's text leaves, so the caption in q.buttons and the text
    // compared here must stay the same.
    if (a.ui().ask(q) != QLatin1String("Load Backup File to Report Window"))
        return;
    if (kind.compare(QLatin1String("Deposit"), Qt::CaseInsensitive) == 0)
        return;
    // These must be set before instance(), which runs the window's opening while creating it; set
    // afterwards, they would come too late for it.
    a.Which = kind + QStringLiteral(" Report");
    a.WhichWindow = 10;
    a.loadingBackup = true;
    MealReport& w = MealReport::instance();
    w.show();
    w.raise();
    w.setWindowTitle(a.Which);
}
