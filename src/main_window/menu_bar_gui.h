#pragma once

#include "main_window/menu_rules.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

class LauncherWindows;
class QAction;
class QMenu;
class QMenuBar;

// The program's one menu bar: File, Edit, Data Entry, Reports and Utilities with every entry of
// the menu table. The menus and their entries exist once; each window that shows a bar shows
// these same menus, so an entry switched off or hidden is so in every window. Entry shortcuts
// (Ctrl + a key) work whichever program window is in front.
//
// Choosing an entry runs the command of its item name (main_window/menu_commands). Before a menu
// opens, and whenever the state changes (a working window opens, closes or comes to the front, the
// pending counts change), the enabling rules set every entry and the main window's launcher
// buttons.
class Menu : public QObject {
public:
    // A window property: a working window that carries it true keeps the commands that must wait
    // (App.menuOff's list) off whenever it is in front.
    static constexpr const char* KeepsCommandsOff = "keepsCommandsOff";

    // The one bar; made on first use and kept until the program ends.
    static Menu& instance();

    // Shows the bar at the top of a window; the window's own controls move down to make room.
    QMenuBar* installOn(QWidget* window);

    // An entry or a menu by its item name; null when the bar has none of that name.
    QAction* entry(const QString& name) const;
    QMenu* menu(const QString& name) const;

    // The working windows the commands open: the main window's (the program's own unless a test
    // gave others).
    LauncherWindows& windows();

    // Runs the entry's command, as choosing it does. False when nothing ran.
    bool choose(const QString& name);

    // The refresh before the menus are used. The Control key counts only as the menus open, so
    // holding Ctrl for a shortcut never unlocks the maintenance utilities; what a menu's opening
    // found holds while that menu stays open, whatever refreshes its popup sets off (the focus
    // moving to it, a key held on it, the window system telling late which window came in front).
    void refresh(bool menuOpening = false);
    // The application's enabling operations.
    void MenuOn();
    void menuOff();
    void MenuOnMaster();

    // What the rules read now: the windows open at this moment (a window whose close is under way
    // no longer counts), the one in front.
    MenuInputs inputs(bool menuOpening) const;
    // Whether the entry's command can be carried out here and now (its windows exist; for the
    // Edit entries, the focused text control can do it).
    bool canCarryOut(const QString& name) const;

private:
    Menu();
    void build();
    // The rules run now over every entry; a refresh still waiting stays due.
    void updateEntries(bool menuOpening);
    void apply(const QHash<QString, MenuRules::EntryState>& states);
    void switchOff();
    void scheduleRefresh();
    void editCommand(const QString& name);
    // Once the main window is all that shows, the working windows the launcher hid come back.
    void showHiddenWindows();
    // Whether one of these menus is open on the screen now.
    bool aMenuIsOpen() const;
    // A menu about to open: the window in front is the one whose bar it drops from.
    void opening(QMenu* menu);
    // While a menu opens or is open, the window whose bar it dropped from; null otherwise, or when
    // it dropped from no bar.
    QWidget* barFront() const;

    QHash<QString, QAction*> m_entries;
    QHash<QString, QMenu*> m_menus;
    QSet<QString> m_hidden;
    bool m_refreshPending = false;
    // The Control key as the open menu found it at its opening.
    bool m_controlAtOpening = false;
    // The window in front as the open menu found it at its opening: the window of the bar it was
    // opened from (null when it opened from no bar).
    QPointer<QWidget> m_frontAtOpening;
    bool m_opening = false;
    // The bars shown, one a window.
    QList<QPointer<QMenuBar>> m_bars;
    // Windows whose close is being handled now; they leave the count at once, and a refused close
    // brings them back at the next turn of the event loop.
    QList<QPointer<QObject>> m_closing;
    // The working window last in front: from the main window's bar the Edit commands act on its
    // focused field, as its user left it there.
    QPointer<QWidget> m_workingFront;
    void noteFront();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
