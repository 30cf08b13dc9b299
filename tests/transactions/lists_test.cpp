/*
 * Checks how the store's loaders turn stored entries and student rows into list rows. Each test
 * inserts rows, has a loader fill an in-memory VectorRowTable, and compares cells, order and row
 * IDs. Some lists start with an "old" row, so a loader that appended instead of replacing would
 * fail. ActLike narrows what the entry loaders return, so the tests that set it do so last, after
 * their unfiltered checks.
 */
#include "transactions_fixture.h"

namespace {

using EntryLists = TransactionsFixture;

TEST_F(EntryLists, TillListHoldsItsKindInEntryOrderWithRowIds)
{
    const QString same = QStringLiteral("2026-12-16 10:00:00");
    const qint64 ten = addEntry("L", "101", "Meal", same, qint64(10), "Doe, Jo", 1);
    // The numbers 10 and 9 are bound as integers and inserted in the wrong order; sorted as text,
    // "10" would come before "9".
    const qint64 nine = addEntry("L3", "102", "1.75", same, qint64(9), "Roe, Al", 3, "1:::A:*:Cookie:*:1.75:::");
    // A null number must load as empty text; this row comes first by its earlier time.
    const qint64 early = addEntry("L", "103", "Milk", "2026-12-16 09:00:00", QVariant(), "Poe, Ed", 2);
    addEntry("D", "101", "5.00", "2026/12/16", QVariant(), "Doe, Jo", 0);  // the till's cash row
    addEntry("B", "101", "Meal", same);

    VectorRowTable list;
    list.rows.push_back({"old"});
    rdb().GetLunchData(QStringLiteral("L"), list);
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.cell(0, VRN::TillRowIdColumn).toLongLong(), early);
    EXPECT_EQ(list.cell(1, VRN::TillRowIdColumn).toLongLong(), nine);  // 9 before 10 within the same date
    EXPECT_EQ(list.cell(2, VRN::TillRowIdColumn).toLongLong(), ten);
    // Column 4 stays empty here although these entries were added with 2 and 3; the meal report
    // shows those values there.
    EXPECT_EQ(list.rows[0].mid(0, 8), (QStringList{"103", "Poe, Ed", "Milk", "2026-12-16 09:00:00", "", "", "", ""}));
    EXPECT_EQ(list.rows[1].mid(0, 8),
              (QStringList{"102", "Roe, Al", "1.75", same, "", "9", "1:::A:*:Cookie:*:1.75:::", ""}));

    // With ActLike 3, asking for "L" gives only the L3 row; before, L and L3 came together.
    a().ActLike = 3;
    rdb().GetLunchData(QStringLiteral("L"), list);
    EXPECT_EQ(column(list, 0), QStringList{"102"});
    rdb().GetLunchData(QStringLiteral("S"), list);
    EXPECT_EQ(list.rowCount(), 0);
}

TEST_F(EntryLists, MealReportOrders)
{
    addEntry("L2", "99", "Meal", "2026-12-16 10:00:02", qint64(10), "Adams, A", 1);
    addEntry("L", "100", "Milk", "2026-12-16 10:00:01", qint64(9), "Zorn, Z", 2);
    addEntry("L", "98", "1.75", "2026-12-16 10:00:02", qint64(2), "Moss, M", 3, "1:::B:*:Chips:*:1.75:::");
    struct Case {
        qint64 order;
        QStringList ids;
    };
    // Orders -1 and 0 expect 100 first by its time, then number 2 (98) before number 10 (99).
    // Order 1 puts the L rows Moss and Zorn before the L2 row Adams. An order without a sort, such
    // as 5, still empties the list.
    const Case cases[] = {
        {-1, {"100", "98", "99"}},
        {0, {"100", "98", "99"}},
        {1, {"98", "100", "99"}},  // the kind comes before the name
        {2, {"100", "98", "99"}},  // IDs compare as text: 100 before 98
        {5, {}},
    };
    for (const Case& c : cases) {
        VectorRowTable list;
        list.rows.push_back({"old"});
        rdb().MealLoadReport(QStringLiteral("L"), c.order, list);
        EXPECT_EQ(column(list, 0), c.ids) << "order " << c.order;
    }
    VectorRowTable list;
    rdb().MealLoadReport(QStringLiteral("L"), 0, list);
    EXPECT_EQ(list.rows[1].mid(0, 9),
              (QStringList{"98", "Moss, M", "1.75", "2026-12-16 10:00:02", "3", "2", "1:::B:*:Chips:*:1.75:::", "L", ""}));
    EXPECT_EQ(list.rows[0].at(4), "2");
    EXPECT_GT(list.cell(0, VRN::MealReportRowIdColumn).toLongLong(), 0);
}

TEST_F(EntryLists, DepositListsShowTheAmountTwoWays)
{
    addEntry("D", "F12", "5", "2026-12-16 10:00:00", qint64(10), "Family, F", 0, "ref-1");
    addEntry("D", "101", "12.5", "2026-12-16 10:00:00", qint64(9), "Doe, Jo", 0);
    // Number 1 at a later time must still come last: time outranks number.
    addEntry("D1", "102", "1", "2026-12-16 11:00:00", qint64(1), "Roe, Al", 0);
    VectorRowTable window, report;
    rdb().DepLoadDep(window);
    rdb().DepLoadReport(report);
    EXPECT_EQ(column(window, 0), (QStringList{"101", "F12", "102"}));
    // The window pads to two decimals, 12.5 to 12.50, while the report keeps the stored text.
    EXPECT_EQ(column(window, 2), (QStringList{"12.50", "5.00", "1.00"}));
    EXPECT_EQ(column(report, 2), (QStringList{"12.5", "5", "1"}));
    EXPECT_EQ(report.rows[1].mid(0, 7), (QStringList{"F12", "Family, F", "5", "2026-12-16 10:00:00", "0", "10", "ref-1"}));

    a().ActLike = 1;
    rdb().DepLoadReport(report);
    EXPECT_EQ(column(report, 0), QStringList{"102"});
}

TEST_F(EntryLists, PickListNamesAndTags)
{
    addStudent(5, "Zed", "Ann");
    addStudent(6, "Abel", "");
    addStudent(7, "Abbot", "Cy", {{"Teacher", "Smith"}});
    VectorRowTable list;
    list.rows.push_back({"old"});
    rdb().DisplayLRM("SELECT ID, Last, First FROM Students WHERE ID > 0 AND Last LIKE ? ORDER BY Last", {"Ab%"}, list);
    // An empty first name keeps the comma and space.
    EXPECT_EQ(column(list, 0), (QStringList{"Abbot, Cy", "Abel, "}));
    EXPECT_EQ(list.cell(1, VRN::PickListIdColumn), "6");
    EXPECT_EQ(list.fills, 1);
    EXPECT_EQ(list.sortedBy, 0);
    EXPECT_FALSE(list.filling);
    rdb().DisplayLRM("SELECT ID, Last, First FROM Students WHERE Last LIKE ?", {"Q%"}, list);
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_FALSE(list.filling);
    // A statement that fails leaves the list as it was and says why.
    list.rows.push_back({"kept"});
    rdb().DisplayLRM("SELECT ID FROM NoTable", {}, list);
    EXPECT_EQ(list.rowCount(), 1);
    // The message carries this name, not DisplayLRM.
    EXPECT_TRUE(ui().shown("LunchDisplayStudents"));
}

}  // namespace
