/*
 * Checks the exact text and files of the list exports: the ID and balance file, the Blackboard
 * file, and the field export, whose columns are chosen by check boxes. The first two write the
 * balance text found in the rows they are given, while the field export gets only numbers and
 * record keys and reads the values from the database. File names are queued before the exports
 * that ask for one, and a null name stands for a cancelled dialog.
 */
#include "../list_reports/list_fixture.h"

#include "list_changes/list_exports.h"
#include "ui/code.h"

#include <QDir>
#include <QFile>

namespace {

class ExportTest : public ListFixture {
protected:
    QString file(const QString& name) { return QDir(documentsFolder()).filePath(name); }
    static QByteArray read(const QString& path)
    {
        // Opened without text mode, so line ends are compared as written; the <missing> text tells
        // a file that cannot be opened from an empty one.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QVector<bool> allChecked(bool familyBalance)
    {
        QVector<bool> checked(24, true);
        checked[23] = familyBalance;
        return checked;
    }
};

TEST_F(ExportTest, IDBalanceAndBlackboardFilesByteForByte)
{
    addStudent(101, "Doe", "Jo");
    addFamily(7, "Roe", "Ann", "0:");
    addStudent(102, "Poe", "Ed");
    const ListRows::Rows rows{student("101", "Doe", "Jo", "-2.50"), family("7", "Roe", "Ann", "  12.00"),
                              student("102", "Poe", "Ed", "")};
    ui().fileAnswers = {file("ids.txt"), file("bb.txt")};
    ASSERT_TRUE(ListExports::ExportIDBalance(rows));
    ASSERT_TRUE(ListExports::ExportBlackBoard(rows));
    // The balance is copied as it stands in the row, leading spaces included, and an empty one
    // still leaves its tab.
    EXPECT_EQ(read(file("ids.txt")), QByteArray("101\t-2.50\n7\t  12.00\n102\t\n"));
    // The contact type is Student on each line, for family 7 too.
    EXPECT_EQ(read(file("bb.txt")),
              QByteArray("ReferenceCode\tContactType\tCustom\n101\tStudent\t-2.50\n7\tStudent\t  12.00\n102\tStudent\t\n"));
    EXPECT_TRUE(ui().fileProposals.value(0).endsWith("BalanceExport.2026-12-16.txt"));
    EXPECT_TRUE(ui().fileProposals.value(1).endsWith("Blackboard List.2026-12-16.txt"));

    EXPECT_EQ(ListExports::IDBalanceText({}), "");
    EXPECT_EQ(ListExports::BlackboardText({}), "ReferenceCode\tContactType\tCustom\n");
}

TEST_F(ExportTest, CancelWritesNothingAndAnUnwritableFileSaysSo)
{
    // The first export takes the null name and stays silent; the second gets a path in a folder
    // that does not exist and gives the one message.
    ui().fileAnswers = {QString(), file("no such folder/ids.txt")};
    EXPECT_FALSE(ListExports::ExportIDBalance({student("101", "Doe", "Jo", "1.00")}));
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_FALSE(ListExports::ExportBlackBoard({student("101", "Doe", "Jo", "1.00")}));
    EXPECT_EQ(ui().messages, QStringList{"The export did not happen."});
}

class FieldExportTest : public ExportTest {
protected:
    FieldExportTest()
    {
        exec("INSERT INTO Students (ID, Last, First, Balance, Status, Teacher, Grade, Track, FamilyID, Email, Pin, "
             "Lunches, EnrollmentDate) VALUES (101, 'Doe', 'Jo', 4.5, 'F', 'Ames', '3', 2, 7, 'a@b.org', '1234', 12, "
             "'2026-09-01')");
        exec("INSERT INTO Students (ID, Last, First, Balance) VALUES (102, 'Roe', 'Al', -1.25)");
        exec("INSERT INTO Families (FamilyID, Last, First, Family_Amt, Email, FamilyPIN, Note) VALUES (7, 'Doe', 'Ann', "
             "20.5, 'x@y.org*|*z@y.org', '99', 'call first')");
    }
    // The listed records of the numbers, each keyed by the record that has the number now.
    QVector<ListExports::ListedRecord> keyed(const QStringList& ids, bool families = false)
    {
        QVector<ListExports::ListedRecord> out;
        for (const QString& id : ids) {
            const auto key = families ? a().RDB->FamilyKey(id.toLongLong()) : a().RDB->AccountKey(id.toLongLong());
            // A number with no record gets key 0, as 999 does below, and the export counts it as
            // missing.
            out.push_back({id, key.value_or(0)});
        }
        return out;
    }
};

TEST_F(FieldExportTest, StudentFieldsWithFamilyBalanceAndAMissingAccount)
{
    const QStringList captions = ListExports::FieldCaptions();
    QVector<bool> checked(24, false);
    checked[8] = checked[1] = checked[15] = checked[23] = true;  // ID, Last, Balance, family balance
    // 999 is gone since the search: its line is empty, never 102's values again.
    const ListExports::FieldExport out =
        ListExports::FieldExportText(false, checked, captions, keyed({"101", "102", "999"}));
    // Columns follow the box numbers, so Last (1) comes before ID (8) whatever order the boxes
    // were set in. 102 has no family and its line simply ends after the balance, while the missing
    // 999 gets a tab for each of the four columns.
    EXPECT_EQ(out.text, "Last\tID\tBalance\tFamily Balance\t\n"
                        "Doe\t101\t4.5\t20.5\t\n"
                        "Roe\t102\t-1.25\t\n"
                        "\t\t\t\n");
    EXPECT_EQ(out.missing, 1);

    const ListExports::FieldExport all = ListExports::FieldExportText(false, allChecked(false), captions, keyed({"101"}));
    const QStringList lines = all.text.split('\n');
    EXPECT_TRUE(lines[0].startsWith("First\tLast\tAddress\t"));
    EXPECT_TRUE(lines[0].endsWith("Ala Carte\tEnrollmentDate\t"));
    // Each cell ends with a tab, so the 23 boxes left without the family balance give 23 tabs.
    EXPECT_EQ(lines[1].count('\t'), 23);
    EXPECT_TRUE(lines[1].contains("\ta@b.org\t101\t1234\t7\tF\tAmes\t3\t"));

    // A box that lost its caption adds nothing; no box gives an empty heading and empty lines.
    QStringList blank = captions;
    blank[1].clear();
    EXPECT_EQ(ListExports::FieldExportText(false, checked, blank, keyed({"101"})).text, "ID\tBalance\tFamily Balance\t\n101\t4.5\t20.5\t\n");
    // One line break for the heading and one for each of the two records.
    EXPECT_EQ(ListExports::FieldExportText(false, QVector<bool>(24, false), captions, keyed({"101", "102"})).text, "\n\n\n");
}

TEST_F(FieldExportTest, ANoteWithALineBreakStaysOnItsRecordsLine)
{
    exec("UPDATE Students SET Note = ?, Address = ? WHERE ID = 101", {QStringLiteral("first line\r\nsecond\tpart"),
                                                                      QStringLiteral("1 Elm\nApt 2")});
    exec("UPDATE Families SET Note = ? WHERE FamilyID = 7", {QStringLiteral("call\rfirst")});
    const QStringList captions = ListExports::FieldCaptions();
    QVector<bool> checked(24, false);
    checked[8] = checked[2] = checked[14] = checked[15] = true;  // ID, Address, Note, Balance
    // Each break or tab character becomes one space: the \r\n leaves two spaces before "second",
    // the lone tab one before "part". Left as they were, they would split the record over lines or
    // shift its columns.
    EXPECT_EQ(ListExports::FieldExportText(false, checked, captions, keyed({"101", "102"})).text,
              "Address\tID\tNote\tBalance\t\n"
              "1 Elm Apt 2\t101\tfirst line  second part\t4.5\t\n"
              "\t102\t\t-1.25\t\n");
    // The same box numbers serve families: 8 gives the FamilyID 7 and 15 the Family_Amt 20.5.
    EXPECT_EQ(ListExports::FieldExportText(true, checked, captions, keyed({"7"}, true)).text,
              "Address\tID\tNote\tBalance\t\n\t7\tcall first\t20.5\t\n");

    // The list exports and the ID-and-balance file write through the same writer.
    ListTable list;
    list.columnCount = 2;
    list.hasHeading = true;
    list.headings = {"Name", "Note"};
    list.rows = {{"Doe\tJo", "a\nb"}};
    // These two texts have no tab after the last cell, unlike the field export.
    EXPECT_EQ(Code::ListExportText(list), "Name\tNote\nDoe Jo\ta b\n");
    EXPECT_EQ(ListExports::IDBalanceText({student("101", "Doe", "Jo", "1.00\r\n")}), "101\t1.00  \n");
}

TEST_F(FieldExportTest, FamilyListsWriteTheTwelveFamilyFields)
{
    QStringList captions = ListExports::FieldCaptions();
    // All boxes are checked in the call below, so it is the cleared captions that keep the other
    // columns out.
    for (int i = 0; i < 24; ++i)
        if (!ListExports::FamilyFields().contains(i))
            captions[i].clear();
    const ListExports::FieldExport out = ListExports::FieldExportText(true, allChecked(true), captions, keyed({"7", "8"}, true));
    // Twelve headings, and twelve tabs on the line of 8, which has no record. The email goes out
    // as stored, with its *|* still in it.
    EXPECT_EQ(out.text, "First\tLast\tAddress\tCity\tState\tZip\tPhone\tEmail\tID\tPIN\tNote\tBalance\t\n"
                        "Ann\tDoe\t\t\t\t\t\tx@y.org*|*z@y.org\t7\t99\tcall first\t20.5\t\n"
                        "\t\t\t\t\t\t\t\t\t\t\t\t\n");
    EXPECT_EQ(out.missing, 1);
}

TEST_F(FieldExportTest, TheWholeExportNamesMissingRecordsAndFailures)
{
    const QStringList captions = ListExports::FieldCaptions();
    QVector<bool> checked(24, false);
    checked[8] = true;
    ui().fileAnswers = {file("s.txt")};
    EXPECT_EQ(ListExports::ExportFields(false, checked, captions, keyed({"101", "555"})), ListExports::ExportOutcome::Written);
    // A missing record does not stop the export: 555 keeps its place as an empty line and the
    // outcome is still Written.
    EXPECT_EQ(read(file("s.txt")), QByteArray("ID\t\n101\t\n\t\n"));
    EXPECT_TRUE(ui().fileProposals.value(0).endsWith("Student Export 2026-12-16.txt"));
    EXPECT_TRUE(ui().lastMessage().contains("1 of the listed records could not be found"));

    // Two names for two calls: the first is cancelled, the second cannot be written. The name is
    // asked for even though the list is empty.
    ui().fileAnswers = {QString(), file("none/f.txt")};
    EXPECT_EQ(ListExports::ExportFields(true, checked, captions, {}), ListExports::ExportOutcome::Cancelled);
    // Proposals pile up over the whole test, so index 1 belongs to the second export.
    EXPECT_TRUE(ui().fileProposals.value(1).endsWith("Family Export 2026-12-16.txt"));
    EXPECT_EQ(ListExports::ExportFields(true, checked, captions, {}), ListExports::ExportOutcome::Failed);
    EXPECT_EQ(ui().lastMessage(), "The export did not happen.");
}

}  // namespace
