#pragma once

#include "main_window/launcher.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// What each menu entry does, by its item name. A command that opens a working window writes the
// run selectors that window reads and shows it through the launcher's windows; the commands that
// work in place are operations of App. Whether a command can be chosen is the enabling rules'
// business; a command checks only that its windows exist in this program.
namespace MenuCommands {

struct Command {
    QString item;                                  // the menu entry's item name
    QStringList windows;                           // the windows it opens; it works once all exist
    std::function<void(LauncherWindows&)> run;
    bool needsData = true;                         // does nothing but beep while no data is open
    std::function<bool()> ready = {};              // null: always; otherwise whether its work exists yet
};

const QVector<Command>& commands();
const Command* find(const QString& item);

// True when the entry's command exists and every window it opens is part of this program.
bool available(const QString& item, const LauncherWindows& windows);

// Runs the entry's command. False when the entry has no command, or it cannot run (a window
// missing, or no data open: then it beeps).
bool run(const QString& item, LauncherWindows& windows);

}  // namespace MenuCommands
