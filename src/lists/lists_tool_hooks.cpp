// The list wizard's tools: meal statistics and ID cards over the listed accounts (the PIN
// generator hangs on the Special menu, the a la carte analysis on the Reports menu).
#include "lists/lists_window.h"
#include "list_tools/id_card_window.h"
#include "list_tools/meal_stats_window.h"

#include <QLabel>
#include <QPushButton>

void Lists::setupToolActions()
{
    // "Meal Stats": the window beside the list wizard, brought to the front when it is open.
    BtnMealStats->setEnabled(true);
    connect(BtnMealStats, &QPushButton::clicked, this, [this] {
        MealStats& w = MealStats::instance();
        w.setList(STable);
        w.show();
        w.raise();
        w.activateWindow();
    });
    // "ID Cards": the card window, modal over the list.
    BevelButton9->setEnabled(true);
    connect(BevelButton9, &QPushButton::clicked, this, [this] {
        IDCardWnd& w = IDCardWnd::instance();
        w.setList(STable, SearchType->text());
        w.raise();
    });
    // The PIN generator is opened by the Special menu; it takes this window's table and kind itself.
}
