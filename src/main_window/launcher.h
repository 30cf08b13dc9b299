#pragma once

#include "till/till_kind.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// The working windows as the main window's launcher sees them: each one has a single instance,
// reached by the window's name ("Lunch", "MealReport", "Deposit", ...).
class LauncherWindows {
public:
    virtual ~LauncherWindows() = default;

    // True when this program has the window.
    virtual bool available(const QString& window) const = 0;
    // True while the window's instance exists (shown or hidden).
    virtual bool isOpen(const QString& window) const = 0;
    virtual QString title(const QString& window) const = 0;
    // Sets the window's title. The first reference to a window creates it, and its opening runs
    // to its end before this returns.
    virtual void setTitle(const QString& window, const QString& title) = 0;
    // Shows the window and brings it to the front, creating it first when none is open.
    virtual void show(const QString& window) = 0;
    // Hides every open window but the main window; hidden windows stay open.
    virtual void hideAll() = 0;
    // Makes one control of an open window visible (the meal report's rebuild button).
    virtual void showControl(const QString& window, const QString& control) {}
    // Creates the till ("Lunch") for a meal kind when none is open, the kind fixed before any of
    // its opening runs, and gives it the kind's title.
    virtual void openTill(const TillKind& kind) { setTitle(QStringLiteral("Lunch"), kind.title); }
    // After a step that opened a window: the title of a window whose opening a lost server cut
    // while the connection came back (a Retry on the notice). The window is gone, and the step runs
    // once more to open it whole. Empty when there is none; asking forgets it.
    virtual QString openAgain() { return {}; }
};

// What the main window's launcher buttons do: each writes the run selectors of App that tell its
// window what to do, in a fixed order around the first touch of the window (whose opening reads
// them), records the open window in App.WhichWindow and shows the window.
namespace Launcher {

struct Button {
    QString name;          // the button's control name
    QStringList windows;   // the windows it may open; the button works once all of them exist
    std::function<void(LauncherWindows&)> steps;  // everything after HideAll
};

// Runs the steps of a button or command that opens a window, once more when a lost server cut the
// window's opening and the connection came back; a window cut so again and again closes, saying so.
void runOpening(LauncherWindows& windows, const std::function<void(LauncherWindows&)>& steps);

// The sixteen launcher buttons, top to bottom.
const QVector<Button>& buttons();
const Button* find(const QString& name);

// True when every window the button opens exists in this program.
bool available(const Button& button, const LauncherWindows& windows);

// Runs the button's press: HideAll, then its steps. A button whose windows do not exist yet does
// nothing. When the one window a button shares with its neighbours is open for another kind (the
// till for another meal, the meal report for another report, the deposit report with a run of
// online payments), the press says so and brings that window forward unchanged.
// False when nothing was opened.
bool press(const QString& name, LauncherWindows& windows);

// Guards the run selectors of an open window. Before a button or menu command writes the selectors
// of `window` for `wanted` (the title or kind it would open it with; empty when the window has
// only one): when that window is open, or another window is open that reads the same selectors
// while it posts (the meal report and the deposit report share App.Which and App.loadingBackup),
// the open window is brought forward unchanged and nothing is written. A message says so when the
// open window serves something else. True when the caller must stop.
bool busy(LauncherWindows& windows, const QString& window, const QString& wanted);

// The till for a meal kind, from a launcher button or a menu command: unless busy() stops it,
// every run selector of the till (App.trans, App.Transaction, App.WhichWindow, then what `more`
// writes) is written first, then the till is created for the kind and shown. False when it was
// not opened.
bool openTill(LauncherWindows& windows, const TillKind& kind, const std::function<void()>& more = {});

// The working window that App.WhichWindow names (empty for 0 and codes outside the table).
QString windowOfCode(qint64 code);

// A press on the main window's surface: brings the window that App.WhichWindow names to the
// front, creating it when none is open. False when the code names no window.
bool bringForward(LauncherWindows& windows);

}  // namespace Launcher
