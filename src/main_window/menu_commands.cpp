/*
 * Ties each menu item name to the code that carries it out, in one table built on first use. Menu
 * asks available() when it enables its entries and calls run() when one is chosen; both look the
 * item up with find(). A command either shows windows through the LauncherWindows it is handed or
 * acts in place on App. Commands that open a window for a particular purpose write App's fields
 * first, because the window's opening reads them, and run() passes the chosen command to
 * Launcher::runOpening.
 */
#include "main_window/menu_commands.h"

#include "app/app.h"
#include "backups/photo_export.h"
#include "settings_report/settings_report.h"
#include "store/vrn.h"
#include "ui/code.h"

namespace MenuCommands {

namespace {

// Window names used both in a command's list of needed windows and in the call that opens it, so
// the two must agree with the name the launcher's window table has. Lunch, breakfast and snack
// share the one "Lunch" window.
const QString Lunch = QStringLiteral("Lunch");
const QString MealReport = QStringLiteral("MealReport");
const QString DepositReport = QStringLiteral("DepositReport");

// The till for one meal. A later meal report opened by its button must not skip its check for
// entries of several days.
void till(LauncherWindows& w, const char* letter)
{
    // The letter alone tells the meals apart: the Data Entry commands pass "L", "B" or "S".
    Launcher::openTill(w, TillKind::of(QLatin1String(letter)), [] { app().RebuildMealFlag = false; });
}

// The meal report window for a report, a trial or a rebuild. Its opening reads App.Which and
// App.RebuildMealFlag, so both are written before the window is first touched.
void mealReport(LauncherWindows& w, const char* which, bool rebuild)
{
    const QString kind = QLatin1String(which);
    // Asked before anything is written, so that a refused opening leaves App's fields as the
    // earlier one set them.
    if (Launcher::busy(w, MealReport, kind))
        return;
    App& a = app();
    a.RebuildMealFlag = rebuild;
    a.Which = kind;
    w.setTitle(MealReport, a.Which);
    a.WhichWindow = 10;
    a.loadingBackup = false;
    // A rebuild has the same Which and title as the ordinary report: UtilitiesRebuildLunch and
    // ReportsLunchReport both pass "Lunch Report". The flag and this button are what differ.
    if (rebuild)
        w.showControl(MealReport, QStringLiteral("btnRebuildMeal"));
    w.show(MealReport);
}

// The deposit report for posting ("Deposit") or a trial ("Trial"); its opening shows App.Which.
void depositReport(LauncherWindows& w, const char* which)
{
    const QString kind = QLatin1String(which);
    if (Launcher::busy(w, DepositReport, kind))
        return;
    App& a = app();
    a.Which = kind;
    a.WhichWindow = 9;
    a.loadingBackup = false;
    w.show(DepositReport);
    // Cleared after show() returns, so whatever runs during the opening still finds the old value.
    // A trial leaves the flag alone.
    if (kind == QLatin1String("Deposit"))
        a.QEVdeposit = false;
}

// A window that only needs showing; `code` (when above 0) is what a press on the main window
// brings forward while it is open.
std::function<void(LauncherWindows&)> opens(const char* window, qint64 code = 0)
{
    // Captured by value, since the returned function is kept in the table long after this call
    // ends. With code 0, WhichWindow keeps whatever value it had.
    const QString name = QLatin1String(window);
    return [name, code](LauncherWindows& w) {
        if (code > 0)
            app().WhichWindow = code;
        w.show(name);
    };
}

// The one window name serves twice, as the window that must be available and as the one shown, so
// the entry cannot be enabled for one window and open another.
Command window(const char* item, const char* window, qint64 code = 0)
{
    return {QLatin1String(item), {QLatin1String(window)}, opens(window, code)};
}

// A command with no window to open: its window list is empty, so available() has none to check.
// Entries that must work without an open database, such as FileClose, pass false for needsData.
Command inPlace(const char* item, std::function<void()> action, bool needsData = true)
{
    return {QLatin1String(item), {}, [action](LauncherWindows&) { action(); }, needsData};
}

// Making a backup ends the command; to import afterwards the entry has to be chosen again. Cancel,
// or any other answer, does nothing.
void importRecords(LauncherWindows& w)
{
    platform::Question q;
    q.icon = platform::Icon::Caution;
    q.message = QStringLiteral("Make a backup before importing records?");
    q.explanation = QStringLiteral(
        "This process makes mass changes to data. It is import that backup all your data before attempting an "
        "import. By using this import wizard you understand that it is still in the testing stage and may cause "
        "unwanted changes to your data. ");
    q.buttons = {QStringLiteral("Make Backup"), QStringLiteral("Go to Import"), QStringLiteral("Cancel")};
    const QString answer = app().ui().ask(q);
    if (answer == QLatin1String("Make Backup"))
        Code::CreateBackup();
    else if (answer == QLatin1String("Go to Import"))
        w.show(QStringLiteral("ImportWizardWnd"));
}

}  // namespace

// The table is static and constant, so the pointers find() gives out stay valid. Item names are
// compared exactly and must be spelled as in the menu's item table.
const QVector<Command>& commands()
{
    static const QVector<Command> all = {
        // File
        {QStringLiteral("FileImportRecords"), {QStringLiteral("ImportWizardWnd")}, importRecords},
        window("FileBackup", "Backup"),
        inPlace("FileClose", [] { app()._FileClose_Action(); }, false),
        inPlace("FilePageSetup", [] { app()._FilePageSetup_Action(); }, false),
        // Edit
        inPlace("EditCopyRirirURLtoClipboard", [] { app()._EditCopyRirirURLtoClipboard_Action(); }, false),
        // Data Entry
        {QStringLiteral("DataEntryLunch"), {Lunch},
         [](LauncherWindows& w) { till(w, "L"); }},
        {QStringLiteral("DataEntryBreakfast"), {Lunch},
         [](LauncherWindows& w) { till(w, "B"); }},
        {QStringLiteral("DataEntrySnack"), {Lunch},
         [](LauncherWindows& w) { till(w, "S"); }},
        {QStringLiteral("DataEntryDeposit"), {QStringLiteral("Deposit")},
         [](LauncherWindows& w) {
             if (Launcher::busy(w, QStringLiteral("Deposit"), QString()))
                 return;
             // Both fields are set before show(), so the window's opening already finds them.
             app().WhichWindow = 8;
             app().trans = QStringLiteral("D");
             w.show(QStringLiteral("Deposit"));
         }},
        window("DataEntryAccountData", "Data", 2),
        window("DataEntryFamilyManager", "Families"),
        window("DataEntryPreferences", "PrefsWnd", 5),
        // Reports
        {QStringLiteral("ReportsLunchReport"), {MealReport},
         [](LauncherWindows& w) { mealReport(w, "Lunch Report", false); }},
        {QStringLiteral("ReportsBreakfastReport"), {MealReport},
         [](LauncherWindows& w) { mealReport(w, "Breakfast Report", false); }},
        {QStringLiteral("ReportsSnackReport"), {MealReport},
         [](LauncherWindows& w) { mealReport(w, "Snack Report", false); }},
        {QStringLiteral("ReportsDepositReport"), {DepositReport},
         [](LauncherWindows& w) { depositReport(w, "Deposit"); }},
        {QStringLiteral("ReportsTrialLunch"), {MealReport},
         [](LauncherWindows& w) { mealReport(w, "Trial Lunch", false); }},
        {QStringLiteral("ReportsTrialBreakfast"), {MealReport},
         [](LauncherWindows& w) { mealReport(w, "Trial Breakfast", false); }},
        {QStringLiteral("ReportsTrialSnack"), {MealReport},
         [](LauncherWindows& w) { mealReport(w, "Trial Snack", false); }},
        {QStringLiteral("ReportsTrialDeposit"), {DepositReport},
         [](LauncherWindows& w) { depositReport(w, "Trial"); }},
        window("ReportsLists", "Lists", 12),
        window("ReportsHistory", "History", 13),
        window("ReportsClassLists", "ClassLists"),
        window("ReportsSNACSExport", "SNACS"),
        window("ReportsAlaCarteAnalysis", "AlaCarteAnalyzer"),
        // The reprint flag is set by a reprint when it starts, never by opening the manager.
        window("ReportsLastReportManager", "LastReport"),
        window("ReportsSummary", "SummariesWnd"),
        inPlace("ReportsPreferencesReport", [] { ZRM::PrintPreferences(); }),
        // Utilities
        window("UtilitiesEditAccount", "ChangeAccount"),
        window("UtilitiesChangeAccountID", "ChangeIDWnd"),
        window("UtilitiesEidtFamilyBalance", "EditFamilyBal"),
        window("UtilitiesClearMealTable", "ClearMeals"),
        window("UtilitiesBackupReportManager", "ReportBackupManager"),
        window("UtilitiesPhotoSizeSend", "SizeAndSend"),
        inPlace("UtilitiesExportPhotos", [] { PhotoExport::UtilitiesExportPhotos(); }),
        window("UtilitiesBackupRestoreTables", "BackupRestore"),
        window("UtilitiesYearEnd", "YearEndClearWnd"),
        inPlace("UtilitiesVacuum", [] { app()._UtilitiesVacuum_Action(); }),
        inPlace("UtilitiesMoveMoney", [] { app()._UtilitiesMoveMoney_Action(); }),
        {QStringLiteral("UtilitiesUpdateFamilyAccounts"), {},
         [](LauncherWindows&) { app()._UtilitiesUpdateFamilyAccounts_Action(); }, true,
         [] { return static_cast<bool>(App::backupCopy()); }},
        window("UtilitiesResetApplicationStatus", "ResetApplicationStatus"),
        {QStringLiteral("UtilitiesRebuildLunch"), {MealReport},
         [](LauncherWindows& w) { mealReport(w, "Lunch Report", true); }},
        {QStringLiteral("UtilitiesRebuildBreakfast"), {MealReport},
         [](LauncherWindows& w) { mealReport(w, "Breakfast Report", true); }},
        inPlace("UtilitiesResetLock", [] { app()._UtilitiesResetLock_Action(); }),
    };
    return all;
}

// Null for a name with no command here; Menu handles Quit and the standard Edit entries itself
// before it comes to this table.
const Command* find(const QString& item)
{
    for (const Command& c : commands())
        if (c.item == item)
            return &c;
    return nullptr;
}

// Needs a known item, a ready() that returns true where the command has one, and every listed
// window. The database is not looked at here: Menu::canCarryOut and run() each check it
// themselves.
bool available(const QString& item, const LauncherWindows& windows)
{
    const Command* c = find(item);
    if (!c || (c->ready && !c->ready()))
        return false;
    for (const QString& w : c->windows)
        if (!windows.available(w))
            return false;
    return true;
}

// True means the command was started, not that a window came up: a busy window or a cancelled
// question still gives true. False without a beep means the item was not available.
bool run(const QString& item, LauncherWindows& windows)
{
    if (!available(item, windows))
        return false;
    // Cannot be null here, as available() has just found the same item.
    const Command* c = find(item);
    App& a = app();
    // Without an open database (the data file is missing, or the updater is running) there is
    // nothing a working window could show or store.
    if (c->needsData && (!a.RDB || !a.RDB->isOpen())) {
        // Menu disables these entries while no database is open, so this catches a choice made
        // before the entries were brought up to date, or a direct call.
        a.ui().beep();
        return false;
    }
    Launcher::runOpening(windows, c->run);
    return true;
}

}  // namespace MenuCommands
