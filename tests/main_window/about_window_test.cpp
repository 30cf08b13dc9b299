// The main window offscreen: its launcher buttons with a recording window factory, the press on its
// surface, HideAll, the menu rules on its buttons, its opening and closing.
#include "main_window/about_window.h"
#include "main_window/launcher.h"
#include "main_window/launcher_windows_gui.h"
#include "store/vrn.h"
#include "support/app_fixture.h"
#include "ui/zrm.h"

#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// The run selectors the launcher writes, as one text.
QString selectors()
{
    // The eight fields are joined in a fixed order and the flags print as 1 or 0. The expected
    // strings in the tests rely on that order, so moving or adding a field here changes them.
    const App& a = app();
    return QStringList{a.trans, a.Transaction, a.Which, QString::number(a.WhichWindow),
                       QString::number(a.RebuildMealFlag), QString::number(a.loadingBackup),
                       QString::number(a.QEVdeposit), QString::number(a.LastReportFlag)}
        .join(QLatin1Char('|'));
}

// Records each touch of a window with the selectors as they stand at that moment, which is what
// the window's opening would read.
class RecordingWindows : public LauncherWindows {
public:
    QStringList log;
    QStringList missing;  // windows this program does not have
    QHash<QString, QString> titles;
    // isOpen answers from this set. A test can put a name in by hand to stage a window that was
    // opened earlier; setTitle and show add names themselves.
    QSet<QString> open;

    bool available(const QString& window) const override { return !missing.contains(window); }
    bool isOpen(const QString& window) const override { return open.contains(window); }
    QString title(const QString& window) const override { return titles.value(window); }
    void setTitle(const QString& window, const QString& title) override
    {
        // The selectors are read while the entry is built, so a selector written after the title
        // appears only in the later show entry. LunchRptBtn, for example, has 77 here and 10 at
        // its show.
        log << QStringLiteral("title %1=%2 @%3").arg(window, title, selectors());
        titles[window] = title;
        // The title is the first touch of a shared window, and a window made on first use would be
        // created by it, so the name counts as open from here and not just from show.
        open << window;
    }
    void show(const QString& window) override
    {
        log << QStringLiteral("show %1 @%2").arg(window, selectors());
        open << window;
    }
    void hideAll() override { log << QStringLiteral("hideAll"); }
};

// A working window as the program's windows are made: one instance, created on first use, whose
// opening reads the run selector.
class ProbeWindow : public QWidget {
public:
    static ProbeWindow& instance()
    {
        if (!s_instance)
            s_instance = new ProbeWindow;
        return *s_instance;
    }
    static bool exists() { return !s_instance.isNull(); }
    static inline int openings = 0;
    static inline QString transAtOpening;

private:
    ProbeWindow()
    {
        setAttribute(Qt::WA_DeleteOnClose);
        // Counted in the constructor, so bringing an open window forward leaves the number alone
        // and a count of 2 means a second object was built.
        ++openings;
        transAtOpening = app().trans;
    }
    // A QPointer turns null when the window is destroyed, so exists() then answers false and the
    // next instance() builds a fresh window. A plain pointer would dangle after the first close.
    static inline QPointer<ProbeWindow> s_instance;
};

// Pairs the shared main window with a recorder. The recorder is installed by about(); a test that
// calls About::instance() directly gets the windows the main window uses by itself.
class AboutTest : public AppFixture {
protected:
    void SetUp() override
    {
        // The launchers work only while the data is open.
        if (!app().RDB || !app().RDB->isOpen())
            openNewDataFile();
        App& a = app();
        // The launchers in these tests do not write "?" or 77, so either of them in an expected
        // string means that the selector was left alone.
        a.trans = a.Transaction = a.Which = QStringLiteral("?");
        a.WhichWindow = 77;
        a.RebuildMealFlag = a.loadingBackup = a.QEVdeposit = true;
        a.LastReportFlag = false;
        ProbeWindow::openings = 0;
    }
    void TearDown() override
    {
        if (ProbeWindow::exists())
            delete &ProbeWindow::instance();
        // The guard is needed because instance() would create a window just to delete it. The main
        // window must go because it keeps state: a Preferences button once switched off, for
        // example, stays off and would spoil the next test.
        if (About::exists())
            delete &About::instance();
        // The list holds QPointers, so a widget that a test has already deleted reads as null, and
        // deleting null does nothing.
        for (QWidget* w : extra)
            delete w;
    }
    About& about()
    {
        About& w = About::instance();
        // Installing the recorder also makes the main window look again at which windows are
        // available, so a test that changes windows.missing calls about() afterwards.
        w.setWindows(&windows);
        return w;
    }
    QPushButton* button(const QString& name) { return about().findChild<QPushButton*>(name); }

    RecordingWindows windows;
    QList<QPointer<QWidget>> extra;
};

// The rows fix the order of writes and calls. For DepositRptBtn the show entry ends 1|0|1|0 and
// the final state 1|0|0|0, so loadingBackup is cleared before the window is shown and QEVdeposit
// after it. BreakfastRptBtn already has window code 10 at the title, while the lunch and snack
// reports write it between title and show.
TEST_F(AboutTest, EachLauncherWritesItsSelectorsInOrderAroundTheWindowItOpens)
{
    struct Case {
        const char* button;
        QStringList log;  // after "hideAll"
        QString after;
    };
    // Start: trans|Transaction|Which|WhichWindow|RebuildMealFlag|loadingBackup|QEVdeposit|LastReportFlag
    //        ?|?|?|77|1|1|1|0
    const Case cases[] = {
        {"BreakfastBtn",
         {"title Lunch=Breakfast Transactions @B|Breakfast|?|1|1|1|1|0", "show Lunch @B|Breakfast|?|1|1|1|1|0"},
         "B|Breakfast|?|1|1|1|1|0"},
        {"BreakfastRptBtn",
         {"title MealReport=Breakfast Report @?|?|Breakfast Report|10|0|1|1|0",
          "show MealReport @?|?|Breakfast Report|10|0|0|1|0"},
         "?|?|Breakfast Report|10|0|0|1|0"},
        {"LunchBtn",
         {"title Lunch=Lunch Transactions @L|Lunch|?|1|1|1|1|0", "show Lunch @L|Lunch|?|1|1|1|1|0"},
         "L|Lunch|?|1|1|1|1|0"},
        {"LunchRptBtn",
         {"title MealReport=Lunch Report @?|?|Lunch Report|77|0|1|1|0", "show MealReport @?|?|Lunch Report|10|0|0|1|0"},
         "?|?|Lunch Report|10|0|0|1|0"},
        {"DepositBtn", {"show Deposit @D|?|?|8|1|1|1|0"}, "D|?|?|8|1|1|1|0"},
        {"DepositRptBtn", {"show DepositReport @?|?|Deposit|9|1|0|1|0"}, "?|?|Deposit|9|1|0|0|0"},
        {"SnackBtn",
         {"title Lunch=Snack Transactions @S|Snack|?|1|1|1|1|0", "show Lunch @S|Snack|?|1|1|1|1|0"},
         "S|Snack|?|1|1|1|1|0"},
        {"SnackRptBtn",
         {"title MealReport=Snack Report @?|?|Snack Report|77|0|1|1|0", "show MealReport @?|?|Snack Report|10|0|0|1|0"},
         "?|?|Snack Report|10|0|0|1|0"},
        {"AccountManagerBtn", {"show Data @?|?|?|2|1|1|1|0"}, "?|?|?|2|1|1|1|0"},
        {"FamilyManagerBtn", {"show Families @?|?|?|77|1|1|1|0"}, "?|?|?|77|1|1|1|0"},
        {"ListWizardBtn", {"show Lists @?|?|?|12|1|1|1|0"}, "?|?|?|12|1|1|1|0"},
        {"HistoryBtn", {"show History @?|?|?|13|1|1|1|0"}, "?|?|?|13|1|1|1|0"},
        {"SummariesBtn", {"show SummariesWnd @?|?|?|77|1|1|1|0"}, "?|?|?|77|1|1|1|0"},
        {"LastReportMgrBtn", {"show LastReport @?|?|?|77|1|1|1|0"}, "?|?|?|77|1|1|1|0"},
        {"PreferencesBtn", {"show PrefsWnd @?|?|?|5|1|1|1|0"}, "?|?|?|5|1|1|1|0"},
        {"BtnApplicationAlanyze", {"show ApplicationAnalyze @?|?|?|77|1|1|1|0"}, "?|?|?|77|1|1|1|0"},
    };
    // The table has sixteen rows. A launcher added to Launcher::buttons() stops the test here
    // until it gets a row of its own and the number is raised.
    ASSERT_EQ(Launcher::buttons().size(), 16);
    for (const Case& c : cases) {
        SetUp();
        // A new recorder has an empty open set. Without it Lunch would still count as open after
        // BreakfastBtn, and LunchBtn would only bring it forward. The assignment keeps the object
        // in place, so the pointer held by the main window stays valid.
        windows = RecordingWindows();
        QPushButton* b = button(QLatin1String(c.button));
        ASSERT_TRUE(b) << c.button;
        // click() does nothing on a disabled button, so this check tells a button that is off from
        // one that ran and recorded nothing.
        ASSERT_TRUE(b->isEnabled()) << c.button;
        b->click();
        EXPECT_EQ(windows.log, QStringList{QStringLiteral("hideAll")} + c.log) << c.button;
        EXPECT_EQ(selectors(), c.after) << c.button;
    }
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(AboutTest, ListWizardWithControlOpensTheSearchWindow)
{
    ui().control = true;
    about().ListWizardBtn_Action();
    EXPECT_EQ(windows.log, (QStringList{QStringLiteral("hideAll"),
                                        QStringLiteral("show ListWizardSearch @?|?|?|12|1|1|1|0")}));
}

TEST_F(AboutTest, ASharedWindowOpenForAnotherKindIsBroughtForwardUnchanged)
{
    // Written straight into the recorder, so the log starts empty and holds just what the button
    // causes.
    windows.open << QStringLiteral("Lunch");
    windows.titles[QStringLiteral("Lunch")] = QStringLiteral("Breakfast Transactions");
    about().LunchBtn_Action();
    // There is no title entry and the selectors still read ?|?|?|77, which shows that the open
    // window is noticed before anything is written.
    EXPECT_EQ(windows.log, (QStringList{QStringLiteral("hideAll"), QStringLiteral("show Lunch @?|?|?|77|1|1|1|0")}));
    EXPECT_EQ(windows.titles[QStringLiteral("Lunch")], QStringLiteral("Breakfast Transactions"));
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("Breakfast Transactions")));

    // The same kind again only brings it forward: an open window's selectors are never rewritten.
    windows.log.clear();
    about().BreakfastBtn_Action();
    EXPECT_EQ(windows.log, (QStringList{QStringLiteral("hideAll"), QStringLiteral("show Lunch @?|?|?|77|1|1|1|0")}));
    EXPECT_EQ(app().trans, QStringLiteral("?"));
    EXPECT_EQ(ui().messages.size(), 1);

    windows.open << QStringLiteral("MealReport");
    windows.titles[QStringLiteral("MealReport")] = QStringLiteral("Lunch Report");
    about().SnackRptBtn_Action();
    EXPECT_EQ(app().Which, QStringLiteral("?"));
    EXPECT_EQ(ui().messages.size(), 2);
}

TEST_F(AboutTest, DepositReportButtonLeavesAnOpenRunOfOnlinePaymentsAlone)
{
    windows.open << QStringLiteral("DepositReport");
    app().QEVdeposit = true;
    app().Which = QStringLiteral("Deposit");
    app().WhichWindow = 9;
    about().DepositRptBtn_Action();
    EXPECT_TRUE(app().QEVdeposit);
    // The selectors come out as staged above. loadingBackup in particular is still 1, although the
    // same button clears it when it opens the report afresh.
    EXPECT_EQ(windows.log.last(), QStringLiteral("show DepositReport @?|?|Deposit|9|1|1|1|0"));
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("online payments")));

    // An ordinary deposit report that is open comes forward as it is: its posting reads
    // App.loadingBackup, which stays what it was when it opened.
    app().QEVdeposit = false;
    about().DepositRptBtn_Action();
    EXPECT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(app().loadingBackup);

    // A meal report open: the deposit report would overwrite the App.Which it posts by.
    windows.open.remove(QStringLiteral("DepositReport"));
    windows.open << QStringLiteral("MealReport");
    windows.titles[QStringLiteral("MealReport")] = QStringLiteral("Trial Lunch");
    app().Which = QStringLiteral("Trial Lunch");
    about().DepositRptBtn_Action();
    EXPECT_EQ(app().Which, QStringLiteral("Trial Lunch"));
    // The button asked for the deposit report, but the window that stands in its way is the one
    // shown. The 9 is left from the first part of the test and the 0 for QEVdeposit from the
    // second.
    EXPECT_EQ(windows.log.last(), QStringLiteral("show MealReport @?|?|Trial Lunch|9|1|1|0|0"));
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("Trial Lunch window is still open")));
}

TEST_F(AboutTest, WithoutDataALauncherOnlyBeeps)
{
    About& w = about();
    app().RDB->CloseNewData();
    w.DepositBtn->click();
    EXPECT_EQ(ui().beeps, 1);
    // An empty log means that not even hideAll ran: the check for open data comes before the first
    // side effect, so windows on the screen stay where they are.
    EXPECT_TRUE(windows.log.isEmpty());
    EXPECT_EQ(app().WhichWindow, 77);
}

TEST_F(AboutTest, ButtonsWorkOnlyOnceTheirWindowsExist)
{
    // The program's own table: only the launchers of the windows added so far are on.
    About& w = About::instance();
    const QStringList held{QStringLiteral("BreakfastBtn"),    QStringLiteral("BreakfastRptBtn"),
                           QStringLiteral("LunchBtn"),        QStringLiteral("LunchRptBtn"),
                           QStringLiteral("DepositBtn"),      QStringLiteral("DepositRptBtn"),
                           QStringLiteral("SnackBtn"),        QStringLiteral("SnackRptBtn"),
                           QStringLiteral("QEVBtn"),          QStringLiteral("LastReportMgrBtn"),
                           QStringLiteral("SummariesBtn"),    QStringLiteral("AccountManagerBtn"),
                           QStringLiteral("HistoryBtn"), QStringLiteral("PreferencesBtn"),
                           QStringLiteral("BackupBtn"), QStringLiteral("FamilyManagerBtn"),
                           QStringLiteral("ListWizardBtn"), QStringLiteral("BtnApplicationAlanyze")};
    // The comparison works both ways: a button in the list must be on and a button outside it must
    // be off. A launcher that gains its window therefore has to be added to the list.
    for (QPushButton* b : w.launcherButtons())
        EXPECT_EQ(b->isEnabled(), held.contains(b->objectName())) << b->objectName().toStdString();
    EXPECT_TRUE(w.PictureButton1->isEnabled());

    windows.missing = QStringList{QStringLiteral("MealReport"), QStringLiteral("Deposit"),
                                  QStringLiteral("DepositReport"), QStringLiteral("Data"), QStringLiteral("Families"),
                                  QStringLiteral("ListWizardSearch"), QStringLiteral("History"),
                                  QStringLiteral("SummariesWnd"), QStringLiteral("LastReport"),
                                  QStringLiteral("PrefsWnd"), QStringLiteral("ApplicationAnalyze")};
    about();
    QStringList enabled;
    for (QPushButton* b : w.launcherButtons())
        if (b->isEnabled())
            enabled << b->objectName();
    // ListWizardBtn is off although "Lists" is available, because ListWizardSearch, the window it
    // opens with Control, is not. It needs both.
    EXPECT_EQ(enabled, (QStringList{QStringLiteral("BreakfastBtn"), QStringLiteral("LunchBtn"),
                                    QStringLiteral("SnackBtn"), QStringLiteral("BackupBtn")}));
    app().L = 3;
    w.MenuOn();
    EXPECT_FALSE(w.LunchRptBtn->isEnabled()) << "the meal report window does not exist yet";
    w.LunchRptBtn->click();
    // Called directly, past the disabled button, to show that the action itself refuses, and does
    // so before hideAll.
    w.ListWizardBtn_Action();  // "Lists" exists, its search window does not
    EXPECT_TRUE(windows.log.isEmpty());
}

TEST_F(AboutTest, MenuRulesOnTheButtons)
{
    About& w = about();
    App& a = app();
    // The first pass covers both sides of the report rule: the values 1 and 2 leave a report
    // button on, 0 switches it off.
    a.FamilyBalance = false;
    a.L = 1;
    a.B = 0;
    a.S = 0;
    a.D = 2;
    w.MenuOn();
    EXPECT_FALSE(w.FamilyManagerBtn->isEnabled());
    EXPECT_TRUE(w.LunchRptBtn->isEnabled());
    EXPECT_FALSE(w.BreakfastRptBtn->isEnabled());
    EXPECT_FALSE(w.SnackRptBtn->isEnabled());
    EXPECT_TRUE(w.DepositRptBtn->isEnabled());
    EXPECT_TRUE(w.PreferencesBtn->isEnabled());

    a.FamilyBalance = true;
    a.B = a.S = 1;
    a.ActLike = 2;
    w.MenuOn();
    EXPECT_TRUE(w.FamilyManagerBtn->isEnabled());
    EXPECT_TRUE(w.BreakfastRptBtn->isEnabled());
    EXPECT_FALSE(w.PreferencesBtn->isEnabled()) << "secondary station";
    a.ActLike = 0;
    w.MenuOn();
    EXPECT_FALSE(w.PreferencesBtn->isEnabled()) << "never enabled again";

    // The meal and deposit buttons stay on and so do their report buttons, whose values are 1 or 2
    // by now. The office buttons go off.
    a.LunchOnly = QStringLiteral("yes");
    w.MenuOn();
    QStringList enabled;
    for (QPushButton* b : w.launcherButtons())
        if (b->isEnabled())
            enabled << b->objectName();
    EXPECT_EQ(enabled, (QStringList{QStringLiteral("BreakfastBtn"), QStringLiteral("BreakfastRptBtn"),
                                    QStringLiteral("LunchBtn"), QStringLiteral("LunchRptBtn"),
                                    QStringLiteral("DepositBtn"), QStringLiteral("DepositRptBtn"),
                                    QStringLiteral("SnackBtn"), QStringLiteral("SnackRptBtn")}));
    EXPECT_TRUE(w.PictureButton1->isEnabled());
}

TEST_F(AboutTest, PressOnTheSurfaceBringsTheOpenWorkingWindowForward)
{
    About& w = about();
    // Codes that stand for no window to bring forward, including a negative one and one far out of
    // range, must leave the log empty.
    for (qint64 code : {0, 4, 14, -1, 99}) {
        app().WhichWindow = code;
        EXPECT_FALSE(w.Event_MouseDown(10, 10));
        EXPECT_TRUE(windows.log.isEmpty()) << code;
    }
    const std::pair<qint64, QString> shown[] = {{1, QStringLiteral("Lunch")},
                                                {3, QStringLiteral("WndMakeChange")},
                                                {9, QStringLiteral("DepositReport")},
                                                {12, QStringLiteral("Lists")},
                                                {13, QStringLiteral("History")}};
    for (const auto& [code, window] : shown) {
        windows.log.clear();
        app().WhichWindow = code;
        EXPECT_FALSE(w.Event_MouseDown(10, 10));
        ASSERT_EQ(windows.log.size(), 1) << code;
        // The space after the name makes the match exact, so "Deposit" could not pass for
        // "DepositReport". The selectors behind it are not compared, since they change with the
        // code.
        EXPECT_TRUE(windows.log[0].startsWith(QStringLiteral("show ") + window + QLatin1Char(' '))) << code;
    }

    // A real press on the backdrop reaches the window.
    windows.log.clear();
    app().WhichWindow = 10;
    const QPoint p(500, 100);
    // childAt passes over widgets that are transparent to the mouse and gives null where no child
    // lies under the point; the window itself is the target then.
    QWidget* target = w.childAt(p) ? w.childAt(p) : &w;
    EXPECT_NE(target, w.Canvas1) << "the backdrop lets presses through";
    // The event needs the point in the target's own coordinates as well as the global ones. A
    // press that a child widget ignores is passed on to its parent, which is how it can reach the
    // window.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(target->mapFrom(&w, p)), QPointF(w.mapToGlobal(p)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    EXPECT_EQ(windows.log, QStringList{QStringLiteral("show MealReport @?|?|?|10|1|1|1|0")});
}

TEST_F(AboutTest, RealWindowsAreCreatedOnceHiddenAndBroughtBack)
{
    WindowDirectory directory({{QStringLiteral("Lunch"), WindowDirectory::entry<ProbeWindow>()}});
    About& w = About::instance();
    w.setWindows(&directory);
    w.show();
    EXPECT_TRUE(w.LunchBtn->isEnabled());
    EXPECT_FALSE(w.LunchRptBtn->isEnabled());

    w.LunchBtn->click();
    ASSERT_TRUE(ProbeWindow::exists());
    ProbeWindow& till = ProbeWindow::instance();
    // The launcher touches the window twice, for the title and for the show. One opening proves
    // that both reached the same object.
    EXPECT_EQ(ProbeWindow::openings, 1);
    EXPECT_EQ(ProbeWindow::transAtOpening, QStringLiteral("L")) << "selectors are set before the window is touched";
    EXPECT_TRUE(till.isVisible());
    EXPECT_EQ(till.windowTitle(), QStringLiteral("Lunch Transactions"));

    // The directory knows nothing of this widget, so it shows that HideAll covers the
    // application's open windows and not just those the launcher made.
    auto* other = new QWidget;
    extra << other;
    other->show();
    EXPECT_EQ(About::openWindows().size(), 3);
    w.HideAll();
    EXPECT_FALSE(till.isVisible());
    EXPECT_FALSE(other->isVisible());
    EXPECT_TRUE(w.isVisible()) << "the main window is never hidden";
    EXPECT_EQ(About::openWindows().size(), 3) << "hidden windows stay open";
    w.HideAll();  // hiding again changes nothing
    EXPECT_EQ(About::openWindows().size(), 3);

    // Three windows open: using the menus does not run the menu rules.
    const int before = shell().menuOnCalls;
    w.Event_EnableMenuItems();
    EXPECT_EQ(shell().menuOnCalls, before);

    // Code 1 stands for Lunch. It is still set at the last press of this test, which is why that
    // press opens the closed window again.
    app().WhichWindow = 1;
    w.Event_MouseDown(0, 0);
    EXPECT_TRUE(till.isVisible());
    EXPECT_EQ(ProbeWindow::openings, 1) << "an open window is reused, not opened again";

    delete other;
    EXPECT_EQ(About::openWindows().size(), 2);
    w.Event_EnableMenuItems();
    EXPECT_EQ(shell().menuOnCalls, before + 1);

    // A window that was closed opens fresh on the next press.
    till.close();
    // close() only schedules the deletion, and no event loop runs here to carry it out. Without
    // this call the old window would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(ProbeWindow::exists());
    w.Event_MouseDown(0, 0);
    EXPECT_TRUE(ProbeWindow::exists());
    EXPECT_EQ(ProbeWindow::openings, 2);
}

TEST_F(AboutTest, OpeningShowsTheStationModeAndBuild)
{
    for (bool server : {false, true}) {
        app().postgres = server;
        app().Version = QStringLiteral("Build: 2026-12-16");
        // Set to true so that the clearing done by the window's opening can be seen.
        app().LastReportFlag = true;
        About& w = About::instance();
        // The school's lines stay empty until start-up has read a data file's settings.
        for (QLabel* l : {w.Registered, w.schooladdrs, w.csz, w.phone})
            EXPECT_TRUE(l->text().isEmpty()) << l->objectName().toStdString();
        EXPECT_TRUE(w.StaticText3->text().startsWith(QStringLiteral("Built with Qt")));
        EXPECT_FALSE(w.QEVLoadButton->isActive());
        w.show();
        EXPECT_EQ(w.Type->text(), server ? QStringLiteral("Multi-User") : QStringLiteral("Single-User"));
        EXPECT_EQ(w.Version->text(), QStringLiteral("Build: 2026-12-16"));
        EXPECT_TRUE(app().HelloOpen);
        EXPECT_FALSE(app().LastReportFlag);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Cantora 2020"));
        const QMenuBar* bar = w.findChild<QMenuBar*>(QStringLiteral("Menu"));
        ASSERT_TRUE(bar);
        EXPECT_EQ(w.size(), QSize(878, 630 + bar->height())) << "the launcher's own area sits below the menu bar";
        EXPECT_FALSE(w.ULProgress->isVisible());
        // The polling runs from the window's opening: one check a second later, and a poll step
        // every second until the end of start-up sets the polling.
        for (QTimer* t : {w.QEVTimer, w.QEVBtnUpdate, w.QEVLoadButton}) {
            EXPECT_TRUE(t->isActive()) << t->objectName().toStdString();
            EXPECT_EQ(t->interval(), 1000) << t->objectName().toStdString();
        }
        EXPECT_FALSE(w.QEVTimer->isSingleShot());
        EXPECT_FALSE(w.QEVBtnUpdate->isSingleShot());
        EXPECT_TRUE(w.QEVLoadButton->isSingleShot());
        EXPECT_FALSE(w.QEVLoadTimer->isActive());
        // The window is shared, so without this the second round would get the one already opened
        // and the other station mode would not be read.
        delete &w;
    }
}

TEST_F(AboutTest, ClosingEndsTheProgram)
{
    About& w = About::instance();
    w.show();
    app().WhichWindow = 8;
    w.close();
    EXPECT_EQ(app().WhichWindow, 0);
    EXPECT_FALSE(app().HelloOpen);
    EXPECT_EQ(shell().quitRequests, 1);
    EXPECT_TRUE(app().ending());
}

TEST_F(AboutTest, HelpButtonOpensTheManualPage)
{
    About& w = about();
    w.PictureButton1->click();
    EXPECT_EQ(ui().openedUrls, QStringList{ZRM::ManualUrl(QStringLiteral("Cantora 2020"))});
    EXPECT_TRUE(windows.log.isEmpty()) << "it hides nothing";
}

TEST_F(AboutTest, CaptionShowsTheCount)
{
    About& w = about();
    EXPECT_EQ(w.QEVBtn->text(), QStringLiteral("QEV"));
    // The count is put in by hand and the update step called directly, so the test waits for no
    // timer.
    w.polling->QEVCount = 3;
    w.polling->QEVBtnUpdate_Action();
    EXPECT_EQ(w.QEVBtn->text(), QStringLiteral("QEV Deposits: 3"));
}

}  // namespace
