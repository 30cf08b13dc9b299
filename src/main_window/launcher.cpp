/*
 * Turns a launcher button's name, or the window code in App.WhichWindow, into an open working
 * window. press() looks the button up in a fixed table, hides the other windows and hands the
 * button's steps to runOpening(), which repeats them when a lost server cut the window's opening.
 * The steps of the till and of the reports ask busy() first, then write the run selectors in App
 * and show the window through LauncherWindows. The selectors are shared state that an open window
 * may still be reading, so they are written after busy() has let the step through.
 */
#include "main_window/launcher.h"

#include "app/app.h"

#include <QHash>

namespace Launcher {

namespace {

const QString Lunch = QStringLiteral("Lunch");
const QString MealReport = QStringLiteral("MealReport");
const QString DepositReport = QStringLiteral("DepositReport");

// Which is written before setTitle(), because that call creates the window and runs its whole
// opening, which reads the selectors. With titleBeforeCode the opening still sees the previous
// WhichWindow; without it, the opening sees 10.
void mealReportSteps(LauncherWindows& w, const QString& which, bool titleBeforeCode)
{
    if (busy(w, MealReport, which))
        return;
    App& a = app();
    a.RebuildMealFlag = false;
    a.Which = which;
    if (titleBeforeCode) {
        w.setTitle(MealReport, a.Which);
        a.WhichWindow = 10;
    } else {
        a.WhichWindow = 10;
        w.setTitle(MealReport, a.Which);
    }
    a.loadingBackup = false;
    w.show(MealReport);
}

// The early return also leaves QEVdeposit as it is while a deposit report is open; openKind()
// needs it to tell a run of online payments from other deposit reports. The flag is cleared last,
// after show() has created the window.
void depositReportSteps(LauncherWindows& w)
{
    if (busy(w, DepositReport, QStringLiteral("Deposit")))
        return;
    App& a = app();
    a.Which = QStringLiteral("Deposit");
    a.WhichWindow = 9;
    a.loadingBackup = false;
    w.show(DepositReport);
    a.QEVdeposit = false;
}

// For windows that need no selector but the code. A code of 0 leaves WhichWindow at its former
// value, so a press on the main window's surface still refers to the window recorded before.
void simple(LauncherWindows& w, const QString& window, qint64 code)
{
    if (code > 0)
        app().WhichWindow = code;
    w.show(window);
}

}  // namespace

// The table is built once and never changed, so the pointers that find() returns into it stay
// valid. The names of the windows must match those that LauncherWindows knows, or available()
// keeps the button off.
const QVector<Button>& buttons()
{
    static const QVector<Button> all = {
        {QStringLiteral("BreakfastBtn"), {Lunch},
         [](LauncherWindows& w) { openTill(w, TillKind::of(QStringLiteral("B"))); }},
        {QStringLiteral("BreakfastRptBtn"), {MealReport},
         [](LauncherWindows& w) { mealReportSteps(w, QStringLiteral("Breakfast Report"), false); }},
        {QStringLiteral("LunchBtn"), {Lunch},
         [](LauncherWindows& w) { openTill(w, TillKind::of(QStringLiteral("L"))); }},
        {QStringLiteral("LunchRptBtn"), {MealReport},
         [](LauncherWindows& w) { mealReportSteps(w, QStringLiteral("Lunch Report"), true); }},
        {QStringLiteral("DepositBtn"), {QStringLiteral("Deposit")},
         [](LauncherWindows& w) {
             // The empty kind means that an open Deposit window is brought forward without a
             // message, with trans and WhichWindow left as they are.
             if (busy(w, QStringLiteral("Deposit"), QString()))
                 return;
             app().WhichWindow = 8;
             app().trans = QStringLiteral("D");
             w.show(QStringLiteral("Deposit"));
         }},
        {QStringLiteral("DepositRptBtn"), {DepositReport}, [](LauncherWindows& w) { depositReportSteps(w); }},
        {QStringLiteral("SnackBtn"), {Lunch},
         [](LauncherWindows& w) { openTill(w, TillKind::of(QStringLiteral("S"))); }},
        {QStringLiteral("SnackRptBtn"), {MealReport},
         [](LauncherWindows& w) { mealReportSteps(w, QStringLiteral("Snack Report"), true); }},
        {QStringLiteral("AccountManagerBtn"), {QStringLiteral("Data")},
         [](LauncherWindows& w) { simple(w, QStringLiteral("Data"), 2); }},
        {QStringLiteral("FamilyManagerBtn"), {QStringLiteral("Families")},
         [](LauncherWindows& w) { simple(w, QStringLiteral("Families"), 0); }},
        {QStringLiteral("ListWizardBtn"), {QStringLiteral("Lists"), QStringLiteral("ListWizardSearch")},
         [](LauncherWindows& w) {
             app().WhichWindow = 12;
             // Which of the two windows opens is decided at the press by the Ctrl key, which is
             // why the button lists both and works when both are available.
             w.show(app().ui().controlDown() ? QStringLiteral("ListWizardSearch") : QStringLiteral("Lists"));
         }},
        {QStringLiteral("HistoryBtn"), {QStringLiteral("History")},
         [](LauncherWindows& w) { simple(w, QStringLiteral("History"), 13); }},
        {QStringLiteral("SummariesBtn"), {QStringLiteral("SummariesWnd")},
         [](LauncherWindows& w) { simple(w, QStringLiteral("SummariesWnd"), 0); }},
        {QStringLiteral("LastReportMgrBtn"), {QStringLiteral("LastReport")},
         [](LauncherWindows& w) {
             // The reprint flag is set by a reprint as it starts, never by opening the window: left
             // set, it would put an old report's date on the next report printed.
             app().LastReportFlag = false;
             w.show(QStringLiteral("LastReport"));
         }},
        {QStringLiteral("PreferencesBtn"), {QStringLiteral("PrefsWnd")},
         [](LauncherWindows& w) { simple(w, QStringLiteral("PrefsWnd"), 5); }},
        {QStringLiteral("BtnApplicationAlanyze"), {QStringLiteral("ApplicationAnalyze")},
         [](LauncherWindows& w) { simple(w, QStringLiteral("ApplicationAnalyze"), 0); }},
    };
    return all;
}

// The steps run three times at most: once at first, then again for the rounds 0 and 1. If the
// opening is cut a third time, round 2 shows the message and gives up. Repeating the steps from
// the start is possible because the cut window is gone by then, so busy() does not find it open,
// and the selectors are written afresh.
void runOpening(LauncherWindows& windows, const std::function<void(LauncherWindows&)>& steps)
{
    // Left by a window opened outside these steps: nothing of theirs.
    windows.openAgain();
    steps(windows);
    for (int again = 0;; ++again) {
        const QString title = windows.openAgain();
        if (title.isEmpty())
            return;
        if (again == 2) {
            app().ui().message(QStringLiteral("The ") + title +
                               QStringLiteral(" window closed: the connection to the server was lost again and again "
                                              "while it opened. Open it again."));
            return;
        }
        steps(windows);
    }
}

const Button* find(const QString& name)
{
    for (const Button& b : buttons())
        if (b.name == name)
            return &b;
    return nullptr;
}

bool available(const Button& button, const LauncherWindows& windows)
{
    for (const QString& w : button.windows)
        if (!windows.available(w))
            return false;
    return true;
}

// An unknown name or a missing window returns before hideAll(), so the windows on screen stay as
// they were. Hidden windows still count as open, so busy() finds them from within the steps.
bool press(const QString& name, LauncherWindows& windows)
{
    const Button* b = find(name);
    if (!b || !available(*b, windows))
        return false;
    windows.hideAll();
    runOpening(windows, b->steps);
    return true;
}

namespace {

// The kind an open window serves, in the terms a button or command asks for it: the till and the
// meal report by their titles, the deposit report by App.Which (which stays its own while it is
// open) or its run of online payments.
QString openKind(LauncherWindows& w, const QString& window)
{
    if (window == DepositReport) {
        const App& a = app();
        return a.QEVdeposit ? QStringLiteral("online payments") : a.Which;
    }
    return w.title(window);
}

QString describe(const QString& window, const QString& kind)
{
    if (window == DepositReport)
        return kind == QLatin1String("online payments")
                   ? QStringLiteral("The deposit report holds a run of online payments")
                   : (kind == QLatin1String("Trial") ? QStringLiteral("The Trial Deposit window is still open")
                                                     : QStringLiteral("The Deposit Report window is still open"));
    return QStringLiteral("The ") + kind + QStringLiteral(" window is still open");
}

}  // namespace

// The kind is checked before busy() uses its title. `more` runs ahead of the till's creation so
// that the opening can read what it writes.
bool openTill(LauncherWindows& w, const TillKind& kind, const std::function<void()>& more)
{
    if (!kind.isValid() || busy(w, Lunch, kind.title))
        return false;
    App& a = app();
    a.trans = kind.letter;
    a.Transaction = kind.meal;
    a.WhichWindow = 1;
    if (more)
        more();
    w.openTill(kind);
    w.show(Lunch);
    return true;
}

// The window asked for is looked at first, then the other one that shares its selectors. For
// example, a press for the deposit report while the meal report titled "Lunch Report" is open says
// "The Lunch Report window is still open. Finish and close it before opening a deposit report."
// and brings the meal report forward.
bool busy(LauncherWindows& w, const QString& window, const QString& wanted)
{
    // The windows that read App.Which and App.loadingBackup while they post.
    static const QStringList sharingWhich{MealReport, DepositReport};
    QString open;
    if (w.isOpen(window))
        open = window;
    else if (sharingWhich.contains(window))
        for (const QString& other : sharingWhich)
            if (other != window && w.isOpen(other))
                open = other;
    if (open.isEmpty())
        return false;
    const QString kind = openKind(w, open);
    // No message is needed when the same window is open for the same kind, or when the caller
    // named no kind; it simply comes forward.
    if (open != window || (!wanted.isEmpty() && kind != wanted)) {
        QString what = wanted;
        if (window == DepositReport)
            what = wanted == QLatin1String("Trial") ? QStringLiteral("a trial deposit report")
                                                    : QStringLiteral("a deposit report");
        app().ui().message(describe(open, kind) + QStringLiteral(". Finish and close it before opening ") + what +
                           QLatin1Char('.'));
    }
    w.show(open);
    return true;
}

// The codes must agree with those the steps write into WhichWindow. A code without an entry, such
// as 4, gives an empty string.
QString windowOfCode(qint64 code)
{
    static const QHash<qint64, QString> table = {
        {1, QStringLiteral("Lunch")},         {2, QStringLiteral("Data")},
        {3, QStringLiteral("WndMakeChange")}, {5, QStringLiteral("PrefsWnd")},
        {6, QStringLiteral("Answer")},        {7, QStringLiteral("Ask")},
        {8, QStringLiteral("Deposit")},       {9, QStringLiteral("DepositReport")},
        {10, QStringLiteral("MealReport")},   {11, QStringLiteral("Progress")},
        {12, QStringLiteral("Lists")},        {13, QStringLiteral("History")},
    };
    return table.value(code);
}

// Unlike press(), this hides nothing and writes no selectors: a window created here opens with
// whatever App holds at that moment. WindowDirectory has no entry for the windows of codes 3, 6, 7
// and 11, so with it those codes give false.
bool bringForward(LauncherWindows& windows)
{
    const QString window = windowOfCode(app().WhichWindow);
    if (window.isEmpty() || !windows.available(window))
        return false;
    runOpening(windows, [&window](LauncherWindows& w) { w.show(window); });
    return true;
}

}  // namespace Launcher
