/*
 * Stores à la carte sales as History rows, runs the analysis window over them offscreen and reads
 * the result back from its list cells and sum fields. Today's names and prices are set per letter
 * in the fixture, and the sales carry other prices on purpose, so a total shows which of the two
 * was used. The window is opened through its menu command, which also lets the tests check that
 * the launcher's menus go off and come back on. Sales have to be stored before a report button is
 * pressed, because each press counts the stored rows afresh.
 */
#include "list_tools_fixture.h"

#include "list_tools/ala_carte_analysis.h"
#include "list_tools/ala_carte_analyzer_window.h"
#include "main_window/launcher_windows_gui.h"
#include "main_window/menu_commands.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

class AlaCarte : public ListToolsFixture {
protected:
    void SetUp() override
    {
        ListToolsFixture::SetUp();
        // The index is the letter's distance from A, so 0 is A and 2 is C; the same number is the
        // row in the window's list.
        a().AlaItem[0] = QStringLiteral("Apple");
        a().AlaAmt[0] = QStringLiteral("1.50");
        a().AlaItem[2] = QStringLiteral("Cookie");
        a().AlaAmt[2] = QStringLiteral(".75");
        a().AlaAmt[3] = QString();  // D: sold, but without a price today
        // B has no name today; its sales still count.
        a().AlaAmt[1] = QStringLiteral("2");
    }
    // An item list is a count, then letter, name and price for each item, as in
    // "1:::A:*:Apple:*:.50:::". Without transDate the row is posted at the meal time. The amount
    // is a fixed 9.99, which fits none of the expected totals.
    void sale(const QString& mealDate, const QString& items, const QString& trans = QStringLiteral("A"),
              const QString& transDate = {})
    {
        history(101, trans, QStringLiteral("9.99"), transDate.isEmpty() ? mealDate : transDate, mealDate, items);
    }
    AlaCarteAnalyzer& open()
    {
        WindowDirectory windows;
        EXPECT_TRUE(MenuCommands::run(QStringLiteral("ReportsAlaCarteAnalysis"), windows));
        return AlaCarteAnalyzer::instance();
    }
    static QString qty(AlaCarteAnalyzer& w, int letter) { return w.list->Cell(letter, 3); }
    static QString total(AlaCarteAnalyzer& w, int letter) { return w.list->Cell(letter, 4); }
};

TEST_F(AlaCarte, CountsTheMonthsItemsByLetterAtTodaysPrices)
{
    // October 2023 by the entry's date, whatever the posting time.
    sale("2023-10-05 11:00:00", "3:::A:*:Apple:*:.50:::A:*:Apple:*:.50:::C:*:Cookie:*:.25:::");
    // Lower-case letters count as C and B. The meal date lies in October and the posting in
    // November, so this row belongs to the October report.
    sale("2023-10-31 12:00:00", "2:::c:*:x:*:1:::b:*:y:*:1:::", "A", "2023-11-01 08:00:00");
    // A count larger than the items, a letter that is none of A to Z, an item with no price today.
    sale("2023-10-06 11:00:00", "4:::D:*:d:*:1:::AB:*:x:*:1:::[:*:x:*:1:::");
    // Not counted: another month, a correction, an "A" row without an item list.
    sale("2023-11-01 11:00:00", "1:::A:*:Apple:*:.50:::");
    // The reverse case: posted in October for a September meal, so it stays out.
    sale("2023-09-30 11:00:00", "1:::A:*:Apple:*:.50:::", "A", "2023-10-02 08:00:00");
    sale("2023-10-07 11:00:00", "1:::A:*:Apple:*:.50:::", "CA");
    sale("2023-10-08 11:00:00", "bulk");

    AlaCarteAnalyzer& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ala Carte Data"));
    EXPECT_EQ(shell().menuOffCalls, 1);
    ASSERT_EQ(w.list->ListCount(), 26);
    EXPECT_EQ(w.list->Cell(0, 0), QStringLiteral("A"));
    EXPECT_EQ(w.list->Cell(25, 0), QStringLiteral("Z"));
    EXPECT_EQ(w.list->Cell(0, 1), QStringLiteral("Apple"));
    EXPECT_EQ(w.list->Cell(0, 2), QStringLiteral("1.50"));

    // Row 0 of the menu is "Choose Month", so the row number equals the month number.
    w.PopupChooseMonth->setCurrentIndex(10);
    w.Year->setCurrentText(QStringLiteral("2023"));
    w.BtnPrepareReport_Action();
    EXPECT_EQ(qty(w, 0), QStringLiteral("2"));
    EXPECT_EQ(total(w, 0), QStringLiteral("3.00"));
    EXPECT_EQ(qty(w, 1), QStringLiteral("1"));
    EXPECT_EQ(total(w, 1), QStringLiteral("2.00"));
    EXPECT_EQ(qty(w, 2), QStringLiteral("2"));
    EXPECT_EQ(total(w, 2), QStringLiteral("1.50"));  // today's price, not the stored one
    EXPECT_EQ(qty(w, 3), QStringLiteral("1"));
    EXPECT_EQ(total(w, 3), QStringLiteral(".00"));
    // A letter without sales shows an empty quantity but still a total of .00.
    EXPECT_EQ(qty(w, 4), QString());
    EXPECT_EQ(total(w, 4), QStringLiteral(".00"));
    // Three rows count as transactions: those of October 5, 6 and 31.
    EXPECT_EQ(w.AlaTransQty->text(), QStringLiteral("3"));
    // A 2, B 1, C 2 and D 1 make 6 items; 3.00 + 2.00 + 1.50 + .00 make 6.50.
    EXPECT_EQ(w.AlaTotal->text(), QStringLiteral("6"));
    EXPECT_EQ(w.AlaDollars->text(), QStringLiteral("6.50"));

    // Again: the counts are cleared, not added to.
    w.BtnPrepareReport_Action();
    EXPECT_EQ(qty(w, 0), QStringLiteral("2"));
    // "Choose Month" finds nothing.
    w.PopupChooseMonth->setCurrentIndex(0);
    w.BtnPrepareReport_Action();
    EXPECT_EQ(qty(w, 0), QString());
    EXPECT_EQ(w.AlaTransQty->text(), QStringLiteral("0"));
    EXPECT_EQ(w.AlaTotal->text(), QStringLiteral("0"));
    EXPECT_EQ(w.AlaDollars->text(), QStringLiteral(".00"));
    EXPECT_TRUE(ui().messages.isEmpty());

    w.close();
    EXPECT_EQ(shell().menuOnCalls, 1);
}

TEST_F(AlaCarte, QuickLooksYearsExportAndDisclaimer)
{
    // January goes back to December and takes the year down with it.
    EXPECT_EQ(AlaCarteAnalysis::LastMonth(QDate(2024, 1, 15)), std::make_pair(12, 2023));
    EXPECT_EQ(AlaCarteAnalysis::LastMonth(QDate(2024, 3, 1)), std::make_pair(2, 2024));

    // Set before the window opens: the year menu then ends at 2024, and last month is December
    // 2023.
    clock().set(QDateTime(QDate(2024, 1, 10), QTime(9, 0)));
    sale("2023-12-24 11:00:00", "1:::A:*:Apple:*:.50:::");
    sale("2024-01-09 11:00:00", "2:::C:*:x:*:1:::C:*:x:*:1:::");
    AlaCarteAnalyzer& w = open();
    QStringList years;
    for (int i = 0; i < w.Year->count(); ++i)
        years << w.Year->itemText(i);
    EXPECT_EQ(years, (QStringList{"Choose Year", "2021", "2022", "2023", "2024"}));
    EXPECT_EQ(w.Year->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(w.PopupChooseMonth->currentIndex(), 0);

    w.BtnLastMonth_Action();
    EXPECT_EQ(qty(w, 0), QStringLiteral("1"));
    EXPECT_EQ(qty(w, 2), QString());
    w.BtnThisMonth_Action();
    EXPECT_EQ(qty(w, 0), QString());
    EXPECT_EQ(qty(w, 2), QStringLiteral("2"));

    ui().fileAnswers.push_back(out("ala.txt"));
    w.BevelButton2_Action();
    EXPECT_EQ(ui().fileProposals.value(0), out("list_2024-01-10.txt"));
    const QStringList lines = read(out("ala.txt")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 27);
    EXPECT_EQ(lines[0], QStringLiteral("Item\tDescription\tEach\tQTY\tTotal"));
    EXPECT_EQ(lines[3], QStringLiteral("C\tCookie\t.75\t2\t1.50"));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Your file was exported."));

    w.BevelButton3_Action();
    EXPECT_EQ(ui().lastMessage(), AlaCarteAnalysis::DisclaimerText());
}

}  // namespace
