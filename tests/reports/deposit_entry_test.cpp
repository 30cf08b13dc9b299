// The deposit window's logic on a real data file: look-up and routing, projected balance,
// accepting, the list total, the name search, deleting and the backup file.
#include "reports/deposit_entry.h"
#include "reports/deposit_fixture.h"

#include <QFile>

namespace {

// Panel texts break their lines with a carriage return alone, so comparing them with a newline
// would fail.
const QString CR = QStringLiteral("\r");

// Builds the expected account panel. The balance is passed as finished text, so a case also fixes
// the money format: zero is written .00, without a leading 0.
QString panel(const QString& name, const QString& balance)
{
    return name + CR + QStringLiteral("Current Balance = ") + balance + CR;
}

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class DepositEntryTest : public DepositFixture {};

// In student mode the typed number can only name a student. In family mode a student who belongs
// to a family leads to that family, a family's own number also works, and a student without a
// family is still found as a student.
TEST_F(DepositEntryTest, LookUpMatrix)
{
    struct Case {
        bool familyMode;
        QString typed;
        bool found;
        // True when the deposit goes to a family. In family mode it also stays true after a failed
        // look-up, so it must not be read as a sign of success.
        bool depType;
        // The ID the deposit will go to, which may differ from the one typed: in family mode 1002
        // becomes 57. It is empty when nothing was found.
        QString idText;
        QString text;
        // The beeps differ by route: a miss gives 2 in student mode but 6 in family mode, where
        // 1004, whose family row is missing, gives only 2.
        int beeps;
    };
    const QString noStudent = QStringLiteral(" account doesn't exist. Try again.");
    const Case cases[] = {
        {false, "1001", true, false, "1001", panel("Smith, Anna", "5.50"), 0},
        {false, "1002", true, false, "1002", panel("Small, Bob", "3.00"), 0},
        {false, "2001", true, false, "2001", panel("SMALL, Cy", "-3.25"), 0},
        {false, "1003", true, false, "1003", panel("O'Brien, Kate", ".00"), 0},
        {false, "57", false, false, "", "Student 57" + noStudent, 2},  // a family's number finds nothing
        {false, "77", true, false, "77", panel("Seven, Sam", "1.00"), 0},
        {false, "999", false, false, "", "Student 999" + noStudent, 2},
        {false, "0", false, false, "", "Student 0" + noStudent, 2},
        {false, "-5", false, false, "", "Student -5" + noStudent, 2},
        {true, "1002", true, true, "57", panel("Jones, Pat", "40.00"), 0},  // a student in family 57
        {true, "57", true, true, "57", panel("Jones, Pat", "40.00"), 2},    // the family's own number
        {true, "1001", true, false, "1001", panel("Smith, Anna", "5.50"), 2},  // no family: the student
        {true, "77", true, true, "77", panel("Other, Fam", "10.00"), 0},    // the family of that number wins
        {true, "1004", false, true, "", "Family 1004" + noStudent, 2},      // family row missing
        {true, "999", false, true, "", "Student 999" + noStudent, 6},
        {true, "0", false, true, "", "Student 0" + noStudent, 6},
        {true, "-5", false, true, "", "Student -5" + noStudent, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.familyMode ? "family mode, " : "") + c.typed.toStdString());
        a().DepositInFamily = c.familyMode;
        DepositEntry e;
        // Any number but 0 will do here: the check below then shows that a look-up resets the
        // count, whether or not it finds an account.
        e.TransNumber = 4;
        // The counter runs on from case to case, so it is cleared before each look-up.
        ui().beeps = 0;
        const DepositEntry::LookUp r = e.FillInfoNew(c.typed);
        EXPECT_EQ(r.found, c.found);
        EXPECT_EQ(e.DepType, c.depType);
        EXPECT_EQ(r.idText, c.idText);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(ui().beeps, c.beeps);
        EXPECT_EQ(e.TransNumber, 0);
        // An entry counts as looked up under the resolved ID, not the typed one. In family mode
        // 1002 was resolved to 57, so isLookedUp is false for 1002 and true for 57.
        EXPECT_EQ(e.isLookedUp(c.typed), c.found && c.idText == c.typed);
    }
}

TEST_F(DepositEntryTest, LookUpShowsNotesAndNamesAndMilkReadsNothing)
{
    a().DepositInFamily = true;
    DepositEntry e;
    DepositEntry::LookUp r = e.FillInfoNew(QStringLiteral("1002"));
    EXPECT_EQ(r.notes, QStringLiteral("Pays by cheque"));
    // The name belongs to the account that gets the money: student 1002 was typed, but the
    // family's name is kept.
    EXPECT_EQ(e.TransName, QStringLiteral("Jones, Pat"));
    r = e.FillInfoNew(QStringLiteral("1001"));
    EXPECT_EQ(r.notes, QStringLiteral("Likes milk"));
    EXPECT_EQ(e.TransName, QStringLiteral("Smith, Anna"));

    ui().beeps = 0;
    // The word is taken in any letter case and is not an account look-up: it sets milk and not
    // found, clears the panel text, makes no beep and leaves the name of the last account
    // standing.
    for (const QString& milk : {QStringLiteral("milk"), QStringLiteral("Milk"), QStringLiteral("MILK")}) {
        r = e.FillInfoNew(milk);
        EXPECT_TRUE(r.milk);
        EXPECT_FALSE(r.found);
        EXPECT_TRUE(e.DepMsg.isEmpty());
        EXPECT_EQ(e.TransName, QStringLiteral("Smith, Anna"));
        EXPECT_EQ(e.FillInfo2(milk, QStringLiteral("5")), QString());
    }
    EXPECT_EQ(ui().beeps, 0);
}

TEST_F(DepositEntryTest, ProjectedBalance)
{
    DepositEntry e;
    EXPECT_EQ(e.FillInfo2(QStringLiteral("1001"), QStringLiteral("20")), QString());  // nothing looked up yet
    e.FillInfoNew(QStringLiteral("1001"));
    // The projection is the panel of the last look-up with one line added, so each case below
    // needs only the final sum.
    const QString base = panel(QStringLiteral("Smith, Anna"), QStringLiteral("5.50")) + QStringLiteral("Future Balance = ");
    EXPECT_EQ(e.FillInfo2(QStringLiteral("1001"), QStringLiteral("20")), base + QStringLiteral("25.50"));
    // A negative amount is a correction and may take the balance below zero: 5.50 - 10 gives
    // -4.50.
    EXPECT_EQ(e.FillInfo2(QStringLiteral("1001"), QStringLiteral("-10")), base + QStringLiteral("-4.50"));
    // A text that is not a number counts as zero in the projection, while Accept refuses the same
    // text.
    EXPECT_EQ(e.FillInfo2(QStringLiteral("1001"), QStringLiteral("abc")), base + QStringLiteral("5.50"));
    // Pending entries do not count: a second deposit projects from the stored balance again.
    ASSERT_EQ(e.Accept(QStringLiteral("1001"), QStringLiteral("10"), QString()).outcome, DepositEntry::Accepted::Stored);
    e.FillInfoNew(QStringLiteral("1001"));
    // The stored balance 5.50 gives 15.50; counting the pending 10 as well would give 25.50.
    EXPECT_EQ(e.FillInfo2(QStringLiteral("1001"), QStringLiteral("10")), base + QStringLiteral("15.50"));
    // A failed look-up leaves nothing to project.
    e.FillInfoNew(QStringLiteral("999"));
    // The failed look-up must also drop the account found before it. Otherwise the old balance
    // would be projected for an ID that does not exist.
    EXPECT_EQ(e.FillInfo2(QString(), QStringLiteral("10")), QString());

    a().DepositInFamily = true;
    e.FillInfoNew(QStringLiteral("1002"));
    // The projection is asked for under the family number that the look-up returned, not under the
    // student number typed: 40.00 + 10 gives 50.00.
    EXPECT_EQ(e.FillInfo2(QStringLiteral("57"), QStringLiteral("10")),
              panel(QStringLiteral("Jones, Pat"), QStringLiteral("40.00")) + QStringLiteral("Future Balance = 50.00"));
}

TEST_F(DepositEntryTest, StoredPendingEntries)
{
    struct Case {
        // The station is part of the stored kind: station 0 writes D and station 2 writes D2.
        qint64 station;
        bool familyMode;
        QString id;
        QString amount;
        QString reference;
        QString row;     // list row, columns 0..3 and 6
        // Fields are joined with bars: kind, amount, account, name, a 0, time, transaction number
        // and reference. A family account is stored with an F before its number, so 57 becomes F57
        // and cannot be mistaken for student 57.
        QString stored;  // the Meal row
    };
    // Zero and negative amounts are accepted, and 0.5 is written .50. The long name of 1005 stays
    // whole in the list row, while the Meal row keeps only its first 29 characters. A milk deposit
    // goes to the fixed account -5 under a fixed name, in both student and family mode.
    const Case cases[] = {
        {0, false, "1001", "25", "CHK 881", "1001|Smith, Anna|25.00|2026-12-16 10:30:00|CHK 881",
         "D|25.00|1001|Smith, Anna|0|2026-12-16 10:30:00|1|CHK 881"},
        {0, false, "1001", "0.5", "", "1001|Smith, Anna|.50|2026-12-16 10:30:00|",
         "D|.50|1001|Smith, Anna|0|2026-12-16 10:30:00|1|"},
        {0, false, "1001", "-5", "fix", "1001|Smith, Anna|-5.00|2026-12-16 10:30:00|fix",
         "D|-5.00|1001|Smith, Anna|0|2026-12-16 10:30:00|1|fix"},
        {0, false, "1001", "0", "", "1001|Smith, Anna|.00|2026-12-16 10:30:00|",
         "D|.00|1001|Smith, Anna|0|2026-12-16 10:30:00|1|"},
        {0, false, "1005", "10", "", "1005|Featherstonehaugh-Cholmondeley, Alexandra|10.00|2026-12-16 10:30:00|",
         "D|10.00|1005|Featherstonehaugh-Cholmondele|0|2026-12-16 10:30:00|1|"},
        {0, true, "1002", "30", "Q1", "F57|Jones, Pat|30.00|2026-12-16 10:30:00|Q1",
         "D|30.00|F57|Jones, Pat|0|2026-12-16 10:30:00|1|Q1"},
        {0, false, "Milk", "12.5", "R-9", "-5|Milk ticket Deposit|12.50|2026-12-16 10:30:00|R-9",
         "D|12.50|-5|Milk ticket Deposit|0|2026-12-16 10:30:00|1|R-9"},
        {2, false, "1001", "25", "", "1001|Smith, Anna|25.00|2026-12-16 10:30:00|",
         "D2|25.00|1001|Smith, Anna|0|2026-12-16 10:30:00|1|"},
        {2, true, "1002", "7", "", "F57|Jones, Pat|7.00|2026-12-16 10:30:00|",
         "D2|7.00|F57|Jones, Pat|0|2026-12-16 10:30:00|1|"},
        {2, false, "milk", "3", "", "-5|Milk ticket Deposit|3.00|2026-12-16 10:30:00|",
         "D2|3.00|-5|Milk ticket Deposit|0|2026-12-16 10:30:00|1|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // The table is emptied for each case so that pending() can be compared with a single row
        // and the rowid query finds just one.
        exec(QStringLiteral("DELETE FROM Meal"));
        a().ActLike = c.station;
        a().DepositInFamily = c.familyMode;
        DepositEntry e;
        // The resolved ID is handed on to Accept. For 1002 in family mode that is 57, which
        // matches the look-up, so Accept does not look up again and lookedUp stays false.
        const DepositEntry::LookUp found = e.FillInfoNew(c.id);
        const DepositEntry::Accepted r = e.Accept(found.idText, c.amount, c.reference);
        ASSERT_EQ(r.outcome, DepositEntry::Accepted::Stored);
        EXPECT_FALSE(r.lookedUp);
        ASSERT_EQ(r.row.size(), DepositEntry::ColumnCount);
        EXPECT_EQ(QStringList(r.row.mid(0, 4) << r.row.at(6)).join(QLatin1Char('|')), c.row);
        // The list row leaves both transaction columns blank although the table row already holds
        // 0 and 1 for them.
        EXPECT_TRUE(r.row.at(DepositEntry::ColMealTrans).isEmpty());
        EXPECT_TRUE(r.row.at(DepositEntry::ColTransNumber).isEmpty());
        EXPECT_EQ(pending(), QStringList{c.stored});
        // The rowid is what ties a list row to its table row; DeleteDeposit depends on it to find
        // the right deposit.
        EXPECT_EQ(r.row.at(DepositEntry::ColRowId), scalar(QStringLiteral("SELECT rowid FROM Meal")));
    }
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(DepositEntryTest, TransactionNumbersCountFromTheLastLookUp)
{
    DepositEntry e;
    // Milk needs no look-up, so these two are numbered 1 and 2 on the entry's own count. The
    // look-up of 1001 sets the count back to 0, and the third deposit is 1 again.
    e.Accept(QStringLiteral("Milk"), QStringLiteral("1"), QString());
    e.Accept(QStringLiteral("Milk"), QStringLiteral("2"), QString());
    e.FillInfoNew(QStringLiteral("1001"));
    e.Accept(QStringLiteral("1001"), QStringLiteral("3"), QString());
    // The inner query puts the rows in the order they were stored, so the joined text shows the
    // numbers in the order of the Accept calls.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(CAST(TransNumber AS TEXT)) FROM (SELECT TransNumber FROM Meal ORDER BY rowid) AS m")), QStringLiteral("1,2,1"));
    EXPECT_EQ(a().D, 0);  // the window's close recounts
}

// Accepting must not store the ID typed with the name and routing of another account.
TEST_F(DepositEntryTest, AnIdChangedAfterItsLookUpIsLookedUpAgain)
{
    DepositEntry e;
    e.FillInfoNew(QStringLiteral("1001"));
    // The entry still holds the look-up of 1001. Accept notices that the ID differs, looks up 1003
    // itself and returns that result, so that the window can show the account that was really
    // used.
    DepositEntry::Accepted r = e.Accept(QStringLiteral("1003"), QStringLiteral("5"), QString());
    ASSERT_EQ(r.outcome, DepositEntry::Accepted::Stored);
    EXPECT_TRUE(r.lookedUp);
    EXPECT_EQ(r.lookUp.text, panel(QStringLiteral("O'Brien, Kate"), QStringLiteral(".00")));
    EXPECT_EQ(pending(), QStringList{QStringLiteral("D|5.00|1003|O'Brien, Kate|0|2026-12-16 10:30:00|1|")});

    // Family mode: the new ID is routed to its own family.
    a().DepositInFamily = true;
    exec(QStringLiteral("DELETE FROM Meal"));
    e.FillInfoNew(QStringLiteral("1001"));
    // The typed 1002 is resolved inside Accept: the result carries 57 and the row is stored for
    // F57, not for the student.
    r = e.Accept(QStringLiteral("1002"), QStringLiteral("6"), QString());
    ASSERT_EQ(r.outcome, DepositEntry::Accepted::Stored);
    EXPECT_EQ(r.lookUp.idText, QStringLiteral("57"));
    EXPECT_EQ(pending(), QStringList{QStringLiteral("D|6.00|F57|Jones, Pat|0|2026-12-16 10:30:00|1|")});

    // An ID that names no account is refused; nothing is stored.
    exec(QStringLiteral("DELETE FROM Meal"));
    e.FillInfoNew(QStringLiteral("1001"));
    r = e.Accept(QStringLiteral("9999"), QStringLiteral("5"), QString());
    // The good look-up of 1001 before it must not serve as a fallback: an unknown ID stores
    // nothing and returns an empty list row.
    EXPECT_EQ(r.outcome, DepositEntry::Accepted::UnknownId);
    EXPECT_TRUE(r.row.isEmpty());
    EXPECT_EQ(ui().lastMessage(), QStringLiteral("Student 9999 account doesn't exist. Try again."));
    EXPECT_TRUE(pending().isEmpty());

    // Accept without any look-up (a clerk pressing Return at once) looks up first.
    DepositEntry fresh;
    // Family mode is still on from the steps above, so it is switched off to have 1001 handled as
    // a plain student.
    a().DepositInFamily = false;
    r = fresh.Accept(QStringLiteral("1001"), QStringLiteral("5"), QString());
    ASSERT_EQ(r.outcome, DepositEntry::Accepted::Stored);
    EXPECT_EQ(pending(), QStringList{QStringLiteral("D|5.00|1001|Smith, Anna|0|2026-12-16 10:30:00|1|")});
}

TEST_F(DepositEntryTest, AmountsThatAreNotNumbersAreRefused)
{
    // The second text ends in the letter O, not a zero. A comma, a currency sign, an inner space,
    // a lone sign and a lone point are refused too; none of them is read as far as it makes sense
    // and then cut off.
    for (const QString& bad : {QStringLiteral("abc"), QStringLiteral("2O"), QStringLiteral("1,50"),
                               QStringLiteral("$5"), QStringLiteral("5 00"), QStringLiteral("-"), QStringLiteral(".")}) {
        SCOPED_TRACE(bad.toStdString());
        DepositEntry e;
        e.FillInfoNew(QStringLiteral("1001"));
        // Messages pile up in the stub, so the count before the call is kept to show that one
        // refusal gives exactly one message.
        const int before = static_cast<int>(ui().messages.size());
        EXPECT_EQ(e.Accept(QStringLiteral("1001"), bad, QString()).outcome, DepositEntry::Accepted::BadAmount);
        ASSERT_EQ(ui().messages.size(), before + 1);
        EXPECT_TRUE(ui().lastMessage().startsWith(QStringLiteral("The amount \"") + bad + QStringLiteral("\" is not a number.")));
    }
    EXPECT_TRUE(pending().isEmpty());
    // Spaces around the number, a leading plus or minus, and a point at either end are allowed, so
    // .5 and 12. both pass.
    for (const QString& good : {QStringLiteral("25"), QStringLiteral(" 25 "), QStringLiteral(".5"), QStringLiteral("-5"),
                                QStringLiteral("+2.25"), QStringLiteral("12.")})
        EXPECT_TRUE(DepositEntry::isAmount(good)) << good.toStdString();

    DepositEntry e;
    // A missing ID and a missing amount have outcomes of their own, apart from UnknownId and
    // BadAmount, and store nothing.
    EXPECT_EQ(e.Accept(QString(), QStringLiteral("5"), QString()).outcome, DepositEntry::Accepted::NoId);
    EXPECT_EQ(e.Accept(QStringLiteral("1001"), QString(), QString()).outcome, DepositEntry::Accepted::NoAmount);
    EXPECT_TRUE(pending().isEmpty());
}

// The typed deposit passes the program's one money check: within 9,999,999.99, two decimals at most.
TEST_F(DepositEntryTest, TypedAmountsAreBounded)
{
    struct Case {
        QString typed;
        QString stored;  // empty: refused with the reason
        QString reason;
    };
    // 9999999.99 is the last amount that passes and 10000000.00, one cent more, the first that
    // fails. The 20-digit and 40-digit texts do not fit a 64-bit integer, yet must be called too
    // large and not overflow into a valid sum. 1.005 is refused, not rounded, and an exponent is
    // no number here.
    const Case cases[] = {{"-500.00", "-500.00", ""},
                          {"9999999.99", "9999999.99", ""},
                          {"abc", "", "is not a number"},
                          {"1e3", "", "is not a number"},
                          {"12345678901234567890", "", "is larger than 9,999,999.99"},
                          {"1234567890123456789012345678901234567890", "", "is larger than 9,999,999.99"},
                          {"10000000.00", "", "is larger than 9,999,999.99"},
                          {"1.005", "", "has more than two decimals"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        exec(QStringLiteral("DELETE FROM Meal"));
        DepositEntry e;
        e.FillInfoNew(QStringLiteral("1001"));
        const int before = static_cast<int>(ui().messages.size());
        const DepositEntry::Accepted r = e.Accept(QStringLiteral("1001"), c.typed, QString());
        // An empty stored text marks a case that must be refused, which takes one message with the
        // typed text and the reason, and no row in the table.
        if (c.stored.isEmpty()) {
            EXPECT_EQ(r.outcome, DepositEntry::Accepted::BadAmount);
            ASSERT_EQ(ui().messages.size(), before + 1);
            EXPECT_TRUE(ui().lastMessage().startsWith("The amount \"" + c.typed + "\" " + c.reason + "."));
            EXPECT_TRUE(pending().isEmpty());
        } else {
            EXPECT_EQ(r.outcome, DepositEntry::Accepted::Stored);
            EXPECT_EQ(scalar(QStringLiteral("SELECT MealAmt FROM Meal")), c.stored);
        }
    }
}

TEST_F(DepositEntryTest, DepositsCarryTheDayTheyAreMade)
{
    clock().set(QDateTime(QDate(2026, 12, 16), QTime(23, 59, 10)));
    DepositEntry e;
    e.FillInfoNew(QStringLiteral("1001"));
    // The look-up was made before midnight and the deposit is accepted after it. The stored time
    // must come from the moment of Accept, or the money would be booked to the day before.
    clock().set(QDateTime(QDate(2026, 12, 17), QTime(0, 30, 5)));
    e.Accept(QStringLiteral("1001"), QStringLiteral("5"), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT MealDate FROM Meal")), QStringLiteral("2026-12-17 00:30:05"));
}

TEST_F(DepositEntryTest, ListTotal)
{
    struct Case {
        QStringList amounts;
        QString total;
    };
    // Totals have two decimals, commas between thousands and no 0 before the point, so -.25 stays
    // -.25. An empty list gives .00, and an entry that is not a number adds nothing: abc and 5
    // make 5.00.
    const Case cases[] = {
        {{}, ".00"},
        {{"25.00", "10.50"}, "35.50"},
        {{"1234.5"}, "1,234.50"},
        {{"-12"}, "-12.00"},
        {{".50"}, ".50"},
        {{"-.25"}, "-.25"},
        {{"1000000", "234567.89"}, "1,234,567.89"},
        {{"abc", "5"}, "5.00"},
        {{"0.1", "0.2"}, ".30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DepositEntry::SumDeposits(c.amounts), c.total) << c.amounts.join(',').toStdString();
}

TEST_F(DepositEntryTest, NameSearch)
{
    VectorRowSink list;
    DepositEntry::ReadNames(list);
    ASSERT_EQ(list.rows.size(), 7);
    // Each row carries the account's lasting key, by which a pick calls it up.
    EXPECT_EQ(list.rows.first(), QStringList({QStringLiteral("Featherstonehaugh-Cholmondeley, Alexandra"), QStringLiteral("1005"),
                                              scalar(QStringLiteral("SELECT rowid FROM Students WHERE ID = 1005"))}));

    // The search ignores letter case but the order does not: capitals sort before small letters,
    // so SMALL comes ahead of Small. The three rows also show that the sink's earlier seven were
    // replaced.
    DepositEntry::SearchNames(QStringLiteral("sm"), list);
    QStringList names;
    for (const QStringList& r : list.rows)
        names << r.at(0) + QLatin1Char('=') + r.at(1);
    EXPECT_EQ(names, QStringList({QStringLiteral("SMALL, Cy=2001"), QStringLiteral("Small, Bob=1002"),
                                  QStringLiteral("Smith, Anna=1001")}));

    // The quote in the search text must reach the query as a plain character and find the one name
    // that contains it.
    DepositEntry::SearchNames(QStringLiteral("O'"), list);
    ASSERT_EQ(list.rows.size(), 1);
    EXPECT_EQ(list.rows.first().at(1), QStringLiteral("1003"));

    // The search text is a value, never part of the statement.
    DepositEntry::SearchNames(QStringLiteral("x' OR '1'='1"), list);
    // As part of the statement this text would make the condition true for each row and list all
    // seven accounts. As a value it matches no name.
    EXPECT_EQ(list.rows.size(), 0);
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(DepositEntryTest, DeletingOneOfTwoEqualDeposits)
{
    // The two deposits agree in account, name and amount, and both have number 1 because each
    // follows its own look-up. Only the rowid tells them apart.
    DepositEntry e;
    e.FillInfoNew(QStringLiteral("1001"));
    e.Accept(QStringLiteral("1001"), QStringLiteral("25"), QString());
    e.FillInfoNew(QStringLiteral("1001"));
    e.Accept(QStringLiteral("1001"), QStringLiteral("25"), QString());
    ASSERT_EQ(pending().size(), 2);
    // The lower rowid belongs to the deposit stored first; the second one is deleted, so this one
    // must remain.
    const QString kept = scalar(QStringLiteral("SELECT min(rowid) FROM Meal"));

    VectorRowSink list;
    // Loads the list from the Meal table, so its rows carry the rowids that deleting needs.
    a().RDB->DepLoadDep(list);
    ASSERT_EQ(list.rows.size(), 2);
    EXPECT_EQ(DepositEntry::deleteExplanation(list.rows.at(1)),
              QStringLiteral("Account ID = 1001\rAccount Name = Smith, Anna\rDeposit = 25.00\r"));
    EXPECT_EQ(DepositEntry::DeleteDeposit(list.rows.at(1)), ListedEntry::Outcome::Deleted);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT rowid FROM Meal")), kept);

    // A row that never reached the table deletes nothing, not even an equal deposit.
    QStringList unstored = list.rows.at(0);
    unstored[DepositEntry::ColRowId].clear();
    // The outcome is still Deleted although no table row goes, so a caller can drop the line from
    // its list in either case.
    EXPECT_EQ(DepositEntry::DeleteDeposit(unstored), ListedEntry::Outcome::Deleted);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Meal")), QStringLiteral("1"));

    // A family deposit and a milk ticket go the same way.
    a().DepositInFamily = true;
    e.FillInfoNew(QStringLiteral("1002"));
    // The entry was looked up as 1002 and resolved to 57, so 57 is the ID that matches and Accept
    // stores the deposit for the family.
    e.Accept(QStringLiteral("57"), QStringLiteral("8"), QString());
    e.Accept(QStringLiteral("Milk"), QStringLiteral("2"), QString());
    a().RDB->DepLoadDep(list);
    ASSERT_EQ(list.rows.size(), 3);
    // The list holds the 1001 deposit first, then the family and then milk. Deleting row 1 does
    // not touch the rowid in row 2, so both can go without loading the list again.
    EXPECT_EQ(DepositEntry::DeleteDeposit(list.rows.at(1)), ListedEntry::Outcome::Deleted);
    EXPECT_EQ(DepositEntry::DeleteDeposit(list.rows.at(2)), ListedEntry::Outcome::Deleted);
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(MealID) FROM Meal")), QStringLiteral("1001"));
}

TEST_F(DepositEntryTest, BackupFile)
{
    // The fields follow the list's columns: account, name, amount, time, meal transaction,
    // transaction number, reference and rowid. The file uses another order, puts the kind in
    // between and leaves out the rowid.
    const QVector<QStringList> rows = {
        {"1001", "Smith, Anna", "25.00", "2026-12-16 09:00:00", "0", "3", "CHK 1", "11"},
        {"F57", "Jones, Pat", "-5.00", "2026-12-16 09:05:00", "", "", "", "12"},
    };
    QString path = DepositEntry::BackupDeposit(rows);
    // The name carries the clock's time to the second, with underscores in place of the colons,
    // which Windows does not allow in file names.
    EXPECT_EQ(path, backupFolder() + QStringLiteral("/Deposit-2026-12-16 10_30_00.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Empty fields keep their tabs, so the second row still has eight columns and a reader can
    // rely on the position.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("mealamt\tmealid\tmealname\tmealtrans\tmealtype\tMealDate\tTransNumber\tAlaCarte\n"
                             "25.00\t1001\tSmith, Anna\t0\tD\t2026-12-16 09:00:00\t3\tCHK 1\n"
                             "-5.00\tF57\tJones, Pat\t\tD\t2026-12-16 09:05:00\t\t\n"));
    f.close();
    EXPECT_EQ(a().TodaysDate, QDateTime(QDate(2026, 12, 16), QTime(10, 30)));

    // On station 3 every line has the station's kind; a later close in the same second replaces it.
    a().ActLike = 3;
    path = DepositEntry::BackupDeposit({rows.first()});
    // f still names the first path, so opening it shows station 3's line only because the later
    // backup went to the same file.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // Three parts are the header, one row and the empty rest after the last line end. Had the file
    // been appended to, there would be more.
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(1).split(QLatin1Char('\t')).at(4), QStringLiteral("D3"));
    f.close();

    // An empty list: the header alone.
    a().ActLike = 0;
    path = DepositEntry::BackupDeposit({});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The header ends with a line end of its own, so one line end means that no row follows.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(ui().messages.isEmpty());
    EXPECT_EQ(shell().quitRequests, 0);
}

TEST_F(DepositEntryTest, BackupThatCannotBeWrittenEndsTheProgram)
{
    // A folder in the file's place: the file cannot be created.
    ASSERT_TRUE(QDir(backupFolder()).mkdir(QStringLiteral("Deposit-2026-12-16 10_30_00.txt")));
    // An empty path is how the caller learns that no backup exists.
    EXPECT_EQ(DepositEntry::BackupDeposit({}), QString());
    // Two messages come up here, the system's error first and the general one last. With the
    // folder itself gone, as in the next test, only the general one appears.
    ASSERT_EQ(ui().messages.size(), 2);
    EXPECT_TRUE(ui().messages.first().startsWith(QStringLiteral("There was an error: ")));
    // An error number of 0 would mean that the cause was lost before it was reported.
    EXPECT_NE(ui().messages.first(), QStringLiteral("There was an error: 0"));
    EXPECT_TRUE(ui().messages.last().startsWith(QStringLiteral("We were unable to create the backup file.")));
    // One failed backup asks the program to quit exactly once, although it showed two messages.
    EXPECT_EQ(shell().quitRequests, 1);
}

TEST_F(DepositEntryTest, BackupFolderMissingEndsTheProgram)
{
    // The whole folder is removed, so the backup fails for want of a place to write, not because
    // of the file's name.
    QDir(backupFolder()).removeRecursively();
    EXPECT_EQ(DepositEntry::BackupDeposit({}), QString());
    ASSERT_EQ(ui().messages.size(), 1);
    EXPECT_TRUE(ui().messages.first().startsWith(QStringLiteral("We were unable to create the backup file.")));
    EXPECT_EQ(shell().quitRequests, 1);
    // Besides the request to quit, the application is marked as ending.
    EXPECT_TRUE(a().ending());
}

}  // namespace
