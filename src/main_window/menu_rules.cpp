/*
 * Works out which menu entries and launcher buttons are usable from a MenuInputs snapshot. The
 * rule functions write no states themselves: they record switches in a MenuSwitches, where a later
 * write for a name replaces the earlier one, so the order of the rules decides which one wins.
 * refresh sets each entry's default, runs the rules, adds its own overrides and hands everything
 * to apply, which turns switches into entry states. The set of hidden names belongs to the caller
 * and outlives a single refresh.
 */
#include "main_window/menu_rules.h"

#include "app/app.h"
#include "main_window/menu_items.h"

namespace {

// Only the case of the letters is ignored: "YES" counts, while an empty text or one with blanks
// around the word does not.
bool isYes(const QString& text)
{
    return text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

void on(MenuSwitches& out, std::initializer_list<const char*> names, bool value = true)
{
    for (const char* n : names)
        out.item(QLatin1String(n), value);
}

}  // namespace

// Fills only what the application object knows. The window count, the front window,
// frontKeepsCommandsOff and controlHeld keep their defaults until the caller sets them, and
// refreshRunsMenuOn depends on the first two.
MenuInputs MenuInputs::fromApp()
{
    const App& a = app();
    MenuInputs in;
    in.L = a.L;
    in.B = a.B;
    in.S = a.S;
    in.D = a.D;
    in.Ririr = a.Ririr;
    in.LunchOnly = a.LunchOnly;
    in.FamilyBalance = a.FamilyBalance;
    in.ActLike = a.ActLike;
    in.master = a.master;
    in.DistDep = a.DistDep;
    in.DistMealRept = a.DistMealRept;
    in.HelloOpen = a.HelloOpen;
    return in;
}

namespace MenuRules {

// Runs from the general switches to the narrower ones, so that a later rule can take back what an
// earlier one gave.
void MenuOn(const MenuInputs& in, MenuSwitches& out)
{
    on(out, {"DataEntryLunch", "DataEntryBreakfast", "DataEntrySnack", "DataEntryDeposit"});
    out.item(QStringLiteral("EditCopyRirirURLtoClipboard"), isYes(in.Ririr));
    out.item(QStringLiteral("DataEntryFamilyManager"), in.FamilyBalance);
    out.button(QStringLiteral("FamilyManagerBtn"), in.FamilyBalance);
    on(out, {"DataEntryAccountData", "ReportsLists", "ReportsClassLists", "ReportsHistory",
             "ReportsLastReportManager", "ReportsSummary", "ReportsPreferencesReport"});

    // A report command is switched on while its count is above 0 and otherwise left to the
    // refresh, which starts it off; its button follows the count both ways.
    struct Count {
        qint64 pending;
        const char* report;
        const char* trial;
        const char* button;
    };
    const Count counts[] = {{in.L, "ReportsLunchReport", "ReportsTrialLunch", "LunchRptBtn"},
                            {in.B, "ReportsBreakfastReport", "ReportsTrialBreakfast", "BreakfastRptBtn"},
                            {in.S, "ReportsSnackReport", "ReportsTrialSnack", "SnackRptBtn"},
                            {in.D, "ReportsDepositReport", "ReportsTrialDeposit", "DepositRptBtn"}};
    for (const Count& c : counts) {
        // With L = 3 and B = 0 the two lunch entries and LunchRptBtn go on, the breakfast entries
        // are not mentioned in the switches, and BreakfastRptBtn goes off. When the switches are
        // applied to existing states without a refresh, the unmentioned entries keep the state
        // they had.
        if (c.pending > 0)
            on(out, {c.report, c.trial});
        out.button(QLatin1String(c.button), c.pending > 0);
    }

    // Has to follow the list above, which switched ReportsPreferencesReport on for every station.
    if (in.ActLike > 0) {
        out.item(QStringLiteral("ReportsPreferencesReport"), false);
        out.button(QStringLiteral("PreferencesBtn"), false);
    }

    // The two conditions are the same ones that set LunchRptBtn and BreakfastRptBtn above, so the
    // rebuild rule agrees with those buttons.
    MenuOnMaster(in, in.L > 0, in.B > 0, out);

    // Stands last because MenuOnMaster switches FileImportRecords and DataEntryPreferences on; run
    // earlier, these switches would be overwritten.
    if (isYes(in.LunchOnly)) {
        for (const char* b : {"UploadBtn", "LaunchRirir", "QEVBtn", "AccountManagerBtn", "FamilyManagerBtn",
                              "ListWizardBtn", "HistoryBtn", "SummariesBtn", "LastReportMgrBtn", "PreferencesBtn",
                              "BtnApplicationAlanyze", "BackupBtn"})
            out.button(QLatin1String(b), false);
        on(out,
           {"ReportsPreferencesReport", "ReportsDepositReport", "ReportsTrialDeposit", "ReportsBreakfastReport",
            "ReportsTrialBreakfast", "ReportsLunchReport", "ReportsTrialLunch", "ReportsLists", "ReportsClassLists",
            "ReportsHistory", "ReportsLastReportManager", "ReportsSummary", "EditCopyRirirURLtoClipboard",
            "DataEntryFamilyManager", "DataEntryPreferences", "DataEntryLunch", "DataEntryBreakfast",
            "DataEntrySnack", "DataEntryDeposit", "ReportsSNACSExport", "DataEntryAccountData", "UtilitiesVacuum",
            "FileImportRecords", "FileBackup"},
           false);
    }
}

namespace {

// With L = 2 and B = 0, UtilitiesRebuildLunch goes off and UtilitiesRebuildBreakfast goes on.
void rebuildRule(bool lunchRptOn, bool breakfastRptOn, MenuSwitches& out)
{
    // A report can be rebuilt only while nothing of its kind waits to be reported.
    out.item(QStringLiteral("UtilitiesRebuildBreakfast"), !breakfastRptOn);
    out.item(QStringLiteral("UtilitiesRebuildLunch"), !lunchRptOn);
}

}  // namespace

// An ActLike of 0 or below takes the short path and hides nothing; the hiding rules below are for
// secondary stations. Some entries switched on first, such as FileImportRecords, are then hidden
// there, which affects their visibility and not their enabled flag.
void MenuOnMaster(const MenuInputs& in, bool lunchRptOn, bool breakfastRptOn, MenuSwitches& out)
{
    on(out, {"FileImportRecords", "FilePageSetup", "DataEntryPreferences"});
    if (in.ActLike <= 0) {
        if (in.controlHeld)
            MenuCTRLkeyON(in, lunchRptOn, breakfastRptOn, out);
        return;
    }
    for (const char* n : {"DataEntryPreferences", "UtilitiesChangeAccountID", "UtilitiesMoveMoney",
                          "UtilitiesClearMealTable", "UtilitiesUpdateFamilyAccounts", "FileImportRecords",
                          "UtilitiesResetLock", "UtilitiesResetApplicationStatus"})
        out.hide(QLatin1String(n));
    // Here Control brings only the two rebuild entries, whatever master says, because
    // MenuCTRLkeyON is not called on this path.
    if (in.controlHeld)
        rebuildRule(lunchRptOn, breakfastRptOn, out);
    if (in.DistDep) {
        out.hide(QStringLiteral("ReportsDepositReport"));
        out.hide(QStringLiteral("ReportsTrialDeposit"));
    }
    if (in.DistMealRept) {
        for (const char* n : {"ReportsLunchReport", "ReportsTrialLunch", "ReportsBreakfastReport",
                              "ReportsTrialBreakfast", "ReportsSnackReport", "ReportsTrialSnack",
                              "ReportsLastReportManager"})
            out.hide(QLatin1String(n));
    }
}

// Does not test the Control key itself; the caller must have done so. Without master nothing is
// recorded, so the utilities keep their earlier switches or defaults.
void MenuCTRLkeyON(const MenuInputs& in, bool lunchRptOn, bool breakfastRptOn, MenuSwitches& out)
{
    if (!in.master)
        return;
    on(out, {"UtilitiesYearEnd", "UtilitiesChangeAccountID", "UtilitiesClearMealTable", "UtilitiesEditAccount",
             "UtilitiesBackupReportManager", "UtilitiesBackupRestoreTables", "UtilitiesExportPhotos",
             "UtilitiesResetApplicationStatus", "UtilitiesPhotoSizeSend"});
    rebuildRule(lunchRptOn, breakfastRptOn, out);
    if (in.FamilyBalance)
        on(out, {"UtilitiesMoveMoney", "UtilitiesEidtFamilyBalance", "UtilitiesUpdateFamilyAccounts"});
}

// Must run after MenuOn on the same switches, or MenuOn would switch most of these names on again.
// Names not listed keep what the earlier rules gave them.
void menuOff(MenuSwitches& out)
{
    on(out,
       {"FileImportRecords", "FilePageSetup", "DataEntryLunch", "DataEntryBreakfast", "DataEntrySnack",
        "DataEntryDeposit", "DataEntryPreferences", "DataEntryAccountData", "DataEntryFamilyManager", "ReportsLists",
        "ReportsHistory", "ReportsLastReportManager", "ReportsClassLists", "ReportsSummary", "UtilitiesMoveMoney",
        "UtilitiesClearMealTable", "UtilitiesBackupReportManager", "UtilitiesUpdateFamilyAccounts",
        "UtilitiesChangeAccountID", "UtilitiesResetApplicationStatus", "FileQuit"},
       false);
}

// With the main window open the limit is 1: one open window gives true, two give true only with
// the main window in front, and three give false.
bool refreshRunsMenuOn(const MenuInputs& in)
{
    const int limit = in.HelloOpen ? 1 : 0;
    // The application's event: only the main window open (or, before it opens, none at all).
    if (in.openWindows <= limit)
        return true;
    // The main window's own event: it is in front of at most one working window.
    return in.front == MenuInputs::Front::Main && in.openWindows <= limit + 1;
}

// The three utilities go off first so that MenuCTRLkeyON can switch them on again. When MenuOn
// does not run they stay off, even those whose auto-enable flag is true.
void Event_EnableMenuItems(const MenuInputs& in, MenuSwitches& out)
{
    on(out, {"UtilitiesResetApplicationStatus", "UtilitiesPhotoSizeSend", "UtilitiesBackupRestoreTables"}, false);
    if (refreshRunsMenuOn(in))
        MenuOn(in, out);
}

// refresh ignores the auto-enable flag for these names, so EditUndo and EditClear can be enabled
// although their flag is false.
bool isStandardEdit(const QString& name)
{
    static const QSet<QString> names{QStringLiteral("EditUndo"), QStringLiteral("EditCut"), QStringLiteral("EditCopy"),
                                     QStringLiteral("EditPaste"), QStringLiteral("EditClear")};
    return names.contains(name);
}

// canCarryOut is asked only for names switched on, and a switched name that states lacks gets a
// new entry. Names are added to hidden and not removed, so visibility is worked out again for
// every state on each call.
void apply(const MenuSwitches& switches, const std::function<bool(const QString&)>& canCarryOut,
           QHash<QString, EntryState>& states, QSet<QString>& hidden)
{
    for (const QString& name : switches.hidden)
        hidden.insert(name);
    for (auto it = switches.items.constBegin(); it != switches.items.constEnd(); ++it)
        states[it.key()].enabled = it.value() && canCarryOut(it.key());
    for (auto it = states.begin(); it != states.end(); ++it)
        it->visible = !hidden.contains(it.key());
}

QHash<QString, EntryState> refresh(const MenuInputs& in, const std::function<bool(const QString&)>& canCarryOut,
                                   QSet<QString>& hidden)
{
    QHash<QString, EntryState> states;
    for (const MenuItems::Item& item : MenuItems::all()) {
        EntryState s;
        if (item.kind == MenuItems::Kind::Menu)
            s.enabled = true;  // a menu can always be opened; its entries say what can be done
        else if (isStandardEdit(item.name))
            s.enabled = canCarryOut(item.name);
        else
            s.enabled = item.autoEnable && canCarryOut(item.name);
        states.insert(item.name, s);
    }
    MenuSwitches switches;
    Event_EnableMenuItems(in, switches);
    // Close ends the working window in front; with the main window in front Ctrl+W belongs to the
    // list wizard, so the two never compete for the key.
    switches.item(QStringLiteral("FileClose"), in.front == MenuInputs::Front::Working);
    // Comes after the rules so that its switches win over what MenuOn recorded.
    if (in.frontKeepsCommandsOff)
        menuOff(switches);
    // The web service's address is no command for a school that does not use the service, in
    // whatever state the windows are.
    if (!isYes(in.Ririr))
        switches.item(QStringLiteral("EditCopyRirirURLtoClipboard"), false);
    // Applied once, after all overrides, so each name is judged by its final switch. Only entry
    // states are returned; the button switches stay in the local variable.
    apply(switches, canCarryOut, states, hidden);
    return states;
}

}  // namespace MenuRules
