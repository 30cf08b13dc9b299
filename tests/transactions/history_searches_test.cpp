// The history window's searches in the store: an account's rows whole or between two days, one
// day's rows, the buyers of an item, and the holder's name of a day-list row.
#include "transactions_fixture.h"

namespace {

using HistorySearches = TransactionsFixture;

QStringList rowsOf(std::unique_ptr<db::RecordSet> rows, const QString& column = QStringLiteral("TransDate"))
{
    QStringList out;
    if (!rows)
        return {QStringLiteral("<no set>")};
    for (rows->moveFirst(); !rows->eof(); rows->moveNext())
        out << rows->text(QStringLiteral("HistoryID")) + QLatin1Char(' ') + rows->text(column);
    return out;
}

TEST_F(HistorySearches, AccountHistoryWholeOrFromTheBeginDayThroughTheEndDay)
{
    addHistory(101, "L", "2020-03-04 23:59:59");
    addHistory(101, "L", "2020-03-05 00:00:00");
    addHistory(101, "B", "2020-03-05 08:00:00");
    addHistory(101, "M", "2020-03-30 12:00:00");
    addHistory(101, "D", "2020-03-31 00:00:00");
    addHistory(101, "L", "2020/03/10 12:00:00");  // an old slash date compares as text
    addHistory(1010, "L", "2020-03-05 09:00:00");
    exec("UPDATE History SET TransNumber = 2 WHERE Trans = 'B'");
    addHistory(101, "S", "2020-03-05 08:00:00");  // same time, number 0: before the breakfast

    struct Case {
        const char* begin;
        const char* end;
        QStringList rows;
    };
    const Case cases[] = {
        // No time frame: the whole history.
        {"", "",
         {"101 2020-03-04 23:59:59", "101 2020-03-05 00:00:00", "101 2020-03-05 08:00:00", "101 2020-03-05 08:00:00",
          "101 2020-03-30 12:00:00", "101 2020-03-31 00:00:00", "101 2020/03/10 12:00:00"}},
        // One date: that day, whatever the time of its rows.
        {"2020-03-05", "2020-03-05", {"101 2020-03-05 00:00:00", "101 2020-03-05 08:00:00", "101 2020-03-05 08:00:00"}},
        {"2020-03-05", "2020-03-06", {"101 2020-03-05 00:00:00", "101 2020-03-05 08:00:00", "101 2020-03-05 08:00:00"}},
        // Both days belong to the frame: the end day's rows too.
        {"2020-03-05", "2020-03-31",
         {"101 2020-03-05 00:00:00", "101 2020-03-05 08:00:00", "101 2020-03-05 08:00:00", "101 2020-03-30 12:00:00",
          "101 2020-03-31 00:00:00"}},
        {"2020-03-31", "2020-03-31", {"101 2020-03-31 00:00:00"}},
        {"2020-03-31", "2020-03-05", {}},
    };
    for (const Case& c : cases) {
        const QStringList got = rowsOf(rdb().AccountHistory("101", c.begin, c.end));
        EXPECT_EQ(got, c.rows) << c.begin << " " << c.end;
    }
    // Equal times keep the number order: the snack (0) before the breakfast (2).
    auto day = rdb().AccountHistory("101", "2020-03-05", "2020-03-05");
    QStringList kinds;
    for (day->moveFirst(); !day->eof(); day->moveNext())
        kinds << day->text("Trans");
    EXPECT_EQ(kinds.mid(1, 2), (QStringList{"S", "B"}));
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(HistorySearches, DayHistoryGoesByThePostingDayPadded)
{
    addHistory(7, "L", "2020-03-01 10:00:00", "", "2020-02-28");
    addHistory(8, "L", "2020-03-10 10:00:00", "", "2020-03-01");
    addHistory(9, "D", "2020-03-01 09:00:00");
    EXPECT_EQ(rowsOf(rdb().DayHistory("2020-03-01")), (QStringList{"9 2020-03-01 09:00:00", "7 2020-03-01 10:00:00"}));
    EXPECT_EQ(rowsOf(rdb().DayHistory("2020-03-02")), QStringList{});
}

TEST_F(HistorySearches, AlaCarteBuyersByScanDayAndItemName)
{
    addHistory(1, "A", "2020-03-06 10:00:00", "2:::B:*:Chocolate Milk:*:.75:::A:*:Chips:*:.5:::", "2020-03-05");
    addHistory(2, "A", "2020-03-05 10:00:00", "1:::C:*:Joe's Pie:*:1.25:::", "2020-03-05");
    addHistory(3, "A", "2020-03-05 10:00:00", "1:::D:*:Ice-Cream:*:1:::", "2020-03-05");
    addHistory(4, "A", "2020-03-05 10:00:00", "1:::B:*:Milk:*:.5:::", "2020-03-06");
    addHistory(5, "A", "2020-03-05 10:00:00", "1:::E:*:50% Off:*:.5:::", "2020-03-05");
    addHistory(6, "A", "2020-03-05 10:00:00", "1:::E:*:500 Off:*:.5:::", "2020-03-05");
    const auto ids = [&](const QString& item) {
        QStringList out;
        auto rows = rdb().AlaCarteBuyerRows("2020-03-05", item);
        for (rows->moveFirst(); !rows->eof(); rows->moveNext())
            out << rows->text("HistoryID");
        out.sort();
        return out;
    };
    EXPECT_EQ(ids("milk"), QStringList{"1"});  // by the day entered, letter case ignored, anywhere in the text
    EXPECT_EQ(ids("Joe's Pie"), QStringList{"2"});
    EXPECT_EQ(ids("Ice-Cream"), QStringList{"3"});
    EXPECT_EQ(ids("50% Off"), QStringList{"5"});  // every character as it stands, no wildcard
    EXPECT_EQ(ids(""), (QStringList{"1", "2", "3", "5", "6"}));
    EXPECT_EQ(ids("Soup"), QStringList{});
}

TEST_F(HistorySearches, HolderNameOfAnAccountOrAFamily)
{
    addStudent(5, "Zed", "Ann");
    addFamily(6, "Family", "5", {{"First", "The"}});
    EXPECT_EQ(rdb().HolderName("5"), std::optional<QString>("Zed, Ann"));
    EXPECT_EQ(rdb().HolderName("6"), std::optional<QString>("Family, The"));
    EXPECT_EQ(rdb().HolderName("7"), std::nullopt);
    EXPECT_EQ(rdb().HolderName("-1"), std::nullopt);  // the lock row is nobody
}

}  // namespace
