// The menu bar: its menus and entries, the enabling rules over every state that matters, what each
// command writes and opens, and the bar driven offscreen on the main window.
#include "main_window/about_window.h"
#include "main_window/menu_bar_gui.h"
#include "main_window/menu_commands.h"
#include "main_window/menu_items.h"
#include "main_window/menu_rules.h"
#include "app/app_shell_gui.h"
#include "reports/meal_report_window.h"
#include "summaries/summary_adjust_window.h"
#include "summaries/summaries_window.h"
#include "history/history_window.h"
#include "lists/lists_window.h"
#include "accounts/data_window.h"
#include "reports/deposit_window.h"
#include "main_window/launcher_windows_gui.h"
#include "support/offscreen.h"
#include <QPushButton>
#include <algorithm>
#include "store/vrn.h"
#include "support/app_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// ---------------------------------------------------------------------------------------------
// Menus and entries
// ---------------------------------------------------------------------------------------------

// "name|caption|shortcut|auto" per entry, top to bottom.
QStringList shown(const QString& menu)
{
    // Each action is looked up in the item table by its object name and the result is used without
    // a null check, so an action must carry a name that the table knows. A separator prints "-" as
    // its caption, which keeps it apart from an entry whose caption is empty.
    QStringList rows;
    for (QAction* a : Menu::instance().menu(menu)->actions())
        rows << QStringList{a->objectName(), a->isSeparator() ? QStringLiteral("-") : a->text(),
                            a->shortcut().toString(), QString::number(MenuItems::find(a->objectName())->autoEnable)}
                    .join(QLatin1Char('|'));
    return rows;
}

class MenuBarTest : public AppFixture {
protected:
    void TearDown() override
    {
        if (About::exists())
            delete &About::instance();
    }
};

TEST_F(MenuBarTest, MenusAndEntriesInOrderWithCaptionsShortcutsAndAutoEnable)
{
    QMenuBar* bar = About::instance().findChild<QMenuBar*>(QStringLiteral("Menu"));
    ASSERT_TRUE(bar);
    QStringList menus;
    for (QAction* a : bar->actions())
        menus << a->objectName() + QLatin1Char('=') + a->text();
    // The comparison covers order as well as captions, and menus without a caption are part of the
    // bar too: they print as a name with nothing after the equals sign.
    EXPECT_EQ(menus, (QStringList{"UntitledMenu14=", "FileMenu=File", "UntitledMenu10=Edit", "DataEntryMenu=Data Entry",
                                  "ReportsMenu=Reports", "UtilitiesMenu=Utilities", "UntitledMenu15="}));

    // Close has Ctrl+W here and the list wizard has it in the Reports menu. Qt treats a shortcut
    // shared by two enabled actions as ambiguous and runs neither, so the enabling rules must not
    // leave both on together.
    EXPECT_EQ(shown("FileMenu"), (QStringList{"FileImportRecords|Import Records||0", "FileBackup|Backup||1",
                                              "FileClose|Close|Ctrl+W|0", "UntitledMenu13|-||0",
                                              "FilePageSetup|Page Setup...||0", "UntitledMenu12|-||0",
                                              "FileQuit|Quit|Ctrl+Q|1", "UntitledMenu22|||0"}));
    EXPECT_EQ(shown("UntitledMenu10"),
              (QStringList{"EditUndo|Undo|Ctrl+Z|0", "UntitledMenu11|-||0", "EditCut|Cut|Ctrl+X|1",
                           "EditCopy|Copy|Ctrl+C|1", "EditPaste|Paste|Ctrl+V|1", "EditClear|Clear||0",
                           "EditCopyRirirURLtoClipboard|Copy Ririr URL to Clipboard||1", "UntitledMenu21|||0"}));
    EXPECT_EQ(shown("DataEntryMenu"),
              (QStringList{"DataEntryLunch|Lunch|Ctrl+L|0", "DataEntryBreakfast|Breakfast|Ctrl+B|0",
                           "DataEntrySnack|Snack|Ctrl+S|0", "DataEntryDeposit|Deposit|Ctrl+D|0", "UntitledMenu9|-||0",
                           "DataEntryAccountData|Account Manager|Ctrl+A|0",
                           "DataEntryFamilyManager|Family Manager|Ctrl+F|0", "UntitledMenu8|-||0",
                           "DataEntryPreferences|Preferences|Ctrl+P|0", "UntitledMenu20|||0"}));
    EXPECT_EQ(shown("ReportsMenu"),
              (QStringList{"ReportsLunchReport|Lunch Report|Ctrl+1|0", "ReportsBreakfastReport|Breakfast Report|Ctrl+2|0",
                           "ReportsSnackReport|Snack Report|Ctrl+3|0", "ReportsDepositReport|Deposit Report|Ctrl+4|0",
                           "UntitledMenu7|-||0", "ReportsTrialLunch|Trial Lunch||0",
                           "ReportsTrialBreakfast|Trial Breakfast||0", "ReportsTrialSnack|Trial Snack||0",
                           "ReportsTrialDeposit|Trial Deposit||0", "UntitledMenu6|-||0",
                           "ReportsLists|List Wizard|Ctrl+W|0", "ReportsHistory|History|Ctrl+H|0",
                           "ReportsClassLists|Class Lists||0", "ReportsSNACSExport|SNACSExport||1",
                           "ReportsAlaCarteAnalysis|Ala Carte Analysis||1", "UntitledMenu5|-||0",
                           "ReportsLastReportManager|Last Report Manager||0", "UntitledMenu4|-||0",
                           "ReportsSummary|Summary Reports||0", "UntitledMenu3|-||0",
                           "ReportsPreferencesReport|Preferences Report||0", "UntitledMenu17|||0"}));
    // The last field is the table's own default and not the state on the screen. Photo Size and
    // Send and Reset Application Status have 1 here, yet the rules below keep them off until
    // Control is held.
    EXPECT_EQ(shown("UtilitiesMenu"),
              (QStringList{"UtilitiesEditAccount|Edit Account||0", "UtilitiesChangeAccountID|Change Account ID||0",
                           "UtilitiesEidtFamilyBalance|Edit Family Balance||0",
                           "UtilitiesClearMealTable|Clear Meal Table||0",
                           "UtilitiesBackupReportManager|Backup Report Manager||0",
                           "UtilitiesPhotoSizeSend|Photo Size and Send||1", "UtilitiesExportPhotos|Export Photos||0",
                           "UtilitiesBackupRestoreTables|Backup and Restore Tables||0", "UntitledMenu2|-||0",
                           "UtilitiesYearEnd|Year-End File Clear||0", "UntitledMenu1|-||0",
                           "UtilitiesVacuum|Vacuum||1", "UntitledMenu0|-||0",
                           "UtilitiesMoveMoney|Move Money to Family Account||0",
                           "UtilitiesUpdateFamilyAccounts|Update Family Accounts Numbers||0",
                           "UtilitiesResetApplicationStatus|Reset Application Status||1",
                           "UtilitiesRebuildLunch|Rebuild Lunch||0", "UtilitiesRebuildBreakfast|Rebuild Breakfast||0",
                           "U|||1", "UtilitiesResetLock|Reset Lock||1", "AppleCantora|Cantora||0",
                           "UntitledMenu16|||0"}));

    // Shortcuts reach their entry from whichever window is in front; the application menu's
    // entries stay where they were put.
    QAction* lunch = Menu::instance().entry(QStringLiteral("DataEntryLunch"));
    EXPECT_EQ(lunch->shortcutContext(), Qt::ApplicationShortcut);
    // Without NoRole, Qt on macOS may move an entry into the application menu on the strength of
    // its caption.
    EXPECT_EQ(Menu::instance().entry(QStringLiteral("AppleCantora"))->menuRole(), QAction::NoRole);
    // Caption-less entries and menus show nothing.
    for (const char* n : {"UntitledMenu14", "UntitledMenu15", "UntitledMenu22", "U", "UntitledMenu16"})
        EXPECT_FALSE(Menu::instance().entry(QLatin1String(n))->isVisible()) << n;
    EXPECT_TRUE(Menu::instance().entry(QStringLiteral("AppleCantora"))->isVisible());
}

TEST_F(MenuBarTest, EveryCommandEntryHasACommandAndNothingElseHasOne)
{
    // Commands of the program's own, the framework's (Quit, the text commands) and none.
    QStringList without;
    for (const MenuItems::Item& item : MenuItems::all()) {
        // An entry without a caption counts as no command, even when its kind says so. It must
        // then have no command of its own, like the menus and separators.
        const bool command = item.kind == MenuItems::Kind::Command && !item.caption.isEmpty();
        const bool own = MenuCommands::find(item.name) != nullptr;
        // Names are collected instead of failing at the first one, so a single run reports each
        // entry that still lacks a command.
        if (command && !own && !MenuRules::isStandardEdit(item.name))
            without << item.name;
        if (!command) {
            EXPECT_FALSE(own) << item.name.toStdString();
        }
    }
    EXPECT_TRUE(without.isEmpty()) << without.join(' ').toStdString();
}

// ---------------------------------------------------------------------------------------------
// Enabling rules
// ---------------------------------------------------------------------------------------------

// The entries a refresh leaves enabled / hidden, every command counted as possible.
struct Refreshed {
    QSet<QString> on;
    QSet<QString> hidden;
};

// The hidden set is taken by value because MenuRules::refresh adds to it. The caller's set stays
// as it was, and the enlarged copy comes back in the result, ready to be passed to the next call
// as a later refresh would find it.
Refreshed refreshWith(const MenuInputs& in, QSet<QString> hidden = {})
{
    // The second argument is asked whether a command can be carried out. Answering true throughout
    // leaves the outcome to the rules alone; a test further down answers false for two names.
    const auto states = MenuRules::refresh(in, [](const QString&) { return true; }, hidden);
    Refreshed r;
    r.hidden = hidden;
    for (auto it = states.constBegin(); it != states.constEnd(); ++it) {
        const MenuItems::Item* item = MenuItems::find(it.key());
        // Menus and separators have states as well, but they would only clutter the expected sets,
        // which list entries a user can choose.
        if (it->enabled && item->kind != MenuItems::Kind::Menu && item->kind != MenuItems::Kind::Separator)
            r.on.insert(it.key());
    }
    return r;
}

// The base state from which most rule tests start: a master station whose main window is open and
// in front. openWindows counts the main window too, so 1 means that no working window is open.
MenuInputs masterAlone()
{
    MenuInputs in;
    in.master = true;
    in.HelloOpen = true;
    in.openWindows = 1;
    in.front = MenuInputs::Front::Main;
    return in;
}

// The order matters, because onOf returns names in the order of the list it is given. The first
// ten are the ones expected in the Control test while family balances are off and lunches are
// pending; the last four join them in its second half.
const QStringList ControlKeyUtilities{"UtilitiesYearEnd",          "UtilitiesChangeAccountID",
                                      "UtilitiesClearMealTable",   "UtilitiesEditAccount",
                                      "UtilitiesBackupReportManager", "UtilitiesBackupRestoreTables",
                                      "UtilitiesExportPhotos",     "UtilitiesResetApplicationStatus",
                                      "UtilitiesPhotoSizeSend",    "UtilitiesRebuildBreakfast",
                                      "UtilitiesRebuildLunch",     "UtilitiesMoveMoney",
                                      "UtilitiesEidtFamilyBalance", "UtilitiesUpdateFamilyAccounts"};

// Turns an unordered set into a list with a fixed order, so results can be compared with a
// QStringList and a failure prints readably.
QStringList onOf(const Refreshed& r, const QStringList& names)
{
    QStringList on;
    for (const QString& n : names)
        if (r.on.contains(n))
            on << n;
    return on;
}

TEST(MenuRules, MasterStationWithNothingPending)
{
    const Refreshed r = refreshWith(masterAlone());
    const QSet<QString> expected{"FileImportRecords", "FileBackup", "FilePageSetup", "FileQuit",
                                 "DataEntryLunch", "DataEntryBreakfast", "DataEntrySnack", "DataEntryDeposit",
                                 "DataEntryAccountData", "DataEntryPreferences", "ReportsLists", "ReportsHistory",
                                 "ReportsClassLists", "ReportsSNACSExport", "ReportsAlaCarteAnalysis",
                                 "ReportsLastReportManager", "ReportsSummary", "ReportsPreferencesReport",
                                 "UtilitiesVacuum", "UtilitiesResetLock", "U", "EditCut", "EditCopy", "EditPaste",
                                 "EditUndo", "EditClear"};
    // The whole set is compared, so an entry that comes on by mistake fails the test as surely as
    // one that stays off. The meal and deposit reports are absent because nothing is pending, and
    // Close is absent because the main window is in front.
    EXPECT_EQ(r.on, expected);
    EXPECT_TRUE(r.hidden.isEmpty());
}

TEST(MenuRules, ControlHeldOnTheMasterUnlocksTheMaintenanceUtilities)
{
    MenuInputs in = masterAlone();
    in.controlHeld = true;
    in.L = 1;
    in.B = 0;
    in.FamilyBalance = false;
    Refreshed r = refreshWith(in);
    // The rebuild entries follow the opposite rule to the reports: Rebuild Breakfast is on with 0
    // pending, while Rebuild Lunch waits because there is 1. Move Money and the two family entries
    // need FamilyBalance.
    EXPECT_EQ(onOf(r, ControlKeyUtilities),
              (QStringList{"UtilitiesYearEnd", "UtilitiesChangeAccountID", "UtilitiesClearMealTable",
                           "UtilitiesEditAccount", "UtilitiesBackupReportManager", "UtilitiesBackupRestoreTables",
                           "UtilitiesExportPhotos", "UtilitiesResetApplicationStatus", "UtilitiesPhotoSizeSend",
                           "UtilitiesRebuildBreakfast"}));
    EXPECT_TRUE(r.on.contains("ReportsLunchReport") && r.on.contains("ReportsTrialLunch"));
    EXPECT_FALSE(r.on.contains("ReportsBreakfastReport"));
    EXPECT_FALSE(r.on.contains("DataEntryFamilyManager"));

    in.FamilyBalance = true;
    in.L = 0;
    r = refreshWith(in);
    // With both meals at 0 and family balances on, the whole list of fourteen comes on.
    EXPECT_EQ(onOf(r, ControlKeyUtilities), ControlKeyUtilities);
    EXPECT_TRUE(r.on.contains("DataEntryFamilyManager"));

    // Released: the next refresh starts them off again. Without the master flag nothing unlocks.
    in.controlHeld = false;
    EXPECT_TRUE(onOf(refreshWith(in), ControlKeyUtilities).isEmpty());
    in.controlHeld = true;
    in.master = false;
    // Control is held again here, so the master flag alone makes the difference.
    EXPECT_TRUE(onOf(refreshWith(in), ControlKeyUtilities).isEmpty());
}

TEST(MenuRules, SecondaryStationHidesMasterCommandsAndTheDistrictsReports)
{
    MenuInputs in = masterAlone();
    in.ActLike = 2;
    in.DistDep = true;
    in.DistMealRept = true;
    // The values are well above 0 so that the reports would be on at a master station. Their
    // absence then comes from the station and district settings and not from having nothing
    // pending.
    in.L = in.B = in.S = in.D = 5;
    Refreshed r = refreshWith(in);
    const QSet<QString> hidden{"DataEntryPreferences", "UtilitiesChangeAccountID", "UtilitiesMoveMoney",
                               "UtilitiesClearMealTable", "UtilitiesUpdateFamilyAccounts", "FileImportRecords",
                               "UtilitiesResetLock", "UtilitiesResetApplicationStatus", "ReportsDepositReport",
                               "ReportsTrialDeposit", "ReportsLunchReport", "ReportsTrialLunch",
                               "ReportsBreakfastReport", "ReportsTrialBreakfast", "ReportsSnackReport",
                               "ReportsTrialSnack", "ReportsLastReportManager"};
    EXPECT_EQ(r.hidden, hidden);
    // The preferences report is switched off but is not in the hidden set: it stays visible and
    // grey, unlike the Preferences entry, which disappears.
    EXPECT_FALSE(r.on.contains("ReportsPreferencesReport"));
    EXPECT_TRUE(r.on.contains("FilePageSetup"));
    EXPECT_TRUE(onOf(r, ControlKeyUtilities).isEmpty());

    // Control held with no lunch and two breakfasts pending: only Rebuild Lunch comes on.
    in.L = 0;
    in.B = 2;
    in.controlHeld = true;
    // The set from the first refresh goes in again, as it would during one run of the program, so
    // this call shows the state after Control is pressed later on.
    r = refreshWith(in, r.hidden);
    EXPECT_EQ(onOf(r, ControlKeyUtilities), QStringList{"UtilitiesRebuildLunch"});

    // Hidden stays hidden whatever the settings become; without the district settings the reports
    // stay visible.
    in.DistDep = in.DistMealRept = false;
    // Hiding works one way: refresh adds names and takes none out. The next checks start from an
    // empty set, which is why they see the reports and the other entries visible again.
    EXPECT_EQ(refreshWith(in, hidden).hidden, hidden);
    EXPECT_FALSE(refreshWith(in).hidden.contains("ReportsLunchReport"));
    in.ActLike = 0;
    EXPECT_TRUE(refreshWith(in).hidden.isEmpty());
}

TEST(MenuRules, MealEntryOnlyStationKeepsTheSnackReportsOnly)
{
    MenuInputs in = masterAlone();
    in.LunchOnly = QStringLiteral("Yes");
    // Lunch has entries pending too, so its reports would be on if the station's setting did not
    // switch them off. Only the snack reports are left to follow their own value.
    in.L = 4;
    in.S = 3;
    in.FamilyBalance = true;
    in.Ririr = QStringLiteral("yes");
    const Refreshed r = refreshWith(in);
    EXPECT_TRUE(r.on.contains("ReportsSnackReport") && r.on.contains("ReportsTrialSnack"));
    for (const char* off : {"ReportsLunchReport", "ReportsTrialLunch", "DataEntryLunch", "DataEntryDeposit",
                            "DataEntryFamilyManager", "DataEntryPreferences", "FileImportRecords", "FileBackup",
                            "UtilitiesVacuum", "ReportsSNACSExport", "EditCopyRirirURLtoClipboard"})
        EXPECT_FALSE(r.on.contains(off)) << off;
    EXPECT_TRUE(r.on.contains("FilePageSetup"));
    EXPECT_TRUE(r.on.contains("ReportsAlaCarteAnalysis"));

    MenuSwitches s;
    // Runs the rule by itself, without the defaults and the hiding that refresh adds, and collects
    // its decisions. A button the rule does not mention is not in the map at all, which differs
    // from being switched off.
    MenuRules::MenuOn(in, s);
    QStringList buttonsOn, buttonsOff;
    for (auto it = s.buttons.constBegin(); it != s.buttons.constEnd(); ++it)
        (it.value() ? buttonsOn : buttonsOff) << it.key();
    buttonsOn.sort();
    // The lunch report button stays on here although the Lunch Report entry is off at the same
    // station: the rule treats buttons and entries separately.
    EXPECT_EQ(buttonsOn, (QStringList{"LunchRptBtn", "SnackRptBtn"}));
    EXPECT_EQ(buttonsOff.size(), 14);  // two report buttons and the twelve office buttons

    // Control still unlocks the utilities on a meal-entry-only master.
    in.controlHeld = true;
    EXPECT_TRUE(refreshWith(in).on.contains("UtilitiesYearEnd"));
}

TEST(MenuRules, WebServiceAddressOnlyWhenTheSchoolSaysExactlyYes)
{
    // Upper and lower case are treated alike but blanks are not trimmed, so "yes " with a space at
    // the end counts as no.
    const std::pair<const char*, bool> cases[] = {{"YES", true}, {"yes", true}, {"yes ", false}, {"", false},
                                                  {"no", false}};
    for (const auto& [ririr, on] : cases) {
        MenuInputs in = masterAlone();
        in.Ririr = QLatin1String(ririr);
        EXPECT_EQ(refreshWith(in).on.contains("EditCopyRirirURLtoClipboard"), on) << '"' << ririr << '"';
    }
}

TEST(MenuRules, AWorkingWindowOpenLeavesTheDefaultsUnlessTheMainWindowIsInFront)
{
    MenuInputs in = masterAlone();
    in.L = 3;
    in.openWindows = 2;
    in.front = MenuInputs::Front::Working;
    // Two windows with the working one in front: the rules for the main window do not run, and
    // what remains is close to the entries' defaults. The lunch report stays off although 3 are
    // pending.
    Refreshed r = refreshWith(in);
    // The web service's address stays off for a school without the service whatever is open.
    EXPECT_EQ(r.on, (QSet<QString>{"FileBackup", "FileClose", "FileQuit", "ReportsSNACSExport",
                                   "ReportsAlaCarteAnalysis", "UtilitiesVacuum", "UtilitiesResetLock", "U", "EditCut",
                                   "EditCopy", "EditPaste", "EditUndo", "EditClear"}));
    in.Ririr = QStringLiteral("Yes");
    EXPECT_TRUE(refreshWith(in).on.contains("EditCopyRirirURLtoClipboard"));
    in.Ririr.clear();

    // The main window in front of its one working window runs the rules; Ctrl+W is the list
    // wizard's then, never Close's.
    in.front = MenuInputs::Front::Main;
    // The same two windows, but now the main window is in front, which is enough for the rules to
    // run. Lunch Report and List Wizard come on and Close goes off, so Ctrl+W has a single owner.
    r = refreshWith(in);
    EXPECT_TRUE(r.on.contains("ReportsLunchReport"));
    EXPECT_TRUE(r.on.contains("ReportsLists"));
    EXPECT_FALSE(r.on.contains("FileClose"));
    // With two working windows open, not even then.
    in.openWindows = 3;
    EXPECT_FALSE(refreshWith(in).on.contains("ReportsLunchReport"));
    // Before the main window opens, only with no window at all.
    in = MenuInputs();
    // In a default MenuInputs HelloOpen is not set, and there is no main window to allow for. One
    // open window is then already too many, whereas with the main window open one is the normal
    // state.
    EXPECT_TRUE(refreshWith(in).on.contains("DataEntryLunch"));
    in.openWindows = 1;
    EXPECT_FALSE(refreshWith(in).on.contains("DataEntryLunch"));
}

TEST(MenuRules, MenuOffAndCommandsThatCannotBeCarriedOut)
{
    MenuSwitches s;
    MenuRules::menuOff(s);
    // menuOff names 21 entries and touches no button. Entries it does not name, such as Lunch
    // Report, keep the state they had, so adding an entry to it means raising this number.
    EXPECT_EQ(s.items.size(), 21);
    for (auto it = s.items.constBegin(); it != s.items.constEnd(); ++it)
        EXPECT_FALSE(it.value()) << it.key().toStdString();
    EXPECT_TRUE(s.items.contains("FileQuit"));
    EXPECT_FALSE(s.items.contains("ReportsLunchReport"));
    EXPECT_TRUE(s.buttons.isEmpty());

    // A rule never switches on what this program cannot do yet.
    QSet<QString> hidden;
    MenuInputs in = masterAlone();
    in.L = 2;
    // The predicate refuses two names. Trial Lunch depends on the same pending value as Lunch
    // Report and still comes on, so a refusal affects just the entry it is given for.
    const auto states = MenuRules::refresh(
        in, [](const QString& n) { return n != QLatin1String("ReportsLunchReport") && n != QLatin1String("U"); },
        hidden);
    EXPECT_FALSE(states["ReportsLunchReport"].enabled);
    EXPECT_TRUE(states["ReportsTrialLunch"].enabled);
    // This entry is on by default, so the refusal overrides defaults as well as rules.
    EXPECT_FALSE(states["U"].enabled);
}

// ---------------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------------

QString menuSelectors()
{
    // The field order is that of the column header above the command cases; the expected strings
    // there must be changed together with it.
    const App& a = app();
    return QStringList{a.trans, a.Transaction, a.Which, QString::number(a.WhichWindow),
                       QString::number(a.RebuildMealFlag), QString::number(a.loadingBackup),
                       QString::number(a.QEVdeposit), QString::number(a.LastReportFlag)}
        .join(QLatin1Char('|'));
}

// Records each touch of a window with the selectors at that moment (what its opening would read).
class MenuRecordingWindows : public LauncherWindows {
public:
    QStringList log;
    QStringList missing;
    QHash<QString, QString> titles;
    QSet<QString> open;

    bool available(const QString& window) const override { return !missing.contains(window); }
    bool isOpen(const QString& window) const override { return open.contains(window); }
    QString title(const QString& window) const override { return titles.value(window); }
    // Unlike show, this does not add the window to the open set. A command looks at isOpen before
    // it starts, and its own show at the end marks the window as open.
    void setTitle(const QString& window, const QString& title) override
    {
        log << QStringLiteral("title %1=%2 @%3").arg(window, title, menuSelectors());
        titles[window] = title;
    }
    void show(const QString& window) override
    {
        log << QStringLiteral("show %1 @%2").arg(window, menuSelectors());
        open << window;
    }
    void hideAll() override { log << QStringLiteral("hideAll"); }
    // Recorded without the selectors. What the rebuild case checks is its place in the order: the
    // control is made visible after the title is set and before the window is shown.
    void showControl(const QString& window, const QString& control) override
    {
        log << QStringLiteral("control %1.%2").arg(window, control);
    }
};

class MenuCommandTest : public AppFixture {
protected:
    void SetUp() override
    {
        openNewDataFile();
        reset();
    }
    // Kept apart from SetUp so that a test can start afresh many times on the same data file. It
    // clears the recorder too, but not the messages in ui(), whose count goes on growing through a
    // test.
    void reset()
    {
        App& a = app();
        a.trans = a.Transaction = a.Which = QStringLiteral("?");
        a.WhichWindow = 77;
        a.RebuildMealFlag = a.loadingBackup = a.QEVdeposit = true;
        a.LastReportFlag = false;
        windows = MenuRecordingWindows();
    }
    MenuRecordingWindows windows;
};

// The rows differ from the launcher buttons in places. Lunch from the menu clears RebuildMealFlag,
// where the button leaves it at 1, and there is no hideAll. Rebuild Breakfast keeps the flag at 1
// right through, while the plain reports clear it before the title is set.
TEST_F(MenuCommandTest, EachCommandWritesItsSelectorsAroundTheFirstTouchOfItsWindow)
{
    struct Case {
        const char* item;
        QStringList log;
        QString after;
    };
    // trans|Transaction|Which|WhichWindow|RebuildMealFlag|loadingBackup|QEVdeposit|LastReportFlag
    // starting from ?|?|?|77|1|1|1|0
    const Case cases[] = {
        {"DataEntryLunch",
         {"title Lunch=Lunch Transactions @L|Lunch|?|1|0|1|1|0", "show Lunch @L|Lunch|?|1|0|1|1|0"},
         "L|Lunch|?|1|0|1|1|0"},
        {"DataEntryBreakfast",
         {"title Lunch=Breakfast Transactions @B|Breakfast|?|1|0|1|1|0", "show Lunch @B|Breakfast|?|1|0|1|1|0"},
         "B|Breakfast|?|1|0|1|1|0"},
        {"DataEntrySnack",
         {"title Lunch=Snack Transactions @S|Snack|?|1|0|1|1|0", "show Lunch @S|Snack|?|1|0|1|1|0"},
         "S|Snack|?|1|0|1|1|0"},
        {"DataEntryDeposit", {"show Deposit @D|?|?|8|1|1|1|0"}, "D|?|?|8|1|1|1|0"},
        {"ReportsLunchReport",
         {"title MealReport=Lunch Report @?|?|Lunch Report|77|0|1|1|0", "show MealReport @?|?|Lunch Report|10|0|0|1|0"},
         "?|?|Lunch Report|10|0|0|1|0"},
        {"ReportsTrialSnack",
         {"title MealReport=Trial Snack @?|?|Trial Snack|77|0|1|1|0", "show MealReport @?|?|Trial Snack|10|0|0|1|0"},
         "?|?|Trial Snack|10|0|0|1|0"},
        {"UtilitiesRebuildBreakfast",
         {"title MealReport=Breakfast Report @?|?|Breakfast Report|77|1|1|1|0", "control MealReport.btnRebuildMeal",
          "show MealReport @?|?|Breakfast Report|10|1|0|1|0"},
         "?|?|Breakfast Report|10|1|0|1|0"},
        {"ReportsDepositReport", {"show DepositReport @?|?|Deposit|9|1|0|1|0"}, "?|?|Deposit|9|1|0|0|0"},
        {"ReportsTrialDeposit", {"show DepositReport @?|?|Trial|9|1|0|1|0"}, "?|?|Trial|9|1|0|1|0"},
        {"DataEntryAccountData", {"show Data @?|?|?|2|1|1|1|0"}, "?|?|?|2|1|1|1|0"},
        {"DataEntryPreferences", {"show PrefsWnd @?|?|?|5|1|1|1|0"}, "?|?|?|5|1|1|1|0"},
        {"ReportsLists", {"show Lists @?|?|?|12|1|1|1|0"}, "?|?|?|12|1|1|1|0"},
        {"ReportsHistory", {"show History @?|?|?|13|1|1|1|0"}, "?|?|?|13|1|1|1|0"},
        {"ReportsLastReportManager", {"show LastReport @?|?|?|77|1|1|1|0"}, "?|?|?|77|1|1|1|0"},
        {"ReportsSummary", {"show SummariesWnd @?|?|?|77|1|1|1|0"}, "?|?|?|77|1|1|1|0"},
        {"UtilitiesClearMealTable", {"show ClearMeals @?|?|?|77|1|1|1|0"}, "?|?|?|77|1|1|1|0"},
        {"UtilitiesBackupReportManager", {"show ReportBackupManager @?|?|?|77|1|1|1|0"}, "?|?|?|77|1|1|1|0"},
        {"UtilitiesEidtFamilyBalance", {"show EditFamilyBal @?|?|?|77|1|1|1|0"}, "?|?|?|77|1|1|1|0"},
        {"FileBackup", {"show Backup @?|?|?|77|1|1|1|0"}, "?|?|?|77|1|1|1|0"},
    };
    for (const Case& c : cases) {
        reset();
        // run answers true when the command was carried out, so a name that is not known or a
        // window that is not available stops the test at its own row.
        ASSERT_TRUE(MenuCommands::run(QLatin1String(c.item), windows)) << c.item;
        EXPECT_EQ(windows.log, c.log) << c.item;
        // Compared after the command has returned, to catch writes behind the show. Deposit Report
        // clears QEVdeposit there, so its show entry has 1 and the final state 0; Trial Deposit
        // leaves it at 1.
        EXPECT_EQ(menuSelectors(), c.after) << c.item;
    }
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(MenuCommandTest, ACommandForAnOpenWindowOnlyBringsItForward)
{
    // The till serving breakfast: Lunch from the menu changes neither its meal nor its selectors.
    windows.open << "Lunch";
    windows.titles["Lunch"] = "Breakfast Transactions";
    MenuCommands::run("DataEntryLunch", windows);
    // The recorder was staged by hand, so this single entry is everything the command did: no
    // title, and selectors still at their starting values.
    EXPECT_EQ(windows.log, QStringList{"show Lunch @?|?|?|77|1|1|1|0"});
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().lastMessage().contains("Breakfast Transactions"));
    // The same meal again: forward, nothing said, nothing written.
    windows.log.clear();
    MenuCommands::run("DataEntryBreakfast", windows);
    EXPECT_EQ(windows.log, QStringList{"show Lunch @?|?|?|77|1|1|1|0"});
    EXPECT_EQ(ui().messages.size(), 1);

    // A meal report loaded from a backup keeps App.loadingBackup, which its posting reads.
    reset();
    app().Which = "Lunch Report";
    windows.open << "MealReport";
    windows.titles["MealReport"] = "Lunch Report";
    MenuCommands::run("ReportsLunchReport", windows);
    EXPECT_TRUE(app().loadingBackup);
    // A fresh opening would have written 10 for the window and 0 for loadingBackup. The 77 and the
    // 1 show that neither was written.
    EXPECT_EQ(windows.log, QStringList{"show MealReport @?|?|Lunch Report|77|1|1|1|0"});

    // The deposit report would overwrite App.Which, which the open meal report posts by.
    windows.log.clear();
    MenuCommands::run("ReportsTrialDeposit", windows);
    EXPECT_EQ(app().Which, QStringLiteral("Lunch Report"));
    // The meal report is shown instead of the deposit report, so the user sees the window that has
    // to be finished first.
    EXPECT_EQ(windows.log, QStringList{"show MealReport @?|?|Lunch Report|77|1|1|1|0"});
    EXPECT_TRUE(ui().lastMessage().contains("Lunch Report window is still open"));

    // And the other way round: a trial deposit report open, Rebuild Lunch waits for it.
    reset();
    // The open deposit report is known by this value: the message speaks of "Trial Deposit",
    // although the recorder holds no title for the window.
    app().Which = "Trial";
    app().QEVdeposit = false;
    windows.open << "DepositReport";
    MenuCommands::run("UtilitiesRebuildLunch", windows);
    EXPECT_EQ(app().Which, QStringLiteral("Trial"));
    EXPECT_EQ(windows.log, QStringList{"show DepositReport @?|?|Trial|77|1|1|0|0"});
    EXPECT_TRUE(ui().lastMessage().contains("Trial Deposit"));

    // Windows that only show: writing their code again is all.
    reset();
    // This window takes no selectors that a second request could spoil, so there is no message and
    // nothing to protect, and the entry looks the same as at a first opening.
    windows.open << "LastReport";
    MenuCommands::run("ReportsLastReportManager", windows);
    EXPECT_FALSE(app().LastReportFlag);
    EXPECT_EQ(windows.log, QStringList{"show LastReport @?|?|?|77|1|1|1|0"});
}

TEST_F(MenuCommandTest, PreferencesReportPrintsInPlace)
{
    ASSERT_TRUE(MenuCommands::run("ReportsPreferencesReport", windows));
    EXPECT_EQ(app().ReportName, QStringLiteral("Preferences Report"));
    // The report is printed without a window, so the command leaves nothing in the log. The report
    // name is the trace it leaves in the app.
    EXPECT_TRUE(windows.log.isEmpty());
}

TEST_F(MenuCommandTest, MissingWindowsAndNoDataRunNothing)
{
    // Rebuild Lunch is refused further down because it uses the same MealReport window as the
    // lunch report.
    windows.missing << "MealReport" << "ImportWizardWnd";
    EXPECT_FALSE(MenuCommands::available("ReportsLunchReport", windows));
    EXPECT_FALSE(MenuCommands::run("UtilitiesRebuildLunch", windows));
    EXPECT_FALSE(MenuCommands::run("FileImportRecords", windows));
    EXPECT_FALSE(MenuCommands::run("NoSuchEntry", windows));
    EXPECT_TRUE(windows.log.isEmpty());
    // A refused command must return before its first write, otherwise the selectors would describe
    // a window that never opened.
    EXPECT_EQ(menuSelectors(), "?|?|?|77|1|1|1|0");

    app().RDB->CloseNewData();
    EXPECT_FALSE(MenuCommands::run("DataEntryDeposit", windows));
    // One beep in all: the refusals above, with the data still open, made no sound. Only the
    // missing data is signalled to the user.
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_TRUE(windows.log.isEmpty());
    // Commands on the program itself need no data.
    app().RirirURL = "https://pay.example/school";
    EXPECT_TRUE(MenuCommands::run("EditCopyRirirURLtoClipboard", windows));
    // The address is followed by '#' and then the encoded name. The test gives no name, so nothing
    // comes after the sign.
    EXPECT_EQ(ui().clipboardText, "https://pay.example/school#");
}

TEST_F(MenuCommandTest, ImportRecordsAsksForABackupFirst)
{
    // The answers are used up one for each run below, in this order. The single empty file answer
    // belongs to the first run and stands for a save dialog that was left without a file.
    ui().answers = {"Make Backup", "Go to Import", "Cancel"};
    ui().fileAnswers = {""};
    MenuCommands::run("FileImportRecords", windows);
    ASSERT_EQ(ui().questions.size(), 1);
    EXPECT_EQ(ui().questions[0].message, "Make a backup before importing records?");
    EXPECT_EQ(ui().questions[0].buttons, (QStringList{"Make Backup", "Go to Import", "Cancel"}));
    EXPECT_EQ(ui().lastMessage(), "The BACKUP File was not created. Try again.");
    EXPECT_TRUE(windows.log.isEmpty()) << "the import does not start after a backup";

    MenuCommands::run("FileImportRecords", windows);
    EXPECT_EQ(windows.log, QStringList{"show ImportWizardWnd @?|?|?|77|1|1|1|0"});
    // The count is still the 1 from the first run, where the backup asked for a file.
    EXPECT_EQ(ui().fileDialogs.size(), 1) << "no backup on the way to the import";

    windows.log.clear();
    MenuCommands::run("FileImportRecords", windows);
    EXPECT_TRUE(windows.log.isEmpty());
    EXPECT_EQ(ui().messages.size(), 1);
}

TEST_F(MenuCommandTest, WebServiceAddressIsOneLineOfBase64)
{
    app().RirirURL = "https://pay.example/school";
    // The name takes 62 bytes in UTF-8, 60 for the x's and 2 for the accented letter. Base64 turns
    // each started group of 3 bytes into 4 characters, so 21 groups give 84 characters, more than
    // one line of 76.
    const QString name = QString(60, QLatin1Char('x')) + QStringLiteral("é");  // beyond one 76-character line
    app().RirirName = name;
    app()._EditCopyRirirURLtoClipboard_Action();
    const QString text = ui().clipboardText;
    ASSERT_TRUE(text.startsWith("https://pay.example/school#"));
    // The encoded name begins right after the '#', which does not occur in the Base64 alphabet, so
    // the first one found is the separator.
    const QString encoded = text.mid(text.indexOf('#') + 1);
    EXPECT_GT(encoded.size(), 76);
    EXPECT_FALSE(encoded.contains('\n') || encoded.contains('\r'));
    // Decoding it again proves that the text was encoded as UTF-8 and is whole. The accented
    // letter would come back wrong from a one-byte encoding.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(encoded.toLatin1())), name);
}

// ---------------------------------------------------------------------------------------------
// The bar on the main window, offscreen
// ---------------------------------------------------------------------------------------------

class MenuOnWindowTest : public MenuCommandTest {
protected:
    // The extra windows go before the main window. Those that closed themselves during a test are
    // null in the list by now, and deleting null does nothing.
    void TearDown() override
    {
        for (QWidget* w : extra)
            delete w;
        if (About::exists())
            delete &About::instance();
    }
    // Puts the recorder behind the real main window, so entries and buttons are the real ones
    // while the windows they would open are only logged. Tests that need real windows call
    // About::instance() instead.
    About& about()
    {
        About& w = About::instance();
        w.setWindows(&windows);
        return w;
    }
    static bool on(const char* name) { return Menu::instance().entry(QLatin1String(name))->isEnabled(); }
    static bool visible(const char* name) { return Menu::instance().entry(QLatin1String(name))->isVisible(); }
    QList<QPointer<QWidget>> extra;
};

TEST_F(MenuOnWindowTest, EntriesAndButtonsFollowTheStateAndTheirWindows)
{
    About& w = about();
    App& a = app();
    a.master = true;
    // Set by hand because this test does not show the main window, and its opening is what sets
    // the flag otherwise.
    a.HelloOpen = true;
    a.L = 2;
    a.FamilyBalance = true;
    Menu::instance().MenuOn();
    EXPECT_TRUE(on("ReportsLunchReport"));
    EXPECT_TRUE(w.LunchRptBtn->isEnabled());
    EXPECT_FALSE(on("ReportsSnackReport"));
    EXPECT_TRUE(on("DataEntryFamilyManager"));
    EXPECT_TRUE(w.FamilyManagerBtn->isEnabled());

    // The report posts its last entries: the button goes at once, the entries with the refresh.
    a.L = 0;
    // One call drives both the buttons and the entries. The button and the entry are checked
    // separately because the rules hold separate switches for them.
    Menu::instance().MenuOn();
    EXPECT_FALSE(w.LunchRptBtn->isEnabled());
    EXPECT_FALSE(on("ReportsLunchReport"));

    // A window this program does not have keeps its entry and button off whatever the rules say.
    windows.missing << "Families";
    // The main window is given the same recorder again so that the button's availability is worked
    // out anew after the change to windows.missing.
    w.setWindows(&windows);
    Menu::instance().MenuOn();
    EXPECT_FALSE(on("DataEntryFamilyManager"));
    EXPECT_FALSE(w.FamilyManagerBtn->isEnabled());

    // Control held as a menu opens unlocks the utilities; a refresh without opening a menu (a
    // Ctrl shortcut) does not.
    ui().control = true;
    // The signal is sent by hand, since no menu is really opened offscreen. It is the opening that
    // takes the Control key into account; the plain refresh a little further on ignores it,
    // although the key still counts as held.
    emit Menu::instance().menu("UtilitiesMenu")->aboutToShow();
    EXPECT_TRUE(on("UtilitiesYearEnd"));
    EXPECT_TRUE(on("UtilitiesRebuildLunch"));
    Menu::instance().refresh();
    EXPECT_FALSE(on("UtilitiesYearEnd"));

    // A secondary station: hidden in every window for the rest of the run.
    a.ActLike = 3;
    Menu::instance().MenuOn();
    EXPECT_FALSE(visible("DataEntryPreferences"));
    EXPECT_FALSE(visible("UtilitiesResetLock"));
    // Vacuum is not among the master's commands, so it shows that the station setting hides chosen
    // entries and not the whole menu.
    EXPECT_TRUE(visible("UtilitiesVacuum"));
    EXPECT_FALSE(w.PreferencesBtn->isEnabled());
}

TEST_F(MenuOnWindowTest, ChoosingAnEntryRunsItsCommandAndQuitClosesTheMainWindow)
{
    About& w = about();
    w.show();
    app().master = true;
    Menu::instance().MenuOn();
    QAction* lunch = Menu::instance().entry("DataEntryLunch");
    // trigger() does nothing on a disabled action, so without this check a rule that went wrong
    // would look like a command that failed to run.
    ASSERT_TRUE(lunch->isEnabled());
    lunch->trigger();
    EXPECT_EQ(windows.log.last(), "show Lunch @L|Lunch|?|1|0|1|1|0");

    // Vacuum on the open data file.
    Menu::instance().entry("UtilitiesVacuum")->trigger();
    EXPECT_EQ(ui().lastMessage(), "Vacuum complete!");

    // Cut and paste go to the focused text field.
    auto* field = new QLineEdit;
    extra << field;
    field->setText("12.50");
    field->show();
    field->activateWindow();
    field->setFocus();
    // Activation and focus take effect through events, so they have to be processed before the
    // focused widget is checked. Cut and Paste depend on that widget.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);
    // The state of the text entries is worked out at a refresh, so the test asks for one after
    // each change to the field. Cut needs a selection, and Paste needs a field that can be edited.
    Menu::instance().refresh(true);
    EXPECT_FALSE(on("EditCut")) << "nothing selected";
    EXPECT_TRUE(on("EditPaste"));
    field->selectAll();
    Menu::instance().refresh(true);
    EXPECT_TRUE(on("EditCut"));
    // The whole text is selected at this point, so Clear empties the field.
    Menu::instance().choose("EditClear");
    EXPECT_EQ(field->text(), "");
    field->setReadOnly(true);
    Menu::instance().refresh(true);
    EXPECT_FALSE(on("EditPaste"));

    const int quits = shell().quitRequests;
    // Quit closes the main window rather than ending the process: the window disappears, HelloOpen
    // is cleared, and the fixture's shell counts one request more than before.
    Menu::instance().entry("FileQuit")->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(app().HelloOpen);
    EXPECT_EQ(shell().quitRequests, quits + 1);
}

TEST_F(MenuOnWindowTest, RebuildOpensTheRealMealReportWithItsRebuildButton)
{
    About::instance();  // the program's own windows
    ASSERT_TRUE(Menu::instance().choose("UtilitiesRebuildLunch"));
    ASSERT_TRUE(MealReport::exists());
    MealReport& report = MealReport::instance();
    // The report is a real window, and handing it to the list makes TearDown delete it, so it is
    // not still open in a later test.
    extra << &report;
    EXPECT_EQ(report.windowTitle(), "Lunch Report");
    EXPECT_TRUE(report.btnRebuildMeal->isVisible());
    EXPECT_EQ(report.ReportKind->text(), "Lunch Report");
    EXPECT_TRUE(app().RebuildMealFlag);

    // The lunch report chosen while it is open: the same window, its rebuild button still there.
    ASSERT_TRUE(Menu::instance().choose("ReportsLunchReport"));
    EXPECT_EQ(&MealReport::instance(), &report);
    EXPECT_TRUE(report.btnRebuildMeal->isVisible());
    // Opened afresh, Lunch Report would have cleared this flag. It stays set because the window
    // was already open, and the flag and the visible rebuild button go on agreeing.
    EXPECT_TRUE(app().RebuildMealFlag);
}

TEST_F(MenuOnWindowTest, CloseEndsTheWindowInFrontAndWithOnlyTheMainWindowTheProgram)
{
    // The real shell takes the place of the fixture's counting one, since this test is about
    // windows that really close. It is a local object, so the fixture's shell is put back before
    // the test ends.
    GuiShell gui;
    app().setShell(&gui);
    About& w = About::instance();
    w.show();
    auto* working = new QWidget;
    extra << working;
    working->setAttribute(Qt::WA_DeleteOnClose);
    working->show();
    working->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), working);
    Menu::instance().refresh();
    EXPECT_TRUE(on("FileClose")) << "a working window is in front";

    Menu::instance().choose("FileClose");
    // Closing a window with WA_DeleteOnClose only posts its deletion. Delivering that event here
    // lets the next line check that the object has gone, through the QPointer in the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(extra.last().isNull());
    EXPECT_TRUE(w.isVisible());

    w.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &w);
    Menu::instance().refresh();
    EXPECT_FALSE(on("FileClose")) << "Ctrl+W is the list wizard's while the main window is in front";
    // Called directly because the entry is off with the main window in front. With no working
    // window left, Close acts on the main window and so ends the program.
    app()._FileClose_Action();
    EXPECT_FALSE(app().HelloOpen);
    EXPECT_TRUE(app().ending());
    app().setShell(&shell());
}

TEST_F(MenuOnWindowTest, TheSummaryEditorShowsTheSameMenus)
{
    const QList<QAction*> own = About::instance().findChild<QMenuBar*>(QStringLiteral("Menu"))->actions();
    SummaryAdjustWnd& editor = SummaryAdjustWnd::instance();
    extra << &editor;
    const QMenuBar* bar = editor.findChild<QMenuBar*>(QStringLiteral("Menu"));
    ASSERT_TRUE(bar);
    // The two lists hold the same action pointers, not copies, so a state set on an entry shows in
    // both windows at once.
    EXPECT_EQ(bar->actions(), own);
    EXPECT_EQ(editor.BtnSave->y(), 446 + bar->height()) << "its controls move down below the bar";
}

TEST_F(MenuOnWindowTest, AWindowThatSwitchesTheCommandsOffInFrontKeepsThemOffThere)
{
    About& w = About::instance();
    w.show();
    auto* working = new QWidget;
    extra << working;
    working->show();
    auto* other = new QWidget;
    extra << other;
    other->show();
    // Reports whether the window really came to the front, so a test that depends on the front
    // window stops at the activation and not at a puzzling menu state later.
    const auto activate = [](QWidget* window) {
        window->activateWindow();
        QApplication::processEvents();
        return QApplication::activeWindow() == window;
    };

    // Switched off as a window opens: only until the next refresh, whichever window was in front
    // when it asked.
    for (QWidget* inFront : {static_cast<QWidget*>(&w), working}) {
        ASSERT_TRUE(activate(inFront));
        Menu::instance().menuOff();
        EXPECT_FALSE(on("FileQuit"));
        // Going by way of another window makes sure that the front really changes before the
        // refresh, also in the round where the working window was in front from the beginning.
        ASSERT_TRUE(activate(other));
        ASSERT_TRUE(activate(working));
        Menu::instance().refresh();
        EXPECT_TRUE(on("FileQuit"));
    }

    // A window that keeps them off (the account manager): off at every refresh while it is in
    // front, on again with another window in front.
    working->setProperty(Menu::KeepsCommandsOff, true);
    Menu::instance().refresh();
    EXPECT_FALSE(on("FileQuit"));
    EXPECT_FALSE(on("ReportsLists"));
    ASSERT_TRUE(activate(&w));
    Menu::instance().refresh();
    EXPECT_TRUE(on("FileQuit"));
}

// A window the launcher hid, shown again by its own code and then hidden by it (not closed), is
// no longer counted as open: the menus come back as at the start.
TEST_F(MenuOnWindowTest, AWindowShownAgainOtherwiseThanByTheLauncherStopsCountingOnceHidden)
{
    GuiShell gui;
    app().setShell(&gui);
    app().master = true;
    About& w = About::instance();
    w.show();
    offscreen::settle();
    Menu::instance().MenuOn();
    offscreen::settle();
    ASSERT_TRUE(on("ReportsLists"));
    auto* helper = new QWidget;
    extra << helper;
    auto* other = new QWidget;
    extra << other;
    helper->show();
    other->show();
    w.activateWindow();
    offscreen::settle();
    // Hides both helpers, but windows hidden this way still count as open. With the main window
    // that makes three, too many for the menu rules to run.
    w.HideAll();
    for (QWidget* shownAgain : {helper, other}) {
        // The pair of calls goes past the launcher. Showing the window ends its time as one the
        // launcher hid, so the hide that follows takes it out of the count.
        shownAgain->show();
        shownAgain->hide();
    }
    offscreen::settle();
    w.activateWindow();
    offscreen::settle();
    Menu::instance().refresh(true);
    EXPECT_TRUE(on("ReportsLists"));
    EXPECT_TRUE(on("DataEntryLunch"));
    app().setShell(&shell());
}

// The account manager hidden by the launcher behind the list wizard and the history: once those
// close, it shows again (it is still open and keeps the waiting commands off), so the office never
// faces grey menus with nothing on the screen; closed too, everything is on again.
TEST_F(MenuOnWindowTest, WindowsTheLauncherHidComeBackOnceNothingElseShows)
{
    GuiShell gui;
    app().setShell(&gui);
    app().master = true;
    About& w = About::instance();
    w.show();
    offscreen::settle();
    Menu::instance().MenuOn();
    offscreen::settle();
    ASSERT_TRUE(on("DataEntryLunch"));
    // Lists the class names of the visible windows other than the main one. Windows that are open
    // but hidden are left out, which is the difference the test is about.
    const auto working = [&w] {
        QStringList shown;
        for (QWidget* window : About::openWindows())
            if (window != &w && window->isVisible())
                shown << window->metaObject()->className();
        return shown;
    };
    w.AccountManagerBtn->click();
    offscreen::settle();
    ASSERT_TRUE(Data::exists());
    w.ListWizardBtn->click();
    offscreen::settle();
    w.HistoryBtn->click();
    offscreen::settle();
    // Each button hid the windows before it, so three working windows are open but only the last
    // one shows.
    ASSERT_EQ(working(), QStringList{"History"});
    History::instance().close();
    offscreen::settle();
    EXPECT_FALSE(working().isEmpty()) << "the hidden windows came back";
    for (QWidget* window : About::openWindows())
        if (window != &w) {
            EXPECT_TRUE(window->isVisible()) << window->metaObject()->className();
        }
    // With the main window there are still three open windows, so the rules do not run even though
    // the hidden ones are visible again.
    EXPECT_FALSE(on("DataEntryLunch")) << "two working windows are open";

    Lists::instance()->close();
    offscreen::settle();
    EXPECT_EQ(working(), QStringList{"Data"});
    Data::instance().close();
    offscreen::settle();
    w.activateWindow();
    offscreen::settle();
    EXPECT_TRUE(working().isEmpty());
    EXPECT_TRUE(on("DataEntryLunch"));
    EXPECT_TRUE(on("DataEntryAccountData"));
    EXPECT_TRUE(on("FilePageSetup"));
    app().setShell(&shell());
}

// Working windows opened from the launcher (each hides the others) and closed in every order,
// each brought forward by its button and closed: while two or more are open the commands that must
// wait stay off; once the last has closed, every entry and button is as it was at the start,
// without a menu being opened first (a shortcut finds the entries as they are).
TEST_F(MenuOnWindowTest, MenusFollowTheWorkingWindowsOpenNowInEveryOrder)
{
    GuiShell gui;
    app().setShell(&gui);
    App& a = app();
    a.master = true;
    a.L = 1;
    a.Ririr = QStringLiteral("no");
    About& w = About::instance();
    w.show();
    offscreen::settle();
    Menu::instance().MenuOn();
    offscreen::settle();
    // Takes the state of each menu entry and launcher button as text. Comparing whole snapshots
    // catches an entry that no single check thought of, and a failure prints its name.
    const auto snapshot = [&w] {
        QStringList states;
        for (const MenuItems::Item& item : MenuItems::all())
            if (QAction* action = Menu::instance().entry(item.name))
                states << item.name + (action->isEnabled() ? "=on" : "=off");
        for (QPushButton* b : w.launcherButtons())
            states << b->objectName() + (b->isEnabled() ? "=on" : "=off");
        return states;
    };
    const QStringList atStart = snapshot();
    // The two checks make sure that the starting state is the expected one. Otherwise a start with
    // everything grey would match a grey end and the test would prove nothing.
    ASSERT_TRUE(on("ReportsLists"));
    ASSERT_FALSE(on("EditCopyRirirURLtoClipboard"));

    const QHash<QString, QPushButton*> buttons{
        {"Lists", w.ListWizardBtn}, {"History", w.HistoryBtn}, {"SummariesWnd", w.SummariesBtn}};
    // Brings an open window forward through the directory and gives back whatever is active
    // afterwards. That can be null, so the caller checks it before closing.
    const auto front = [](const QString& name) -> QWidget* {
        WindowDirectory().show(name);
        offscreen::settle();
        return QApplication::activeWindow();
    };
    // Each set must be written in sorted order, because next_permutation starts from the given
    // order and stops after the last one. Two windows give 2 x 2 orders of opening and closing,
    // three give 6 x 6: 40 in all, and 80 with both ways of opening.
    const QList<QStringList> sets{{"History", "Lists"}, {"History", "Lists", "SummariesWnd"}};
    for (const bool fromLauncher : {true, false})
    for (QStringList opening : sets) {
        do {
            QStringList closing = opening;
            // Sorted again for each opening order, as the copy arrives in whatever order the
            // windows were opened and the permutations after it would otherwise be the only ones
            // tried.
            std::sort(closing.begin(), closing.end());
            do {
                const std::string order = (opening.join(",") + " closed " + closing.join(",") +
                                           (fromLauncher ? " by the launcher" : " over each other"))
                                              .toStdString();
                for (const QString& name : opening) {
                    if (fromLauncher) {
                        // The main window is brought forward first, as a user would do to reach
                        // its buttons.
                        w.activateWindow();
                        offscreen::settle();
                        buttons.value(name)->click();
                    } else {
                        // Opened as a command does it, with the last working window in front.
                        WindowDirectory().show(name);
                    }
                    offscreen::settle();
                }
                for (int i = 0; i < closing.size(); ++i) {
                    // The window about to be closed is included: with three windows the values run
                    // 3, 2, 1.
                    const int stillOpen = static_cast<int>(closing.size()) - i;
                    QWidget* window = front(closing[i]);
                    ASSERT_TRUE(window) << order;
                    Menu::instance().refresh(true);
                    EXPECT_FALSE(on("EditCopyRirirURLtoClipboard")) << order << " " << stillOpen << " open";
                    // Even the last window keeps this entry off while it is in front: two windows
                    // are open then, and the rules run only if the main window is the one in
                    // front.
                    EXPECT_FALSE(on("DataEntryLunch")) << order << " " << stillOpen << " open";
                    // The window in front switches nothing off for good: Quit waits only as a
                    // window opens.
                    EXPECT_TRUE(on("FileQuit")) << order << " " << stillOpen << " open";
                    window->close();
                    // Checked before the events are processed, so the menus must already be right
                    // when close() returns. The checks after the loop make sure that the later
                    // events do not undo it.
                    if (stillOpen == 1) {  // at once, as the last window's closing steps leave them
                        EXPECT_EQ(snapshot(), atStart) << order << " as the last closes";
                    }
                    offscreen::settle();
                }
                EXPECT_EQ(snapshot(), atStart) << order;
                // Checked once more with the main window in front and a full refresh, so the menus
                // must agree with the start by both routes.
                w.activateWindow();
                offscreen::settle();
                Menu::instance().refresh(true);
                EXPECT_EQ(snapshot(), atStart) << order << " main window in front";
            } while (std::next_permutation(closing.begin(), closing.end()));
        } while (std::next_permutation(opening.begin(), opening.end()));
    }
    // The windows are closed by now but may still exist as objects. They are removed before the
    // fixture's shell is put back.
    offscreen::deleteWorkingWindows();
    offscreen::settle();
    app().setShell(&shell());
}

// The deposit window's shortcut with the account manager open behind the main window: once the
// deposit window has closed and the window system has brought the main window forward again (a
// window with no control that takes the focus), Ctrl+D opens it again, as its menu entry would,
// without a menu being opened first.
TEST_F(MenuOnWindowTest, AShortcutWorksWheneverItsEntryWouldAfterAWindowClosed)
{
    GuiShell gui;
    app().setShell(&gui);
    app().master = true;
    About& w = About::instance();
    w.show();
    offscreen::settle();
    Menu::instance().MenuOn();
    offscreen::settle();
    w.AccountManagerBtn->click();
    offscreen::settle();
    // The account manager must really be open: it is the second window that the test needs behind
    // the main one.
    ASSERT_TRUE(Data::exists());
    ASSERT_TRUE(Data::instance().isVisible());
    // The user brings the main window forward (its title bar); the account manager stays open.
    const auto toFront = [](QWidget* window) {
        window->activateWindow();
        offscreen::settle();
        return QApplication::activeWindow() == window;
    };
    ASSERT_TRUE(toFront(&w));
    const auto ctrlD = [] {
        // The key goes to the focused widget, or to the active window when nothing has the focus.
        // The main window can be in front without any focused control, and the shortcut has to
        // work then too.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (!target)
            return false;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_D, Qt::ControlModifier);
        QApplication::sendEvent(target, &release);
        offscreen::settle();
        // The answer is the result the user would see, a visible deposit window, and not merely
        // that the key event was accepted.
        return Deposit::exists() && Deposit::instance().isVisible();
    };
    ASSERT_TRUE(ctrlD()) << "the entry is on with the main window in front";
    // The second round starts from a deposit window that the shortcut itself opened after a close,
    // so a state that holds for one repetition only would be found.
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        Deposit::instance().close();
        offscreen::settle();
        // If the old window still existed, a visible deposit window after the key press would
        // prove nothing about opening it again.
        ASSERT_FALSE(Deposit::exists());
        // The window system hands the front back to the main window, just behind the closed one.
        ASSERT_TRUE(toFront(&w));
        ASSERT_TRUE(ctrlD());
    }
    // The account manager and the deposit window are real and still open here, so they are removed
    // before the local shell goes out of use.
    offscreen::deleteWorkingWindows();
    offscreen::settle();
    app().setShell(&shell());
}

}  // namespace
