/*
 * Opens the list wizard, puts one family row into its table and starts three tools from the
 * wizard's own buttons and menu. Each tool must then work on that very table: meal statistics read
 * its rows, the ID card preview moves its selection, and the PIN run writes to the family it
 * lists. The records are stored before the wizard is opened, because the listed row takes the
 * family's lasting key at that moment.
 */
#include "list_tools_fixture.h"

#include "list_tools/id_card_window.h"
#include "list_tools/meal_stats_window.h"
#include "list_tools/pin_generator_window.h"
#include "lists/lists_window.h"
#include "main_window/launcher_windows_gui.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

// The tools as the list wizard's buttons open them over its table.
class ListToolHooks : public ListToolsFixture {
protected:
    // Adds the row by hand and not by a search, so the cells the tools rely on must be filled
    // here: the number, the names, the key and the type F. The list kind is set as text beside the
    // table.
    Lists& open()
    {
        a().WhichWindow = 12;
        WindowDirectory().show(QStringLiteral("Lists"));
        offscreen::settle();
        Lists& w = *Lists::instance();
        QStringList cells(Lists::ColumnCount);
        cells[Lists::ColID] = QStringLiteral("20");
        cells[Lists::ColLast] = QStringLiteral("Young");
        cells[Lists::ColFirst] = QStringLiteral("Pat");
        cells[Lists::ColStoredKey] = keyOf(QStringLiteral("20"), true);
        cells[Lists::ColType] = QStringLiteral("F");
        w.STable->AddRow(cells);
        w.SearchType->setText(QStringLiteral("Families"));
        return w;
    }
};

TEST_F(ListToolHooks, MealStatsIdCardsAndPinsReadTheWizardsTable)
{
    student(101, "Avery", "Ann");
    family(20, "Young", "1:101:");
    // Dated in the month the statistics window shows when it opens, so the report can run without
    // a choice of month.
    history(20, "D", "50", "2026-12-02 09:00:00");
    Lists& w = open();

    ASSERT_TRUE(w.BtnMealStats->isEnabled());
    w.BtnMealStats->click();
    ASSERT_TRUE(MealStats::exists());
    MealStats::instance().BeginReport_Action();
    ASSERT_EQ(MealStats::instance().HistList->ListCount(), 1);
    EXPECT_EQ(MealStats::instance().HistList->Cell(0, 1), QStringLiteral("Pat Young"));
    EXPECT_EQ(MealStats::instance().HistList->Cell(0, 13), QStringLiteral("/$50.00"));
    w.BtnMealStats->click();  // the same window again, its rows kept
    EXPECT_EQ(MealStats::instance().HistList->ListCount(), 1);

    ASSERT_TRUE(w.BevelButton9->isEnabled());
    w.BevelButton9->click();
    ASSERT_TRUE(IDCardWnd::exists());
    // Clears the selection, so the step down has to land on row 0 of the wizard's own table.
    w.STable->SetListIndex(-1);
    IDCardWnd::instance().UpDownArrows1_Down();
    EXPECT_EQ(w.STable->ListIndex(), 0);
    EXPECT_FALSE(IDCardWnd::instance().Card->pixmap().isNull());
    IDCardWnd::instance().close();
    offscreen::settle();

    ASSERT_TRUE(w.BtnSpecial->isEnabled());
    QAction* pins = nullptr;
    // The menu entry is looked up by its text, so its place in the menu may change.
    for (QAction* action : w.BtnSpecial->menu()->actions())
        if (action->text() == QLatin1String("Generate Random PINs"))
            pins = action;
    ASSERT_TRUE(pins);
    pins->trigger();
    ASSERT_TRUE(PINGenerator::exists());
    PINGenerator& g = PINGenerator::instance();
    EXPECT_FALSE(g.PINCommon->isHidden()) << "a family list";
    // With one PIN for the whole family, account 101 must end up with the PIN drawn for family 20.
    g.PINCommon->setChecked(true);
    g.Generate_Action();
    EXPECT_EQ(familyPin(20).size(), 4);
    EXPECT_EQ(pin(101), familyPin(20));
}

}  // namespace
