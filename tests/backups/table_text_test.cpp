// Table text backups written from and restored into a real data file (and the test server), and
// the "Backup and Restore Tables" window driven offscreen.
#include "backups/backup_restore_window.h"
#include "store/store_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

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
    EXPECT_TRUE(lines.first().startsWith("Address\tAla_Carte\tBalance\t"));
    // A row without such values is the plain tab-joined line: NULLs give adjacent TABs.
    bool plain = false;
    for (const QByteArray& line : lines)
        plain = plain || (line.contains("\t103\tCole\t") && !line.contains("~ESC~") && line.contains("\t\t"));
    EXPECT_TRUE(plain);

    ASSERT_TRUE(rdb().RestoreTablesFromText(QStringLiteral("Students"), file(QStringLiteral("Students")), true));
    EXPECT_EQ(students(), before);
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
    // Three good lines, then one whose ID is already in the file: the table refuses it.
    tableWriteFile(file(QStringLiteral("Students")), "ID\tLast\tFirst\r301\tFox\tFay\r302\tGay\tGus\r303\tHil\tHal\r301\tDup\tDan\r");
    for (bool clearFirst : {true, false}) {
        EXPECT_FALSE(rdb().RestoreTablesFromText(QStringLiteral("Students"), file(QStringLiteral("Students")), clearFirst));
        EXPECT_EQ(ui().lastMessage(), QStringLiteral("This error happened after 3 good records. The bad record was:\r\r"
                                                     "301\tDup\tDan"));
        EXPECT_EQ(students(), before) << clearFirst;
    }
    // A header naming a column the table lacks is refused before anything is touched.
    tableWriteFile(file(QStringLiteral("Students")), "ID\tNickname\n401\tx\n");
    EXPECT_FALSE(rdb().RestoreTablesFromText(QStringLiteral("Students"), file(QStringLiteral("Students")), true));
    EXPECT_TRUE(ui().lastMessage().contains(QStringLiteral("Nickname")));
    EXPECT_EQ(students(), before);
    EXPECT_FALSE(rdb().RestoreTablesFromText(QStringLiteral("Students"), folder + QStringLiteral("/none.txt"), true));
    EXPECT_EQ(students(), before);

    // Only the header: the table is emptied and the restore succeeds.
    tableWriteFile(file(QStringLiteral("Meal")), "MealID\tMealType\n");
    insertRow(QStringLiteral("Meal"), {{QStringLiteral("MealID"), QStringLiteral("201")}, {QStringLiteral("MealType"), QStringLiteral("L")}}, {});
    EXPECT_TRUE(rdb().RestoreTablesFromText(QStringLiteral("Meal"), file(QStringLiteral("Meal")), true));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 0);
}

TEST_F(TableTextTest, TheMessageKeepsItsLineBreaksAndPrefsAreTakenUpAtOnce)
{
    const QString text = QStringLiteral("Dear parents,\r\rLunch is $3.\rThank you");
    insertRow(QStringLiteral("Message"), {{QStringLiteral("Notes"), text}}, {});
    ASSERT_TRUE(rdb().BackupTablesToText(QStringLiteral("Message"), folder));
    EXPECT_EQ(tableReadFile(file(QStringLiteral("Message"))), QByteArray("Notes\nDear parents,\n\nLunch is $3.\nThank you\n"));
    ASSERT_TRUE(rdb().RestoreTablesFromText(QStringLiteral("Message"), file(QStringLiteral("Message")), true));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Notes FROM Message")), text);

    insertRow(QStringLiteral("Prefs"), {{QStringLiteral("PNumber"), QStringLiteral("400")}, {QStringLiteral("PValue"), QStringLiteral("/old/")}}, {});
    rdb().PerfsMassLoad();
    rdb().PrefsRead();
    ASSERT_EQ(a().PSExportLocation, QStringLiteral("/old/"));
    tableWriteFile(file(QStringLiteral("Prefs")), "PNumber\tPValue\n400\t/new/\n");
    ASSERT_TRUE(rdb().RestoreTablesFromText(QStringLiteral("Prefs"), file(QStringLiteral("Prefs")), true));
    EXPECT_EQ(a().PSExportLocation, QStringLiteral("/new/"));
}

TEST_F(TableTextTest, TheWindowBacksUpAllSevenTablesIntoOneFolderAndAsksBeforeARestore)
{
    addStudent(101, QStringLiteral("Ames"), QStringLiteral("Al"));
    insertRow(QStringLiteral("Meal"), {{QStringLiteral("MealID"), QStringLiteral("101")}, {QStringLiteral("MealType"), QStringLiteral("L")}}, {});
    insertRow(QStringLiteral("Prefs"), {{QStringLiteral("PNumber"), QStringLiteral("300")}, {QStringLiteral("PValue"), QStringLiteral("x")}}, {});
    BackupRestore& w = BackupRestore::instance();
    EXPECT_FALSE(w.WorkingOn->isVisible());
    EXPECT_TRUE(w.ClearFirst->isChecked());
    ASSERT_EQ(w.BackupBtn.size(), 8);
    EXPECT_EQ(w.BackupBtn[1]->text(), QStringLiteral("Preferences"));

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
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Your Tables have been restored"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Meal")), 2);

    // The pending counts follow the restored rows once the window closes.
    a().L = 0;
    w.close();
    QApplication::processEvents();
    EXPECT_EQ(a().L, 2);
}

}  // namespace
