/*
 * Checks the meal statistics, first the helpers that format amounts, years and date prefixes, then
 * the window from listed accounts to the exported file. Transactions go into the store, the rows
 * into the fixture's table, and the report joins them by number into one row per listed account. A
 * month is found by the posting date here, not by the meal date. Each later step uses the same
 * window, so the test also shows that a new report replaces the old rows.
 */
#include "list_tools_fixture.h"

#include "list_tools/meal_stats.h"
#include "list_tools/meal_stats_window.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

using MealStatsTest = ListToolsFixture;

TEST_F(MealStatsTest, AmountCellsAndYears)
{
    struct Case {
        qint64 cents;
        const char* shown;
    };
    // The last two digits are the cents, a zero before the point is left out, thousands are not
    // separated, and the minus sign stands after the dollar sign.
    for (const Case& c : {Case{0, "/$.00"}, Case{250, "/$2.50"}, Case{123450, "/$1234.50"}, Case{5, "/$.05"},
                          Case{-300, "/$-3.00"}})
        EXPECT_EQ(MealStatsReport::Money(c.cents), QLatin1String(c.shown));
    // Three years back and one ahead of the given year.
    EXPECT_EQ(MealStatsReport::YearRows(2024), (QStringList{"2021", "2022", "2023", "2024", "2025"}));
    // Month 0, the "Choose Month" row, gives a prefix that no stored date begins with, which leads
    // to the rows of zeros further down.
    EXPECT_EQ(MealStatsReport::DatePrefix("2024", 5), QStringLiteral("2024-05"));
    EXPECT_EQ(MealStatsReport::DatePrefix("2024", 0), QStringLiteral("2024-00"));
}

TEST_F(MealStatsTest, OneRowPerListedAccountFromTheMonthsHistory)
{
    // The three L rows count whatever their case, and the empty amount adds nothing: 2.50 + 2.50 =
    // 5.00. The S row with an unreadable amount is counted at .00, while CL and the status change
    // have no column.
    for (const auto& [trans, amount] : std::initializer_list<std::pair<const char*, const char*>>{
             {"L", "2.50"}, {"l", "2.50"}, {"L", ""}, {"B", "1.25"}, {"M", ".40"}, {"A", "3.10"}, {"D", "20"},
             {"CL", "-2.50"}, {"Change Status", "0"}, {"S", "abc"}})
        history(101, trans, amount, QStringLiteral("2026-05-14 11:00:00"));
    history(101, "L", "2.50", "2026-06-01 08:00:00", "2026-05-31 12:00:00");  // posted in June
    history(20, "D", "50", "2026-05-02 09:00:00");  // a family's deposit
    // None of these numbers has a stored account or family; the names in the report come from the
    // listed rows.
    listed("101", "Avery", "Ann");
    listed("20", "Young", "Pat");
    listed("102", "Quiet", "Quin");

    MealStats& w = MealStats::instance();
    w.setList(&table);
    EXPECT_EQ(w.Year->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(w.Year->count(), 5);
    EXPECT_EQ(w.Month->currentText(), QStringLiteral("December"));
    // Export stays hidden until a report has been made.
    EXPECT_TRUE(w.Export->isHidden());
    w.Month->setCurrentIndex(5);
    w.BeginReport_Action();
    w.BeginReport_Action();  // replaces, never adds
    EXPECT_EQ(w.ReportDate->text(), QStringLiteral("Report for: May, 2026"));
    EXPECT_FALSE(w.Export->isHidden());
    ASSERT_EQ(w.HistList->ListCount(), 3);
    const QStringList expected[] = {
        {"101", "Ann Avery", "3", "/$5.00", "1", "/$1.25", "1", "/$.00", "1", "/$.40", "1", "/$3.10", "1", "/$20.00"},
        {"20", "Pat Young", "0", "/$.00", "0", "/$.00", "0", "/$.00", "0", "/$.00", "0", "/$.00", "1", "/$50.00"},
        {"102", "Quin Quiet", "0", "/$.00", "0", "/$.00", "0", "/$.00", "0", "/$.00", "0", "/$.00", "0", "/$.00"},
    };
    for (int r = 0; r < 3; ++r) {
        QStringList got;
        for (int c = 0; c < 14; ++c)
            got << w.HistList->Cell(r, c);
        EXPECT_EQ(got, expected[r]) << r;
    }

    ui().fileAnswers.push_back(out("stats.txt"));
    w.Export_Action();
    EXPECT_EQ(ui().fileProposals.value(0), out("Meal Stats 2026-12-16.txt"));
    const QStringList lines = read(out("stats.txt")).split('\n', Qt::SkipEmptyParts);
    // The heading and the three accounts.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], MealStatsReport::Headings().join('\t'));
    EXPECT_EQ(lines[1], expected[0].join('\t'));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("File Saved!"));

    // A file that cannot be written is reported; "Choose Month" gives rows of zeros.
    ui().fileAnswers.push_back(out("no such folder/stats.txt"));
    w.Export_Action();
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("I was unable export this information."));
    w.Month->setCurrentIndex(0);
    w.BeginReport_Action();
    EXPECT_EQ(w.ReportDate->text(), QStringLiteral("Report for: Choose Month, 2026"));
    EXPECT_EQ(w.HistList->Cell(0, 2), QStringLiteral("0"));
    EXPECT_EQ(w.HistList->Cell(0, 13), QStringLiteral("/$.00"));

    // An empty list: no rows, and an export of the heading line alone.
    table.DeleteAllRows();
    w.BeginReport_Action();
    EXPECT_EQ(w.HistList->ListCount(), 0);
    ui().fileAnswers.push_back(out("empty.txt"));
    w.Export_Action();
    EXPECT_EQ(read(out("empty.txt")), MealStatsReport::Headings().join('\t') + QLatin1Char('\n'));
}

}  // namespace
