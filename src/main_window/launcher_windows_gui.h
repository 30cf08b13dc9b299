#pragma once

#include "main_window/launcher.h"

#include <QElapsedTimer>
#include <QHash>
#include <QWidget>
#include <functional>

// The program's working windows for the launcher, on Qt widgets.
//
// To make a window reachable from the main window, add one line to the table in
// launcher_windows_gui.cpp, e.g. {"Lunch", WindowDirectory::entry<Lunch>()}, for a window class
// with `static Lunch& instance()` (creates the one window on first use and runs its opening) and
// `static bool exists()`. The launcher buttons and the press on the main window's surface that
// open it then work, and its button is enabled by the menu rules.
class WindowDirectory : public LauncherWindows {
public:
    struct Entry {
        // The one window, created on first use (the till: the open one, nullptr when none: only
        // openTill makes one, for the kind its opener gives).
        std::function<QWidget*()> instance;
        std::function<bool()> exists;        // whether it exists now
        // The till only: the one window created for a meal kind (none: instance() and the title).
        std::function<QWidget*(const TillKind&)> openTill = {};
    };
    template <class W>
    static Entry entry()
    {
        return {[]() -> QWidget* { return &W::instance(); }, [] { return W::exists(); }};
    }

    // The program's own table.
    WindowDirectory();
    // Another table (tests).
    explicit WindowDirectory(QHash<QString, Entry> table) : m_table(std::move(table)) {}

    bool available(const QString& window) const override;
    bool isOpen(const QString& window) const override;
    QString title(const QString& window) const override;
    void setTitle(const QString& window, const QString& title) override;
    void show(const QString& window) override;
    void hideAll() override;
    void showControl(const QString& window, const QString& control) override;
    void openTill(const TillKind& kind) override;
    QString openAgain() override;

private:
    // A window being made: from when, and how many lost-server notices were said before.
    struct Making {
        QElapsedTimer since;
        int notices = 0;
    };
    // Notes, before the window of an entry is made, when and how many lost-server notices were said.
    void beforeMaking(const QString& window, const Entry& entry);
    // False when a lost server cut the opening of the window just made and shown: it is gone.
    bool whole(QWidget* made, const Making& making);
    QHash<QString, Entry> m_table;
    QHash<QString, Making> m_making;
    QString m_openAgain;
};
