// The history list's rows, item rows, kind filters, row details and the e-mail's parts.
#include "history/history_mail.h"
#include "history/history_rows.h"

#include <gtest/gtest.h>

namespace {

// A stored entry as the list holds it: kind in cell 2, amount in cell 3, items text in cell 6. The
// tag repeats the ID, and that sets it apart from an item row, whose tag is empty.
HistoryLine line(const QString& id, const QString& kind, const QString& items = QString())
{
    return {QStringList{id, QStringLiteral("2026-12-01 10:00:00"), kind, QStringLiteral("1.00"), QStringLiteral("5"),
                        QStringLiteral("2026-12-01"), items},
            id};
}

// Flattens a list for comparison. An item row gets two leading blanks and its amount, as in "
// Chips|     .50", so an entry and an item of the same name cannot pass for each other; an entry's
// own amount is not compared.
QStringList kinds(const QVector<HistoryLine>& lines)
{
    QStringList out;
    for (const HistoryLine& l : lines)
        out << (l.isItemRow() ? QStringLiteral("  ") + l.cell(2) + QLatin1Char('|') + l.cell(3) : l.cell(2));
    return out;
}

TEST(HistoryRowsText, ShownNames)
{
    struct Case {
        const char* trans;
        const char* alaCarte;
        const char* shown;
    };
    // Codes match in either case, and a code without a name of its own, such as CFB, is shown as
    // it stands. For a deposit the third column decides: "12" is too short to be a reference,
    // "123" makes it Deposit-REF, and a text holding "qev" makes it QEV-Deposit.
    const Case cases[] = {
        {"L", "", "Lunch"},           {"b", "", "Breakfast"},          {"S", "", "Snack"},
        {"M", "", "Milk"},            {"A", "1:::A:*:x:*:1:::", "Ala Carte"},
        {"D", "", "Deposit"},         {"D", "12", "Deposit"},          {"D", "123", "Deposit-REF"},
        {"d", "pay qev 88", "QEV-Deposit"},                            {"CL", "", "Change Lunches"},
        {"cb", "", "Change Breakfasts"}, {"CLT", "", "Change LastTransDate"}, {"CBA", "", "Change Balance"},
        {"CT", "", "Change Teacher"}, {"DC", "", "Change Direct Correlation"}, {"AD", "", "Application Date"},
        {"CFB", "", "CFB"},           {"Year End Balance", "", "Year End Balance"},
        {"Change Status", "", "Change Status"},                        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryRows::ShownName(c.trans, c.alaCarte), QString::fromUtf8(c.shown)) << c.trans << " " << c.alaCarte;
}

TEST(HistoryRowsText, Amounts)
{
    struct Case {
        const char* trans;
        const char* amount;
        const char* shown;
    };
    // Money gets two decimals and loses a zero before the point, so "0.75" gives ".75"; empty or
    // unreadable money gives ".00". Teacher and status changes keep their text, because their
    // amount cell holds a name or a code: "5" under "ct" stays "5".
    const Case cases[] = {
        {"L", "2.5", "2.50"},  {"L", "-3", "-3.00"},       {"L", "0.75", ".75"},  {"L", "", ".00"},
        {"D", "1234.5", "1234.50"}, {"L", "abc", ".00"},  {"D", "12.345", "12.35"},
        {"CT", "Smith 4", "Smith 4"}, {"ct", "5", "5"},   {"Change Status", "F", "F"},
        {"Change Status", "P2", "P2"}, {"Change Status", "R2", "R2"}, {"Change Status", "AG", "AG"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HistoryRows::ShownAmount(c.trans, c.amount), QString::fromUtf8(c.shown)) << c.trans << " " << c.amount;
    // The caption above the list tells a day list from one account's history. The test is on how
    // the caption begins, in either case, so a caption cut one letter short of "All history" does
    // not count.
    EXPECT_TRUE(HistoryRows::IsDayList("all HISTORY for x"));
    EXPECT_FALSE(HistoryRows::IsDayList("All histor"));
    EXPECT_FALSE(HistoryRows::IsDayList(""));
}

TEST(HistoryRowsText, ItemRowsShownOnceInTheOrderBoughtAndHiddenAgain)
{
    // The items text holds the last item bought first, so the rows are made from its end
    // backwards: "B Juice, A Chips" opens as Chips, then Juice. A count of 3 over a single item
    // therefore gives two empty rows at .00 before Juice.
    const QVector<HistoryLine> list{
        line("1", "Ala Carte", "2:::B:*:Juice:*:1.25:::A:*:Chips:*:0.5:::"),
        line("1", "Ala Carte", "1:::A:*:Chips:*:.5:::"),             // one item: the entry itself
        line("1", "Ala Carte", "3:::B:*:Juice:*:1.25:::"),           // a count beyond the items
        line("1", "Deposit-REF", "CHK 1001"),                        // a reference: never opened
        line("1", "Ala Carte", "2:::Juice and Chips:::"),            // no parts: left alone
    };
    const QVector<HistoryLine> shown = HistoryRows::WithItemRows(list);
    EXPECT_EQ(kinds(shown), (QStringList{"Ala Carte", "  Chips|     .50", "  Juice|     1.25", "Ala Carte", "Ala Carte",
                                         "  |     .00", "  |     .00", "  Juice|     1.25", "Deposit-REF", "Ala Carte"}));
    // Opening a list that is already open adds nothing, and hiding gives back the entries alone,
    // so the two buttons can be pressed in any order.
    EXPECT_EQ(kinds(HistoryRows::WithItemRows(shown)), kinds(shown));
    EXPECT_EQ(kinds(HistoryRows::WithoutItemRows(shown)), kinds(list));
    // The empty tag is what marks a row as an item row; the entry above it keeps its own.
    EXPECT_EQ(shown[1].tag, QVariant());
    EXPECT_EQ(shown[0].tag, QVariant("1"));
}

TEST(HistoryRowsText, KindFilters)
{
    QVector<HistoryLine> list{line("1", "Lunch"),          line("1", "Breakfast"),   line("1", "Snack"),
                              line("1", "Milk"),           line("1", "Ala Carte"),   line("1", "Application Date"),
                              line("1", "Deposit"),        line("1", "Deposit-REF"), line("1", "QEV-Deposit"),
                              line("1", "Change Lunches"), line("1", "CFB"),         line("1", "Year End Balance"),
                              line("1", "")};
    // Two item rows named so that their first letters match a kind: Apple as Ala Carte, Bagel as
    // Breakfast.
    list.push_back({QStringList{"", "", "Apple", "     .50", "", "", ""}, {}});
    list.push_back({QStringList{"", "", "Bagel", "     .50", "", "", ""}, {}});
    struct Case {
        const char* choice;
        QStringList removed;
    };
    // The outcome follows the first letter of the kind cell, item rows included. "Remove Ala
    // Carte" thus takes Application Date and Apple too, "Remove Changes" takes CFB, and "Remove
    // Deposits" leaves QEV-Deposit. "Remove Nothing" still drops the row whose kind is blank.
    const Case cases[] = {
        {"Remove Nothing", {""}},
        {"Remove Lunches", {"Lunch"}},
        {"Remove Breakfasts", {"Breakfast", "  Bagel|     .50"}},
        {"Remove Snacks", {"Snack"}},
        {"Remove Milk", {"Milk"}},
        {"Remove Ala Carte", {"Ala Carte", "Application Date", "  Apple|     .50"}},
        {"Remove Deposits", {"Deposit", "Deposit-REF"}},
        {"Remove Changes", {"Change Lunches", "CFB"}},
    };
    for (const Case& c : cases) {
        QStringList expected = kinds(list);
        // Each label stands once in the list, so taking out one match is enough, and the order of
        // the rows left is compared as well.
        for (const QString& r : c.removed)
            expected.removeOne(r);
        EXPECT_EQ(kinds(HistoryRows::RemoveKind(list, c.choice)), expected) << c.choice;
    }
    // Each choice works on what the one before left.
    const auto twice = HistoryRows::RemoveKind(HistoryRows::RemoveKind(list, "Remove Lunches"), "Remove Snacks");
    EXPECT_FALSE(kinds(twice).contains("Lunch"));
    EXPECT_FALSE(kinds(twice).contains("Snack"));
}

TEST(HistoryRowsText, RowDetails)
{
    // The details are one text with \r between lines, and no value at all where a row has nothing
    // to tell. Items come in stored order here, Juice before Chips, the reverse of the item rows
    // in the list.
    EXPECT_EQ(HistoryRows::RowDetails("QEV-Deposit", "QEV-7781"), QString("Your QEV-Deposit Transaction_ID is : \rQEV-7781"));
    EXPECT_EQ(HistoryRows::RowDetails("deposit-ref", "CHK 12"), QString("Deposit Reference: \rCHK 12"));
    EXPECT_EQ(HistoryRows::RowDetails("Ala Carte", "2:::B:*:Juice:*:1.25:::A:*:Chips:*:.5:::"),
              QString("Ala Carte Items:\r     Juice\r     Chips\r"));
    // The count rules, not the items found: 3 over one item gives two blank lines after Juice, and
    // 1 over two items names only the first.
    EXPECT_EQ(HistoryRows::RowDetails("Ala Carte", "3:::B:*:Juice:*:1.25:::"), QString("Ala Carte Items:\r     Juice\r     \r     \r"));
    EXPECT_EQ(HistoryRows::RowDetails("Ala Carte", "1:::B:*:Juice:*:1:::A:*:Chips:*:.5:::"), QString("Ala Carte Items:\r     Juice\r"));
    EXPECT_EQ(HistoryRows::RowDetails("Lunch", ""), std::nullopt);
    EXPECT_EQ(HistoryRows::RowDetails("Deposit", "12"), std::nullopt);  // a short reference is no item list
    // A damaged count cannot grow the message (or the list) without end.
    EXPECT_LE(HistoryRows::RowDetails("Ala Carte", "99999999:::x:::")->count(QLatin1Char('\r')), 1001);
}

TEST(HistoryRowsText, NamesLookedUpOncePerIdFallingBackToTheId)
{
    // Four calls for two IDs must cost two look-ups. ID 77 has no name, so its fallback has to be
    // remembered as well, or each further row of a deleted account would ask again.
    int lookUps = 0;
    HistoryNames names([&](const QString& id) -> std::optional<QString> {
        ++lookUps;
        if (id == "5")
            return QStringLiteral("Zed, Ann");
        return std::nullopt;
    });
    EXPECT_EQ(names("5"), "Zed, Ann");
    EXPECT_EQ(names("77"), "77");
    EXPECT_EQ(names("5"), "Zed, Ann");
    EXPECT_EQ(names("77"), "77");
    EXPECT_EQ(lookUps, 2);
}

TEST(HistoryMailText, Ports)
{
    struct Case {
        bool secure;
        const char* setting;
        int port;
    };
    // Without a usable number the port is 465 when secure and 25 when not. A secure connection
    // also turns 25 into 465, while 26 and 587 are kept. Fractions are cut off, a negative number
    // counts as unusable, and 99999 comes back as 65536.
    const Case cases[] = {{true, "", 465},   {false, "", 25},   {true, "0", 465},    {false, "abc", 25},
                          {true, "25", 465}, {false, "26", 26}, {true, "587", 587},  {false, "587.9", 587},
                          {false, "-587", 25}, {true, "99999", 65536}};
    for (const Case& c : cases)
        EXPECT_EQ(HistoryMail::Port(c.secure, c.setting), c.port) << c.secure << " '" << c.setting << "'";
}

TEST(HistoryMailText, Recipients)
{
    struct Case {
        const char* text;
        QStringList to;
        const char* after;
    };
    // At most two addresses are taken, the second one first, so the third of "a,b,c" gets no mail.
    // Parts of a pair or comma list need an @, but a single text without a comma is taken as it
    // stands. Blanks around an address are kept.
    const Case cases[] = {
        {"mum@home.test*|*dad@work.test", {"dad@work.test", "mum@home.test"}, "mum@home.test,dad@work.test"},
        {"*|*dad@work.test", {"dad@work.test"}, ",dad@work.test"},
        {"mum@home.test*|*", {"mum@home.test"}, "mum@home.test,"},
        {"a@x.test,b@x.test,c@x.test", {"b@x.test", "a@x.test"}, "a@x.test,b@x.test,c@x.test"},
        {"mum at home,dad at work", {}, "mum at home,dad at work"},
        {"nobody-here", {"nobody-here"}, "nobody-here"},
        {"a@x.test, b@x.test", {" b@x.test", "a@x.test"}, "a@x.test, b@x.test"},
    };
    for (const Case& c : cases) {
        // Recipients also rewrites its argument, turning the "*|*" of a family pair into a comma,
        // so each case works on its own copy and checks the text afterwards.
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(HistoryMail::Recipients(text), c.to) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.after)) << c.text;
    }
    EXPECT_EQ(HistoryMail::Subject("Lincoln"), "Lincoln- Lunch Account History");
    EXPECT_EQ(HistoryMail::Subject(""), "- Lunch Account History");
}

TEST(HistoryMailText, BodyWithItemsAndMilkPaddedInTheTextOnly)
{
    // The third row is an item row already opened in the list, and the last carries a reference
    // that has no item parts. The body has to cope with both.
    QVector<QStringList> rows{
        {"7", "2026-12-01 10:00:00", "Milk", ".50", "9.50", "2026-12-01", ""},
        {"7", "2026-12-02 10:00:00", "Ala Carte", "1.75", "7.75", "2026-12-02", "2:::B:*:Juice:*:1.25:::A:*:Chips:*:.5:::"},
        {"", "", "Chips", "     .50", "", "", ""},
        {"7", "2026-12-03 10:00:00", "Deposit-REF", "10.00", "17.75", "2026-12-03", "1:::CHK 1001:::"},
    };
    const QString head = "Below is the meal account history for: \r\rAnn Zed\r\r\rLegend\rCOLUMN 1= Date\r"
                         "COLUMN 2= Transaction Type\rCOLUMN 3= Transaction Amount\rCOLUMN 4= Balance after Transaction\r\r";
    EXPECT_EQ(HistoryMail::Body("Ann Zed", {}, true), head);
    const QString lines = "2026-12-01 10:00:00\t\tMilk         \t\t.50\t\t9.50\r"
                          "2026-12-02 10:00:00\t\tAla Carte\t\t1.75\t\t7.75\r";
    // An open item row is written like an entry, from its own cells; its empty date and balance
    // leave only the tabs.
    const QString itemRow = "\t\tChips\t\t     .50\t\t\r";
    const QString last = "2026-12-03 10:00:00\t\tDeposit-REF\t\t10.00\t\t17.75\r";
    EXPECT_EQ(HistoryMail::Body("Ann Zed", rows, false), head + lines + itemRow + last);
    // With items asked for, each entry is followed by its items in stored order and with the
    // amount as stored, ".5" and not ".50". A text that does not split into parts is written whole
    // on one line. The item row from the list still appears, so Chips is there twice.
    EXPECT_EQ(HistoryMail::Body("Ann Zed", rows, true),
              head + lines + "\t\t\tJuice\t\t1.25\r\t\t\tChips\t\t.5\r" + itemRow + last + "\t\t\t1:::CHK 1001:::\t\t\r");
    // The blanks that pad Milk to line up the columns go into the text only; the caller's rows
    // must come back unchanged, since they are what the list shows.
    EXPECT_EQ(rows[0][2], "Milk");
}

}  // namespace
