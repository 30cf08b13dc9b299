#include "till_fixture.h"

namespace {

class TillInterpreter : public TillFixture {};

// Every kind of entry, with and without an open account: what stays open, what is counted and
// what the cashier is told.
TEST_F(TillInterpreter, EntryGrammar)
{
    struct Case {
        bool accountOpen;  // account 12 called up first (one meal)
        const char* entry;
        const char* openID;
        const char* meals;
        const char* milk;
        int items;
        const char* warning;
        int beeps;
        qint64 transaction;
        int written;  // pending rows after the entry
    };
    const Case cases[] = {
        {false, "MILK", "", "", "", 0, "", 0, 2, 0},
        {true, "milk", "12", "1", "", 0, "\r", 0, 2, 0},
        {true, "REG", "12", "1", "", 0, "\r", 0, 1, 0},
        {false, "ala", "", "", "", 0, "", 0, 3, 0},
        {true, "SHOW", "12", "1", "", 0, "\r", 0, 1, 0},
        {true, "KPD", "12", "1", "", 0, "\r", 0, 1, 0},
        {true, "CLR", "", "", "", 0, "", 0, 1, 0},
        {false, "CLR", "", "", "", 0, "", 0, 1, 0},
        {false, "CLTR", "", "", "", 0, "ID number does not exist. Try again!!!", 1, 1, 0},
        {true, "cltr", "", "", "", 0, "", 0, 1, 0},
        {true, " CLR", "12", "1", "", 0, "ID number does not exist. Try again!!!", 2, 1, 0},  // not the word: an ID without digits
        {true, "12", "12", "2", "", 0, "\r\r", 0, 1, 0},
        {true, "0012", "12", "2", "", 0, "\r\r", 0, 1, 0},
        {true, "12a", "12", "2", "", 0, "\r\r", 0, 1, 0},
        {false, "12a", "12", "1", "", 0, "\r", 0, 1, 0},
        {true, "a12", "12", "1", "", 0, "\r\r", 1, 1, 0},
        {false, "a12", "", "", "", 0, "ID number does not exist. Try again!!!", 1, 1, 0},
        {false, "*123*", "123", "1", "", 0, "\r", 0, 1, 0},
        {false, "12.7", "127", "1", "", 0, "\r", 0, 1, 0},
        {true, "12.7", "127", "1", "", 0, "\r", 0, 1, 1},
        {false, "1 2", "12", "1", "", 0, "\r", 0, 1, 0},
        {true, "-12", "12", "1", "", 0, "Account has been used more than once!!\r\r", 1, 1, 1},
        {false, "\u00e95", "5", "1", "", 0, "\r", 0, 1, 0},
        {true, "b", "12", "1", "", 1, "\r\r", 0, 1, 0},
        {false, "b", "", "", "", 0, "ID number does not exist. Try again!!!", 1, 1, 0},
        {true, "AB", "12", "1", "", 0, "\r\r", 1, 1, 0},
        {true, "AML", "12", "2", "", 0, "\r\r", 0, 1, 0},
        {true, "amk", "12", "1", "1", 0, "\r\r", 0, 1, 0},
        {true, "999", "12", "1", "", 0, "ID number does not exist. Try again!!!", 2, 1, 0},
        {false, "  ", "", "", "", 0, "ID number does not exist. Try again!!!", 2, 1, 0},
        {false, "*", "", "", "", 0, "ID number does not exist. Try again!!!", 2, 1, 0},
    };
    a().AlaItem[1] = "Chips";
    a().AlaAmt[1] = "0.75";
    for (const Case& c : cases) {
        const QString what = QString::fromUtf8(c.entry) + (c.accountOpen ? " (open)" : "");
        exec("DELETE FROM Meal");
        exec("UPDATE Students SET Extra = NULL");
        open();
        if (c.accountOpen)
            enter("12");
        const int beeps = ui().beeps;
        enter(QString::fromUtf8(c.entry));
        EXPECT_EQ(till.ID, c.openID) << what.toStdString();
        EXPECT_EQ(till.Meals, c.meals) << what.toStdString();
        EXPECT_EQ(till.Milk, c.milk) << what.toStdString();
        EXPECT_EQ(till.AlaList.size(), c.items) << what.toStdString();
        EXPECT_EQ(till.Warning, c.warning) << what.toStdString();
        EXPECT_EQ(ui().beeps - beeps, c.beeps) << what.toStdString();
        EXPECT_EQ(till.transaction, c.transaction) << what.toStdString();
        EXPECT_EQ(pending().size(), c.written) << what.toStdString();
        EXPECT_EQ(till.EnterID, "") << what.toStdString();
    }
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().messages.join(" / ").toStdString();
}

TEST_F(TillInterpreter, ModeWordsAndTheDefaultMode)
{
    open();
    // "MILK", then an account: one milk, and the Meal button is down again afterwards.
    enter("MILK");
    EXPECT_TRUE(till.Milkbtn.value);
    EXPECT_FALSE(till.MealBtn.value);
    EXPECT_TRUE(till.Milkbtn.bold);
    EXPECT_EQ(till.Milkbtn.textSize, 16);
    enter("12");
    EXPECT_EQ(till.Milk, "1");
    EXPECT_EQ(till.Meals, "");
    EXPECT_TRUE(till.MealBtn.value);
    EXPECT_FALSE(till.Milkbtn.value);
    EXPECT_EQ(till.MealBtn.textSize, 16);
    EXPECT_EQ(till.Milkbtn.textSize, 12);

    // Keep Default ticked in milk mode: account after account gets a milk.
    enter("KPD");
    enter("MILK");
    for (const char* id : {"5", "123", "127"}) {
        enter(id);
        EXPECT_EQ(till.Milk, "1") << id;
        EXPECT_TRUE(till.Milkbtn.value) << id;
    }
    enter("CLD");
    EXPECT_FALSE(till.KeepDefault);

    // The open account entered again in a la carte mode counts nothing; the closing steps run.
    till.ModeButtonPressed(3, false);
    EXPECT_EQ(till.transaction, 3);
    EXPECT_TRUE(till.AlaBtn.bold);
    EXPECT_FALSE(till.MealBtn.value);
    EXPECT_TRUE(till.MealBtn2.value);  // the other row is its own
    enter("127");
    EXPECT_EQ(till.Milk, "1");
    EXPECT_EQ(till.Meals, "");
    EXPECT_TRUE(till.MealBtn.value);
}

TEST_F(TillInterpreter, AlaCarteDefaultAndCompactLayout)
{
    a().NoLunchDefault = true;
    open();
    EXPECT_TRUE(till.AlaBtn.value);
    EXPECT_TRUE(till.AlaBtn2.value);
    enter("12");
    EXPECT_EQ(till.Meals, "");  // a call-up in a la carte mode counts nothing
    enter("REG");
    enter("12");
    EXPECT_EQ(till.Meals, "1");
    EXPECT_TRUE(till.AlaBtn.value);

    a().NoLunchDefault = false;
    a().smallWindow = true;
    exec("DELETE FROM Meal");
    open();
    const auto bigRow = std::tuple{till.MealBtn.value, till.Milkbtn.value, till.AlaBtn.value};
    enter("MILK");
    EXPECT_TRUE(till.Milkbtn2.value);
    EXPECT_FALSE(till.MealBtn2.value);
    EXPECT_EQ((std::tuple{till.MealBtn.value, till.Milkbtn.value, till.AlaBtn.value}), bigRow);
    enter("5");
    EXPECT_EQ(till.Milk, "1");
    till.KeepDefault = true;
    enter("MILK");
    enter("5");
    EXPECT_EQ(till.Milk, "2");
}

// A failed call-up leaves the open account whole: its counts, the transaction mode, and the
// shared buffers, which still describe it (not the missing or closed account).
TEST_F(TillInterpreter, FailedCallUpKeepsTheOpenAccount)
{
    addStudent(77, "Shut", "Al", {{"Status", "X"}, {"Balance", "-3"}});
    open();
    enter("5");
    enter("5");
    till.EnterID = "5";
    ui().control = true;
    EXPECT_TRUE(till.EnterKey());
    ui().control = false;
    EXPECT_EQ(till.Meals, "3");
    enter("MILK");
    const qint64 count = till.RecordExists;
    for (const char* id : {"999", "77"}) {
        const int beeps = ui().beeps;
        enter(id);
        EXPECT_EQ(till.ID, "5") << id;
        EXPECT_EQ(till.Meals, "3") << id;
        EXPECT_EQ(till.Warning, QString(id) == "77" ? TillEngine::AccountClosed : TillEngine::NoSuchID) << id;
        EXPECT_EQ(ui().beeps - beeps, 2) << id;
        EXPECT_TRUE(till.Milkbtn.value) << id;  // the mode is not put back
        EXPECT_EQ(till.RecordExists, count) << id;
        EXPECT_EQ(a().ID, "5") << id;
        EXPECT_EQ(a().Last, "Five") << id;
        EXPECT_EQ(a().Balance, "50") << id;
    }
    // The till says it in its own window: a box would take the keys of the next scan.
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_TRUE(pending().isEmpty());
    // The account on screen is then written whole by the next call-up.
    enter("12");
    EXPECT_EQ(pending().size(), 3);
    EXPECT_EQ(till.Milk, "1");
}

// A second scan of the account on screen is refused without Control: a beep, the text selected
// so the next scan replaces it, and nothing counted.
TEST_F(TillInterpreter, RepeatScanGuard)
{
    open();
    enter("12");
    till.EnterID = "12";
    const int beeps = ui().beeps;
    EXPECT_FALSE(till.EnterKey());
    EXPECT_EQ(ui().beeps - beeps, 1);
    EXPECT_EQ(host.selects, 1);
    EXPECT_EQ(till.Meals, "1");
    // The next scan is a fresh entry, not "12" with the new ID appended.
    till.EnterID = "5";
    EXPECT_TRUE(till.EnterKey());
    EXPECT_EQ(till.ID, "5");
    EXPECT_EQ(pending().size(), 1);

    // With no meal counted (milk mode) the same scan is taken at once.
    enter("MILK");
    enter("123");
    till.EnterID = "123";
    EXPECT_TRUE(till.EnterKey());
    EXPECT_EQ(till.Milk, "1");
    EXPECT_EQ(till.Meals, "1");

    // An empty entry only beeps.
    const int before = ui().beeps;
    till.EnterID.clear();
    EXPECT_TRUE(till.EnterKey());
    EXPECT_EQ(ui().beeps - before, 1);
    EXPECT_EQ(till.ID, "123");
}

TEST_F(TillInterpreter, MakeChangeWordAndSave)
{
    open();
    enter("MKC");
    EXPECT_EQ(host.makeChangeShown, 0);
    EXPECT_EQ(ui().beeps, 1);
    EXPECT_EQ(till.EnterID, "MKC");
    EXPECT_GE(host.selects, 1);

    enter("12");
    enter("AMK");
    enter("MKC");
    EXPECT_EQ(host.makeChange, (QStringList{"Doe, Jo  #12", "3.00"}));
    EXPECT_EQ(host.tenderedFocus, 1);
    EXPECT_EQ(till.EnterID, "MKC");

    // "SAVE" writes the visit as the Save buttons do.
    enter("SAVE");
    EXPECT_EQ(pending().size(), 2);
    EXPECT_EQ(till.ID, "");
    EXPECT_EQ(till.EnterID, "");
}

}  // namespace
