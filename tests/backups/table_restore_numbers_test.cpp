// Table restores that hand numbers and keys back, through the Backup and Restore Tables window's
// buttons: two records whose numbers were swapped since the backup each get their own number back
// with what belongs to them, and a key a restore puts back is never given to the next record.
#include "backups/restore_window_fixture.h"
#include "store/restore/table_restore_checks.h"

#include <QFile>

namespace {

class RestoreNumbersAndKeys : public RestoreWindowFixture {
protected:
    int under(const QString& table, const QString& column, qint64 number)
    {
        return count(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE ") + column +
                         QStringLiteral(" = ?"),
                     {number});
    }
};

// Ann (101) and Bo (102) swapped their IDs through a spare one after the backup, each with her or
// his history and Ann with her photo. The restore gives each the number the backup holds, and
// every row filed under a number goes with the child it belongs to: the two numbers never meet
// on the way.
TEST_F(RestoreNumbersAndKeys, TwoSwappedNumbersGoBackEachWithItsOwnBelongings)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Ann"));
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Bo"));
    exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount) VALUES (101, 'D', '1.00'), (102, 'D', '2.00'), "
                        "(102, 'L', '3.00')"));
    exec(QStringLiteral("INSERT INTO Pictures (PictureID, Image) VALUES (101, NULL)"));
    const qint64 ann = rdb().AccountKey(101).value_or(0), bo = rdb().AccountKey(102).value_or(0);
    const QString backup = backUp(QStringLiteral("Students"));
    ASSERT_FALSE(backup.isEmpty());

    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("101"), QStringLiteral("900")));
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("102"), QStringLiteral("101")));
    ASSERT_TRUE(rdb().ChangeAccountID(QStringLiteral("900"), QStringLiteral("102")));
    ASSERT_EQ(rdb().AccountKey(102).value_or(0), ann);
    ASSERT_EQ(under(QStringLiteral("History"), QStringLiteral("HistoryID"), 102), 1);

    TableBackups::restore(ui(), QStringLiteral("Students"), backup, {},
                          QStringLiteral("It gives 2 accounts the numbers the backup holds them under: 102 Adams, Ann becomes 101; "
                                         "101 Baker, Bo becomes 102."));
    EXPECT_EQ(rdb().AccountKey(101).value_or(0), ann);
    EXPECT_EQ(rdb().AccountKey(102).value_or(0), bo);
    EXPECT_EQ(students(101, QStringLiteral("First")), QStringLiteral("Ann"));
    EXPECT_EQ(under(QStringLiteral("History"), QStringLiteral("HistoryID"), 101), 1);
    EXPECT_EQ(under(QStringLiteral("History"), QStringLiteral("HistoryID"), 102), 2);
    EXPECT_EQ(under(QStringLiteral("Pictures"), QStringLiteral("PictureID"), 101), 1);
    EXPECT_EQ(under(QStringLiteral("Pictures"), QStringLiteral("PictureID"), 102), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), 3);
}

// A backup that holds a record under a key this data file never gave (a file of another data
// file): the record put back keeps it, and the next record of the table gets a key above every
// stored one, never a key a record holds, on the server as on the data file.
TEST_F(RestoreNumbersAndKeys, AKeyPutBackIsNeverGivenToTheNextRecord)
{
    for (const bool accounts : {true, false}) {
        const QString table = accounts ? QStringLiteral("Students") : QStringLiteral("Families");
        const QString numberColumn = accounts ? QStringLiteral("ID") : QStringLiteral("FamilyID");
        SCOPED_TRACE(table.toStdString());
        // Accounts and households share one number space: the households take numbers of their own.
        const qint64 base = accounts ? 0 : 400;
        const auto add = [&](qint64 number, const QString& last) {
            if (accounts)
                addStudent(number, last, QStringLiteral("Ann"));
            else
                addFamily(number, last, QStringLiteral("0"));
        };
        add(base + 101, QStringLiteral("Adams"));
        const QString backup = backUp(table);
        ASSERT_FALSE(backup.isEmpty());

        // A second record, 301, as a backup of another data file holds it: under a key far above
        // any key given here.
        QFile file(backup);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        file.close();
        ASSERT_FALSE(lines.isEmpty());
        const QStringList header = lines.first().split(QLatin1Char('\t'));
        // The key column names the data file that wrote the backup ("rowid@...").
        const qsizetype keyAt = [&] {
            for (qsizetype k = 0; k < header.size(); ++k)
                if (header.at(k).startsWith(TableRestoreChecks::KeyColumnName() + QLatin1Char('@')))
                    return k;
            return qsizetype(-1);
        }();
        const qsizetype numberAt = header.indexOf(numberColumn);
        const qsizetype lastAt = header.indexOf(QStringLiteral("Last"));
        ASSERT_GE(keyAt, 0);
        ASSERT_GE(numberAt, 0);
        ASSERT_GE(lastAt, 0);
        QStringList other;
        for (const QString& line : std::as_const(lines))
            if (line.split(QLatin1Char('\t')).value(numberAt) == QString::number(base + 101))
                other = line.split(QLatin1Char('\t'));
        ASSERT_EQ(other.size(), header.size());
        const qint64 farKey = other.at(keyAt).toLongLong() + 500;
        other[keyAt] = QString::number(farKey);
        other[numberAt] = QString::number(base + 301);
        other[lastAt] = QStringLiteral("Cole");
        other[header.indexOf(QStringLiteral("Guid"))] = QString(32, QLatin1Char('c'));  // a record of its own
        lines << other.join(QLatin1Char('\t'));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        file.close();

        TableBackups::restore(ui(), table, backup);
        ASSERT_EQ(under(table, numberColumn, base + 301), 1);
        const qint64 highest = scalar(QStringLiteral("SELECT max(rowid) FROM ") + table).toLongLong();

        add(base + 302, QStringLiteral("Dunn"));
        const qint64 next = scalar(QStringLiteral("SELECT rowid FROM ") + table + QStringLiteral(" WHERE ") +
                                   numberColumn + QStringLiteral(" = ?"), {base + 302})
                                .toLongLong();
        EXPECT_GT(next, highest);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE rowid = ?"), {next}), 1);
    }
}

}  // namespace
