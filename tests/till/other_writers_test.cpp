// The till among the other writers of the same accounts: the office, the other tills, and the
// money and prices behind the balance it shows.
#include "backups/backup_restore_window.h"
#include "store/vrn.h"
#include "support/table_backups.h"
#include "window_fixture.h"

#include <QDir>
#include <QPushButton>

#include <chrono>
#include <functional>
#include <thread>

namespace {

class TillAmongWriters : public LunchWindowFixture {
protected:
    // The call-up count the till shows as a repeat-use warning.
    static bool warnedTwice(Lunch& w) { return w.Warning->text().contains(QStringLiteral("used more than once")); }
};

// The office changes the ID of the account whose visit is on screen. The account's lasting key
// outlives the change: the visit is written under the new ID, so that the report charges it, and
// no lunch is charged to no one.
TEST_F(TillAmongWriters, AVisitOnScreenIsNeverWrittenUnderTheIDTheOfficeChanged)
{
    addStudent(35, "Renn", "Ada", {{"Status", "P1"}, {"Balance", "20"}});
    Lunch& w = openWindow();
    scan(w, "35");
    scan(w, "12");
    scan(w, "35");  // an earlier visit of the account is pending already
    ASSERT_EQ(w.ID->text(), "35");

    VRN office;
    office.setConnection(otherStation());
    ASSERT_TRUE(office.ChangeAccountID(QStringLiteral("35"), QStringLiteral("1035")));

    scan(w, "5");
    EXPECT_EQ(w.ID->text(), "5");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Meal WHERE MealID = '35'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Meal WHERE MealID = '1035'"), 2);
    EXPECT_EQ(w.BufferList->Cell(0, 0), "1035");
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
}

// The office swaps two students' IDs through a spare number, deletes the account and gives its
// number to a new student, or corrects its name, while its visit is on screen. The visit is the
// student's it called up: written under that student's number now, never charged to the student
// who has the old number, and a name corrected is the same child, whose visit is stored and whose
// next scans go on as usual.
TEST_F(TillAmongWriters, AVisitIsChargedToTheStudentItCalledUpWhateverTheOfficeDid)
{
    struct Case {
        const char* name;
        std::function<void(VRN&)> office;
        const char* storedUnder;  // "" nothing stored
    };
    const Case cases[] = {
        {"IDs swapped",
         [](VRN& office) {
             ASSERT_TRUE(office.ChangeAccountID(QStringLiteral("35"), QStringLiteral("999")));
             ASSERT_TRUE(office.ChangeAccountID(QStringLiteral("36"), QStringLiteral("35")));
             ASSERT_TRUE(office.ChangeAccountID(QStringLiteral("999"), QStringLiteral("36")));
         },
         "36"},
        {"name corrected",
         [](VRN& office) {
             ASSERT_TRUE(office.RBData->execute(QStringLiteral("UPDATE Students SET First = 'Adah' WHERE ID = 35")));
         },
         "35"},
        {"deleted and the number given again",
         [](VRN& office) {
             ASSERT_TRUE(office.RBData->execute(QStringLiteral("DELETE FROM Students WHERE ID = 35")));
             ASSERT_TRUE(office.RBData->execute(QStringLiteral(
                 "INSERT INTO Students (ID, Last, First, Status, Balance) VALUES (35, 'Nye', 'Cy', 'P1', 20)")));
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM Meal");
        exec("DELETE FROM Students WHERE ID IN (35, 36, 999)");
        addStudent(35, "Renn", "Ada", {{"Status", "P1"}, {"Balance", "20"}});
        addStudent(36, "Vale", "Bo", {{"Status", "P1"}, {"Balance", "20"}});
        Lunch& w = openWindow();
        scan(w, "35");
        ASSERT_EQ(w.ID->text(), "35");

        VRN office;
        office.setConnection(otherStation());
        c.office(office);

        scan(w, "5");
        if (c.storedUnder[0]) {
            EXPECT_EQ(count("SELECT COUNT(*) FROM Meal WHERE MealName = 'Renn, Ada'"), 1);
            EXPECT_EQ(count("SELECT COUNT(*) FROM Meal WHERE MealID = ? AND MealName = 'Renn, Ada'",
                            {QLatin1String(c.storedUnder)}),
                      1);
            EXPECT_EQ(w.ID->text(), "5");
            // The next scans go on, and the corrected student entered again is a repeat.
            scan(w, "12");
            EXPECT_EQ(w.ID->text(), "12");
            scan(w, c.storedUnder);
            EXPECT_EQ(w.ID->text(), QLatin1String(c.storedUnder));
            if (QLatin1String(c.name) == QLatin1String("name corrected")) {
                EXPECT_TRUE(warnedTwice(w)) << w.Warning->text().toStdString();
            }
        } else {
            EXPECT_EQ(count("SELECT COUNT(*) FROM Meal"), 0);
            EXPECT_EQ(w.ID->text(), "35");
            EXPECT_EQ(w.Meals->text(), "1");
            EXPECT_EQ(w.Warning->text(), TillEngine::AccountGone);
            EXPECT_EQ(w.EnterID->selectedText(), "5");
            // Saved on its own, it is refused all the same.
            w.Save_Action();
            EXPECT_EQ(count("SELECT COUNT(*) FROM Meal"), 0);
            EXPECT_EQ(w.Warning->text(), TillEngine::AccountGone);
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM Meal WHERE MealName = 'Renn, Ada' AND MealID <> ?",
                        {QLatin1String(c.storedUnder)}),
                  0)
            << "nothing is charged to the student who has 35 now";
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
        w.close();
        offscreen::settle();
    }
}

// Another till holds its day count back while a posting holds the account, but the visit it has
// written is a pending entry: a second lunch here is a repeat all the same. Entries of another
// kind, another day or another account are not.
TEST_F(TillAmongWriters, ALunchAnotherTillHasWrittenTodayMakesThisOneARepeat)
{
    struct Case {
        const char* name;
        const char* kind;
        const char* account;
        const char* date;
        bool repeat;
    };
    const Case cases[] = {
        {"lunch today", "L", "12", "2026-12-16 11:05:00", true},
        {"lunch today at station 3", "L3", "12", "2026-12-16 11:05:00", true},
        {"breakfast today", "B", "12", "2026-12-16 08:05:00", false},
        {"lunch yesterday", "L", "12", "2026-12-15 11:05:00", false},
        {"another account's lunch", "L", "5", "2026-12-16 11:05:00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM Meal");
        exec("UPDATE Students SET Extra = NULL");
        // Written after this till opened, so that it is not in this till's list.
        Lunch& w = openWindow();
        auto otherTill = otherStation();
        ASSERT_TRUE(otherTill);
        ASSERT_TRUE(otherTill->insert(QStringLiteral("Meal"), {{QStringLiteral("MealType"), QString(c.kind)},
                                                              {QStringLiteral("MealAmt"), QStringLiteral("Meal")},
                                                              {QStringLiteral("MealID"), QString(c.account)},
                                                              {QStringLiteral("MealName"), QStringLiteral("Doe, Jo")},
                                                              {QStringLiteral("MealTrans"), qint64(1)},
                                                              {QStringLiteral("MealDate"), QString(c.date)},
                                                              {QStringLiteral("TransNumber"), qint64(1)}}))
            << otherTill->errorMessage().toStdString();
        scan(w, "12");
        EXPECT_EQ(w.ID->text(), "12");
        EXPECT_EQ(warnedTwice(w), c.repeat) << w.Warning->text().toStdString();
        w.close();
        offscreen::settle();
    }
}

// The balance after Make Change takes the deposit in only when it goes to the balance shown:
// into the family when deposits go there and the family balance is shown, into the account when
// they go to the account and the account's balance is shown.
TEST_F(TillAmongWriters, TheBalanceAfterMakeChangeShowsOnlyADepositThatGoesToIt)
{
    exec("INSERT INTO Families (FamilyID, Last, Students, Family_Amt) VALUES (40, 'Doe', '1:12:', 30)");
    exec("UPDATE Students SET FamilyID = 40, Balance = 20 WHERE ID = 12");
    struct Case {
        bool depositInFamily, familyBalance;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {true, false, "Account Balance = 17.50", "Account Balance = 17.50"},
        {false, true, "Family Balance = 27.50", "Family Balance = 27.50"},
        {true, true, "Family Balance = 27.50", "Family Balance = 37.50"},
        {false, false, "Account Balance = 17.50", "Account Balance = 27.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("deposit in family ") + (c.depositInFamily ? "on" : "off") + ", family balance " +
                     (c.familyBalance ? "on" : "off"));
        Lunch& w = openWindow();
        a().DepositInFamily = c.depositInFamily;
        a().FamilyBalance = c.familyBalance;
        scan(w, "12");
        w.ShowBalance->click();
        EXPECT_EQ(w.efBal->text(), c.before);
        w.MakeChange->click();
        ASSERT_TRUE(WndMakeChange::exists());
        WndMakeChange& m = WndMakeChange::instance();
        m.Tendered->setText("10");
        m.KeepAll->click();
        QApplication::processEvents();
        EXPECT_EQ(w.Dep->text(), "10.00");
        EXPECT_EQ(w.efBal->text(), c.after);
        w.Clear_Action();
        w.close();
        offscreen::settle();
    }
}

// A price put in use without the settings' check, far out of range, is refused at the scan as a
// stored one is; a meal counted before the price went wrong is projected at nothing rather than
// overflowing the balance shown.
TEST_F(TillAmongWriters, APriceFarOutOfRangeIsNeverSoldNorProjected)
{
    Lunch& w = openWindow();
    a().RatesLunch[3] = "9223372036854775807";
    scan(w, "12");
    EXPECT_EQ(w.Meals->text(), "");
    EXPECT_TRUE(w.Warning->text().contains(
        "The Lunch price for Pay-1 on the Rates tab of Preferences: the stored value \"9223372036854775807\""))
        << w.Warning->text().toStdString();
    w.ShowBalance->click();
    EXPECT_EQ(w.efBal->text(), "Account Balance = 50.00");

    a().RatesLunch[3] = "2.50";
    scan(w, "5");
    scan(w, "5");  // Control is not held: the second scan is refused, so a third meal comes by Control
    ui().control = true;
    scan(w, "5");
    ui().control = false;
    ASSERT_EQ(w.Meals->text(), "2");
    a().RatesLunch[3] = "92233720368547758.07";
    w.ShowBalance->click();
    EXPECT_EQ(w.efBal->text(), "Account Balance = 50.00");
    a().RatesLunch[3] = "2.50";
    w.ShowBalance->click();
    EXPECT_EQ(w.efBal->text(), "Account Balance = 45.00");
}

// With deposits going to the family, the cash of a visit goes to the family its account names at
// the write, found through the account called up: never to the family of the account that has the
// visit's number by then, nor to a household given the number of its family deleted meanwhile. The office's change comes
// from another station while the till writes the visit: it commits while the till waits for the
// data file (or, on the server, for the account's row).
TEST_F(TillAmongWriters, AVisitsCashGoesToTheFamilyOfTheAccountItCalledUp)
{
    struct Case {
        const char* name;
        QStringList office;
        const char* stored;  // the MealID of the cash; "" nothing stored
    };
    const Case cases[] = {
        {"renumbered, and its number given to a child of another family",
         {"UPDATE Students SET ID = 1012 WHERE ID = 12", "UPDATE Meal SET MealID = '1012' WHERE MealID = '12'",
          "INSERT INTO Students (ID, Last, First, Status, Balance, FamilyID) VALUES (12, 'Nye', 'Cy', 'P1', 0, 77)"},
         "F40"},
        {"swapped with a child of another family",
         {"UPDATE Students SET ID = 999 WHERE ID = 12", "UPDATE Students SET ID = 12 WHERE ID = 5",
          "UPDATE Students SET ID = 5 WHERE ID = 999"},
         "F40"},
        {"its family deleted and the number given to another household",
         {"DELETE FROM Families WHERE FamilyID = 40", "UPDATE Students SET FamilyID = 0 WHERE FamilyID = 40",
          "INSERT INTO Families (FamilyID, Last, Students, Family_Amt) VALUES (40, 'Other', '', 0)"},
         "12"},
        {"deleted, and its number given to a child of another family",
         {"DELETE FROM Students WHERE ID = 12",
          "INSERT INTO Students (ID, Last, First, Status, Balance, FamilyID) VALUES (12, 'Nye', 'Cy', 'P1', 0, 77)"},
         ""},
    };
    const auto keyed = [](const QString& text) {
        QWidget* field = QApplication::focusWidget();
        ASSERT_TRUE(field);
        keys::clicks(field, text);
        keys::click(field, Qt::Key_Return, QStringLiteral("\r"));
        offscreen::settle();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM Meal");
        exec("DELETE FROM Families");
        exec("DELETE FROM Students WHERE ID IN (5, 12, 999, 1012)");
        addStudent(12, "Doe", "Jo", {{"Status", "P1"}, {"Balance", "50"}, {"FamilyID", 40}});
        addStudent(5, "Five", "Fay", {{"Status", "P1"}, {"Balance", "50"}, {"FamilyID", 77}});
        addFamily(40, "Doe", "1:12:");
        addFamily(77, "Nye", "1:5:");
        Lunch& w = openWindow();
        a().DepositInFamily = true;
        a().FlagGiveChange = false;
        w.activateWindow();
        offscreen::settle();
        // Cash only: no meal is written first, which would tell the till the account's number now.
        keyed("ALA");
        keyed("12");
        ASSERT_EQ(w.ID->text(), "12");
        keyed("MKC");
        ASSERT_TRUE(WndMakeChange::exists());
        ASSERT_EQ(QApplication::focusWidget(), WndMakeChange::instance().Tendered);
        keyed("10");
        ASSERT_EQ(w.Dep->text(), "10.00");
        w.activateWindow();
        offscreen::settle();

        auto office = otherStation();
        ASSERT_TRUE(office && office->begin());
        for (const QString& sql : c.office)
            ASSERT_TRUE(office->execute(sql)) << office->errorMessage().toStdString();
        std::thread commit([&office] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            office->commit();
        });
        keyed("127");
        commit.join();

        EXPECT_EQ(count("SELECT COUNT(*) FROM Meal WHERE MealType = 'D'"), c.stored[0] ? 1 : 0);
        EXPECT_EQ(scalar("SELECT MealID FROM Meal WHERE MealType = 'D'"), QLatin1String(c.stored));
        if (c.stored[0]) {
            EXPECT_EQ(w.ID->text(), "127");
        } else {
            EXPECT_EQ(w.Warning->text(), TillEngine::AccountGone);
            EXPECT_EQ(w.Dep->text(), "10.00");  // the cash stays on screen
        }
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
        w.close();
        offscreen::settle();
    }
}

// The office restores the accounts from the program's own backup, with "Clear Table First",
// while a visit is on screen: the restore puts the account back under its lasting key, so the
// visit is stored under it as the cashier goes on, and nothing is to be entered again.
TEST_F(TillAmongWriters, AVisitOnScreenOutlivesARestoreOfTheAccountsFromTheirBackup)
{
    addStudent(35, "Renn", "Ada", {{"Status", "P1"}, {"Balance", "20"}});
    addStudent(36, "Vale", "Bo", {{"Status", "P1"}, {"Balance", "20"}});
    Lunch& w = openWindow();
    scan(w, "35");
    ASSERT_EQ(w.ID->text(), "35");

    // The office corrects the name of the child on screen and backs up; a change to another
    // account after the backup is undone by the restore. The child on screen is the same child.
    exec("UPDATE Students SET Last = 'Wren' WHERE ID = 35");
    const QString backup = TableBackups::backUp(ui(), "Students", documentsFolder() + QStringLiteral("/tables"));
    ASSERT_FALSE(backup.isEmpty());
    exec("UPDATE Students SET Status = 'F' WHERE ID = 36");
    TableBackups::restore(ui(), "Students", backup);
    delete &BackupRestore::instance();
    ASSERT_EQ(scalar("SELECT Status FROM Students WHERE ID = 36"), "P1");

    scan(w, "36");
    EXPECT_EQ(w.ID->text(), "36");
    EXPECT_NE(w.Warning->text(), TillEngine::AccountGone);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Meal WHERE MealID = '35' AND MealName = 'Renn, Ada'"), 1);
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
}

// The office restores the accounts from a backup that holds another child under the key of the
// account on screen (its number deleted and given again since the backup), or none (a child added
// since): the visit is not stored for a child the cashier never saw, nor lost. The warning says
// what the restore did, and the scan that follows stays in the field for the cashier.
TEST_F(TillAmongWriters, AVisitWhoseAccountARestoreChangedIsKeptOnScreenAndToldSo)
{
    struct Case {
        const char* what;
        const char* called;  // the account called up, made after the backup
        const char* warning;
    };
    const Case cases[] = {
        {"a number given again", "35",
         "The accounts were restored from a backup since this account was called up, and the backup holds Renn, "
         "Ada under 35; nothing was saved. The entries are still on screen: clear them, and enter them again for "
         "the account they are for."},
        {"a child added", "37",
         "The accounts were restored from a backup since this account was called up, and the backup holds no "
         "account 37; nothing was saved. The entries are still on screen: clear them, and enter them again for the "
         "account they are for."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM Students WHERE ID <> -1");
        exec("DELETE FROM Meal");
        addStudent(35, "Renn", "Ada", {{"Status", "P1"}, {"Balance", "20"}});
        addStudent(36, "Vale", "Bo", {{"Status", "P1"}, {"Balance", "20"}});
        const QString backup = TableBackups::backUp(ui(), "Students", documentsFolder() + QStringLiteral("/tables"));
        ASSERT_FALSE(backup.isEmpty());
        exec("DELETE FROM Students WHERE ID = 35");
        addStudent(QString::fromLatin1(c.called).toLongLong(), "Moss", "Cy", {{"Status", "P1"}, {"Balance", "20"}});

        Lunch& w = openWindow();
        scan(w, c.called);
        ASSERT_EQ(w.ID->text(), c.called);
        ASSERT_EQ(w.Meals->text(), "1");
        TableBackups::restore(ui(), "Students", backup, QLatin1String(c.called) + QStringLiteral(" Moss, Cy"));
        delete &BackupRestore::instance();

        scan(w, "36");
        EXPECT_EQ(w.Warning->text(), QLatin1String(c.warning));
        EXPECT_EQ(w.ID->text(), c.called) << "the visit stays on screen";
        EXPECT_EQ(w.Meals->text(), "1");
        EXPECT_EQ(count("SELECT COUNT(*) FROM Meal"), 0);
        EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
        // Cleared as the warning says, the till takes the next child as usual.
        scan(w, "CLR");
        EXPECT_TRUE(w.ID->text().isEmpty());
        scan(w, "36");
        scan(w, "CLR");
        EXPECT_EQ(count("SELECT COUNT(*) FROM Meal WHERE MealID = '36'"), 0) << "a cleared visit stores nothing";
        w.close();
        offscreen::settle();
    }
}

}  // namespace

