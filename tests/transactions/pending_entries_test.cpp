#include "transactions_fixture.h"
#include "store/schema.h"

namespace {

using PendingEntries = TransactionsFixture;

TEST_F(PendingEntries, AddMealRecordStoresEveryValueAsGiven)
{
    a().ActLike = 12;
    const QString items = QStringLiteral("1:::A:*:Kid's Cookie:*:.75:::");
    const qint64 row = rdb().AddMealRecord(QStringLiteral("L"), QStringLiteral("1.75"), QStringLiteral("101"),
                                           QStringLiteral("O'Brien, Pat"), 3, QStringLiteral("2026-12-16 10:30:00"), 9,
                                           items);
    ASSERT_GT(row, 0);
    auto r = a().RDB->RBData->select(QStringLiteral("SELECT * FROM Meal WHERE rowid = ?"), {row});
    ASSERT_EQ(r->rowCount(), 1);
    EXPECT_EQ(r->text("MealType"), "L12");  // the whole station number
    EXPECT_EQ(r->text("MealAmt"), "1.75");
    EXPECT_EQ(r->text("MealID"), "101");
    EXPECT_EQ(r->text("MealName"), "O'Brien, Pat");
    EXPECT_EQ(r->text("MealTrans"), "3");
    EXPECT_EQ(r->text("TransNumber"), "9");
    // The item list is stored exactly, apostrophe and all.
    EXPECT_EQ(r->text("AlaCarte"), items);
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(PendingEntries, DepBulkWritesAnUnnumberedDepositDatedWithoutLeadingZeros)
{
    clock().set(QDateTime(QDate(2011, 9, 7), QTime(8, 5)));
    a().ActLike = 3;
    const qint64 row = rdb().DepBulk(QStringLiteral("-4"), QStringLiteral("12.00"), QStringLiteral("Bulk Ala Carte Deposit"));
    ASSERT_GT(row, 0);
    auto r = a().RDB->RBData->select(QStringLiteral("SELECT * FROM Meal WHERE rowid = ?"), {row});
    EXPECT_EQ(r->text("MealType"), "D3");
    EXPECT_EQ(r->text("MealDate"), "2011/9/7");
    EXPECT_EQ(r->text("MealTrans"), "0");
    EXPECT_TRUE(r->value("TransNumber").isNull());
    EXPECT_TRUE(r->value("AlaCarte").isNull());
}

// Which stored kinds a station's kind match takes, for removal and listing alike.
TEST_F(PendingEntries, KindMatchByStation)
{
    const QStringList stored = {"L", "L1", "L2", "L6", "L12", "l2", "B", "B2", "D", "D2"};
    struct Case {
        qint64 station;
        const char* kind;
        QStringList kept;  // what stays after a clear of the kind
    };
    const Case cases[] = {
        {0, "L", {"B", "B2", "D", "D2"}},
        {0, "D", {"L", "L1", "L2", "L6", "L12", "l2", "B", "B2"}},
        {1, "L", {"L", "L2", "L6", "L12", "l2", "B", "B2", "D", "D2"}},  // "L12" is station 12's
        {2, "L", {"L", "L1", "L6", "L12", "B", "B2", "D", "D2"}},        // letter case ignored
        {6, "L", {"L", "L1", "L2", "L12", "l2", "B", "B2", "D", "D2"}},
        {12, "L", {"L", "L1", "L2", "L6", "l2", "B", "B2", "D", "D2"}},
        {2, "D", {"L", "L1", "L2", "L6", "L12", "l2", "B", "B2", "D"}},
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM Meal"));
        for (const QString& k : stored)
            addEntry(k, QStringLiteral("1"), QStringLiteral("Meal"));
        a().ActLike = c.station;

        // The listers take exactly the rows the removal takes.
        VectorRowTable listed;
        if (QString::fromLatin1(c.kind) == "D")
            rdb().DepLoadReport(listed);
        else
            rdb().MealLoadReport(QString::fromLatin1(c.kind), 0, listed);
        EXPECT_EQ(listed.rowCount(), stored.size() - c.kept.size()) << "station " << c.station << " kind " << c.kind;

        const auto counted = rdb().MealRowsToClear(QString::fromLatin1(c.kind));
        ASSERT_TRUE(counted);
        EXPECT_EQ(rdb().MealDeleteCounted(*counted), listed.rowCount());
        EXPECT_EQ(kinds(), c.kept) << "station " << c.station << " kind " << c.kind;
    }
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(PendingEntries, ClearingAllKindsTakesEveryStationsEntriesOnlyAtTheMaster)
{
    for (const char* k : {"L", "B3", "S", "D", "D5"})
        addEntry(QString::fromLatin1(k), QStringLiteral("1"), QStringLiteral("1.00"));
    a().ActLike = 3;
    auto counted = rdb().MealRowsToClear(QStringLiteral("*"));
    ASSERT_TRUE(counted);
    EXPECT_EQ(rdb().MealDeleteCounted(*counted), 1);
    EXPECT_EQ(kinds(), (QStringList{"L", "S", "D", "D5"}));
    a().ActLike = 0;
    counted = rdb().MealRowsToClear(QStringLiteral("*"));
    ASSERT_TRUE(counted);
    EXPECT_EQ(rdb().MealDeleteCounted(*counted), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 0);
}

TEST_F(PendingEntries, DeleteMealItemAndDeleteDepositItem)
{
    struct Case {
        const char* what;
        bool deposit;
        qint64 number;     // the number cell passed
        bool byRowId;      // the list row carries the row id
        int removed;
    };
    const Case cases[] = {
        {"meal, same number", false, 7, false, 1},
        {"meal, other number", false, 8, false, 0},
        {"meal, by row id", false, 7, true, 1},
        {"meal, by row id, the row another number", false, 8, true, 0},
        {"deposit, number not compared", true, 99, false, 1},
        {"deposit, by row id", true, 0, true, 1},
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM Meal"));
        const QString kind = c.deposit ? QStringLiteral("D") : QStringLiteral("L");
        // Two identical entries: exactly one of them goes.
        addEntry(kind, QStringLiteral("101"), QStringLiteral("Meal"), QStringLiteral("2026-12-16 10:00:00"), qint64(7));
        const qint64 second = addEntry(kind, QStringLiteral("101"), QStringLiteral("Meal"),
                                       QStringLiteral("2026-12-16 10:00:00"), qint64(7));
        const qint64 rowId = c.byRowId ? second : 0;
        const bool removed =
            c.deposit ? rdb().DeleteDepositItem(kind, QStringLiteral("101"), QStringLiteral("2026-12-16 10:00:00"), c.number,
                                                QStringLiteral("Meal"), rowId)
                      : rdb().DeleteMealItem(kind, QStringLiteral("101"), QStringLiteral("2026-12-16 10:00:00"), c.number,
                                             QStringLiteral("Meal"), rowId);
        EXPECT_EQ(removed, c.removed == 1) << c.what;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 2 - c.removed) << c.what;
        if (c.byRowId) {
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE rowid = ?"), {second}), 1 - c.removed) << c.what;
        }
    }
}

TEST_F(PendingEntries, DeleteDepositItemRemovesATillCashRowWithoutNumber)
{
    clock().set(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
    rdb().DepBulk(QStringLiteral("101"), QStringLiteral("5.00"), QStringLiteral("Doe, Jo"));
    VectorRowTable listed;
    rdb().DepLoadDep(listed);
    ASSERT_EQ(listed.rowCount(), 1);
    EXPECT_EQ(listed.cell(0, 5), "");
    // A meal delete never matches a row without number; the deposit delete does.
    EXPECT_FALSE(rdb().DeleteMealItem(QStringLiteral("D"), "101", "2026/3/4", 0, "5.00"));
    EXPECT_TRUE(rdb().DeleteDepositItem(QStringLiteral("D"), "101", "2026/3/4", 0, "5.00"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 0);
}

// An entry written by another station after the report loaded its list is not the report's to
// remove: posting removes exactly the listed rows.
TEST_F(PendingEntries, PostingRemovesOnlyTheListedEntries)
{
    addEntry(QStringLiteral("L"), QStringLiteral("101"), QStringLiteral("Meal"));
    addEntry(QStringLiteral("L1"), QStringLiteral("102"), QStringLiteral("Meal"));
    addEntry(QStringLiteral("D"), QStringLiteral("102"), QStringLiteral("5.00"));
    VectorRowTable meals, deposits;
    rdb().MealLoadReport(QStringLiteral("L"), 0, meals);
    rdb().DepLoadReport(deposits);
    ASSERT_EQ(meals.rowCount(), 2);
    ASSERT_EQ(deposits.rowCount(), 1);

    const qint64 lateMeal = addEntry(QStringLiteral("L2"), QStringLiteral("103"), QStringLiteral("Meal"));
    const qint64 lateDeposit = addEntry(QStringLiteral("D2"), QStringLiteral("103"), QStringLiteral("9.00"));

    QVector<qint64> depositIds;
    for (int r = 0; r < deposits.rowCount(); ++r)
        depositIds << deposits.cell(r, VRN::DepositRowIdColumn).toLongLong();
    rdb().SectionBeginPostMeal();
    QVector<int> gone;
    EXPECT_TRUE(rdb().MealDeletePost(meals, &gone));
    EXPECT_TRUE(gone.isEmpty());
    EXPECT_TRUE(rdb().DepDelete(depositIds));
    rdb().SectionEnd();

    auto left = a().RDB->RBData->select(QStringLiteral("SELECT rowid FROM Meal ORDER BY rowid"));
    ASSERT_EQ(left->rowCount(), 2);
    EXPECT_EQ(left->at(0, 0).toLongLong(), lateMeal);
    EXPECT_EQ(left->at(1, 0).toLongLong(), lateDeposit);
}

// A data file gives the id of a deleted row out again: a report whose list was loaded before its
// entry was posted elsewhere must not take the later entry that got the same id for its own.
TEST_F(PendingEntries, ALaterEntryUnderAListedRowIdIsNotTheListedOne)
{
    const qint64 row = addEntry(QStringLiteral("L"), QStringLiteral("101"), QStringLiteral("Meal"),
                                QStringLiteral("2026-12-16 10:00:00"));
    VectorRowTable stale;
    rdb().MealLoadReport(QStringLiteral("L"), 0, stale);
    // Posted at another station, and the till's next entry stored under the same id.
    exec(QStringLiteral("UPDATE Meal SET MealID = '102', MealDate = '2026-12-16 10:05:00' WHERE rowid = ?"), {row});

    rdb().SectionBeginPostMeal();
    QVector<int> gone;
    EXPECT_TRUE(rdb().MealDeletePost(stale, &gone));
    EXPECT_EQ(gone, QVector<int>{0});
    EXPECT_EQ(rdb().PendingHold(row, QStringLiteral("101"), QStringLiteral("2026-12-16 10:00:00")), 0);
    EXPECT_EQ(rdb().PendingHold(row, QStringLiteral("102"), QStringLiteral("2026-12-16 10:05:00")), 1);
    rdb().SectionEnd();
    // Deleting the listed entry from the stale list leaves the later one too.
    EXPECT_FALSE(rdb().DeleteMealItem(QStringLiteral("L"), QStringLiteral("101"), QStringLiteral("2026-12-16 10:00:00"),
                                      1, QStringLiteral("Meal"), row));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MealID FROM Meal")), QStringLiteral("102"));
}

TEST_F(PendingEntries, RolledBackPostingKeepsTheEntries)
{
    addEntry(QStringLiteral("L"), QStringLiteral("101"), QStringLiteral("Meal"));
    VectorRowTable meals;
    rdb().MealLoadReport(QStringLiteral("L"), 0, meals);
    rdb().SectionBeginPostMeal();
    EXPECT_TRUE(rdb().MealDeletePost(meals));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 0);
    rdb().SectionRollBackPostMeal();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 1);
}

TEST_F(PendingEntries, CountsByKindAndStation)
{
    struct Case {
        qint64 station;
        qint64 L, B, S, D;
    };
    for (const char* k : {"L", "L2", "B", "D", "D5", "l", "X"})
        addEntry(QString::fromLatin1(k), QStringLiteral("1"), QStringLiteral("Meal"));
    const Case cases[] = {{0, 3, 1, 0, 2}, {2, 1, 0, 0, 0}, {5, 0, 0, 0, 1}};
    for (const Case& c : cases) {
        a().ActLike = c.station;
        rdb().CountMealType();
        EXPECT_EQ(a().L, c.L) << c.station;
        EXPECT_EQ(a().B, c.B) << c.station;
        EXPECT_EQ(a().S, c.S) << c.station;
        EXPECT_EQ(a().D, c.D) << c.station;
    }
}

}  // namespace

namespace {

// A pending entry's id is never handed out again, not even once the entry with the highest id is
// gone: a list loaded earlier can then never take a later entry for the listed one.
TEST_F(PendingEntries, AnEntryIdIsNeverHandedOutAgain)
{
    addEntry(QStringLiteral("D"), QStringLiteral("101"), QStringLiteral("4.00"));
    const qint64 last = addEntry(QStringLiteral("D"), QStringLiteral("101"), QStringLiteral("5.00"));
    exec(QStringLiteral("DELETE FROM Meal WHERE rowid = ?"), {last});
    EXPECT_GT(addEntry(QStringLiteral("D"), QStringLiteral("101"), QStringLiteral("7.00")), last);
}

// A data file of an earlier release keeps its entries, their ids and its columns when its pending
// entries get their ids that are never handed out again; the upgrade runs once.
TEST_F(PendingEntries, AnOlderDataFileKeepsItsEntriesWhenItsIdsAreMadeLasting)
{
    if (onServer())
        GTEST_SKIP() << "the server's row ids are never handed out again";
    exec(QStringLiteral("DROP TABLE Meal"));
    exec(Schema::createStatement(*Schema::find(QStringLiteral("Meal"))));
    exec(QStringLiteral("INSERT INTO Meal (rowid, MealType, MealID, MealAmt, MealDate) VALUES (3, 'L', '101', 'Meal', "
                        "'2026-12-16'), (8, 'D', '102', '5.00', '2026-12-16')"));
    const QString entries = QStringLiteral("SELECT group_concat(rowid || '|' || MealType || '|' || MealID || '|' || "
                                           "MealAmt || '|' || MealDate, ';') FROM Meal");
    const QString before = scalar(entries);
    rdb().UpdateTables();
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join('\n').toStdString();
    EXPECT_EQ(scalar(entries), before);
    EXPECT_EQ(before, QStringLiteral("3|L|101|Meal|2026-12-16;8|D|102|5.00|2026-12-16"));
    EXPECT_TRUE(hasIndex(QStringLiteral("meal_mealid_index")));
    auto columns = a().RDB->RBData->columnList(QStringLiteral("Meal"));
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->rowCount(), Schema::find(QStringLiteral("Meal"))->columns.size());
    exec(QStringLiteral("DELETE FROM Meal WHERE rowid = 8"));
    EXPECT_EQ(addEntry(QStringLiteral("D"), QStringLiteral("102"), QStringLiteral("7.00")), 9);
    const QString kept = scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Meal'"));
    rdb().UpdateTables();
    EXPECT_EQ(scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Meal'")), kept);
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(rowid) FROM Meal")), QStringLiteral("3,9"));
}

}  // namespace
