/*
 * Checks the two text copies the till makes of its meal entries: the running file, to which each
 * visit's entries are added as they are written, and the closing copy, written from the entry list
 * when the till closes. Entries are made through the fixture as at a till, then the files are read
 * back from their folders and compared line by line. Identities differ from run to run, so they
 * are checked against the database and cut off before that comparison. The last two tests take a
 * folder away: without the running file the program quits, while a failed closing copy is only
 * reported.
 */
#include "till_fixture.h"

#include "store/schema.h"

namespace {

class TillBackupFiles : public TillFixture {
protected:
    // The lines of a backup file with each entry's identity (its last field) taken off and
    // checked: the identity the entry is stored under, or, for an entry deleted since, one of the
    // store's form.
    QStringList withoutIdentities(QStringList lines)
    {
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype tab = lines[i].lastIndexOf(QLatin1Char('\t'));
            const QString identity = lines[i].mid(tab + 1);
            EXPECT_TRUE(Schema::isIdentity(identity)) << lines[i].toStdString();
            // Field 6, counted from 0, is TransNumber in the header's column order. It ties the
            // line to its row in Meal.
            const QString number = lines[i].section(QLatin1Char('\t'), 6, 6);
            const QString stored = scalar("SELECT Guid FROM Meal WHERE TransNumber = " + number + " AND MealTrans > 0");
            if (!stored.isEmpty()) {
                EXPECT_EQ(identity, stored) << lines[i].toStdString();
            }
            // The tab before the identity stays, which is why the expected lines end in a tab, or
            // in two when the item list is empty too.
            lines[i].truncate(tab + 1);
        }
        return lines;
    }
};

TEST_F(TillBackupFiles, Names)
{
    // The name is the kind, the report name up to its first space, then the date and time with
    // underscores for colons. A slash becomes an underscore as well, so "../x y" gives ".._x" and
    // cannot lead out of the folder.
    const QDateTime at(QDate(2021, 3, 5), QTime(7, 58, 10));
    EXPECT_EQ(TillEngine::backupFileName("L", "Lunch Report", at), "LLunch-2021-03-05 07_58_10.txt");
    EXPECT_EQ(TillEngine::backupFileName("L", "Trial Lunch", at), "LTrial-2021-03-05 07_58_10.txt");
    EXPECT_EQ(TillEngine::backupFileName("B", "", at), "B-2021-03-05 07_58_10.txt");
    EXPECT_EQ(TillEngine::backupFileName("S", "Snack", at), "SSnack-2021-03-05 07_58_10.txt");
    EXPECT_EQ(TillEngine::backupFileName("L", "../x y", at), "L.._x-2021-03-05 07_58_10.txt");
}

// The running file is named by the date of the last refresh; the closing file by the moment of
// closing. Lines carry the station's kind; the closing copy leaves mealtrans empty.
TEST_F(TillBackupFiles, RunningAndClosingFilesOnTwoStations)
{
    for (qint64 station : {0, 2}) {
        const QString kind = station ? "L2" : "L";
        a().ActLike = station;
        a().Which = "Trial Lunch";
        a().TodaysDate = QDateTime(QDate(2026, 12, 16), QTime(7, 58, 10));
        // Both folders and the Meal table are emptied for each station, so that the file lists
        // hold one name and the numbers start again at 1.
        QDir(folder("StuffBackup")).removeRecursively();
        QDir(folder("LWBackup")).removeRecursively();
        QDir().mkpath(folder("StuffBackup"));
        QDir().mkpath(folder("LWBackup"));
        exec("DELETE FROM Meal");
        clock().set(QDateTime(QDate(2026, 12, 16), QTime(11, 30, 0)));
        open();
        EXPECT_EQ(filesIn("StuffBackup"), QStringList{"LTrial-2026-12-16 07_58_10.txt"});
        // The online-payment button sets the shared selectors meanwhile: the till keeps its own.
        a().Which = "Deposit";
        a().Transaction = "Breakfast";
        a().AlaAmt[0] = "1.25";
        a().AlaItem[0] = "Pie";
        enter("12");
        enter("AML");
        enter("a");
        till.Dep = "5";
        // Calling up the next account writes the visit of 12: two meals and the item as numbers 1
        // to 3, and the deposit, which gets no number and no line in either file. Calling up 123
        // then writes the meal of 5 as number 4.
        enter("5");
        enter("MILK");
        enter("123");
        EXPECT_EQ(till.BufferList().cell(0, 0), "5");
        EXPECT_TRUE(till.DeleteEntry(0));  // still in the running file, not in the closing copy
        EXPECT_EQ(till.TotalEntries, "3");

        // The visit of 123 is still open here, so Close writes it first, as number 5 with the
        // later time. The earlier entries keep 11:30:00.
        clock().set(QDateTime(QDate(2026, 12, 16), QTime(13, 5, 42)));
        EXPECT_TRUE(till.Close());
        const QStringList running = withoutIdentities(lines(folder("StuffBackup") + "LTrial-2026-12-16 07_58_10.txt"));
        const QString header = TillEngine::backupHeader().trimmed();
        EXPECT_EQ(running, (QStringList{
                               header,
                               "Meal\t12\tDoe, Jo\t1\t" + kind + "\t2026-12-16 11:30:00\t1\t\t",
                               "Meal\t12\tDoe, Jo\t1\t" + kind + "\t2026-12-16 11:30:00\t2\t\t",
                               "1.25\t12\tDoe, Jo\t3\t" + kind + "\t2026-12-16 11:30:00\t3\t1:::a:*:Pie:*:1.25:::\t",
                               "Meal\t5\tFive, Fay\t1\t" + kind + "\t2026-12-16 11:30:00\t4\t\t",
                               "Milk\t123\tTres, Ty\t2\t" + kind + "\t2026-12-16 13:05:42\t5\t\t",
                           }))
            << station;
        EXPECT_EQ(filesIn("LWBackup"), QStringList{"LTrial-2026-12-16 13_05_42.txt"}) << station;
        const QStringList closing = withoutIdentities(lines(folder("LWBackup") + "LTrial-2026-12-16 13_05_42.txt"));
        // The closing copy follows the entry list, newest first, so number 5 leads and the deleted
        // number 4 is absent. The running file is in the order of writing.
        EXPECT_EQ(closing, (QStringList{
                               header,
                               "Milk\t123\tTres, Ty\t\t" + kind + "\t2026-12-16 13:05:42\t5\t\t",
                               "1.25\t12\tDoe, Jo\t\t" + kind + "\t2026-12-16 11:30:00\t3\t1:::a:*:Pie:*:1.25:::\t",
                               "Meal\t12\tDoe, Jo\t\t" + kind + "\t2026-12-16 11:30:00\t2\t\t",
                               "Meal\t12\tDoe, Jo\t\t" + kind + "\t2026-12-16 11:30:00\t1\t\t",
                           }))
            << station;
        EXPECT_EQ(pending().size(), 5) << station;  // four entries and the deposit (one deleted)
        EXPECT_EQ(a().TodaysDate, clock().now());
    }
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(" / ").toStdString();
}

TEST_F(TillBackupFiles, BreakfastClosingCopyOfLoadedRows)
{
    exec("INSERT INTO Meal (MealType, MealID, MealAmt, MealName, MealDate, TransNumber, MealTrans) "
         "VALUES ('B', '12', 'Meal', 'Doe, Jo', '2026-12-16 08:00:00', 4, 1)");
    // A lunch row of the same day, which a till opened for breakfast must neither count nor copy.
    exec("INSERT INTO Meal (MealType, MealID, MealAmt, MealName, MealDate, TransNumber, MealTrans) "
         "VALUES ('L', '5', 'Meal', 'Five, Fay', '2026-12-16 11:00:00', 1, 1)");
    open("B");
    EXPECT_EQ(till.TotalEntries, "1");
    till.BackupMeal();
    const QStringList closing = withoutIdentities(lines(folder("LWBackup") + filesIn("LWBackup").value(0)));
    EXPECT_EQ(closing.value(1), "Meal\t12\tDoe, Jo\t\tB\t2026-12-16 08:00:00\t4\t\t");
    EXPECT_EQ(closing.size(), 2);
}

TEST_F(TillBackupFiles, MissingRunningFolderEndsTheProgram)
{
    // Removed before opening, because opening is what creates the running file.
    QDir(folder("StuffBackup")).removeRecursively();
    open();
    EXPECT_EQ(ui().messages, QStringList{"We were unable to create the meal backup file. The program will now quit. Try "
                                         "restarting the program and doing the meal report one more time. If this "
                                         "problem continues, call Norvex."});
    EXPECT_EQ(shell().quitRequests, 1);
    EXPECT_TRUE(till.f.isEmpty());
}

TEST_F(TillBackupFiles, ClosingWithoutTheExternalsFolder)
{
    open();
    enter("12");
    enter("SAVE");
    // The visit is already saved, so only the closing copy is left to fail. The entry stays in the
    // database and no quit is requested.
    QDir(a().ExternalsLocation).removeRecursively();
    EXPECT_TRUE(till.Close());
    EXPECT_EQ(ui().messages, QStringList{"Unable to save backup for meal entries."});
    EXPECT_EQ(shell().quitRequests, 0);
    EXPECT_EQ(pending().size(), 1);
}

}  // namespace
