// The sortable list box: text, number and date sorts in place, keeping the selected row.
#include "support/offscreen.h"
#include "support/app_fixture.h"
#include "ui/code_gui.h"
#include "ui/sortable_listbox_widget.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class ListboxTest : public AppFixture {
protected:
    SortableListbox list;
    ListboxTest()
    {
        list.setObjectName(QStringLiteral("ListAccounts"));
        list.setHeadings({QStringLiteral("ID"), QStringLiteral("Last"), QStringLiteral("rowid")});
    }
    void fill(const QStringList& firstColumn)
    {
        list.DeleteAllRows();
        for (int i = 0; i < firstColumn.size(); ++i)
            list.AddRow({firstColumn[i], QStringLiteral("name%1").arg(i), QString::number(100 + i)});
    }
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < list.ListCount(); ++r)
            out << list.Cell(r, c);
        return out;
    }
};

TEST_F(ListboxTest, SortsByKindAndDirection)
{
    struct Case {
        QStringList cells;
        int kind;
        bool reverse;
        QStringList expected;  // "?" marks rows whose order among equals is open
    };
    const Case cases[] = {
        {{"10", "9", "", "abc"}, 1, false, {"?", "?", "9", "10"}},
        {{"1", "3", "2"}, 1, true, {"3", "2", "1"}},
        {{"-2.5", "7x", "0.5", "100", "-3"}, 1, false, {"-3", "-2.5", "0.5", "7x", "100"}},
        {{"Baker", "adams", "Charles", "Adams"}, 0, false, {"?", "?", "Baker", "Charles"}},
        {{"Baker", "adams", "Charles"}, 0, true, {"Charles", "Baker", "adams"}},
        {{"2024-03-05", "2023-12-31", "not a date", "2024-3-4"}, 2, false,
         {"2023-12-31", "2024-3-4", "2024-03-05", "not a date"}},
        {{"2026-12-01", "12/2/2026", "2025-01-01"}, 2, true, {"12/2/2026", "2026-12-01", "2025-01-01"}},
        {{"3", "1", "2"}, 3, false, {"3", "1", "2"}},
        {{"5"}, 1, false, {"5"}},
    };
    for (const Case& c : cases) {
        fill(c.cells);
        list.Sort(0, c.kind, c.reverse);
        const QStringList got = column(0);
        ASSERT_EQ(got.size(), c.expected.size());
        for (int i = 0; i < got.size(); ++i) {
            if (c.expected[i] != QLatin1String("?")) {
                EXPECT_EQ(got[i], c.expected[i]) << "row " << i << " of " << c.cells.join(',').toStdString();
            }
        }
        EXPECT_TRUE(ui().messages.isEmpty());
    }
    // The equal keys of the first and fourth cases.
    fill({"10", "9", "", "abc"});
    list.Sort(0, 1, false);
    EXPECT_EQ(QSet<QString>({column(0)[0], column(0)[1]}), QSet<QString>({QString(), QStringLiteral("abc")}));
    fill({"Baker", "adams", "Charles", "Adams"});
    list.Sort(0, 0, false);
    EXPECT_EQ(column(0)[0].toLower(), QStringLiteral("adams"));
    EXPECT_EQ(column(0)[1].toLower(), QStringLiteral("adams"));
}

TEST_F(ListboxTest, RowsTravelWholeAndTheSelectionFollows)
{
    fill({"30", "10", "50", "20", "40"});
    list.SetRowTag(4, QStringLiteral("X"));
    list.SetRowRecord(4, QStringList{QStringLiteral("record of 40")});
    list.topLevelItem(4)->setForeground(1, QColor(255, 0, 0));
    list.topLevelItem(4)->setFlags(list.topLevelItem(4)->flags() | Qt::ItemIsEditable);
    list.topLevelItem(4)->setData(2, Qt::UserRole + 7, 4711);
    list.SetListIndex(4);  // "40"
    // A sort is neither an edit nor a new choice: the list's cell and selection signals stay quiet.
    int edits = 0, choices = 0;
    QObject::connect(&list, &QTreeWidget::itemChanged, [&] { ++edits; });
    QObject::connect(&list, &QTreeWidget::itemSelectionChanged, [&] { ++choices; });
    list.Sort(0, 1, false);
    EXPECT_EQ(column(0), QStringList({"10", "20", "30", "40", "50"}));
    // Hidden columns, tags, records, colours, flags and any item data stay with their row.
    EXPECT_EQ(column(2), QStringList({"101", "103", "100", "104", "102"}));
    EXPECT_EQ(list.RowTag(3), QVariant(QStringLiteral("X")));
    EXPECT_EQ(list.RowRecord(3).toStringList(), QStringList{QStringLiteral("record of 40")});
    EXPECT_EQ(list.topLevelItem(3)->foreground(1).color(), QColor(255, 0, 0));
    EXPECT_TRUE(list.topLevelItem(3)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(list.topLevelItem(3)->data(2, Qt::UserRole + 7).toInt(), 4711);
    for (int r : {0, 1, 2, 4}) {
        EXPECT_FALSE(list.RowRecord(r).isValid()) << r;
        EXPECT_FALSE(list.topLevelItem(r)->flags() & Qt::ItemIsEditable) << r;
    }
    EXPECT_EQ(list.ListIndex(), 3);
    EXPECT_EQ(list.currentItem(), list.topLevelItem(3));
    // A lone swap moves whole rows too.
    list.swap(0, 3);
    EXPECT_EQ(list.Cell(0, 0), QStringLiteral("40"));
    EXPECT_EQ(list.RowRecord(0).toStringList(), QStringList{QStringLiteral("record of 40")});
    EXPECT_EQ(list.ListIndex(), 0);
    // The text sort of a heading click moves rows the same way.
    offscreen::clickHeading(list.header(), 2);
    EXPECT_EQ(column(0), QStringList({"30", "10", "50", "20", "40"}));
    EXPECT_EQ(list.RowTag(4), QVariant(QStringLiteral("X")));
    EXPECT_EQ(list.ListIndex(), 4);
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(choices, 0);

    list.SetListIndex(-1);
    list.Sort(0, 1, true);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(column(0), QStringList({"50", "40", "30", "20", "10"}));
}

TEST_F(ListboxTest, VisibleAfterEverySortAndUnknownKindKeepsRows)
{
    fill({"2", "1"});
    list.SetListIndex(0);
    list.hide();
    list.Sort(0, 7, false);
    EXPECT_FALSE(list.isHidden());
    EXPECT_EQ(column(0), QStringList({"2", "1"}));
    EXPECT_EQ(list.ListIndex(), 0);
}

TEST_F(ListboxTest, OutOfBoundsIsReportedOnce)
{
    // The program's own sort of an empty list (as a window fills it) has nothing to say.
    fill({});
    for (int kind : {0, 1, 2})
        list.Sort(0, kind, false);
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_FALSE(list.isHidden());

    // A click on the number-sorted first heading of an empty list keeps the list's notice.
    offscreen::clickHeading(list.header(), 0);
    EXPECT_EQ(ui().messages, QStringList({QStringLiteral("Oops! You shouldn't use this sorting method for this column "
                                                         "because it leads to an OutOfBoundsException.")}));
    EXPECT_FALSE(list.isHidden());
    EXPECT_EQ(list.ListIndex(), -1);

    ui().messages.clear();
    fill({"2", "1"});
    list.Sort(9, 1, false);
    EXPECT_EQ(ui().messages.size(), 1);
    EXPECT_EQ(column(0), QStringList({"2", "1"}));
}

TEST_F(ListboxTest, HeadingClicksNumbersOnFirstColumnTextElsewhere)
{
    fill({"10", "9", "100"});
    list.SetCell(0, 1, QStringLiteral("b"));
    list.SetCell(1, 1, QStringLiteral("C"));
    list.SetCell(2, 1, QStringLiteral("a"));
    offscreen::clickHeading(list.header(), 0);
    EXPECT_EQ(column(0), QStringList({"9", "10", "100"}));
    offscreen::clickHeading(list.header(), 1);
    EXPECT_EQ(column(1), QStringList({"a", "b", "C"}));
    offscreen::clickHeading(list.header(), 1);
    EXPECT_EQ(column(1), QStringList({"C", "b", "a"}));
    // A list that does not sort its first heading by number sorts it with its own sort, which
    // still takes a column of IDs by value, and a text column as text.
    list.numberSortOnFirstHeading = false;
    offscreen::clickHeading(list.header(), 0);
    EXPECT_EQ(column(0), QStringList({"9", "10", "100"}));
    list.SetCell(0, 0, QStringLiteral("x9"));
    offscreen::clickHeading(list.header(), 0);
    EXPECT_EQ(column(0), QStringList({"x9", "100", "10"}));
    // The list's own sort of an empty list is quiet.
    fill({});
    offscreen::clickHeading(list.header(), 1);
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(ListboxTest, HeadingClicksSortNumbersByValueAndNamesAsPeopleReadThem)
{
    struct Case {
        QStringList cells;
        QStringList ascending;
    };
    const Case cases[] = {
        // Amounts as the lists show them, IDs of different lengths.
        {{"$1,234.50", "99.00", "-3.00", "(5.00)", "100"}, {"(5.00)", "-3.00", "99.00", "100", "$1,234.50"}},
        {{"1002", "99", "10", "100"}, {"10", "99", "100", "1002"}},
        // Names with accented initials among the plain ones; a text column with a number in it
        // stays a text column.
        {{"ZIMMER", "ŠTEFANEK", "SANDERS", "SÁNCHEZ", "ÅSTRÖM", "adams"},
         {"adams", "ÅSTRÖM", "SÁNCHEZ", "SANDERS", "ŠTEFANEK", "ZIMMER"}},
        {{"Room 10", "Room 9", "12"}, {"12", "Room 9", "Room 10"}},
    };
    for (const Case& c : cases) {
        list.DeleteAllRows();
        for (int i = 0; i < c.cells.size(); ++i)
            list.AddRow({QString::number(i), c.cells[i], QString::number(100 + i)});
        offscreen::clickHeading(list.header(), 0);  // resets the own sort's direction
        offscreen::clickHeading(list.header(), 1);
        EXPECT_EQ(column(1), c.ascending);
        offscreen::clickHeading(list.header(), 1);
        QStringList descending = c.ascending;
        std::reverse(descending.begin(), descending.end());
        EXPECT_EQ(column(1), descending);
    }
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(ListboxTest, ExportsItsTextsWithHiddenColumns)
{
    fill({"7", "8"});
    list.setColumnWidths(QStringLiteral("50%,50%,0"));
    const QString target = QDir(documentsFolder()).filePath(QStringLiteral("l.txt"));
    ui().fileAnswers.push_back(target);
    Code::ListExport(&list);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("ID\tLast\trowid\n7\tname0\t100\n8\tname1\t101\n"));
    EXPECT_TRUE(ui().fileProposals.value(0).endsWith(QStringLiteral("ListAccounts_2026-12-16.txt")));
    EXPECT_TRUE(list.isColumnHidden(2));
}

}  // namespace
