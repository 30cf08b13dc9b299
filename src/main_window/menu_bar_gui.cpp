#include "main_window/menu_bar_gui.h"

#include "app/app.h"
#include "main_window/about_window.h"
#include "main_window/launcher_windows_gui.h"
#include "main_window/menu_commands.h"
#include "main_window/menu_items.h"
#include "store/vrn.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace {

// The menus outlive every window that shows them; they go with the process, never before the
// application object (a widget deleted after it would crash the exit).
Menu* g_menu = nullptr;

WindowDirectory& menuBarProgramWindows()
{
    static WindowDirectory directory;
    return directory;
}

// The focused text control, when there is one: the one of the given window, or else the one that
// has the keyboard now.
struct TextControl {
    QLineEdit* line = nullptr;
    QTextEdit* text = nullptr;
    QPlainTextEdit* plain = nullptr;

    static TextControl focused(const QWidget* window = nullptr)
    {
        TextControl c;
        QWidget* f = window ? window->focusWidget() : QApplication::focusWidget();
        c.line = qobject_cast<QLineEdit*>(f);
        c.text = qobject_cast<QTextEdit*>(f);
        c.plain = qobject_cast<QPlainTextEdit*>(f);
        return c;
    }
    bool any() const { return line || text || plain; }
    bool readOnly() const
    {
        return line ? line->isReadOnly() : text ? text->isReadOnly() : plain ? plain->isReadOnly() : true;
    }
    bool selection() const
    {
        return line ? line->hasSelectedText()
                    : text ? text->textCursor().hasSelection() : plain ? plain->textCursor().hasSelection() : false;
    }
    bool undo() const
    {
        return line ? line->isUndoAvailable()
                    : text ? text->document()->isUndoAvailable() : plain ? plain->document()->isUndoAvailable() : false;
    }

    // What the Edit commands act on with `front` in front (null: the window active now). The main
    // window has no text field: there they act on the focused field of the working window that was
    // in front before it, which keeps its focus and selection while it waits behind.
    static TextControl target(const QWidget* front, const QWidget* workingFront)
    {
        TextControl c = focused(front);
        if (c.any())
            return c;
        const QWidget* window = front ? front : QApplication::activeWindow();
        if (window && About::exists() && window == &About::instance() && workingFront && workingFront->isVisible())
            return focused(workingFront);
        return c;
    }
};

}  // namespace

Menu& Menu::instance()
{
    if (!g_menu)
        g_menu = new Menu;
    return *g_menu;
}

Menu::Menu()
{
    build();
    // Which window is in front and which control has the focus change what can be used. A window
    // can come to the front with no control taking the focus (the main window's buttons take
    // none), so the front is watched apart from the focus.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        noteFront();
        scheduleRefresh();
    });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
        noteFront();
        scheduleRefresh();
    });
    // Closing windows are watched so that a window's own closing steps (which hand the commands
    // back) already see it gone.
    qApp->installEventFilter(this);
}

void Menu::noteFront()
{
    // A working window, not a question or message box over it, nor a popup.
    QWidget* front = QApplication::activeWindow();
    if (front && front->windowType() == Qt::Window && !(About::exists() && front == &About::instance()))
        m_workingFront = front;
}

bool Menu::eventFilter(QObject* watched, QEvent* event)
{
    // A shortcut finds the entries as they are when its key arrives: they are brought up to date
    // first, as a menu's opening does, so that a shortcut works exactly when its entry would. Every
    // entry's shortcut holds Ctrl; other keys (a scanner's digits at the till) cost nothing.
    if (event->type() == QEvent::ShortcutOverride &&
        (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier))
        updateEntries(false);
    // A window shown again by any way (not only by its launcher button) is no longer one the
    // launcher hid: should it later hide itself, it is not counted as open any more.
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
        watched->setProperty(About::HiddenByLauncher, false);
    if (event->type() == QEvent::Close && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
        m_closing.append(watched);
        QTimer::singleShot(0, this, [this, w = QPointer<QObject>(watched)] {
            m_closing.removeAll(w);
            m_closing.removeAll(nullptr);
            scheduleRefresh();
        });
    }
    return QObject::eventFilter(watched, event);
}

void Menu::build()
{
    for (const QString& name : MenuItems::menus()) {
        const MenuItems::Item* item = MenuItems::find(name);
        auto* m = new QMenu(item->caption);
        m->setObjectName(name);
        QAction* own = m->menuAction();
        own->setObjectName(name);
        // A caption-less menu has nothing to show.
        own->setVisible(!item->caption.isEmpty());
        connect(m, &QMenu::aboutToShow, this, [this, m] { opening(m); });
        m_menus.insert(name, m);
        m_entries.insert(name, own);
        for (const MenuItems::Item* e : MenuItems::entries(name)) {
            auto* action = new QAction(e->caption == QLatin1String("-") ? QString() : e->caption, m);
            action->setObjectName(e->name);
            action->setMenuRole(QAction::NoRole);  // everything stays in the menu it was put in
            if (e->kind == MenuItems::Kind::Separator) {
                action->setSeparator(true);
            } else {
                if (!e->key.isNull()) {
                    action->setShortcut(QKeySequence(MenuItems::shortcutText(*e)));
                    action->setShortcutContext(Qt::ApplicationShortcut);
                }
                // A caption-less entry shows as nothing at all.
                if (e->caption.isEmpty())
                    action->setVisible(false);
                connect(action, &QAction::triggered, this, [this, n = e->name] { choose(n); });
            }
            action->setEnabled(false);
            m->addAction(action);
            m_entries.insert(e->name, action);
        }
    }
}

QMenuBar* Menu::installOn(QWidget* window)
{
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("Menu"));
    bar->setNativeMenuBar(false);
    for (const QString& name : MenuItems::menus())
        bar->addMenu(m_menus.value(name));
    const int h = bar->sizeHint().height();
    for (QObject* child : window->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w != bar && !w->isWindow())
            w->move(w->x(), w->y() + h);
    }
    if (window->minimumSize() == window->maximumSize())
        window->setFixedSize(window->width(), window->height() + h);
    else
        window->resize(window->width(), window->height() + h);
    bar->setGeometry(0, 0, window->width(), h);
    bar->show();
    m_bars.removeAll(nullptr);
    m_bars.append(bar);
    scheduleRefresh();
    return bar;
}

QAction* Menu::entry(const QString& name) const
{
    return m_entries.value(name);
}

QMenu* Menu::menu(const QString& name) const
{
    return m_menus.value(name);
}

LauncherWindows& Menu::windows()
{
    return About::exists() ? About::instance().windows() : menuBarProgramWindows();
}

bool Menu::canCarryOut(const QString& name) const
{
    const MenuItems::Item* item = MenuItems::find(name);
    if (!item)
        return false;
    if (item->kind == MenuItems::Kind::Quit)
        return true;
    if (MenuRules::isStandardEdit(name)) {
        const TextControl c = TextControl::target(barFront(), m_workingFront);
        if (!c.any())
            return false;
        if (name == QLatin1String("EditUndo"))
            return !c.readOnly() && c.undo();
        if (name == QLatin1String("EditCopy"))
            return c.selection();
        if (name == QLatin1String("EditPaste"))
            return !c.readOnly();
        return !c.readOnly() && c.selection();  // Cut, Clear
    }
    // A command that works on the data is shown disabled while none is open, rather than only
    // beeping when chosen.
    if (const MenuCommands::Command* c = MenuCommands::find(name); c && c->needsData) {
        const App& a = app();
        if (!a.RDB || !a.RDB->isOpen())
            return false;
    }
    return MenuCommands::available(name, const_cast<Menu*>(this)->windows());
}

MenuInputs Menu::inputs(bool menuOpening) const
{
    MenuInputs in = MenuInputs::fromApp();
    QList<QWidget*> open = About::openWindows();
    open.removeIf([this](QWidget* w) { return m_closing.contains(w); });
    in.openWindows = static_cast<int>(open.size());
    // While a menu is open (and as it opens) the window in front is the one whose bar it was opened
    // from: a click on a window's bar brings that window to the front, and the window system may
    // tell so only after the popup has opened, which the application leaves unheard while a popup
    // is open.
    QWidget* front = barFront() ? barFront() : QApplication::activeWindow();
    if (front && About::exists() && front == &About::instance())
        in.front = MenuInputs::Front::Main;
    else if (front && open.contains(front))
        in.front = MenuInputs::Front::Working;
    in.frontKeepsCommandsOff = in.front == MenuInputs::Front::Working && front->property(KeepsCommandsOff).toBool();
    in.controlHeld = menuOpening ? app().ui().controlDown() : aMenuIsOpen() && m_controlAtOpening;
    return in;
}

void Menu::apply(const QHash<QString, MenuRules::EntryState>& states)
{
    for (auto it = states.constBegin(); it != states.constEnd(); ++it) {
        QAction* action = m_entries.value(it.key());
        if (!action || action->isSeparator())
            continue;
        action->setEnabled(it->enabled);
        const MenuItems::Item* item = MenuItems::find(it.key());
        const bool shown = item && !item->caption.isEmpty();
        action->setVisible(shown && it->visible);
    }
}

void Menu::opening(QMenu* menu)
{
    m_frontAtOpening = nullptr;
    m_bars.removeAll(nullptr);
    for (const QPointer<QMenuBar>& bar : std::as_const(m_bars))
        if (bar->isVisible() && bar->activeAction() == menu->menuAction())
            m_frontAtOpening = bar->window();
    m_opening = true;
    refresh(true);
    m_opening = false;
}

QWidget* Menu::barFront() const
{
    return m_opening || aMenuIsOpen() ? m_frontAtOpening.data() : nullptr;
}

void Menu::refresh(bool menuOpening)
{
    m_refreshPending = false;
    updateEntries(menuOpening);
}

bool Menu::aMenuIsOpen() const
{
    for (const QMenu* m : m_menus)
        if (m->isVisible())
            return true;
    return false;
}

void Menu::updateEntries(bool menuOpening)
{
    if (!appExists())
        return;
    // An open popup takes the focus, and a key pressed on it with Ctrl still down brings the
    // entries up to date: neither is a new opening, so the Control key as the menu opened holds.
    if (menuOpening)
        m_controlAtOpening = app().ui().controlDown();
    apply(MenuRules::refresh(inputs(menuOpening), [this](const QString& n) { return canCarryOut(n); }, m_hidden));
}

void Menu::switchOff()
{
    MenuSwitches switches;
    MenuRules::menuOff(switches);
    QHash<QString, MenuRules::EntryState> states;
    for (auto it = switches.items.constBegin(); it != switches.items.constEnd(); ++it)
        states.insert(it.key(), {false, !m_hidden.contains(it.key())});
    apply(states);
}

void Menu::scheduleRefresh()
{
    // Windows open, close and change places in bursts; one refresh after the burst will do.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        if (!m_refreshPending)
            return;
        showHiddenWindows();
        refresh();
    });
}

void Menu::showHiddenWindows()
{
    // A window the launcher hid is still open, with its work and its hold on the menus: the
    // commands that must wait stay off while it exists. Left hidden with nothing else on the
    // screen, it would keep the menus grey for no reason anyone can see; it comes back instead.
    if (!appExists() || !About::exists() || !About::instance().isVisible())
        return;
    QList<QWidget*> hidden;
    for (QWidget* w : About::openWindows()) {
        if (w == &About::instance() || m_closing.contains(w))
            continue;
        if (w->isVisible())
            return;
        hidden << w;
    }
    for (QWidget* w : std::as_const(hidden)) {
        w->setProperty(About::HiddenByLauncher, false);
        w->show();
    }
    if (!hidden.isEmpty()) {
        hidden.last()->raise();
        hidden.last()->activateWindow();
    }
}

void Menu::MenuOn()
{
    if (About::exists())
        About::instance().MenuOn();
    refresh();
    // A window that is closing still counts as open; look again once it is gone.
    scheduleRefresh();
}

void Menu::menuOff()
{
    // Off until the next refresh works the state out again from the windows open then; nothing
    // is remembered of which window asked.
    refresh();
    switchOff();
}

void Menu::MenuOnMaster()
{
    const MenuInputs in = inputs(true);
    const bool lunch = About::exists() && About::instance().LunchRptBtn->isEnabled();
    const bool breakfast = About::exists() && About::instance().BreakfastRptBtn->isEnabled();
    MenuSwitches switches;
    MenuRules::MenuOnMaster(in, lunch, breakfast, switches);
    QHash<QString, MenuRules::EntryState> states;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        states.insert(it.key(), {it.value()->isEnabled(), true});
    MenuRules::apply(switches, [this](const QString& n) { return canCarryOut(n); }, states, m_hidden);
    apply(states);
}

bool Menu::choose(const QString& name)
{
    const MenuItems::Item* item = MenuItems::find(name);
    if (!item)
        return false;
    if (item->kind == MenuItems::Kind::Quit) {
        // Closing the main window ends the program, after the working windows have closed.
        if (About::exists())
            About::instance().close();
        else
            app().quit();
        return true;
    }
    if (MenuRules::isStandardEdit(name)) {
        editCommand(name);
        return true;
    }
    return MenuCommands::run(name, windows());
}

void Menu::editCommand(const QString& name)
{
    const TextControl c = TextControl::target(nullptr, m_workingFront);
    const char* slot = nullptr;
    if (name == QLatin1String("EditUndo"))
        slot = "undo";
    else if (name == QLatin1String("EditCut"))
        slot = "cut";
    else if (name == QLatin1String("EditCopy"))
        slot = "copy";
    else if (name == QLatin1String("EditPaste"))
        slot = "paste";
    if (c.line) {
        if (slot)
            QMetaObject::invokeMethod(c.line, slot);
        else
            c.line->del();
    } else if (c.text || c.plain) {
        QObject* target = c.text ? static_cast<QObject*>(c.text) : static_cast<QObject*>(c.plain);
        if (slot) {
            QMetaObject::invokeMethod(target, slot);
        } else if (c.text) {
            QTextCursor cursor = c.text->textCursor();
            cursor.removeSelectedText();
            c.text->setTextCursor(cursor);
        } else {
            QTextCursor cursor = c.plain->textCursor();
            cursor.removeSelectedText();
            c.plain->setTextCursor(cursor);
        }
    }
}
