// A backup opened in a spreadsheet and saved again: rows typed into it, a column left out, a sort
// that left one column behind. Each is restored as the office meant it or refused in words that
// name the line and the records, through the Backup and Restore Tables window's buttons.
#include "backups/restore_window_fixture.h"

#include <QFile>

#include <functional>

namespace {

class RestoreSpreadsheet : public RestoreWindowFixture {
protected:
    // The backup's cells as a table: lines of cells.
    static QVector<QStringList> cellsOf(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QVector<QStringList> rows;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (!line.isEmpty())
                rows << line.split(QLatin1Char('\t'));
        return rows;
    }
    QString saved(const QString& table, const QVector<QStringList>& rows)
    {
        QStringList lines;
        for (const QStringList& r : rows)
            lines << r.join(QLatin1Char('\t'));
        return write(table, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    static qsizetype at(const QVector<QStringList>& rows, const QString& column)
    {
        for (qsizetype k = 0; k < rows.first().size(); ++k)
            if (rows.first().at(k) == column || rows.first().at(k).startsWith(column + QLatin1Char('@')))
                return k;
        ADD_FAILURE() << "no column " << column.toStdString();
        return 0;
    }
    // The line of the account in the backup.
    static qsizetype lineOf(const QVector<QStringList>& rows, const QString& id)
    {
        const qsizetype k = at(rows, QStringLiteral("ID"));
        for (qsizetype i = 1; i < rows.size(); ++i)
            if (rows.at(i).at(k) == id)
                return i;
        ADD_FAILURE() << "no account " << id.toStdString();
        return 0;
    }
};

// New children typed as rows of a Students backup leave the key and Guid cells empty: each is a
// new record.
TEST_F(RestoreSpreadsheet, RowsTypedWithoutAKeyAreNewRecords)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"));
    QVector<QStringList> rows = cellsOf(backUp(QStringLiteral("Students")));
    QStringList typed(rows.first().size());
    typed[at(rows, QStringLiteral("ID"))] = QStringLiteral("105");
    typed[at(rows, QStringLiteral("Last"))] = QStringLiteral("Nash");
    typed[at(rows, QStringLiteral("First"))] = QStringLiteral("Nia");
    rows << typed;
    const QString file = saved(QStringLiteral("Students"), rows);
    EXPECT_EQ(click(QStringLiteral("Students"), file, true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(ui().questions.last().message, QStringLiteral("It adds 1 account that is not stored now: 105 Nash, Nia."));
    EXPECT_EQ(students(105, QStringLiteral("Last")), QStringLiteral("Nash"));
    EXPECT_FALSE(students(105, QStringLiteral("Guid")).isEmpty());
    EXPECT_NE(key(105), key(101));
}

// A Students or Families backup saved without its First column, restored with "Clear Table
// First": the stored names stay; nothing is said of a name that does not change.
TEST_F(RestoreSpreadsheet, ANameColumnMissingKeepsTheStoredNames)
{
    addFamily(301, QStringLiteral("Fox"), QStringLiteral("0"), {{QStringLiteral("First"), QStringLiteral("Flo")}});
    addStudent(101, QStringLiteral("Fox"), QStringLiteral("Gus"), {{QStringLiteral("Status"), QStringLiteral("F")}});
    for (const QString& table : {QStringLiteral("Students"), QStringLiteral("Families")}) {
        SCOPED_TRACE(table.toStdString());
        QVector<QStringList> rows = cellsOf(backUp(table));
        const qsizetype first = at(rows, QStringLiteral("First"));
        for (QStringList& r : rows)
            r.removeAt(first);
        EXPECT_EQ(click(table, saved(table, rows), true), QStringLiteral("Your Tables have been restored"));
        EXPECT_EQ(scalar(table == QLatin1String("Students") ? QStringLiteral("SELECT First FROM Students WHERE ID = 101")
                                                           : QStringLiteral("SELECT First FROM Families WHERE FamilyID = 301")),
                  table == QLatin1String("Students") ? QStringLiteral("Gus") : QStringLiteral("Flo"));
    }
}

// A sort that left the Guid column behind: rows whose key and identity name two stored records
// are refused, naming the line and both; nothing changes.
TEST_F(RestoreSpreadsheet, AKeyAndAnIdentityOfTwoRecordsAreRefused)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Ann"));
    addStudent(102, QStringLiteral("Baker"), QStringLiteral("Bo"));
    QVector<QStringList> rows = cellsOf(backUp(QStringLiteral("Students")));
    const qsizetype guid = at(rows, QStringLiteral("Guid"));
    const qsizetype ann = lineOf(rows, QStringLiteral("101")), bo = lineOf(rows, QStringLiteral("102"));
    std::swap(rows[ann][guid], rows[bo][guid]);
    const QString before = dump(QStringLiteral("Students"));
    EXPECT_EQ(click(QStringLiteral("Students"), saved(QStringLiteral("Students"), rows), true),
              QStringLiteral("The file cannot be restored: on line ") + QString::number(std::min(ann, bo) + 1) +
                  QStringLiteral(", the row's key names ") + (ann < bo ? QStringLiteral("101 Adams, Ann") : QStringLiteral("102 Baker, Bo")) +
                  QStringLiteral(" and its Guid names ") + (ann < bo ? QStringLiteral("102 Baker, Bo") : QStringLiteral("101 Adams, Ann")) +
                  QStringLiteral(": a sort may have left a column behind. Nothing was restored."));
    EXPECT_EQ(dump(QStringLiteral("Students")), before);
}

// A Meal row whose MealID.Guid names another account than its MealID and MealName is refused; an
// emptied FamilyID.Guid falls back to the household with the number beside it, when it is hers.
TEST_F(RestoreSpreadsheet, AReferenceOfAnotherRecordIsRefusedAndAnEmptiedOneFallsBackToItsNumber)
{
    addStudent(101, QStringLiteral("Adams"), QStringLiteral("Bo"));
    addStudent(103, QStringLiteral("Cole"), QStringLiteral("Cy"));
    exec(QStringLiteral("INSERT INTO Meal (MealID, MealName, MealType, MealAmt, MealTrans, MealDate) "
                        "VALUES ('101', 'Adams, Bo', 'L', 'Meal', 1, '2026-12-15')"));
    QVector<QStringList> entries = cellsOf(backUp(QStringLiteral("Meal")));
    entries[1][at(entries, QStringLiteral("MealID.Guid"))] = students(103, QStringLiteral("Guid"));
    const QString before = dump(QStringLiteral("Meal"));
    EXPECT_EQ(click(QStringLiteral("Meal"), saved(QStringLiteral("Meal"), entries), true),
              QStringLiteral("The file cannot be restored: on line 2, the row's MealID and MealName name 101 Adams, Bo "
                             "and its MealID.Guid names 103 Cole, Cy: a sort may have left a column behind. Nothing was "
                             "restored."));
    EXPECT_EQ(dump(QStringLiteral("Meal")), before);

    addFamily(57, QStringLiteral("Adams"), QStringLiteral("1:101:"));
    exec(QStringLiteral("UPDATE Students SET FamilyID = 57 WHERE ID = 101"));
    QVector<QStringList> rows = cellsOf(backUp(QStringLiteral("Students")));
    for (qsizetype i = 1; i < rows.size(); ++i)
        rows[i][at(rows, QStringLiteral("FamilyID.Guid"))].clear();
    EXPECT_EQ(click(QStringLiteral("Students"), saved(QStringLiteral("Students"), rows), true),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("57"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 57")), QStringLiteral("1:101:"));
}

// Two households of one child each, as the sort tests below use them.
class RestoreSorted : public RestoreSpreadsheet {
protected:
    void SetUp() override
    {
        RestoreSpreadsheet::SetUp();
        addFamily(57, QStringLiteral("Doe"), QStringLiteral("1:101:"));
        addFamily(58, QStringLiteral("Eto"), QStringLiteral("1:102:"));
        addStudent(101, QStringLiteral("Doe"), QStringLiteral("Amy"),
                   {{QStringLiteral("FamilyID"), 57}, {QStringLiteral("Status"), QStringLiteral("F")}});
        addStudent(102, QStringLiteral("Eto"), QStringLiteral("Dee"), {{QStringLiteral("FamilyID"), 58}});
    }
    // The table's backup with the cells of Doe's and Eto's lines exchanged where `moved` says so.
    QString sorted(const QString& table, const std::function<bool(const QString&)>& moved)
    {
        QVector<QStringList> rows = cellsOf(backUp(table));
        const bool students = table == QLatin1String("Students");
        const qsizetype k = at(rows, students ? QStringLiteral("ID") : QStringLiteral("FamilyID"));
        qsizetype doe = 0, eto = 0;
        for (qsizetype i = 1; i < rows.size(); ++i) {
            if (rows.at(i).at(k) == (students ? QStringLiteral("101") : QStringLiteral("57")))
                doe = i;
            if (rows.at(i).at(k) == (students ? QStringLiteral("102") : QStringLiteral("58")))
                eto = i;
        }
        EXPECT_LT(doe, eto);
        firstLine = doe + 1;
        for (qsizetype c = 0; c < rows.first().size(); ++c)
            if (moved(rows.first().at(c)))
                std::swap(rows[doe][c], rows[eto][c]);
        return saved(table, rows);
    }
    qsizetype firstLine = 0;  // the line of Doe's row in the file sorted last
    // Restores the file with "Clear Table First": refused in these words, nothing changed.
    void refused(const QString& table, const QString& file, const QString& why)
    {
        const QString students = dump(QStringLiteral("Students")), families = dump(QStringLiteral("Families"));
        EXPECT_EQ(click(table, file, true, {QStringLiteral("Remove and Restore")}),
                  QStringLiteral("The file cannot be restored: on line ") + QString::number(firstLine) + QStringLiteral(", ") + why +
                      QStringLiteral(": a sort may have left a column behind. Nothing was restored."));
        ui().answers.clear();
        EXPECT_EQ(dump(QStringLiteral("Students")), students);
        EXPECT_EQ(dump(QStringLiteral("Families")), families);
    }
};

// A sort of the data cells that left the key (first) and the Guid columns (last) behind: each row's
// identity names one record while both its names are the other's. Refused, naming both.
TEST_F(RestoreSorted, ASortThatLeftTheKeyAndGuidColumnsBehindIsRefused)
{
    const auto data = [](const QString& column) {
        return column != QLatin1String("Guid") && !column.endsWith(QLatin1String(".Guid")) && !column.contains(QLatin1Char('@'));
    };
    refused(QStringLiteral("Students"), sorted(QStringLiteral("Students"), data),
            QStringLiteral("the row's Last and First name 102 Eto, Dee and its Guid names 101 Doe, Amy"));
    refused(QStringLiteral("Families"), sorted(QStringLiteral("Families"), data),
            QStringLiteral("the row's Last and First name family 58 Eto and its Guid names family 57 Doe"));
}

// Only the last column left behind: a child's FamilyID.Guid, or a household's Students.Guid, names
// another record than the number beside it, which is hers or its own member. Refused.
TEST_F(RestoreSorted, OnlyTheLastColumnLeftBehindIsRefused)
{
    refused(QStringLiteral("Students"), sorted(QStringLiteral("Students"), [](const QString& c) { return c == QLatin1String("FamilyID.Guid"); }),
            QStringLiteral("the row's FamilyID names family 57 Doe and its FamilyID.Guid names family 58 Eto"));
    refused(QStringLiteral("Families"), sorted(QStringLiteral("Families"), [](const QString& c) { return c == QLatin1String("Students.Guid"); }),
            QStringLiteral("the row's Students names 101 Doe, Amy and its Students.Guid names 102 Eto, Dee"));
}

// A true rename, one record with its names changed in the file, restores; so do two households
// that exchanged their numbers since the backup, each child going with her own.
TEST_F(RestoreSorted, ARenameAndASwapOfNumbersStillRestore)
{
    QVector<QStringList> rows = cellsOf(backUp(QStringLiteral("Students")));
    rows[lineOf(rows, QStringLiteral("101"))][at(rows, QStringLiteral("First"))] = QStringLiteral("Amelia");
    EXPECT_EQ(click(QStringLiteral("Students"), saved(QStringLiteral("Students"), rows), true, {QStringLiteral("Restore")}),
              QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(students(101, QStringLiteral("First")), QStringLiteral("Amelia"));

    // Renamed since the backup, and a child added since under her old names: the backup's row
    // is still hers, and the new child, whom the backup does not list, lent it nothing.
    const QString before = backUp(QStringLiteral("Students"));
    exec(QStringLiteral("UPDATE Students SET First = 'Amy-Lee' WHERE ID = 101"));
    addStudent(105, QStringLiteral("Doe"), QStringLiteral("Amelia"));
    const QString renamed = click(QStringLiteral("Students"), before, true, {QStringLiteral("Remove and Restore")});
    ui().answers.clear();
    EXPECT_TRUE(renamed.startsWith(QStringLiteral("Your Tables have been restored"))) << renamed.toStdString();
    EXPECT_EQ(students(101, QStringLiteral("First")), QStringLiteral("Amelia"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Students WHERE ID = 105")), QStringLiteral("0"));

    const QString backup = backUp(QStringLiteral("Students"));
    exec(QStringLiteral("UPDATE Families SET FamilyID = 59 WHERE FamilyID = 57"));
    exec(QStringLiteral("UPDATE Families SET FamilyID = 57 WHERE FamilyID = 58"));
    exec(QStringLiteral("UPDATE Families SET FamilyID = 58 WHERE FamilyID = 59"));
    exec(QStringLiteral("UPDATE Students SET FamilyID = 158 - FamilyID"));
    const QString said = click(QStringLiteral("Students"), backup, true, {QStringLiteral("Restore")});
    ui().answers.clear();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Your Tables have been restored"))) << said.toStdString();
    EXPECT_EQ(students(101, QStringLiteral("FamilyID")), QStringLiteral("58")) << "Doe is 58 now";
    EXPECT_EQ(students(102, QStringLiteral("FamilyID")), QStringLiteral("57"));
}

// A household's member list written by hand: a member twice, fewer identities than members,
// "::" or ":": no member is said to be gone, or another's, while she is stored.
TEST_F(RestoreSpreadsheet, AMemberListWrittenByHandNamesNoStoredMemberAsGone)
{
    addStudent(101, QStringLiteral("Doe"), QStringLiteral("Amy"), {{QStringLiteral("FamilyID"), 57}});
    addStudent(102, QStringLiteral("Doe"), QStringLiteral("Ben"), {{QStringLiteral("FamilyID"), 57}});
    addFamily(57, QStringLiteral("Doe"), QStringLiteral("2:101:102:"));
    QVector<QStringList> rows = cellsOf(backUp(QStringLiteral("Families")));
    const qsizetype list = at(rows, QStringLiteral("Students")), identities = at(rows, QStringLiteral("Students.Guid"));
    const QString amy = students(101, QStringLiteral("Guid")), ben = students(102, QStringLiteral("Guid"));
    const struct Case {
        QString list, identities, members;
    } cases[] = {
        {QStringLiteral("3:101:101:102:"), amy + QLatin1Char(':') + ben, QStringLiteral("2:101:102:")},
        {QStringLiteral("2:101:102:"), amy, QStringLiteral("2:101:102:")},
        {QStringLiteral("::"), QString(), QStringLiteral("::")},
        {QStringLiteral(":"), QString(), QStringLiteral(":")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        rows[1][list] = c.list;
        rows[1][identities] = c.identities;
        const QString said = click(QStringLiteral("Families"), saved(QStringLiteral("Families"), rows), true,
                                   {QStringLiteral("Restore")});
        ui().answers.clear();  // a list that changes nothing is not asked about
        EXPECT_TRUE(said.startsWith(QStringLiteral("Your Tables have been restored"))) << said.toStdString();
        EXPECT_EQ(said, QStringLiteral("Your Tables have been restored")) << "no member is said to be gone or another's";
        EXPECT_EQ(scalar(QStringLiteral("SELECT Students FROM Families WHERE FamilyID = 57")), c.members);
        exec(QStringLiteral("UPDATE Students SET FamilyID = 57"));
        exec(QStringLiteral("UPDATE Families SET Students = '2:101:102:'"));
    }
}

}  // namespace
