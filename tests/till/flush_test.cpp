#include "till_fixture.h"

namespace {

class TillFlush : public TillFixture {
protected:
    void SetUp() override
    {
        TillFixture::SetUp();
        a().AlaItem[0] = "Cookie";
        a().AlaAmt[0] = "";
        a().AlaItem[1] = "Chips";
        a().AlaAmt[1] = "0.75";
        a().AlaItem[2] = "Juice";
        a().AlaAmt[2] = "0.50";
        addStudent(40, "Abcdefghijklmnopqrstuvwxyz", "Longname", {{"Status", "P1"}, {"Balance", "50"}, {"FamilyID", 12}});
        addFamily(12, "Abcdef", "1:40:");
    }
};

// A visit of two meals, a milk, two a la carte items and a cash deposit.
TEST_F(TillFlush, VisitBecomesPendingEntries)
{
    open();
    exec("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate, TransNumber) VALUES ('L', '5', 'Meal', '2026-12-16 08:00:00', 3)");
    till.LoadBufferList();
    till.TransNumber = 7;
    host.date = QDate(2026, 12, 14);  // the calendar shows the day before yesterday
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(11, 42, 7)));
    enter("40");
    enter("AML");
    enter("AMK");
    enter("a");
    enter("B");
    enter("c");
    EXPECT_EQ(till.Ala, "1.25");
    till.Dep = "5.00";  // taken through the make-change window
    a().DepositInFamily = true;
    enter("5");  // the next account is called up: the visit is written

    const QString name29 = "Abcdefghijklmnopqrstuvwxyz, L";
    const QString when = "2026-12-14 11:42:07";
    const QString items = "3:::c:*:Juice:*:0.50:::B:*:Chips:*:0.75:::a:*:Cookie:*:0:::";
    const QStringList rows = pending();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows.mid(1), (QStringList{
                               "L|Meal|40|" + name29 + "|1|" + when + "|8|",
                               "L|Meal|40|" + name29 + "|1|" + when + "|9|",
                               "L|Milk|40|" + name29 + "|2|" + when + "|10|",
                               "L|1.25|40|" + name29 + "|3|" + when + "|11|" + items,
                               "D|5.00|F12|Abcdefghijklmnopqrstuvwxyz, Longname|0|2026/12/16||",
                           }));
    // The newest entry first, each with its row id; the deposit has no row.
    EXPECT_EQ(listColumn(5), (QStringList{"11", "10", "9", "8", "3"}));
    EXPECT_EQ(listColumn(2), (QStringList{"1.25", "Milk", "Meal", "Meal", "Meal"}));
    EXPECT_EQ(listColumn(1).first(), name29);
    EXPECT_EQ(listColumn(6).first(), items);
    EXPECT_EQ(till.BufferList().cell(0, VRN::TillRowIdColumn),
              scalar("SELECT rowid FROM Meal WHERE TransNumber = 11"));
    EXPECT_EQ(till.TotalEntries, "5");
    EXPECT_EQ(till.TransNumber, 11);

    // The account just called up is the one shown and counted, and the buffers describe it.
    EXPECT_EQ(till.ID, "5");
    EXPECT_EQ(till.Meals, "1");
    EXPECT_EQ(a().ID, "5");
    EXPECT_EQ(a().FamID, "");
    EXPECT_EQ(till.AlaCarteSTR, "");

    // The running backup file has the four entries, with the item list as passed.
    const QStringList backup = lines(folder("StuffBackup") + filesIn("StuffBackup").value(0));
    ASSERT_EQ(backup.size(), 5);
    // Each line ends with the identity the entry is stored under.
    const auto identity = [&](int number) {
        return "\t" + scalar("SELECT Guid FROM Meal WHERE TransNumber = " + QString::number(number));
    };
    EXPECT_EQ(backup[0], "mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\tGuid");
    EXPECT_EQ(backup[1], "Meal\t40\t" + name29 + "\t1\tL\t" + when + "\t8\t" + identity(8));
    EXPECT_EQ(backup[4], "1.25\t40\t" + name29 + "\t3\tL\t" + when + "\t11\t" + items + identity(11));
}

TEST_F(TillFlush, DepositOwner)
{
    struct Case {
        bool inFamily;
        const char* account;
        const char* mealID;
    };
    addStudent(41, "Solo", "Sam", {{"Status", "P1"}, {"FamilyID", 0}});
    const Case cases[] = {{true, "40", "F12"}, {true, "41", "41"}, {false, "40", "40"}};
    for (const Case& c : cases) {
        exec("DELETE FROM Meal");
        a().DepositInFamily = c.inFamily;
        open();
        enter(c.account);
        till.Dep = "2.5";
        EXPECT_TRUE(till.Flush());
        EXPECT_EQ(scalar("SELECT MealID FROM Meal WHERE MealType = 'D'"), c.mealID) << c.account;
        EXPECT_EQ(scalar("SELECT MealAmt FROM Meal WHERE MealType = 'D'"), "2.5") << c.account;
        EXPECT_EQ(till.BufferList().rowCount(), 1) << c.account;  // only the meal
    }
    // A deposit of 0.00 writes nothing.
    exec("DELETE FROM Meal");
    open();
    enter("ALA");
    enter("41");
    till.Dep = "0.00";
    EXPECT_TRUE(till.Flush());
    EXPECT_TRUE(pending().isEmpty());
}

TEST_F(TillFlush, ItemListPrices)
{
    struct Case {
        const char* price;
        const char* written;
    };
    const Case cases[] = {{"", "0"}, {"0.00", "0"}, {"-1", "0"}, {".5", ".5"}, {"0.01", "0.01"}};
    a().AlaItem[4] = "Big";
    a().AlaAmt[4] = "5.00";
    for (const Case& c : cases) {
        exec("DELETE FROM Meal");
        a().AlaAmt[3] = QString::fromLatin1(c.price);
        a().AlaItem[3] = "Dill's pickle";
        open();
        enter("ALA");
        enter("12");
        enter("E");  // keeps the total above zero
        enter("d");
        EXPECT_TRUE(till.Flush());
        EXPECT_EQ(scalar("SELECT AlaCarte FROM Meal"),
                  QStringLiteral("2:::d:*:Dill's pickle:*:%1:::E:*:Big:*:5.00:::").arg(QString::fromLatin1(c.written)))
            << c.price;
    }
    // Items that all cost nothing make no a la carte entry; one cent does.
    exec("DELETE FROM Meal");
    a().AlaAmt[3] = "0";
    open();
    enter("ALA");
    enter("12");
    enter("d");
    EXPECT_EQ(till.Ala, "0.00");
    EXPECT_TRUE(till.Flush());
    EXPECT_TRUE(pending().isEmpty());
}

// An entry the data file refuses is not shown as made: no list row, no backup line, and the
// visit stays on screen with what is left to write. The till says so in its warning area, never in
// a box the next scan's Return would close, and never in the database's own words.
TEST_F(TillFlush, RefusedInsertKeepsTheVisitOpen)
{
    open();
    enter("12");
    enter("AML");
    enter("AMK");
    refuseInserts("Meal", "MealAmt", "Milk");
    enter("5");
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ui().questions.isEmpty());
    EXPECT_EQ(till.ID, "12");
    EXPECT_EQ(till.Meals, "");
    EXPECT_EQ(till.Milk, "1");
    EXPECT_EQ(till.Warning, TillEngine::NotSaved);
    EXPECT_EQ(a().ID, "12");
    EXPECT_EQ(pending().size(), 2);
    EXPECT_EQ(listColumn(2), (QStringList{"Meal", "Meal"}));
    EXPECT_EQ(till.TransNumber, 2);
    EXPECT_EQ(lines(folder("StuffBackup") + filesIn("StuffBackup").value(0)).size(), 3);

    exec(onServer() ? "DROP TRIGGER refuse ON Meal" : "DROP TRIGGER refuse");
    enter("5");
    EXPECT_EQ(till.ID, "5");
    EXPECT_EQ(pending().size(), 3);
    EXPECT_EQ(scalar("SELECT TransNumber FROM Meal WHERE MealAmt = 'Milk'"), "3");
    EXPECT_EQ(listColumn(5), (QStringList{"3", "2", "1"}));
}

// A running backup file that cannot be appended to: the visit is still written whole, then the
// failure is reported and the program ends.
TEST_F(TillFlush, BackupFailureAfterTheVisitIsWritten)
{
    open();
    enter("12");
    enter("AML");
    enter("b");
    QFile::remove(till.f);
    QDir().mkpath(till.f);  // a folder where the file was: appending fails
    enter("5");
    EXPECT_EQ(pending().size(), 3);
    ASSERT_EQ(ui().messages.size(), 2);
    EXPECT_TRUE(ui().messages[0].startsWith("There was an error: "));
    EXPECT_EQ(ui().messages[1], "We were unable to append to the stuff backup. The program will now quit. Restart and "
                                "try again. If this problem continues, call Norvex.");
    EXPECT_EQ(shell().quitRequests, 1);
}

TEST_F(TillFlush, ShowChangeCharges)
{
    a().RatesMilk[3] = "0.50";
    open();
    EXPECT_FALSE(till.ShowChange());
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_EQ(host.makeChangeShown, 0);
    enter("12");
    enter("AML");
    enter("AMK");
    enter("b");
    enter("b");
    till.RemoveAlaItem(0);
    a().AlaAmt[2] = "0.50";
    enter("c");
    EXPECT_EQ(till.Ala, "1.25");
    EXPECT_TRUE(till.ShowChange());
    EXPECT_EQ(host.makeChange, (QStringList{"Doe, Jo  #12", "6.75"}));
}

}  // namespace
