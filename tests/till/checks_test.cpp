#include "till_fixture.h"

namespace {

class TillChecks : public TillFixture {};

TEST_F(TillChecks, BlockFlags)
{
    struct Case {
        const char* blocked;
        const char* kind;  // window kind
        bool meal, milk, item;
    };
    const Case cases[] = {
        {"1*0*0*1", "L", false, false, true},
        {"1*0*0*1", "B", true, false, true},
        {"0*1*1*0", "B", false, true, false},
        {"", "L", true, true, true},
        {"0*0*0*0", "L", true, true, true},
        {"2*2*2*2", "L", true, true, true},
        {"1 *0*0*0", "L", true, true, true},
        {"1*1*1*1", "S", true, false, false},
        {"*", "L", true, true, true},
    };
    a().AlaItem[0] = "Cookie";
    a().AlaAmt[0] = "0.40";
    for (const Case& c : cases) {
        const std::string what = std::string(c.blocked) + " " + c.kind;
        exec("UPDATE Students SET Block_Activity = ?, Extra = NULL WHERE ID = 12", {QString::fromLatin1(c.blocked)});
        open(QString::fromLatin1(c.kind));
        enter("ALA");
        enter("12");
        int beeps = ui().beeps;
        enter("AML");
        EXPECT_EQ(till.Meals, c.meal ? "1" : "") << what;
        if (!c.meal) {
            const QString kind = c.kind == std::string("B") ? "Breakfast" : "Lunch";
            EXPECT_EQ(till.Warning, "This account is blocked for " + kind + "!!!\r") << what;
            EXPECT_EQ(ui().beeps - beeps, 2) << what;
        }
        beeps = ui().beeps;
        enter("AMK");
        EXPECT_EQ(till.Milk, c.milk ? "1" : "") << what;
        if (!c.milk) {
            EXPECT_EQ(till.Warning, "This account is blocked for Milk!!!\r") << what;
            EXPECT_EQ(ui().beeps - beeps, 2) << what;
        }
        enter("a");
        EXPECT_EQ(till.AlaList.size(), c.item ? 1 : 0) << what;
        if (!c.item) {
            EXPECT_EQ(till.Warning, "This account is blocked for Ala Carte!!!\r") << what;
        }
    }
}

TEST_F(TillChecks, StatusNames)
{
    a().ShowStatus = true;
    a().StatFree = "Free";
    a().StatR2 = "Reduced 2";
    a().StatGAdult = "Guest adult";
    const std::pair<const char*, const char*> cases[] = {
        {"F", "Free"}, {"r2", "Reduced 2"}, {"AG", "Guest adult"}, {"P0", ""}, {"", ""}};
    for (const auto& [code, shown] : cases) {
        exec("UPDATE Students SET Status = ? WHERE ID = 12", {QString::fromLatin1(code)});
        open();
        enter("5");
        till.Status = "";  // as the clearing of the previous visit leaves it
        enter("12");
        EXPECT_EQ(till.Status, shown) << code;
    }
}

TEST_F(TillChecks, RepeatUse)
{
    open();
    // Already in the entry list: one line and one beep per meal or milk counted.
    exec("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate, TransNumber) VALUES ('L', '12', 'Meal', '2026-12-16 08:00:00', 1)");
    till.LoadBufferList();
    const int beeps = ui().beeps;
    enter("12");
    enter("AMK");
    EXPECT_EQ(till.Warning, TillEngine::UsedTwice + "\r" + TillEngine::UsedTwice + "\r");
    EXPECT_EQ(ui().beeps - beeps, 2);
    // Not in the list: the second call-up of the day warns, the first does not.
    enter("5");
    EXPECT_EQ(till.Warning, "\r");
    enter("CLR");
    enter("5");
    EXPECT_EQ(till.RecordExists, 2);
    EXPECT_EQ(till.Warning, TillEngine::UsedTwice + "\r");
}

// Low-balance warning: the projected balance against the meal flag, and the zero line for free
// meals with a la carte items.
TEST_F(TillChecks, LowBalanceWarning)
{
    struct Case {
        const char* status;
        const char* flag;
        const char* balance;  // stored; the visit charges one lunch (2.50 for P1, 0 for F)
        bool item;            // one a la carte item of 0.40 on screen
        const char* warning;
    };
    const QString flagLine = "\rAccount is below Flag!!\r";
    const QString zeroLine = "\rAccount is below zero!!\r";
    const Case cases[] = {
        {"P1", "2", "7.50", false, "flag"},  // 5.00 projected
        {"P1", "2", "7.51", false, ""},
        {"P1", "", "2.50", false, "flag"},    // 0 projected
        {"P1", "", "2.51", false, ""},
        {"F", "2", "-40", false, ""},
        {"f", "", "0.40", true, "zero"},      // 0 projected
        {"F", "", "0.41", true, ""},
        {"P2", "2", "-20", true, ""},
    };
    a().RatesLunch[4] = "2.50";  // P2
    a().AlaItem[0] = "Cookie";
    a().AlaAmt[0] = "0.40";
    for (const Case& c : cases) {
        const std::string what = std::string(c.status) + " " + c.balance;
        exec("UPDATE Students SET Status = ?, Balance = ?, Extra = NULL WHERE ID = 12",
             {QString::fromLatin1(c.status), QString::fromLatin1(c.balance)});
        a().FlagMeal = QString::fromLatin1(c.flag);
        open();
        // The warning that the last entry adds.
        QString before;
        if (c.item) {
            enter("ALA");
            enter("12");
            before = till.Warning;
            enter("a");
        } else {
            enter("12");
        }
        const QString expected = QString(c.warning) == "flag" ? flagLine : QString(c.warning) == "zero" ? zeroLine : "\r";
        EXPECT_EQ(till.Warning.mid(before.size()), expected) << what;
    }
}

TEST_F(TillChecks, BalanceLine)
{
    exec("UPDATE Students SET Balance = '10.00' WHERE ID = 12");
    a().RatesLunch[3] = "3.00";
    a().RatesMilk[3] = "0.50";
    open();
    enter("MILK");
    enter("12");
    enter("AMK");
    enter("AML");
    EXPECT_DOUBLE_EQ(till.CheckBalance(), 6.00);
    a().ShowBalanceDefault = "1";
    enter("SHOW");
    EXPECT_EQ(till.efBal, "Account Balance = 6.00");
    EXPECT_FALSE(till.efBalRed);

    struct Case {
        double amount;
        const char* text;
        bool red;
    };
    const Case cases[] = {{0.005, "Account Balance = .01", true}, {0.01, "Account Balance = .01", false},
                          {0, "Account Balance = .00", true},     {-0.01, "Account Balance = -.01", true},
                          {1234567.5, "Account Balance = 1234567.50", false}};
    for (const Case& c : cases) {
        till.ShowBal(c.amount);
        EXPECT_EQ(till.efBal, c.text) << c.amount;
        EXPECT_EQ(till.efBalRed, c.red) << c.amount;
    }

    // Setting "2": shown only below zero; exactly 0 leaves the line as it was.
    a().ShowBalanceDefault = "2";
    exec("UPDATE Students SET Balance = '3.00', Extra = NULL WHERE ID = 5");
    enter("5");
    EXPECT_EQ(till.efBal, "");
    enter("AML");
    EXPECT_EQ(till.efBal, "Account Balance = -3.00");
    EXPECT_TRUE(till.efBalRed);

    // With no account open nothing is shown or projected.
    enter("CLR");
    EXPECT_EQ(till.CheckBalance(), 0);
    till.ShowBal(-5);
    EXPECT_EQ(till.efBal, "");
}

// The family projection prices every member's pending entries, which loads each member into the
// shared buffers; afterwards they describe the open account again.
TEST_F(TillChecks, FamilyProjectionRestoresTheBuffers)
{
    addStudent(101, "Kid", "One", {{"Status", "P1"}, {"FamilyID", 12}, {"Balance", "1"}});
    addStudent(102, "Kid", "Two", {{"Status", "F"}, {"FamilyID", 12}, {"Balance", "2"}, {"Block_Activity", "0*0*0*1"}});
    addFamily(12, "Kid", "2:101:102:", {{"Family_Amt", "30.00"}});
    exec("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate) VALUES ('D', 'F12', '5.00', '2026/12/16')");
    exec("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate) VALUES ('L', '102', '1.10', '2026-12-16 08:00:00')");
    exec("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate) VALUES ('L', '101', 'Meal', '2026-12-16 08:00:00')");
    a().FamilyBalance = true;
    a().ShowBalanceDefault = "1";
    open();
    enter("101");
    // 30.00 - 2.50 (this meal) + 5.00 - 1.10 - 2.50 (pending) = 28.90
    EXPECT_EQ(till.efBal, "Family Balance = 28.90");
    EXPECT_EQ(a().ID, "101");
    EXPECT_EQ(a().Status, "P1");
    EXPECT_EQ(a().First, "One");
    EXPECT_EQ(a().FamID, "12");
    EXPECT_EQ(NumericValue(a().FamBalance), 30);

    // Outside family mode, and for an account whose family ID is 0, the account's own balance.
    a().FamilyBalance = false;
    enter("SHOW");
    EXPECT_EQ(till.efBal, "Account Balance = -4.00");
    a().FamilyBalance = true;
    exec("UPDATE Students SET FamilyID = 0 WHERE ID = 102");
    enter("102");
    EXPECT_EQ(till.efBal, "Account Balance = .90");
}

// A member the family's list names twice has its pending meals projected once.
TEST_F(TillChecks, AMemberListedTwiceIsProjectedOnce)
{
    addStudent(101, "Kid", "One", {{"Status", "P1"}, {"FamilyID", 12}});
    addFamily(12, "Kid", "3:101:101:101:", {{"Family_Amt", "10.00"}});
    exec("INSERT INTO Meal (MealType, MealID, MealAmt, MealDate) VALUES ('L', '101', 'Meal', '2026-12-16 08:00:00')");
    a().FamilyBalance = true;
    a().ShowBalanceDefault = "1";
    open();
    enter("101");
    // 10.00 - 2.50 (this meal) - 2.50 (the pending one)
    EXPECT_EQ(till.efBal, "Family Balance = 5.00");
}

TEST_F(TillChecks, DollarsText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2", "2.00"},          {"1.5", "1.50"},     {"", "0.00"},         {"0.005", "0.01"},
        {"1.234", "1.23"},      {"1.236", "1.24"},   {"1.996", "2.00"},    {"-1.50", "-1.50"},
        {"-1.236", "-1.24"},    {"-0.001", "0.00"},  {"1000000", "1000000.00"}, {"123456789.125", "123456789.13"},
        {"abc", "0.00"},        {".5", "0.50"},
    };
    for (const auto& [text, money] : cases)
        EXPECT_EQ(TillEngine::Dollars(QString::fromLatin1(text)), money) << text;
}

TEST_F(TillChecks, AlaCarteTotals)
{
    a().AlaAmt[0] = "0.35";
    a().AlaAmt[1] = "1.25";
    a().AlaAmt[2] = "0.75";
    a().AlaAmt[3] = "500000";
    open();
    enter("ALA");
    enter("12");
    for (const char* letter : {"a", "A", "a"})
        enter(letter);
    EXPECT_EQ(till.AlaTotal, "1.05");
    EXPECT_EQ(till.Ala, "1.05");
    EXPECT_EQ(till.AlaList.first(), (QStringList{"a", "", "0.35"}));
    till.AlaList.clear();
    enter("b");
    enter("c");
    EXPECT_EQ(till.Ala, "2.00");
    enter("z");  // a slot never set up: a row without name or price
    EXPECT_EQ(till.AlaList.size(), 3);
    EXPECT_EQ(till.Ala, "2.00");
    enter("d");
    enter("d");
    EXPECT_EQ(till.Ala, "1000002.00");
    EXPECT_TRUE(till.RemoveAlaItem(0));
    EXPECT_EQ(till.AlaTotal, "500002.00");
    while (!till.AlaList.isEmpty())
        till.RemoveAlaItem(0);
    EXPECT_EQ(till.Ala, "0.00");
    EXPECT_FALSE(till.RemoveAlaItem(0));
}

TEST_F(TillChecks, AnItemWhoseStoredPriceFailsItsCheckIsNotSold)
{
    exec("INSERT INTO Prefs (PNumber, PValue) VALUES ('251', '-0.40'), ('252', '0.75'), ('253', '1e3')");
    a().GetPerfs();
    open();
    enter("ALA");
    enter("12");
    const std::pair<const char*, const char*> refused[] = {
        {"a", "The A La Carte price of item A on the Rates tab of Preferences: the stored value \"-0.40\" is negative."},
        {"c", "The A La Carte price of item C on the Rates tab of Preferences: the stored value \"1e3\" is not a number."}};
    for (const auto& [letter, named] : refused) {
        const int beeps = ui().beeps;
        enter(letter);
        EXPECT_TRUE(till.AlaList.isEmpty()) << letter;
        EXPECT_EQ(ui().beeps - beeps, 1) << letter;
        EXPECT_TRUE(till.Warning.contains(QLatin1String(named))) << till.Warning.toStdString();
    }
    enter("b");
    EXPECT_EQ(till.Ala, "0.75");
}

// A meal or milk whose stored price fails its check is refused as such an item is: named in the
// warning with one beep, and the next scan is taken. The other categories' meals sell.
TEST_F(TillChecks, AMealWhoseStoredPriceFailsItsCheckIsNotSold)
{
    addStudent(7, "Free", "Fran", {{"Status", "F"}});
    exec("INSERT INTO Prefs (PNumber, PValue) VALUES ('101', '0'), ('104', '-2.50'), ('121', '0'), ('124', 'x'), "
         "('114', '1e2'), ('111', '0')");
    a().GetPerfs();
    struct Case {
        const char* kind;
        const char* entry;  // what is scanned after the account
        const char* named;
    };
    const Case cases[] = {
        {"L", "", "The Lunch price for Pay-1 on the Rates tab of Preferences: the stored value \"-2.50\" is negative."},
        {"B", "", "The Breakfast price for Pay-1 on the Rates tab of Preferences: the stored value \"1e2\" is not a number."},
        {"S", "AMK", "The Milk price for Pay-1 on the Rates tab of Preferences: the stored value \"x\" is not a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        open(c.kind);
        const int beeps = ui().beeps;
        enter("12");
        if (*c.entry)
            enter(c.entry);
        EXPECT_EQ(till.Meals, *c.entry ? "1" : "");
        EXPECT_EQ(till.Milk, "");
        EXPECT_EQ(ui().beeps - beeps, 1);
        EXPECT_TRUE(till.Warning.contains(QLatin1String(c.named))) << till.Warning.toStdString();
        // The next scan is another account, whose meal sells.
        enter("7");
        EXPECT_EQ(till.ID, "7");
        EXPECT_EQ(till.Meals, "1");
        EXPECT_FALSE(till.Warning.contains(QLatin1String("Preferences"))) << till.Warning.toStdString();
        enter("CLR");
        exec("DELETE FROM Meal");
        exec("UPDATE Students SET Extra = NULL");
    }
    EXPECT_TRUE(ui().messages.isEmpty());
}

}  // namespace
