// The menu bar walked as a user walks it: each menu opened by a click on its title on the main
// window's bar, with the Control key held where an entry needs it, each entry chosen on the open
// popup (by a click, or by the arrow keys and Return), and then what the entry names must follow:
// its window opens, its question, message, file dialog or printout appears. The shortcuts are
// walked the same way, as keys sent to the window in front.
#include "accounts/data_window.h"
#include "app/app_shell_gui.h"
#include "email/email_wizard_window.h"
#include "main_window/about_window.h"
#include "main_window/launcher_windows_gui.h"
#include "main_window/menu_bar_gui.h"
#include "main_window/menu_items.h"
#include "main_window/menu_rules.h"
#include "platform/printer.h"
#include "support/app_fixture.h"
#include "support/offscreen.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

namespace {

// The working windows an entry can open, by their names in the launcher's directory.
const QStringList kWindows = {
    "Deposit", "DepositReport", "MealReport", "LastReport", "Lunch", "SummariesWnd", "ClearMeals",
    "ReportBackupManager", "PrefsWnd", "Data", "Families", "EditFamilyBal", "History", "Backup",
    "BackupRestore", "SizeAndSend", "SNACS", "AlaCarteAnalyzer", "ImportWizardWnd", "Lists",
    "ResetApplicationStatus", "ClassLists", "ChangeAccount", "ChangeIDWnd", "YearEndClearWnd"};

enum class Way { Click, Keys };

class MenuWalkTest : public AppFixture {
protected:
    void SetUp() override
    {
        openNewDataFile();
        a().SetExternals();  // the folders start-up makes: the till's running backup goes there
        QDir().mkpath(documentsFolder() + QStringLiteral("/print"));
        auto pdf = std::make_unique<platform::PdfPrinter>(documentsFolder() + QStringLiteral("/print"));
        printer = pdf.get();
        a().setPrinter(std::move(pdf));
        a().setShell(&gui);
        a().master = true;
        // Family balances on, as stored: windows take the settings up again as they open and close.
        exec("DELETE FROM Prefs WHERE PNumber = ?", {QStringLiteral("339")});
        exec("INSERT INTO Prefs (PNumber, PValue) VALUES (?, ?)", {QStringLiteral("339"), QStringLiteral("1")});
        a().CodeFamily = true;  // as start-up sets it
        a().FamilyBalance = true;
        a().Ririr = QStringLiteral("yes");
        a().RirirURL = QStringLiteral("https://parents.example/school");
        a().RirirName = QStringLiteral("Lincoln School");
        About& w = About::instance();
        w.show();
        w.activateWindow();
        offscreen::settle();
        bar = w.findChild<QMenuBar*>(QStringLiteral("Menu"));
        ASSERT_TRUE(bar);
    }
    void TearDown() override
    {
        closeWorkingWindows();
        if (About::exists())
            delete &About::instance();
        a().setShell(&shell());
    }

    void setPending(bool pending)
    {
        a().L = a().B = a().S = a().D = pending ? 1 : 0;
        Menu::instance().MenuOn();
        offscreen::settle();
    }

    // A press and release of the left button at a point of a widget, as the mouse makes them.
    static void click(QWidget* w, const QPoint& at, Qt::KeyboardModifiers mods)
    {
        const QPointF global = w->mapToGlobal(QPointF(at));
        QMouseEvent move(QEvent::MouseMove, QPointF(at), global, Qt::NoButton, Qt::NoButton, mods);
        QApplication::sendEvent(w, &move);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, mods);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, mods);
        QApplication::sendEvent(w, &release);
    }

    // Opens a menu by a click on its title, the Control key held or not; the open popup, or null.
    QMenu* openMenu(const QString& name, bool control)
    {
        ui().control = control;
        QMenu* m = Menu::instance().menu(name);
        click(bar, bar->actionGeometry(m->menuAction()).center(), control ? Qt::ControlModifier : Qt::NoModifier);
        offscreen::settle();
        // The window system brings the window clicked to the front, and says so once the popup is
        // already open.
        bar->window()->activateWindow();
        offscreen::settle();
        return m->isVisible() && QApplication::activePopupWidget() == m ? m : nullptr;
    }

    // Chooses an entry on the open popup. With the keys, Down moves through the entries that can be
    // chosen (the keyboard goes to the open popup) until the entry is the current one, then Return.
    // False when the entry could not be reached.
    bool chooseOn(QMenu* m, QAction* entry, Way way, bool control)
    {
        const Qt::KeyboardModifiers mods = control ? Qt::ControlModifier : Qt::NoModifier;
        if (way == Way::Click) {
            click(m, m->actionGeometry(entry).center(), mods);
        } else {
            const auto key = [&](int k) {
                QWidget* target = QApplication::activePopupWidget();
                if (!target)
                    return;
                QKeyEvent press(QEvent::KeyPress, k, mods);
                QApplication::sendEvent(target, &press);
                QKeyEvent release(QEvent::KeyRelease, k, mods);
                QApplication::sendEvent(target, &release);
            };
            for (int i = 0; i <= m->actions().size() && m->activeAction() != entry; ++i)
                key(Qt::Key_Down);
            if (m->activeAction() != entry) {
                m->hide();
                offscreen::settle();
                return false;
            }
            key(Qt::Key_Return);
        }
        offscreen::settle();
        return true;
    }

    // What is there to see now: the windows open, how many questions, messages, file dialogs,
    // page setups and printouts have come, and the clipboard.
    struct Seen {
        QStringList windows;
        qsizetype questions = 0, messages = 0, fileDialogs = 0, files = 0;
        int pageSetups = 0;
        QString clipboard;
    };
    Seen seen()
    {
        Seen s;
        WindowDirectory directory;
        for (const QString& w : kWindows)
            if (directory.isOpen(w))
                s.windows << w;
        s.questions = ui().questions.size();
        s.messages = ui().messages.size();
        s.fileDialogs = ui().fileDialogs.size();
        s.files = printer->files.size();
        s.pageSetups = printer->pageSetupDialogs;
        s.clipboard = ui().clipboardText;
        return s;
    }
    // What followed a choice, in a word or two: "window Data", "question <its message>",
    // "message <text>", "file dialog", "page setup", "printed", "clipboard", or "nothing".
    QString followed(const Seen& before)
    {
        const Seen now = seen();
        QStringList what;
        for (const QString& w : now.windows)
            if (!before.windows.contains(w))
                what << QStringLiteral("window ") + w;
        for (qsizetype i = before.questions; i < now.questions; ++i)
            what << QStringLiteral("question ") + ui().questions.at(i).message;
        for (qsizetype i = before.messages; i < now.messages; ++i)
            what << QStringLiteral("message ") + ui().messages.at(i);
        if (now.fileDialogs > before.fileDialogs)
            what << QStringLiteral("file dialog");
        if (now.pageSetups > before.pageSetups)
            what << QStringLiteral("page setup");
        if (now.files > before.files)
            what << QStringLiteral("printed");
        if (now.clipboard != before.clipboard)
            what << QStringLiteral("clipboard");
        return what.isEmpty() ? QStringLiteral("nothing") : what.join(QLatin1String("; "));
    }

    // Every working window closes as its user closes it, and goes.
    void closeWorkingWindows()
    {
        for (int round = 0; round < 3; ++round) {
            QList<QPointer<QWidget>> open;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && !qobject_cast<QMenu*>(w) && !(About::exists() && w == &About::instance()))
                    open << w;
            for (const QPointer<QWidget>& w : open)
                if (w)
                    w->close();
            offscreen::settle();
        }
        // What closed but stays (the main window's working windows are kept for their next opening)
        // goes, all but the main window itself.
        QList<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->testAttribute(Qt::WA_DeleteOnClose) && !(About::exists() && w == &About::instance()))
                left << w;
        for (const QPointer<QWidget>& w : left)
            delete w.data();
        offscreen::settle();
    }

    // Opens the entry's menu, the Control key held or not, chooses the entry and says what followed;
    // "off" when the entry cannot be chosen on the open popup.
    QString walk(const QString& entry, bool control, Way way)
    {
        const MenuItems::Item* item = MenuItems::find(entry);
        if (!item)
            return QStringLiteral("no such entry");
        if (!bar)
            return QStringLiteral("the main window is gone");
        QMenu* m = openMenu(item->menu, control);
        if (!m)
            return QStringLiteral("menu did not open");
        QAction* action = Menu::instance().entry(entry);
        if (!action->isEnabled() || !action->isVisible()) {
            click(bar, bar->actionGeometry(m->menuAction()).center(), Qt::NoModifier);  // closes it again
            offscreen::settle();
            if (m->isVisible())
                m->hide();
            return QStringLiteral("off");
        }
        ui().answers = {QStringLiteral("Cancel")};
        ui().fileAnswers = {QString()};
        const Seen before = seen();
        if (!chooseOn(m, action, way, control))
            return QStringLiteral("not reached by the keys");
        const QString what = followed(before);
        ui().answers.clear();
        ui().fileAnswers.clear();
        ui().control = false;
        return what;
    }

    GuiShell gui;
    platform::PdfPrinter* printer = nullptr;
    QPointer<QMenuBar> bar;
};

struct Step {
    const char* entry;
    bool pending;       // an entry of every kind waits to be reported
    const char* alone;  // what follows with the main window alone and Ctrl held for the Utilities
};

// Every entry of every menu, top to bottom. "off": it cannot be chosen there.
const Step kSteps[] = {
    {"FileImportRecords", false, "question Make a backup before importing records?"},
    {"FileBackup", false, "window Backup"},
    {"FileClose", false, "off"},  // Ctrl+W belongs to the list wizard while the main window is in front
    {"FilePageSetup", false, "page setup"},
    {"EditUndo", false, "off"},  // no text field has the focus on the main window
    {"EditCut", false, "off"},
    {"EditCopy", false, "off"},
    {"EditPaste", false, "off"},
    {"EditClear", false, "off"},
    {"EditCopyRirirURLtoClipboard", false, "clipboard"},
    {"DataEntryLunch", false, "window Lunch"},
    {"DataEntryBreakfast", false, "window Lunch"},
    {"DataEntrySnack", false, "window Lunch"},
    {"DataEntryDeposit", false, "window Deposit"},
    {"DataEntryAccountData", false, "window Data"},
    {"DataEntryFamilyManager", false, "window Families"},
    {"DataEntryPreferences", false, "window PrefsWnd"},
    {"ReportsLunchReport", false, "off"},  // nothing to report
    {"ReportsLunchReport", true, "window MealReport"},
    {"ReportsBreakfastReport", true, "window MealReport"},
    {"ReportsSnackReport", true, "window MealReport"},
    {"ReportsDepositReport", true, "window DepositReport"},
    {"ReportsTrialLunch", true, "window MealReport"},
    {"ReportsTrialBreakfast", true, "window MealReport"},
    {"ReportsTrialSnack", true, "window MealReport"},
    {"ReportsTrialDeposit", true, "window DepositReport"},
    {"ReportsLists", false, "window Lists"},
    {"ReportsHistory", false, "window History"},
    {"ReportsClassLists", false, "window ClassLists"},
    {"ReportsSNACSExport", false, "window SNACS"},
    {"ReportsAlaCarteAnalysis", false, "window AlaCarteAnalyzer"},
    {"ReportsLastReportManager", false, "window LastReport"},
    {"ReportsSummary", false, "window SummariesWnd"},
    {"ReportsPreferencesReport", false, "printed"},
    {"UtilitiesEditAccount", false, "window ChangeAccount"},
    {"UtilitiesChangeAccountID", false, "window ChangeIDWnd"},
    {"UtilitiesEidtFamilyBalance", false, "window EditFamilyBal"},
    {"UtilitiesClearMealTable", false, "window ClearMeals"},
    {"UtilitiesBackupReportManager", false, "window ReportBackupManager"},
    {"UtilitiesPhotoSizeSend", false, "window SizeAndSend"},
    {"UtilitiesExportPhotos", false, "question Photo Export Section"},
    {"UtilitiesBackupRestoreTables", false, "window BackupRestore"},
    {"UtilitiesYearEnd", false, "window YearEndClearWnd"},
    {"UtilitiesVacuum", false, "message Vacuum complete!"},
    {"UtilitiesMoveMoney", false,
     "question By pressing the MOVE MONEY button you will transfer money from student accounts to family accounts. "
     "This will be done through deposits in and out of the respective accounts."},
    {"UtilitiesUpdateFamilyAccounts", false,
     "question By pressing the RE-INDEX button you will syncronize the FAMILY ACCOUNTS with the STUDENT ACCOUNTS "
     "based on ID information in the FAMILY ACCOUNTS table. You will be directed to make a backup first."},
    {"UtilitiesResetApplicationStatus", false,
     "window ResetApplicationStatus; message Please do not attempt this process without having previously made a "
     "backup. If you have not made a backup, use the backup button at the bottom of this page."},
    {"UtilitiesRebuildLunch", false, "window MealReport"},
    {"UtilitiesRebuildLunch", true, "off"},  // lunches wait to be reported
    {"UtilitiesRebuildBreakfast", false, "window MealReport"},
    {"UtilitiesResetLock", false, "question Reset the data file lock?"},
};

bool isUtility(const char* entry)
{
    return QLatin1String(entry).startsWith(QLatin1String("Utilities"));
}

// With the main window alone, every entry chosen on its open menu (the Utilities opened with Ctrl
// held) does what it names; the Utilities with Ctrl up offer only what needs no Ctrl; and the
// Utilities reached with the arrow keys and Return, Ctrl still down, work as well.
TEST_F(MenuWalkTest, EveryEntryChosenOnItsOpenMenuDoesWhatItNames)
{
    // Three passes: every entry by the mouse (Ctrl held for the Utilities); the Utilities with Ctrl
    // up, where only what needs no Ctrl is on; the Utilities by the keys, Ctrl held all the while.
    struct Pass {
        bool utilitiesOnly;
        bool control;
        Way way;
    };
    for (const Pass& pass : {Pass{false, true, Way::Click}, Pass{true, false, Way::Click}, Pass{true, true, Way::Keys}}) {
        for (const Step& s : kSteps) {
            if (pass.utilitiesOnly && !isUtility(s.entry))
                continue;
            SCOPED_TRACE(s.entry);
            setPending(s.pending);
            const bool needsControl = isUtility(s.entry) && QLatin1String(s.entry) != QLatin1String("UtilitiesVacuum") &&
                                      QLatin1String(s.entry) != QLatin1String("UtilitiesResetLock");
            const std::string expected = needsControl && !pass.control ? "off" : s.alone;
            EXPECT_EQ(walk(QLatin1String(s.entry), pass.control && isUtility(s.entry), pass.way).toStdString(), expected);
            closeWorkingWindows();
        }
    }

    // Quit, last: the main window closes, and with it the program.
    a().setShell(&shell());
    const int quits = shell().quitRequests;
    EXPECT_EQ(walk(QStringLiteral("FileQuit"), false, Way::Click).toStdString(), "nothing");
    EXPECT_FALSE(About::instance().isVisible());
    EXPECT_EQ(shell().quitRequests, quits + 1);
}

// With the Account Manager open behind the main window, the main window in front still offers the
// Ctrl utilities; with a second working window open, no longer.
TEST_F(MenuWalkTest, AWorkingWindowOpenBehindTheMainWindowLeavesItsMenusOn)
{
    setPending(false);
    About& main = About::instance();
    main.AccountManagerBtn->click();
    offscreen::settle();
    WindowDirectory directory;
    ASSERT_TRUE(directory.isOpen(QStringLiteral("Data")));
    main.activateWindow();
    offscreen::settle();
    ASSERT_EQ(QApplication::activeWindow(), &main);
    const std::pair<const char*, const char*> behind[] = {{"UtilitiesEditAccount", "window ChangeAccount"},
                                                          {"UtilitiesYearEnd", "window YearEndClearWnd"},
                                                          {"UtilitiesRebuildLunch", "window MealReport"}};
    for (const auto& [entry, follows] : behind) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(walk(QLatin1String(entry), true, Way::Click).toStdString(), follows);
        // The window it opened closes; the account manager stays open behind.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &main && w != &Data::instance() && !qobject_cast<QMenu*>(w))
                w->close();
        offscreen::settle();
        main.activateWindow();
        offscreen::settle();
    }
    // Two working windows open: a click on the main window's bar brings it in front of both, where
    // the rules leave only what needs no Ctrl.
    ASSERT_EQ(walk(QStringLiteral("UtilitiesEditAccount"), true, Way::Click).toStdString(), "window ChangeAccount");
    EXPECT_EQ(walk(QStringLiteral("UtilitiesYearEnd"), true, Way::Click).toStdString(), "off");
    EXPECT_EQ(walk(QStringLiteral("UtilitiesVacuum"), true, Way::Click).toStdString(), "message Vacuum complete!");
}

// A working window in front (a Utilities window, the till, a report, deposit entry), and a click on
// the main window's bar: the click brings the main window to the front of that one working window,
// so from the first click on every menu offers what it offers with the main window in front (the
// Ctrl utilities with Ctrl held), and every entry chosen on the open popup does what it names there;
// the Edit commands act on the field that has the focus in the window behind (Paste into an empty
// one, where there is one).
TEST_F(MenuWalkTest, AClickOnTheMainWindowsBarOffersItsMenusWhateverWorkingWindowWasInFront)
{
    About& main = About::instance();
    struct Front {
        const char* window;
        std::function<void()> open;  // the door a user takes
        // Where an entry that is on does otherwise than with the main window alone: the window is
        // open already.
        std::vector<std::pair<const char*, const char*>> differs;
        // An empty field of its has the focus: Paste is on, into it.
        bool field = false;
    };
    const auto stillOpen = [](const char* open, const char* opening) {
        return QStringLiteral("message The %1 window is still open. Finish and close it before opening %2.")
            .arg(QLatin1String(open), QLatin1String(opening));
    };
    const std::string lunchOpen = stillOpen("Lunch Transactions", "Breakfast Transactions").toStdString();
    const std::string snackOpen = stillOpen("Lunch Transactions", "Snack Transactions").toStdString();
    const auto report = [&](const char* opening) { return stillOpen("Lunch Report", opening).toStdString(); };
    const std::string r[] = {report("Breakfast Report"), report("Snack Report"), report("a deposit report"),
                             report("Trial Lunch"), report("Trial Breakfast"), report("Trial Snack"),
                             report("a trial deposit report")};
    const Front fronts[] = {
        {"ChangeAccount",
         [&] { EXPECT_EQ(walk(QStringLiteral("UtilitiesEditAccount"), true, Way::Click).toStdString(), "window ChangeAccount"); },
         {{"UtilitiesEditAccount", "nothing"}}},
        {"Lunch", [&] { main.LunchBtn->click(); },
         {{"DataEntryLunch", "nothing"}, {"DataEntryBreakfast", lunchOpen.c_str()}, {"DataEntrySnack", snackOpen.c_str()}},
         true},
        {"MealReport",
         [&] { EXPECT_EQ(walk(QStringLiteral("ReportsLunchReport"), false, Way::Click).toStdString(), "window MealReport"); },
         {{"ReportsLunchReport", "nothing"}, {"ReportsBreakfastReport", r[0].c_str()}, {"ReportsSnackReport", r[1].c_str()},
          {"ReportsDepositReport", r[2].c_str()}, {"ReportsTrialLunch", r[3].c_str()},
          {"ReportsTrialBreakfast", r[4].c_str()}, {"ReportsTrialSnack", r[5].c_str()},
          {"ReportsTrialDeposit", r[6].c_str()}, {"UtilitiesRebuildLunch", "nothing"},
          {"UtilitiesRebuildBreakfast", r[0].c_str()}}, true},
        {"Deposit", [&] { main.DepositBtn->click(); }, {{"DataEntryDeposit", "nothing"}}, true},
    };
    WindowDirectory directory;
    for (const Front& f : fronts) {
        for (const Step& s : kSteps) {
            SCOPED_TRACE(std::string(f.window) + " in front, " + s.entry);
            setPending(true);  // a report window needs entries to open
            f.open();
            offscreen::settle();
            ASSERT_TRUE(directory.isOpen(QLatin1String(f.window)));
            ASSERT_NE(QApplication::activeWindow(), &main) << "the working window is in front";
            setPending(s.pending);
            ui().clipboardText.clear();
            std::string expected = s.alone;
            for (const auto& [entry, follows] : f.differs)
                if (QLatin1String(entry) == QLatin1String(s.entry) && expected != "off")
                    expected = follows;
            if (f.field && QLatin1String(s.entry) == QLatin1String("EditPaste"))
                expected = "nothing";
            EXPECT_EQ(walk(QLatin1String(s.entry), isUtility(s.entry), Way::Click).toStdString(), expected);
            closeWorkingWindows();
        }
    }
}

// With text selected in a field of the Account Manager, Cut, Copy and Paste were grey on the main
// window's bar, while their shortcuts worked on that field. Chosen on the popup of the main
// window's bar, they act on the field that has the focus in the working window in front before it.
TEST_F(MenuWalkTest, TheEditCommandsOnTheMainWindowsBarActOnTheFieldOfTheWorkingWindowBehind)
{
    About::instance().AccountManagerBtn->click();
    offscreen::settle();
    ASSERT_TRUE(Data::exists());
    Data& d = Data::instance();
    d.activateWindow();
    offscreen::settle();
    QLineEdit* field = d.FindName;
    field->setFocus();
    field->setText(QStringLiteral("Adams"));
    field->selectAll();
    offscreen::settle();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QApplication::clipboard()->clear();

    EXPECT_EQ(walk(QStringLiteral("EditCopy"), false, Way::Click).toStdString(), "nothing");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Adams"));
    EXPECT_EQ(walk(QStringLiteral("EditCut"), false, Way::Keys).toStdString(), "nothing");
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(walk(QStringLiteral("EditCopy"), false, Way::Click).toStdString(), "off") << "nothing selected";
    EXPECT_EQ(walk(QStringLiteral("EditPaste"), false, Way::Click).toStdString(), "nothing");
    EXPECT_EQ(field->text(), QStringLiteral("Adams"));

    // A working window gone or hidden leaves nothing for them to act on.
    d.close();
    offscreen::settle();
    EXPECT_EQ(walk(QStringLiteral("EditPaste"), false, Way::Click).toStdString(), "off");
}

// A working window that shows the bar itself stays in front as its own bar is clicked: its menus
// offer only what the rules leave on while a working window is in front (Ctrl held or not), and
// the Edit commands work on its focused field.
TEST_F(MenuWalkTest, AWorkingWindowsOwnBarOffersWhatTheRulesLeaveOnInFrontOfIt)
{
    EmailWizard& wizard = EmailWizard::ListEmail(QStringLiteral("Students"), {});
    wizard.activateWindow();
    offscreen::settle();
    ASSERT_EQ(QApplication::activeWindow(), &wizard);
    bar = wizard.findChild<QMenuBar*>(QStringLiteral("Menu"));
    ASSERT_TRUE(bar);
    QLineEdit* field = wizard.Subject;
    field->setFocus();
    const QStringList onThere = {"FileBackup", "EditCopyRirirURLtoClipboard", "ReportsSNACSExport",
                                 "ReportsAlaCarteAnalysis", "UtilitiesVacuum", "UtilitiesResetLock"};
    for (const Step& s : kSteps) {
        const QString entry = QLatin1String(s.entry);
        if (entry == QLatin1String("FileClose") || MenuRules::isStandardEdit(entry))
            continue;  // below
        SCOPED_TRACE(s.entry);
        setPending(s.pending);
        EXPECT_EQ(walk(entry, isUtility(s.entry), Way::Click).toStdString(), onThere.contains(entry) ? s.alone : "off");
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != &About::instance() && w != &wizard && !qobject_cast<QMenu*>(w))
                w->close();
        offscreen::settle();
        wizard.activateWindow();
        offscreen::settle();
        ASSERT_EQ(QApplication::focusWidget(), field);
    }
    // Copy, Clear and Paste on its field; Undo and Cut only with something to undo or cut.
    EXPECT_EQ(walk(QStringLiteral("EditCopy"), false, Way::Click).toStdString(), "off");
    field->setText(QStringLiteral("Lunch balances"));
    field->selectAll();
    EXPECT_EQ(walk(QStringLiteral("EditCopy"), false, Way::Click).toStdString(), "nothing");
    EXPECT_EQ(walk(QStringLiteral("EditClear"), false, Way::Keys).toStdString(), "nothing");
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(walk(QStringLiteral("EditPaste"), false, Way::Click).toStdString(), "nothing");
    EXPECT_EQ(field->text(), QStringLiteral("Lunch balances"));
    // Close ends the window in front, and the main window stays.
    const QPointer<EmailWizard> gone(&wizard);
    EXPECT_EQ(walk(QStringLiteral("FileClose"), true, Way::Click).toStdString(), "nothing");
    bar = About::instance().findChild<QMenuBar*>(QStringLiteral("Menu"));
    EXPECT_TRUE(!gone || !gone->isVisible());
    EXPECT_TRUE(About::instance().isVisible());
}

// The shortcuts, as keys held on the window in front: each works exactly when its entry would, and
// opens what its entry opens.
TEST_F(MenuWalkTest, EveryShortcutDoesWhatItsEntryDoes)
{
    struct Key {
        int key;
        bool pending;
        const char* follows;
    };
    const Key keys[] = {
        {Qt::Key_L, false, "window Lunch"},          {Qt::Key_B, false, "window Lunch"},
        {Qt::Key_S, false, "window Lunch"},          {Qt::Key_D, false, "window Deposit"},
        {Qt::Key_A, false, "window Data"},           {Qt::Key_F, false, "window Families"},
        {Qt::Key_P, false, "window PrefsWnd"},       {Qt::Key_1, true, "window MealReport"},
        {Qt::Key_2, true, "window MealReport"},      {Qt::Key_3, true, "window MealReport"},
        {Qt::Key_4, true, "window DepositReport"},   {Qt::Key_1, false, "nothing"},
        {Qt::Key_W, false, "window Lists"},          {Qt::Key_H, false, "window History"},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key).toString().toStdString());
        setPending(k.pending);
        About::instance().activateWindow();
        offscreen::settle();
        const Seen before = seen();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_TRUE(target);
        QKeyEvent press(QEvent::KeyPress, k.key, Qt::ControlModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k.key, Qt::ControlModifier);
        QApplication::sendEvent(target, &release);
        offscreen::settle();
        EXPECT_EQ(followed(before).toStdString(), k.follows);
        closeWorkingWindows();
    }
}

}  // namespace
