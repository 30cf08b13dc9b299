#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVector>

// The menu bar as data: every menu and entry in the order the bar shows them, with the names that
// the command handlers and the enabling rules reach them by.
namespace MenuItems {

enum class Kind {
    Menu,       // a menu of the bar; its entries follow it
    Command,    // an ordinary entry
    Separator,  // caption "-"
    Quit,       // File > Quit: ends the program through the main window
    AppMenu,    // an entry that other desktops show in the application menu; here it stays in Utilities
};

struct Item {
    QString menu;      // the item name of the menu the entry belongs to (its own name for a menu)
    QString name;      // unique within the bar
    QString caption;   // "-" for a separator, "" for a caption-less entry
    QChar key;         // the letter or digit that Ctrl goes with; null for none
    bool autoEnable;   // enabled at each refresh when something can carry out its command
    Kind kind;
};

// Every menu and entry, left to right and top to bottom: a menu's row, then its entries.
const QVector<Item>& all();
const Item* find(const QString& name);
// The item names of the seven menus, left to right.
QStringList menus();
// The entries of one menu, top to bottom (the menu's own row not included).
QVector<const Item*> entries(const QString& menu);
// "Ctrl+L" for an entry with a key, "" otherwise.
QString shortcutText(const Item& item);

}  // namespace MenuItems
