// The list wizard's tools: meal statistics, ID cards and PINs over the listed accounts (the a la
// carte analysis is opened from the Reports menu).
#include "lists/lists_window.h"
#include "list_tools/id_card_window.h"
#include "list_tools/meal_stats_window.h"
#include "list_tools/pin_generator_window.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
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
        w.setList(STable);
        w.raise();
    });
    // The Special menu's "Generate Random PINs", after the items of the list's other special
    // changes; the generator takes the list's kind when it opens.
    if (QMenu* special = menuOf(BtnSpecial)) {
        QAction* pins = special->addAction(QStringLiteral("Generate Random PINs"));
        connect(pins, &QAction::triggered, this, [this] {
            PINGenerator& w = PINGenerator::instance();
            w.setList(STable, SearchType->text());
            BtnSpecial->setText(QStringLiteral("Special"));
        });
        BtnSpecial->setEnabled(true);
    }
}
