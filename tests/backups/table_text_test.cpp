// Table text backups written from and restored into a real data file (and the test server), and
// the "Backup and Restore Tables" window driven offscreen.
#include "app/protected_text.h"
#include "backups/backup_restore_window.h"
#include "store/row_table.h"
#include "store/store_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

constexpr auto Restored = VRN::TableRestore::Restored;
constexpr auto Refused = VRN::TableRestore::Refused;
constexpr auto Failed = VRN::TableRestore::Failed;

QByteArray tableReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void tableWriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TableTextTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        clock().set(QDateTime(QDate(2024, 3, 7), QTime(9, 0)));
        folder = documentsFolder() + QStringLiteral("/tables");
        QDir().mkpath(folder);
    }
    void TearDown() override
    {
        if (BackupRestore::exists())
            delete &BackupRestore::instance();
    }
    QString file(const QString& table) const { return folder + QLatin1Char('/') + table + QStringLiteral("_3-7-2024.txt"); }

    // The rows of a table as the restore must bring them back (numbers and texts as text).
    QString students()
    {
        auto rows = rdb().RBData->select(QStringLiteral("SELECT ID, Last, First, Note, Balance, Lunches, Track FROM Students "
                                                        "ORDER BY ID"));
        QStringList lines;
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            QStringList cells;
            for (int c = 0; c < rows->columnCount(); ++c)
                cells << rows->text(c);  // a NULL comes back as empty text
            lines << cells.join(QLatin1Char('|'));
        }
        return lines.join(QLatin1Char('\n'));
    }

    QString folder;
};

TEST_F(TableTextTest, ValuesWithTabsAndLineBreaksComeBackInTheirOwnRowAndColumn)
{
    addStudent(101, QStringLiteral("Ames"), QStringLiteral("Al"),
               {{QStringLiteral("Note"), QStringLiteral("first\tsecond\nthird\r\nfourth")}, {QStringLiteral("Balance"), 4.5}});
    addStudent(102, QStringLiteral("Bell"), QStringLiteral("Bea"), {{QStringLiteral("Note"), QStringLiteral("~ESC~ looks encoded")}});
    addStudent(103, QStringLiteral("Cole"), QStringLiteral("Cy"), {{QStringLiteral("Balance"), 2.0}});
    const QString before = students();

    ASSERT_TRUE(rdb().BackupTablesToText(QStringLiteral("Students"), folder));
    const QList<QByteArray> lines = tableReadFile(file(QStringLiteral("Students"))).split('\n');
    ASSERT_EQ(lines.size(), 6) << "header, four rows (the lock row too), and the closing line end";
    // Each account's lasting key comes first, under the name of the data file that gave it, then
    // the columns in the table's order (its identity last of them), and last the identity of the
    // family each account names.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^rowid@[0-9a-f]{16}\tAddress\tAla_Carte\tBalance\t.*\tGuid\tFamilyID\\.Guid$"))
                    .match(QString::fromUtf8(lines.first()))
                    .hasMatch())
        << lines.first().toStdString();
    // A row without such values is the plain tab-joined line: NULLs give adjacent TABs.
    bool plain = false;
    for (const QByteArray& line : lines)
        plain = plain || (line.contains("\t103\tCole\t") && !line.contains("~ESC~") && line.contains("\t\t"));
    EXPECT_TRUE(plain);

    ASSERT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Students"), file(QStringLiteral("Students")), true), Restored);
    // The lock row is the program's own, and counts the restore; every account is as it was.
    EXPECT_EQ(students().section(QLatin1Char('\n'), 1), before.section(QLatin1Char('\n'), 1));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Note FROM Students WHERE ID = 101")), QStringLiteral("first\tsecond\nthird\r\nfourth"));
}

TEST_F(TableTextTest, AnEmptyTableLeavesNoFileAndCountsAsDone)
{
    EXPECT_TRUE(rdb().BackupTablesToText(QStringLiteral("Summaries"), folder));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Nothing to Backup in Summaries."));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
}

TEST_F(TableTextTest, AFailingLineRollsTheWholeRestoreBack)
{
    addStudent(201, QStringLiteral("Dee"), QStringLiteral("Di"));
    addStudent(202, QStringLiteral("Eve"), QStringLiteral("Ed"));
    const QString before = students();
    // Three good lines, then one the table refuses.
    refuseInserts(QStringLiteral("Students"), QStringLiteral("ID"), QStringLiteral("304"));
    tableWriteFile(file(QStringLiteral("Students")), "ID\tLast\tFirst\r301\tFox\tFay\r302\tGay\tGus\r303\tHil\tHal\r304\tDup\tDan\r");
    for (bool clearFirst : {true, false}) {
        // The accounts it adds are asked first, and with "Clear Table First" the removal of 201 and
        // 202, which the file does not hold.
        ui().answers.push_back(clearFirst ? QStringLiteral("Remove and Restore") : QStringLiteral("Restore"));
        EXPECT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Students"), file(QStringLiteral("Students")), clearFirst),
                  Failed);
        EXPECT_EQ(ui().lastMessage(), QStringLiteral("This error happened after 3 good records. The bad record was:\r\r"
                                                     "304\tDup\tDan"));
        EXPECT_EQ(students(), before) << clearFirst;
    }
    // A header naming a column the table lacks is refused before anything is touched.
    tableWriteFile(file(QStringLiteral("Students")), "ID\tNickname\n401\tx\n");
    EXPECT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Students"), file(QStringLiteral("Students")), true), Refused);
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("Nickname")));
    EXPECT_EQ(students(), before);
    EXPECT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Students"), folder + QStringLiteral("/none.txt"), true), Failed);
    EXPECT_EQ(students(), before);

    // Only the header (and a blank line): the table is emptied only when the user agrees.
    tableWriteFile(file(QStringLiteral("Meal")), "MealID\tMealType\r\n\r\n");
    insertRow(QStringLiteral("Meal"), {{QStringLiteral("MealID"), QStringLiteral("201")}, {QStringLiteral("MealType"), QStringLiteral("L")}}, {});
    ui().answers.push_back(QStringLiteral("Cancel"));
    EXPECT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Meal"), file(QStringLiteral("Meal")), true), Refused);
    EXPECT_TRUE(ui().questions.last().message.startsWith(QStringLiteral("The file holds no rows of the Meal table.")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 1);
    ui().answers.push_back(QStringLiteral("Empty the Table"));
    EXPECT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Meal"), file(QStringLiteral("Meal")), true), Restored);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 0);
    // Without "Clear Table First" there is nothing to ask: no row goes in, none goes away.
    const qsizetype asked = ui().questions.size();
    EXPECT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Meal"), file(QStringLiteral("Meal")), false), Restored);
    EXPECT_EQ(ui().questions.size(), asked);
}

TEST_F(TableTextTest, BlankLinesAreNoRowsAndABadKeyRefusesTheWholeFile)
{
    addStudent(201, QStringLiteral("Dee"), QStringLiteral("Di"));
    // Saved by another program: CR LF line ends, a blank line inside and two at the end.
    tableWriteFile(file(QStringLiteral("Students")), "ID\tLast\tFirst\r\n301\tFox\tFay\r\n\r\n302\tGay\tGus\r\n\r\n\r\n");
    ui().answers.push_back(QStringLiteral("Restore"));
    ASSERT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Students"), file(QStringLiteral("Students")), false), Restored);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID > 0")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID <> -1 AND (Last IS NULL OR Last = '')")), 0)
        << "no phantom account";
    insertRow(QStringLiteral("History"), {{QStringLiteral("HistoryID"), QStringLiteral("201")}, {QStringLiteral("Trans"), QStringLiteral("D")}}, {});
    const qint64 history = count(QStringLiteral("SELECT count(*) FROM History"));
    tableWriteFile(file(QStringLiteral("History")), "HistoryID\tTrans\tAmount\n201\tD\t5.00\n\n");
    ASSERT_EQ(rdb().RestoreTablesFromText(QStringLiteral("History"), file(QStringLiteral("History")), false), Restored);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History")), history + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM History WHERE HistoryID IS NULL")), 0);

    // A row whose key is empty or no whole number: nothing changes, cleared table included.
    const QString restored = students();
    struct Case {
        const char* table;
        const char* text;
        const char* message;
    } cases[] = {
        {"Students", "ID\tLast\n401\tAda\n\tNoId\n", "on line 3, the ID \"\" is empty"},
        {"Students", "ID\tLast\n401\tAda\n4x\tBad\n", "on line 3, the ID \"4x\" is not a whole number"},
        {"Students", "ID\tLast\n12.5\tAda\n", "on line 2, the ID \"12.5\" is not a whole number"},
        {"History", "Trans\tHistoryID\nD\t201\nD\t\n", "on line 3, the HistoryID \"\" is empty"},
        {"History", "Trans\tAmount\nD\t5.00\n", "its first line does not name the column HistoryID"},
    };
    for (const Case& c : cases) {
        const QString table = QLatin1String(c.table);
        const qint64 rows = count(QStringLiteral("SELECT count(*) FROM ") + table);
        tableWriteFile(file(table), c.text);
        for (bool clearFirst : {true, false}) {
            EXPECT_EQ(rdb().RestoreTablesFromText(table, file(table), clearFirst), Refused) << c.text;
            EXPECT_TRUE(ui().lastMessage().contains(QLatin1String(c.message))) << ui().lastMessage().toStdString();
            EXPECT_TRUE(ui().lastMessage().endsWith(QStringLiteral("Nothing was restored.")));
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ") + table), rows) << c.text;
        }
    }
    EXPECT_EQ(students(), restored);
}

TEST_F(TableTextTest, MoneyCountDateAndTrackCellsPassTheirChecksOrNothingIsRestored)
{
    addStudent(201, QStringLiteral("Dee"), QStringLiteral("Di"), {{QStringLiteral("Balance"), 3.25}});
    const QString before = students();
    const QByteArray head = "ID\tLast\tBalance\tLunches\tTrack\tLast_Deposit_Date\tFamilyID\n301\tFox\t1.50\t2\t1\t2024-03-01\t0\n";
    struct Case {
        const char* row;
        const char* message;
    } cases[] = {
        {"302\tGay\tabc\t\t\t\t", "the Balance \"abc\" is not a number"},
        {"302\tGay\t1e300\t\t\t\t", "the Balance \"1e300\" is not a number"},
        {"302\tGay\t12.3456\t\t\t\t", "the Balance \"12.3456\" has more than two decimals"},
        {"302\tGay\tNaN\t\t\t\t", "the Balance \"NaN\" is not a number"},
        {"302\tGay\t99999999\t\t\t\t", "the Balance \"99999999\" is larger than 9,999,999.99"},
        {"302\tGay\t\t-5\t\t\t", "the Lunches \"-5\" is not a whole number"},
        {"302\tGay\t\tlots\t\t\t", "the Lunches \"lots\" is not a whole number"},
        {"302\tGay\t\t\t99\t\t", "the Track \"99\" is not a track (0 to 6)"},
        {"302\tGay\t\t\t-1\t\t", "the Track \"-1\" is not a track (0 to 6)"},
        {"302\tGay\t\t\t\t2024-02-30\t", "the Last_Deposit_Date \"2024-02-30\" is not a date"},
        {"302\tGay\t\t\t\tyesterday\t", "the Last_Deposit_Date \"yesterday\" is not a date"},
        {"302\tGay\t\t\t\t\tF7", "the FamilyID \"F7\" is not a whole number"},
    };
    for (const Case& c : cases) {
        tableWriteFile(file(QStringLiteral("Students")), head + c.row + "\n");
        EXPECT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Students"), file(QStringLiteral("Students")), true), Refused)
            << c.row;
        EXPECT_EQ(ui().lastMessage(), QStringLiteral("The file cannot be restored: on line 3, ") + QLatin1String(c.message) +
                                          (QString(QLatin1String(c.message)).contains(QStringLiteral("not a date"))
                                               ? QStringLiteral(" (yyyy-mm-dd, with a time or not). Nothing was restored.")
                                               : QStringLiteral(". Nothing was restored.")));
        EXPECT_EQ(students(), before) << c.row;
    }
    // What the program itself stores passes: empty cells, a cleared date, the lock row's track.
    tableWriteFile(file(QStringLiteral("Students")),
              head + "302\tGay\t-.50\t\t0\t \t\n303\tHil\t\t\t\t2024-03-02 10:15:00\t12\n-1\t\t\t\t-1\t\t\n");
    ui().answers.push_back(QStringLiteral("Remove and Restore"));
    ASSERT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Students"), file(QStringLiteral("Students")), true), Restored)
        << ui().lastMessage().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Balance FROM Students WHERE ID = 302")), QStringLiteral("-0.5"));

    // The other tables' money and dates are held to the same checks.
    tableWriteFile(file(QStringLiteral("History")), "HistoryID\tBalance\tTransDate\n301\t1.00\t2024-03-01 08:00:00\n301\t1.00\t3/1/2024\n");
    EXPECT_EQ(rdb().RestoreTablesFromText(QStringLiteral("History"), file(QStringLiteral("History")), true), Refused);
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("on line 3, the TransDate \"3/1/2024\"")));
    tableWriteFile(file(QStringLiteral("Families")), "FamilyID\tFamily_Amt\n5\t1e3\n");
    EXPECT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Families"), file(QStringLiteral("Families")), true), Refused);
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("on line 2, the Family_Amt \"1e3\" is not a number")));
}

TEST_F(TableTextTest, PendingEntriesSettingsIdsAndTextsPassTheChecksOfTheWindowsThatWriteThem)
{
    // Every kind of pending entry the till, the deposit window and the postings write comes back.
    const QByteArray mealHead = "MealType\tMealAmt\tMealID\tMealName\tMealTrans\tMealDate\tTransNumber\tAlaCarte\n";
    const QByteArray goodMeals = mealHead +
                                 "L\tMeal\t301\tFox, Fay\t1\t2024-03-07 09:00:00\t1\t\n"
                                 "L2\tmilk\t301\tFox, Fay\t2\t2024-03-07 09:00:00\t2\t\n"
                                 "B\t2.50\t301\tFox, Fay\t3\t2024-03-07 09:00:00\t3\t2:::A:*:Chips:*:1.25:::B:*:Tea:*:1.25:::\n"
                                 "D\t5.00\t301\tFox, Fay\t0\t2024/3/7\t\t\n"
                                 "D\t-12.50\tF7\tFox Family\t0\t2024-03-07 09:00:00\t4\tREF 12:::x\n"
                                 "D\t3\t-4\tBulk Ala Carte Deposit\t0\t2024/3/7\t\t\n"
                                 "S\tMeal\t301\tFox, Fay\t\t2024-03-07 09:00:00\t5\t\n";
    tableWriteFile(file(QStringLiteral("Meal")), goodMeals);
    ui().answers.push_back(QStringLiteral("Restore"));
    ASSERT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Meal"), file(QStringLiteral("Meal")), true), Restored)
        << ui().lastMessage().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 7);

    const QString nbsp = QString(QChar(0xa0));
    struct Case {
        const char* table;
        QByteArray text;
        QString message;  // what follows "The file cannot be restored: on line 2, "
    };
    const Case cases[] = {
        // An a la carte amount that would credit the account, or be charged as 1.00.
        {"Meal", mealHead + "L\t-50.00\t301\tFox\t3\tx\t1\t\n", "the MealAmt \"-50.00\" is negative"},
        {"Meal", mealHead + "L\t1e3\t301\tFox\t3\tx\t1\t\n", "the MealAmt \"1e3\" is not a number"},
        {"Meal", mealHead + "L\t-5\t301\tFox\t\tx\t1\t\n", "the MealAmt \"-5\" is negative"},
        {"Meal", mealHead + "L\t2.50\t301\tFox\t1\tx\t1\t\n", "the MealAmt \"2.50\" of a meal entry is not \"Meal\""},
        {"Meal", mealHead + "L\tMeal\t301\tFox\t7\tx\t1\t\n",
         "the MealTrans \"7\" is not 0 (deposit), 1 (meal), 2 (milk) or 3 (a la carte)"},
        {"Meal", mealHead + "L\t5.00\t301\tFox\t0\tx\t1\t\n", "the MealTrans \"0\" is the code of a deposit, but the MealType is L"},
        {"Meal", mealHead + "D\tMeal\t301\tFox\t1\tx\t1\t\n", "the MealTrans \"1\" is not 0, the code of a deposit (MealType D)"},
        {"Meal", mealHead + "X\tMeal\t301\tFox\t1\tx\t1\t\n",
         "the MealType \"X\" is not a kind of entry (L, B, S or D, followed by a station number or not)"},
        {"Meal", mealHead + "D\t99999999\t301\tFox\t0\tx\t1\t\n", "the MealAmt \"99999999\" is larger than 9,999,999.99"},
        {"Meal", mealHead + "L\t1.00\t301\tFox\t3\tx\t1\t5:::A:*:Chips:*:1.00:::\n",
         "the AlaCarte \"5\" is larger than 1 (the entry lists 1 items)"},
        {"Meal", mealHead + "L\tMeal\t301\tFox\t1\tx\t-3\t\n", "the TransNumber \"-3\" is not a whole number"},
        {"Meal", mealHead + "L\tMeal\t1000000000000\tFox\t1\tx\t1\t\n",
         "the MealID \"1000000000000\" is not an account (1 to 999999999999)"},
        {"Meal", mealHead + "L\tMeal\tF7\tFox\t1\tx\t1\t\n", "the MealID \"F7\" is not an account (1 to 999999999999)"},
        {"Meal", mealHead + "D\t5.00\t-9\tFox\t0\tx\t1\t\n",
         "the MealID \"-9\" is not an account (1 to 999999999999), a family (F and its number) or a bulk account (-1 to -5)"},
        // Settings the till charges with, held to the settings window's checks.
        {"Prefs", "PNumber\tPValue\n101\t-1.00\n",
         "the PValue \"-1.00\" of setting 101 (the Lunch price for Free on the Rates tab of Preferences) is negative"},
        {"Prefs", "PNumber\tPValue\n104\t1e3\n",
         "the PValue \"1e3\" of setting 104 (the Lunch price for Pay-1 on the Rates tab of Preferences) is not a number"},
        {"Prefs", "PNumber\tPValue\n121\t12345678901234567890\n",
         "the PValue \"12345678901234567890\" of setting 121 (the Milk price for Free on the Rates tab of Preferences) is "
         "larger than 9,999,999.99"},
        {"Prefs", "PNumber\tPValue\n253\t2.555\n",
         "the PValue \"2.555\" of setting 253 (the A La Carte price of item C on the Rates tab of Preferences) has more than "
         "two decimals"},
        {"Prefs", "PNumber\tPValue\n330\t2.5\n",
         "the PValue \"2.5\" of setting 330 (the Meal Flag on the General tab of Preferences) is not a whole number"},
        {"Prefs", "PNumber\tPValue\n331\t45\n",
         "the PValue \"45\" of setting 331 (the Ririr Hist QTY on the General tab of Preferences) is larger than 30"},
        // A no-break space is no blank: the money reader would not skip it.
        {"Students", "ID\tBalance\n302\t" + (nbsp + "5.00").toUtf8() + "\n", "the Balance \"" + nbsp + "5.00\" is not a number"},
        {"Families", "FamilyID\tFamily_Amt\n7\t5.00" + nbsp.toUtf8() + "\n",
         "the Family_Amt \"5.00" + nbsp + "\" is not a number"},
        // IDs beyond the bound that Change ID and the import keep to.
        {"Students", "ID\tLast\n1000000000000\tBig\n", "the ID \"1000000000000\" is larger than 999999999999"},
        {"Students", "ID\tLast\n9007199254740993\tBig\n", "the ID \"9007199254740993\" is larger than 999999999999"},
        {"Students", "ID\tFamilyID\n302\t1000000000000\n", "the FamilyID \"1000000000000\" is larger than 999999999999"},
        {"Families", "FamilyID\tLast\n1000000000000\tBig\n", "the FamilyID \"1000000000000\" is larger than 999999999999"},
        {"History", "HistoryID\tTrans\n9007199254740993\tD\n", "the HistoryID \"9007199254740993\" is larger than 999999999999"},
        // No text holds a NUL character.
        {"Students", QByteArray("ID\tLast\n302\tDo\0e\n", 17), "the Last \"Do...\" holds a NUL character (code 0), which no text may hold"},
        {"Meal", mealHead + QByteArray("L\tMeal\t301\tF\0x\t1\tx\t1\t\n", 22),
         "the MealName \"F...\" holds a NUL character (code 0), which no text may hold"},
    };
    for (const Case& c : cases) {
        const QString table = QLatin1String(c.table);
        SCOPED_TRACE(c.message.toStdString());
        const QString before = dump(table);
        tableWriteFile(file(table), c.text);
        EXPECT_EQ(rdb().RestoreTablesFromText(table, file(table), true), Refused);
        EXPECT_EQ(ui().lastMessage(), QStringLiteral("The file cannot be restored: on line 2, ") + c.message +
                                          QStringLiteral(". Nothing was restored."));
        EXPECT_EQ(dump(table), before);
    }

    // Settings as the settings window stores them come back, empty prices and counts included.
    tableWriteFile(file(QStringLiteral("Prefs")),
                   "PNumber\tPValue\n101\t2.50\n102\t\n251\t.75\n330\t3\n331\t30\n341\t\n412\t2024-03-01 08:00\n360\tHello\n");
    ASSERT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Prefs"), file(QStringLiteral("Prefs")), true), Restored)
        << ui().lastMessage().toStdString();
    EXPECT_EQ(a().RatesLunch[0], QStringLiteral("2.50"));

    // Secrets protected under another installation's key cannot be read here: the restore says
    // which must be typed again, rather than leaving them silently empty.
    a().station().InstallationKey = QByteArray(32, '\x5a');
    const QByteArray foreign = ProtectedText::protect(QStringLiteral("mail-secret"), QByteArray(32, '\x01')).toUtf8();
    tableWriteFile(file(QStringLiteral("Prefs")), "PNumber\tPValue\n351\t" + foreign + "\n350\tsmtp.school.org\n");
    ASSERT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Prefs"), file(QStringLiteral("Prefs")), true), Restored);
    EXPECT_TRUE(a().Password.isEmpty());
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Some stored settings cannot be used:\r\rThe e-mail password could not be "
                                                 "read with this station's installation key: type it again on the Email "
                                                 "Info tab of Preferences."));
}

TEST_F(TableTextTest, TheMessageKeepsItsLineBreaksAndPrefsAreTakenUpAtOnce)
{
    const QString text = QStringLiteral("Dear parents,\r\rLunch is $3.\rThank you");
    insertRow(QStringLiteral("Message"), {{QStringLiteral("Notes"), text}}, {});
    ASSERT_TRUE(rdb().BackupTablesToText(QStringLiteral("Message"), folder));
    EXPECT_EQ(tableReadFile(file(QStringLiteral("Message"))), QByteArray("Notes\nDear parents,\n\nLunch is $3.\nThank you\n"));
    ASSERT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Message"), file(QStringLiteral("Message")), true), Restored);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Notes FROM Message")), text);

    insertRow(QStringLiteral("Prefs"), {{QStringLiteral("PNumber"), QStringLiteral("400")}, {QStringLiteral("PValue"), QStringLiteral("/old/")}}, {});
    rdb().PerfsMassLoad();
    rdb().PrefsRead();
    ASSERT_EQ(a().PSExportLocation, QStringLiteral("/old/"));
    tableWriteFile(file(QStringLiteral("Prefs")), "PNumber\tPValue\n400\t/new/\n");
    ASSERT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Prefs"), file(QStringLiteral("Prefs")), true), Restored);
    EXPECT_EQ(a().PSExportLocation, QStringLiteral("/new/"));
}

TEST_F(TableTextTest, TheWindowBacksUpAllSevenTablesIntoOneFolderAndAsksBeforeARestore)
{
    addStudent(101, QStringLiteral("Ames"), QStringLiteral("Al"));
    insertRow(QStringLiteral("Meal"), {{QStringLiteral("MealID"), QStringLiteral("101")}, {QStringLiteral("MealType"), QStringLiteral("L")},
                                       {QStringLiteral("MealAmt"), QStringLiteral("Meal")}, {QStringLiteral("MealTrans"), QStringLiteral("1")}}, {});
    insertRow(QStringLiteral("Prefs"), {{QStringLiteral("PNumber"), QStringLiteral("300")}, {QStringLiteral("PValue"), QStringLiteral("x")}}, {});
    BackupRestore& w = BackupRestore::instance();
    EXPECT_FALSE(w.WorkingOn->isVisible());
    EXPECT_TRUE(w.ClearFirst->isChecked());
    ASSERT_EQ(w.BackupBtn.size(), 8);
    EXPECT_EQ(w.BackupBtn[1]->text(), QStringLiteral("Preferences"));
    w.BevelButton1->click();
    EXPECT_TRUE(ui().lastMessage().startsWith(
        QStringLiteral("This backup system will back up data from individual tables and save it to text files with the "
                       "same names as the tables. A complete backup can be preformed or you can back up tables "
                       "individually. When pressing a backup button, you will be asked to choose a backup location. "
                       "Create a new folder if necessary so backups will be easy to locate.\r\r")))
        << ui().lastMessage().toStdString();

    ui().fileAnswers.push_back(folder);
    w.BackupBtn[0]->click();
    EXPECT_EQ(ui().fileDialogs.size(), 1);
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{QStringLiteral("Meal_3-7-2024.txt"), QStringLiteral("Prefs_3-7-2024.txt"),
                                  QStringLiteral("Students_3-7-2024.txt")}));
    EXPECT_EQ(w.WorkingOn->text(), QStringLiteral("Total Records Backed up = 2"));
    EXPECT_TRUE(w.WorkingOn->isVisible());
    EXPECT_FALSE(w.ProgressWheel1->isVisible());
    EXPECT_FALSE(ui().shown(QStringLiteral("There was a problem backing up")));

    // Cancelled question, then a confirmed restore of Meal without clearing.
    w.ClearFirst->setChecked(false);
    ui().answers.push_back(QStringLiteral("Cancel"));
    w.MealRestore->click();
    EXPECT_EQ(ui().questions.last().message, QStringLiteral("Are you sure you wish to Restore the Meal Table without deleting?"));
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("No changes were made"));
    ui().answers.push_back(QStringLiteral("Restore Table"));
    ui().fileAnswers.push_back(file(QStringLiteral("Meal")));
    w.MealRestore->click();
    // The entry is pending already under its key: it is not added a second time.
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Your Tables have been restored\r\r1 row of the file was stored already "
                                                 "and was not added again."));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 1);

    // A refused file has said why: no word about the connection follows.
    tableWriteFile(file(QStringLiteral("Meal")), "MealID\tMealType\tMealTrans\n101\tL\tx\n");
    ui().answers.push_back(QStringLiteral("Restore Table"));
    ui().fileAnswers.push_back(file(QStringLiteral("Meal")));
    w.MealRestore->click();
    EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The file cannot be restored: on line 2, the MealTrans \"x\"")));
    EXPECT_FALSE(ui().shown(QStringLiteral("A Fatal error occurred")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 1);

    // The pending counts follow the restored rows once the window closes.
    a().L = 0;
    w.close();
    QApplication::processEvents();
    EXPECT_EQ(a().L, 1);
}

}  // namespace

namespace {

// The pending entries, summaries and accounts as the program's own writers leave them, backed up
// and restored with "Clear Table First": every row comes back as it was.
TEST_F(TableTextTest, EveryPendingEntryAndSummaryTheProgramWritesRestoresFromItsOwnBackup)
{
    addStudent(101, QStringLiteral("Doe"), QStringLiteral("Jo"), {{QStringLiteral("Balance"), 10.5}, {QStringLiteral("FamilyID"), 12}});
    addStudent(102, QStringLiteral("Doe"), QStringLiteral("Al"), {{QStringLiteral("Balance"), -2.25}, {QStringLiteral("FamilyID"), 12}});
    addFamily(12, QStringLiteral("Doe"), QStringLiteral("2:101:102"));
    const QString when = QStringLiteral("2024-03-07 09:00:00");
    ASSERT_GT(rdb().AddMealRecord(QStringLiteral("D"), QStringLiteral("3.00"), QStringLiteral("101"), QStringLiteral("Doe, Jo"), 0, when, 5, QString()), 0);
    ASSERT_GT(rdb().AddMealRecord(QStringLiteral("L"), QStringLiteral("Meal"), QStringLiteral("101"), QStringLiteral("Doe, Jo"), 1, when, 1, QString()), 0);
    ASSERT_GT(rdb().AddMealRecord(QStringLiteral("L"), QStringLiteral("Milk"), QStringLiteral("101"), QStringLiteral("Doe, Jo"), 2, when, 2, QString()), 0);
    ASSERT_GT(rdb().AddMealRecord(QStringLiteral("B"), QStringLiteral("2.50"), QStringLiteral("102"), QStringLiteral("Doe, Al"), 3, when, 3,
                                  QStringLiteral("2:::A:*:Chips:*:1.25:::B:*:Tea:*:1.25:::")), 0);
    ASSERT_GT(rdb().AddMealRecord(QStringLiteral("D"), QStringLiteral("20.00"), QStringLiteral("F12"), QStringLiteral("Doe Family"), 0, when, 4,
                                  QStringLiteral("check 1234")), 0);
    ASSERT_GT(rdb().DepBulk(QStringLiteral("-4"), QStringLiteral("12.00"), QStringLiteral("Bulk Ala Carte Deposit")), 0);
    ASSERT_GT(rdb().DepBulk(QStringLiteral("F12"), QStringLiteral("5.00"), QStringLiteral("Doe, Jo")), 0);  // the till's cash
    a().ActLike = 2;
    ASSERT_GT(rdb().AddMealRecord(QStringLiteral("S"), QStringLiteral("Meal"), QStringLiteral("102"), QStringLiteral("Doe, Al"), 1, when, 1, QString()), 0);
    a().ActLike = 0;
    rdb().MoveMoney();
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal WHERE MealTrans = 9")), 3) << ui().lastMessage().toStdString();

    // A posted meal report (with a track row of blanks), a deposit report and an adjustment.
    ASSERT_EQ(rdb().AddSummaryRecord(QStringLiteral("L*2024-03-07 10:00:00*1*0*0*0*5*2*0*3*0*0*1*0*0*4*12*16*0*12.50*")), 1);
    ASSERT_EQ(rdb().AddSummaryRecord(QStringLiteral("L*2024-03-07 10:00:00* * * * *2*1*0*0*0*0*0*0*0* * * *2* * ")), 1);
    ASSERT_EQ(rdb().AddSummaryRecord(QStringLiteral("D*2024-03-07* * * * *12.50*0*0*-10.25*0*0*0*0*0*0.75*0*3.00*0*1.25*")), 1);
    ASSERT_EQ(rdb().AddSummaryRecord(QStringLiteral("B*2024-03-08*0*0*0*0*-2*0*0*0*0*0*0*0*0*0*-2*-2*0*0*Counted twice")), 1);
    // A row kept from an earlier year, its month written with one digit.
    ASSERT_EQ(rdb().AddSummaryRecord(QStringLiteral("L*2023-9-05*0*0*0*0*3*0*0*0*0*0*0*0*0*0*3*3*0*0*")), 1);

    // The rows without their row identity, which a restore gives anew.
    const auto rows = [&](const QString& table) {
        if (table == QLatin1String("Summaries"))
            return dump(table);
        QStringList lines;
        auto meal = rdb().RBData->select(QStringLiteral("SELECT MealType, MealAmt, MealID, MealName, MealTrans, MealDate, "
                                                        "TransNumber, AlaCarte FROM Meal ORDER BY rowid"));
        for (int r = 0; meal && r < meal->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < meal->columnCount(); ++c)
                cells << db::RecordSet::asText(meal->at(r, c));
            lines << cells.join(QLatin1Char('|'));
        }
        return lines.join(QLatin1Char('\n'));
    };
    for (const QString& table : {QStringLiteral("Meal"), QStringLiteral("Summaries")}) {
        SCOPED_TRACE(table.toStdString());
        const QString before = rows(table);
        ASSERT_TRUE(rdb().BackupTablesToText(table, folder));
        ASSERT_EQ(rdb().RestoreTablesFromText(table, file(table), true), Restored) << ui().lastMessage().toStdString();
        EXPECT_EQ(rows(table), before);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 11);
}

// A file that cannot be restored is named by its line and column, quoting at most a short piece
// of what it refuses; nothing changes.
TEST_F(TableTextTest, RefusalsNameTheLineAndQuoteAShortPiece)
{
    addStudent(201, QStringLiteral("Dee"), QStringLiteral("Di"));
    addFamily(7, QStringLiteral("Dee"), QStringLiteral("1:201"));
    insertRow(QStringLiteral("Message"), {{QStringLiteral("Notes"), QStringLiteral("Hello")}}, {});
    const QByteArray big(1000000, 'x');
    const QByteArray sumHead = "Type\tDate\tFree\tMilk\tTotal\tAlaCarte\tAdjust\n";
    struct Case {
        const char* table;
        QByteArray text;
        QString message;  // before " Nothing was restored." ("The file cannot be restored: " before a line's)
    };
    const Case cases[] = {
        // Cells that would land in the wrong column, or be dropped.
        {"Students", "ID\tLast\tFirst\n301\tFox\tFay\n302\tGay\n",
         "on line 3, the line has 2 cells, but its first line names 3 columns."},
        {"Students", "ID\tLast\tFirst\n301\tFox\tFay\t\n", "on line 2, the line has 4 cells, but its first line names 3 columns."},
        // IDs no account, family or history row has.
        {"Students", "ID\tLast\n12345678901234567890\tBig\n", "on line 2, the ID \"12345678901234567890\" is larger than 999999999999."},
        {"Students", "ID\tLast\n0\tZero\n", "on line 2, the ID \"0\" is 0, which names no record."},
        {"Students", "ID\tLast\n-0\tZero\n", "on line 2, the ID \"-0\" is 0, which names no record."},
        {"Families", "FamilyID\tLast\n0\tZero\n", "on line 2, the FamilyID \"0\" is 0, which names no record."},
        {"Prefs", "PNumber\tPValue\n12345678901234567890\tx\n",
         "on line 2, the PNumber \"12345678901234567890\" is not a setting number (0 to 99999)."},
        // A long cell or column name: a short piece of it, and how long it is.
        {"Students", "ID\tBalance\n301\t" + big + "\n",
         "on line 2, the Balance \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" (1000000 characters) is not a number."},
        {"Students", "ID\t" + big + "\n301\tx\n",
         "The file does not hold the table Students: its first line names columns that the table does not have "
             "(\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" (1000000 characters))."},
        {"Prefs", "PNumber\tPValue\n101\t" + big + "\n",
         "on line 2, the PValue \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" (1000000 characters) of setting 101 (the Lunch "
         "price for Free on the Rates tab of Preferences) is not a number."},
        // The message text holds no NUL either.
        {"Message", QByteArray("Notes\nDear\nPar\0ents\n", 20),
         "on line 3, the Notes \"Dear\rPar...\" holds a NUL character (code 0), which no text may hold."},
        // Summaries as the adjustment window takes them.
        {"Summaries", sumHead + "L\t2024-03-07\t1e3\t0\t0\t0\t\n", "on line 2, Free: \"1e3\" is not a whole number. A count is a whole number from -99999 to 99999."},
        {"Summaries", sumHead + "L\t2024-03-07\tabc\t0\t0\t0\t\n", "on line 2, Free: \"abc\" is not a whole number. A count is a whole number from -99999 to 99999."},
        {"Summaries", sumHead + "L\t2024-03-07\t-99999999999\t0\t0\t0\t\n", "on line 2, Free: \"-99999999999\" is smaller than -99999. A count is a whole number from -99999 to 99999."},
        {"Summaries", sumHead + "L\tnot a date\t1\t0\t0\t0\t\n", "on line 2, the Date \"not a date\" is not a date (yyyy-mm-dd, with a time or not)."},
        {"Summaries", sumHead + "D\t2024-03-07\tabc\t0\t0\t0\t\n",
         "on line 2, Free: The amount \"abc\" is not a number. An amount is written in dollars and cents, such as 25 or "
         "12.50, at most 9,999,999.99."},
        {"Summaries", sumHead + "L\t2024-03-07\t1\t0\t0\t1e3\t\n",
         "on line 2, Ala Carte: The amount \"1e3\" is not a number. An amount is written in dollars and cents, such as 25 "
         "or 12.50, at most 9,999,999.99."},
        {"Summaries", sumHead + "L\t2024-03-07\t-3\t0\t0\t0\t\n",
         "on line 2, Free: \"-3\" is negative: only an adjustment, which gives its reason, takes meals back."},
    };
    for (const Case& c : cases) {
        const QString table = QLatin1String(c.table);
        SCOPED_TRACE(c.message.toStdString());
        const QString before = dump(table);
        tableWriteFile(file(table), c.text);
        EXPECT_EQ(rdb().RestoreTablesFromText(table, file(table), true), Refused);
        const QString lead = c.message.startsWith(QStringLiteral("on line")) ? QStringLiteral("The file cannot be restored: ") : QString();
        EXPECT_EQ(ui().lastMessage(), lead + c.message + QStringLiteral(" Nothing was restored."));
        EXPECT_EQ(dump(table), before);
    }

    // An empty file, or one of blank lines only, says so.
    for (const QByteArray& text : {QByteArray(), QByteArray("\n\r\n")}) {
        tableWriteFile(file(QStringLiteral("Students")), text);
        EXPECT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Students"), file(QStringLiteral("Students")), true), Refused);
        EXPECT_EQ(ui().lastMessage(), QStringLiteral("The file is empty: it has no first line naming the columns of the "
                                                     "Students table. Nothing was restored."));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 201")), 1);

    // A row the table refuses is quoted short too.
    refuseInserts(QStringLiteral("Students"), QStringLiteral("ID"), QStringLiteral("302"));
    tableWriteFile(file(QStringLiteral("Students")), "ID\tLast\n301\tFox\n302\t" + big + "\n");
    ui().answers.push_back(QStringLiteral("Remove and Restore"));
    EXPECT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Students"), file(QStringLiteral("Students")), true), Failed);
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("This error happened after 1 good records. The bad record was:\r\r"
                                                 "\"302\txxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" (1000004 characters)"));
}

// The lock row of the accounts is the program's, not the file's: "Clear Table First" keeps it,
// and a file's own lock row adds no second one.
TEST_F(TableTextTest, ClearingTheAccountsKeepsTheirLockRow)
{
    ASSERT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = -1")), 1);
    struct Case {
        QByteArray text;
        bool clearFirst;
    } cases[] = {
        {"ID\tLast\n301\tFox\n", true},
        {"ID\tLast\tTrack\n-1\t\t0\n301\tFox\t1\n", true},
        {"ID\tLast\tTrack\n-1\t\t0\n302\tGay\t1\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.constData());
        tableWriteFile(file(QStringLiteral("Students")), c.text);
        ui().answers.push_back(QStringLiteral("Restore"));
        ASSERT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Students"), file(QStringLiteral("Students")), c.clearFirst), Restored)
            << ui().lastMessage().toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = -1")), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("0"));
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Students WHERE ID = 301")), 1);
    }
}

// A restore writes whole tables: while another station posts, it is refused with the lock
// message and changes nothing, as every other bulk writer is.
TEST_F(TableTextTest, ARestoreWaitsForAnotherStationsPosting)
{
    if (!onServer())
        GTEST_SKIP() << "one program per data file: no other station posts";
    insertRow(QStringLiteral("Meal"), {{QStringLiteral("MealID"), QStringLiteral("101")}, {QStringLiteral("MealType"), QStringLiteral("L")},
                                       {QStringLiteral("MealAmt"), QStringLiteral("Meal")}, {QStringLiteral("MealTrans"), 1}}, {});
    tableWriteFile(file(QStringLiteral("Meal")), "MealType\tMealAmt\tMealID\tMealTrans\nL\tMeal\t102\t1\n");
    const QString before = dump(QStringLiteral("Meal"));
    std::unique_ptr<db::Connection> poster = otherStation();
    ASSERT_TRUE(poster && poster->trySessionLock(VRN::PostingLockKey));
    ASSERT_TRUE(poster->execute(QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1")));
    for (bool clearFirst : {true, false}) {
        EXPECT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Meal"), file(QStringLiteral("Meal")), clearFirst), Refused);
        EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The data file is locked at this time."))) << ui().lastMessage().toStdString();
        EXPECT_EQ(dump(QStringLiteral("Meal")), before);
    }
    ASSERT_TRUE(poster->execute(QStringLiteral("UPDATE Students SET Track = 0 WHERE ID = -1")));
    poster->releaseSessionLock(VRN::PostingLockKey);
    ui().answers.push_back(QStringLiteral("Remove and Restore"));
    ASSERT_EQ(rdb().RestoreTablesFromText(QStringLiteral("Meal"), file(QStringLiteral("Meal")), true), Restored);
    EXPECT_EQ(ui().questions.last().message,
              QStringLiteral("Restoring this file with \"Clear Table First\" deletes 1 pending entry that the backup does "
                             "not hold, which no report will post then: 1 lunch. \r\rIt adds pending entries that are "
                             "not stored now, which the next reports post: 1 lunch. \r\rOf them, 1 entry names a number "
                             "that no account or family holds now, which no report posts until the number is given "
                             "again, and then to the record given it: # 102, a lunch."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MealID FROM Meal")), QStringLiteral("102"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Track FROM Students WHERE ID = -1")), QStringLiteral("0")) << "the lock is given back";
}

// The key of every row of a table, by its number ("ID:rowid", in row-id order).
QStringList keysOf(db::Connection& c, const QString& table, const QString& number)
{
    auto rows = c.select(QStringLiteral("SELECT rowid, ") + number + QStringLiteral(" FROM ") + table +
                         QStringLiteral(" ORDER BY rowid"));
    EXPECT_TRUE(rows) << c.errorMessage().toStdString();
    QStringList keys;
    for (rows->moveFirst(); rows && !rows->eof(); rows->moveNext())
        keys << rows->text(1) + QLatin1Char(':') + rows->text(0);
    return keys;
}

// A table restored from the program's own backup puts each account, family and pending entry
// back under the lasting key it had, so that a form, a list row or a till visit that knows the
// record by its key goes on with it, even where the restore changed what it shows. A record the
// file does not hold is gone, and its key names nothing.
TEST_F(TableTextTest, ARestoreKeepsTheKeysOfTheRecordsItPutsBack)
{
    addStudent(101, QStringLiteral("Ames"), QStringLiteral("Al"), {{QStringLiteral("Balance"), 5}});
    addStudent(102, QStringLiteral("Boyd"), QStringLiteral("Bea"));
    addFamily(7, QStringLiteral("Ames"), QStringLiteral("1:101:"));
    addFamily(8, QStringLiteral("Boyd"), QStringLiteral("1:102:"));
    for (const char* id : {"101", "101", "102"})  // two lunches alike, and one more
        insertRow(QStringLiteral("Meal"), {{QStringLiteral("MealID"), QLatin1String(id)}, {QStringLiteral("MealType"), QStringLiteral("L")},
                                           {QStringLiteral("MealAmt"), QStringLiteral("Meal")}, {QStringLiteral("MealTrans"), 1}}, {});
    BackupRestore& w = BackupRestore::instance();
    ui().fileAnswers.push_back(folder);
    w.BackupBtn[0]->click();
    db::Connection& c = *rdb().RBData;
    const QStringList accounts = keysOf(c, QStringLiteral("Students"), QStringLiteral("ID"));
    const QStringList families = keysOf(c, QStringLiteral("Families"), QStringLiteral("FamilyID"));
    const QStringList entries = keysOf(c, QStringLiteral("Meal"), QStringLiteral("MealID"));
    const qint64 bea = rdb().AccountKey(102).value_or(0);
    ASSERT_GT(bea, 0);

    // Since the backup: a name changed, an account and a family added.
    exec(QStringLiteral("UPDATE Students SET First = 'Bo' WHERE ID = 102"));
    addStudent(103, QStringLiteral("Cole"), QStringLiteral("Cy"));
    addFamily(9, QStringLiteral("Cole"), QStringLiteral("1:103:"));
    const qint64 cy = rdb().AccountKey(103).value_or(0);

    ASSERT_TRUE(w.ClearFirst->isChecked());
    const std::optional<QString> mark = rdb().RestoreMark();
    ASSERT_TRUE(mark);
    for (QPushButton* button : {w.StudentsRestore, w.FamiliesRestore, w.MealRestore}) {
        const QString table = button == w.StudentsRestore ? QStringLiteral("Students")
                              : button == w.FamiliesRestore ? QStringLiteral("Families")
                                                            : QStringLiteral("Meal");
        ui().answers.push_back(QStringLiteral("Restore Table"));
        if (button != w.MealRestore)  // Cy and the Coles, added since, are removed: asked first
            ui().answers.push_back(QStringLiteral("Remove and Restore"));
        ui().fileAnswers.push_back(file(table));
        button->click();
        EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("Your Tables have been restored"))) << table.toStdString();
    }
    EXPECT_EQ(keysOf(c, QStringLiteral("Students"), QStringLiteral("ID")), accounts);
    EXPECT_EQ(keysOf(c, QStringLiteral("Families"), QStringLiteral("FamilyID")), families);
    EXPECT_EQ(keysOf(c, QStringLiteral("Meal"), QStringLiteral("MealID")), entries);
    // Each restore that changed what was stored is marked for the windows open across it, for its
    // own table only; the entries came back as they were stored, which changes nothing.
    for (const char* table : {"Students", "Families"})
        EXPECT_TRUE(rdb().RestoredSince(QLatin1String(table), mark)) << table;
    EXPECT_FALSE(rdb().RestoredSince(QStringLiteral("Meal"), mark));
    EXPECT_FALSE(rdb().RestoredSince(QStringLiteral("Prefs"), mark));
    EXPECT_FALSE(rdb().RestoredSince(QStringLiteral("Students"), rdb().RestoreMark()));
    EXPECT_FALSE(rdb().RestoredSince(QStringLiteral("Students"), std::nullopt));
    EXPECT_EQ(scalar(QStringLiteral("SELECT First FROM Students WHERE ID = 102")), QStringLiteral("Bea"));
    // What knows Bea by her key finds her, the restored name a change like any other.
    const VRN::FormSaved now = rdb().RecordNow(VRN::AccountRef(bea, 102));
    EXPECT_EQ(now.result, VRN::FormSaved::Saved);
    EXPECT_TRUE(now.numberNow.isEmpty());
    EXPECT_EQ(rdb().RecordNow(VRN::AccountRef(cy, 103)).result, VRN::FormSaved::Missing);

    // A new account given 103 later has a key of its own.
    addStudent(103, QStringLiteral("Dunn"), QStringLiteral("Di"));
    EXPECT_GT(rdb().AccountKey(103).value_or(0), cy);
}

// A file that gives one ID to two accounts, or, restored without clearing, an ID the table holds
// already, is refused in words that name the ID; nothing changes and no database text is shown.
TEST_F(TableTextTest, AnIdTwiceIsRefusedByName)
{
    addStudent(101, QStringLiteral("Ames"), QStringLiteral("Al"));
    const struct Case {
        bool clearFirst;
        QByteArray text;
        QString said;
    } cases[] = {
        {true, "ID\tLast\n101\tAmes\n205\tCole\n101\tAmes\n",
         QStringLiteral("The file cannot be restored: lines 2 and 4 both hold the account ID 101, and an ID names one "
                        "account only. Nothing was restored.")},
        {false, "ID\tLast\n205\tCole\n206\tDunn\n205\tCole\n",
         QStringLiteral("The file cannot be restored: lines 2 and 4 both hold the account ID 205, and an ID names one "
                        "account only. Nothing was restored.")},
        {false, "ID\tLast\n205\tCole\n101\tAmes\n",
         QStringLiteral("The file cannot be restored without \"Clear Table First\": the account ID 101 on line 3 is "
                        "stored already. Nothing was restored.")},
    };
    BackupRestore& w = BackupRestore::instance();
    const QString before = dump(QStringLiteral("Students"));
    const std::optional<QString> mark = rdb().RestoreMark();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.constData());
        tableWriteFile(file(QStringLiteral("Students")), c.text);
        w.ClearFirst->setChecked(c.clearFirst);
        ui().messages.clear();
        ui().answers.push_back(QStringLiteral("Restore Table"));
        ui().fileAnswers.push_back(file(QStringLiteral("Students")));
        w.StudentsRestore->click();
        ASSERT_EQ(ui().messages.size(), 1) << ui().messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(ui().lastMessage(), c.said);
        EXPECT_EQ(dump(QStringLiteral("Students")), before);
        EXPECT_FALSE(rdb().RestoredSince(QStringLiteral("Students"), mark)) << "a refused restore is no restore";
    }
}

}  // namespace
