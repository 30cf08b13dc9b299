#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// Which menu entries and launcher buttons the user can use, from the pending counts, the station's
// role, the school's settings, the open windows and the Control key. Plain data in, plain data out,
// so that every state can be tried without windows.

// Everything the rules read, taken at the moment they run.
struct MenuInputs {
    enum class Front { None, Main, Working };

    qint64 L = 0, B = 0, S = 0, D = 0;  // pending lunch, breakfast, snack, deposit entries
    QString Ririr;                      // "yes" (any letter case) when the school uses the parent web service
    QString LunchOnly;                  // "yes" (any letter case) on a meal-entry-only station
    bool FamilyBalance = false;
    qint64 ActLike = 0;                 // above 0: a secondary station
    bool master = false;
    bool DistDep = false;
    bool DistMealRept = false;
    bool HelloOpen = false;             // the main window is open
    int openWindows = 0;                // the main window included
    Front front = Front::None;          // the window in front
    bool frontKeepsCommandsOff = false; // the working window in front keeps App.menuOff's commands off
    bool controlHeld = false;

    // The application object's part; the windows, the front and the Control key are the caller's.
    static MenuInputs fromApp();
};

// What one run of the rules does: the entries and buttons it switches on (true) or off (false).
// Names it leaves alone are absent. Hidden entries stay hidden for the rest of the run.
struct MenuSwitches {
    QHash<QString, bool> items;
    QHash<QString, bool> buttons;
    QStringList hidden;

    void item(const QString& name, bool on) { items.insert(name, on); }
    void button(const QString& name, bool on) { buttons.insert(name, on); }
    void hide(const QString& name)
    {
        if (!hidden.contains(name))
            hidden << name;
    }
};

namespace MenuRules {

// The counts, web service, family, settings and meal-entry-only rules; hands over to MenuOnMaster
// once, after the report buttons are set.
void MenuOn(const MenuInputs& in, MenuSwitches& out);
// The station-role rules, and on the master station the Control-key utilities while Control is
// held. lunchRptOn / breakfastRptOn: whether the two report buttons are enabled.
void MenuOnMaster(const MenuInputs& in, bool lunchRptOn, bool breakfastRptOn, MenuSwitches& out);
void MenuCTRLkeyON(const MenuInputs& in, bool lunchRptOn, bool breakfastRptOn, MenuSwitches& out);
// The commands that must not be used while a working window is open.
void menuOff(MenuSwitches& out);
// The refresh before the menus are used: the application's enabling event, then the main
// window's own when it is in front. Runs MenuOn where they say.
void Event_EnableMenuItems(const MenuInputs& in, MenuSwitches& out);
// Whether a refresh with these inputs runs MenuOn.
bool refreshRunsMenuOn(const MenuInputs& in);

// The Edit entries that the focused text control carries out.
bool isStandardEdit(const QString& name);

struct EntryState {
    bool enabled = false;
    bool visible = true;
};

// Every entry of the bar after a refresh: its default from the auto-enable flag, then the
// refresh's switches; nothing is enabled that cannot be carried out (a window that this program
// does not have yet, a text command without a focused text control). `hidden` keeps what the
// station-role rules hid and grows with them.
QHash<QString, EntryState> refresh(const MenuInputs& in, const std::function<bool(const QString&)>& canCarryOut,
                                   QSet<QString>& hidden);
// The same for switches given by the caller (MenuOn or menuOff run on their own), on top of the
// states given.
void apply(const MenuSwitches& switches, const std::function<bool(const QString&)>& canCarryOut,
           QHash<QString, EntryState>& states, QSet<QString>& hidden);

}  // namespace MenuRules
