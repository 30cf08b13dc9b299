/*
 * Drives a till engine through its fields and typed entries, then checks the state, warnings, rows
 * and backup file it leaves. One test opens the till over stored entries, the other plays a
 * sequence of visits. A typed number calls an account up, and its visit stays unwritten until
 * another call-up or the closing, so the order of entries decides which rows exist.
 */
#include "till_fixture.h"

namespace {

class TillSession : public TillFixture {};

TEST_F(TillSession, OpeningState)
{
    a().Teachers = QStringList{QString(), "Smith", "Adams"};
    // Stored out of date order and with mixed kinds: a lunch opening must list 12 (08:00) before 5
    // (09:00) and leave out the B row, hence two entries.
    exec("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate, TransNumber) VALUES ('L', '5', 'Meal', '2026-12-16 09:00:00', 2)");
    exec("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate, TransNumber) VALUES ('L3', '12', 'Meal', '2026-12-16 08:00:00', 1)");
    exec("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate, TransNumber) VALUES ('B', '12', 'Meal', '2026-12-16 07:00:00', 1)");
    // Left-over values, so the empty ID and Warning checked below show that opening resets them.
    till.ID = "12";
    till.Warning = "old";
    open();
    EXPECT_EQ(till.Trans, "L");
    EXPECT_EQ(till.transaction, 1);
    EXPECT_EQ(till.IDValue, 0);
    EXPECT_EQ(till.TransNumber, 0);
    EXPECT_EQ(till.ID, "");
    EXPECT_EQ(till.Warning, "");
    EXPECT_EQ(till.AlaCarteSTR, "");
    EXPECT_EQ(till.Entry, "Entry");
    EXPECT_TRUE(till.MealBtn.value && till.MealBtn2.value);
    EXPECT_TRUE(till.MealBtn.bold);
    EXPECT_EQ(till.ShowClass, (QStringList{"Show All", "Smith", "Adams"}));
    // The master station lists every station's entries of its kind, oldest first.
    EXPECT_EQ(listColumn(0), (QStringList{"12", "5"}));
    EXPECT_EQ(till.TotalEntries, "2");
    EXPECT_FALSE(till.f.isEmpty());
    EXPECT_EQ(lines(till.f), QStringList{TillEngine::backupHeader().trimmed()});

    // With ActLike at 3 only the L3 row stays listed; the plain L entry of 5 drops out.
    a().ActLike = 3;
    a().Teachers = QStringList{QString()};
    open();
    EXPECT_EQ(listColumn(0), (QStringList{"12"}));
    EXPECT_EQ(till.ShowClass, QStringList{"Show All"});
}

// A morning at the till: scans, keys and buttons, and exactly what they leave behind.
TEST_F(TillSession, ScriptedSequence)
{
    exec("UPDATE Students SET Block_Activity = '0*0*0*1', Balance = '3.00' WHERE ID = 5");
    exec("UPDATE Students SET Note = 'Peanuts', Balance = '20' WHERE ID = 123");
    a().FlagMeal = "1";
    a().FlagShowNotes = true;
    a().AlaItem[2] = "Juice";
    a().AlaAmt[2] = "0.60";
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(11, 15, 0)));
    open();

    enter("5");  // 3.00 - 2.50 = 0.50: below the flag of one meal
    EXPECT_EQ(till.Warning, "\rAccount is below Flag!!\r");
    enter("AMK");  // blocked for milk
    EXPECT_EQ(till.Warning, "This account is blocked for Milk!!!\rAccount is below Flag!!\r");
    EXPECT_EQ(till.Milk, "");
    enter("c");
    enter("C");
    enter("CLTR");  // the visit is discarded
    EXPECT_EQ(till.ID, "");
    EXPECT_EQ(till.Meals, "");
    EXPECT_TRUE(till.AlaList.isEmpty());
    EXPECT_EQ(till.Entry, "Entry");
    EXPECT_EQ(till.IDValue, 5);

    enter("123");
    EXPECT_EQ(till.EFNotes, "Peanuts");
    enter("c");
    // Set between two call-ups, so it is written with the visit of 123, as the D row below.
    till.Dep = "10.00";
    enter("12");  // 123's visit is written; 12 is called up
    EXPECT_EQ(till.EFNotes, "");
    EXPECT_EQ(till.name, "Doe, Jo");
    // The first visit of 5 was cleared and left no row, yet it still counts towards this warning.
    enter("5");   // the second call-up of 5 today
    EXPECT_EQ(till.Warning, TillEngine::UsedTwice + "\rAccount is below Flag!!\r");
    EXPECT_TRUE(till.Close());

    // Numbers run from 1 to 4 over meals and extras; the deposit carries none, and the cleared
    // visit used none up.
    EXPECT_EQ(pending(), (QStringList{
                             "L|Meal|123|Tres, Ty|1|2026-12-16 11:15:00|1|",
                             "L|0.60|123|Tres, Ty|3|2026-12-16 11:15:00|2|1:::c:*:Juice:*:0.60:::",
                             "D|10.00|123|Tres, Ty|0|2026/12/16||",
                             "L|Meal|12|Doe, Jo|1|2026-12-16 11:15:00|3|",
                             "L|Meal|5|Five, Fay|1|2026-12-16 11:15:00|4|",
                         }));
    // The header and four lines, one fewer than the five pending rows.
    EXPECT_EQ(lines(till.f).size(), 5);
    EXPECT_EQ(filesIn("LWBackup").size(), 1);
    EXPECT_TRUE(ui().messages.isEmpty());
}

}  // namespace
