/*
 * Checks how PINs are judged, drawn and written, for student lists and for family lists, and then
 * the window that starts a run. Most runs take a counting source in place of the random one, so
 * the PIN a row receives tells which draw it got. That makes visible that each listed row takes a
 * draw, even if its PIN is kept or its record is gone. Expected values therefore depend on the
 * order of the list and on the draws made earlier in the same test.
 */
#include "list_tools_fixture.h"

#include "list_tools/pin_generator.h"
#include "list_tools/pin_generator_window.h"
#include "support/offscreen.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QSet>

namespace {

using PinGeneration::Options;

class Pins : public ListToolsFixture {
protected:
    // Every draw gives the next number of the range, from its low end: 1000, 1001, ...
    std::function<quint32(quint32, quint32)> counting()
    {
        // The counter belongs to the fixture and not to the function, so a second run goes on
        // where the first stopped unless the test sets it back to 0.
        return [this](quint32 low, quint32) { return low + m_draws++; };
    }
    int m_draws = 0;
};

TEST_F(Pins, UnassignedTestAndMemberLists)
{
    struct Case {
        const char* pin;
        bool unassigned;
    };
    // What decides is the number the text begins with: "0042" is 42 and "12ab" is 12, both
    // assigned, while "A123" and "0000" come to zero and count as unassigned.
    for (const Case& c : {Case{"", true}, Case{"0", true}, Case{"0000", true}, Case{"A123", true}, Case{" ", true},
                          Case{"1234", false}, Case{"0042", false}, Case{"12ab", false}})
        EXPECT_EQ(PinGeneration::Unassigned(QLatin1String(c.pin)), c.unassigned) << c.pin;

    struct Members {
        const char* list;
        QStringList ids;
    };
    // The first part says how many numbers to take. A count of 3 over two numbers gives an empty
    // third one, and "1.9" counts as 1, so the 8 is left out.
    for (const Members& m : {Members{"2:101:102:", {"101", "102"}}, Members{"0:", {}}, Members{"", {}},
                             Members{"3:101:102:", {"101", "102", ""}}, Members{"1.9:7:8:", {"7"}}})
        EXPECT_EQ(PinGeneration::Members(QLatin1String(m.list)), m.ids) << m.list;
}

TEST_F(Pins, DigitCountsFromTheSystemSource)
{
    EXPECT_EQ(PinGeneration::Draw(true, [](quint32 low, quint32) { return low; }), QStringLiteral("1000"));
    // The upper bound is not part of the range, so the highest draw is one below it.
    EXPECT_EQ(PinGeneration::Draw(true, [](quint32, quint32 high) { return high - 1; }), QStringLiteral("9999"));
    EXPECT_EQ(PinGeneration::Draw(false, [](quint32 low, quint32) { return low; }), QStringLiteral("10000"));
    EXPECT_EQ(PinGeneration::Draw(false, [](quint32, quint32 high) { return high - 1; }), QStringLiteral("99999"));
    QSet<QString> seen;
    for (int i = 0; i < 300; ++i) {
        for (bool four : {true, false}) {
            const QString pin = PinGeneration::Draw(four, PinGeneration::SystemRandom);
            ASSERT_EQ(pin.size(), four ? 4 : 5) << pin.toStdString();
            // No PIN starts with 0, so it keeps its length and can never read as unassigned.
            ASSERT_TRUE(pin.at(0) >= QLatin1Char('1') && pin.at(0) <= QLatin1Char('9')) << pin.toStdString();
            for (QChar c : pin)
                ASSERT_TRUE(c.isDigit());
            seen << pin;
        }
    }
    // 600 draws may repeat by chance, so the test asks for more than 500 different ones and not
    // for 600.
    EXPECT_GT(seen.size(), 500);
}

TEST_F(Pins, StudentListKeepsAssignedPinsUnlessReplacing)
{
    const std::pair<qint64, const char*> stored[] = {{101, ""}, {102, "0042"}, {103, "00"}, {104, "A12"}, {105, "12ab"}};
    for (const auto& [id, p] : stored)
        student(id, "S", "T", {{"Pin", QLatin1String(p)}});
    const QStringList ids{"101", "102", "103", "999", "104", "105"};
    // The options are, in order, four digits, same PIN for the members, and replace. Accounts 102
    // and 105 keep their PINs but still use up the draws 1001 and 1005.
    PinGeneration::Run(rdb(), keyed(ids), false, Options{true, false, false}, counting());
    EXPECT_EQ(pin(101), QStringLiteral("1000"));
    EXPECT_EQ(pin(102), QStringLiteral("0042"));
    EXPECT_EQ(pin(103), QStringLiteral("1002"));
    EXPECT_EQ(pin(104), QStringLiteral("1004"));  // the row of 999 drew 1003
    EXPECT_EQ(pin(105), QStringLiteral("12ab"));
    EXPECT_EQ(ui().messages, QStringList{"No account 999 is stored any more; nothing was written."});

    ui().messages.clear();
    // Starting again from 0 makes the last digit the row's place in the list: 102 is row 1 and
    // gets 10001, 105 is row 5 and gets 10005.
    m_draws = 0;
    PinGeneration::Run(rdb(), keyed(ids), false, Options{false, true /* no effect on students */, true}, counting());
    EXPECT_EQ(pin(102), QStringLiteral("10001"));
    EXPECT_EQ(pin(105), QStringLiteral("10005"));
    EXPECT_EQ(ui().messages, QStringList{"No account 999 is stored any more; nothing was written."});
}

TEST_F(Pins, FamiliesAndTheirMembers)
{
    // All members start with an assigned PIN, so any change to them comes from the same-PIN
    // option; 105 belongs to no family and must keep 7777.
    for (qint64 id : {101, 102, 103, 104, 105})
        student(id, "S", "T", {{"Pin", "7777"}});
    family(20, "Young", "2:101:102:");            // no PIN yet
    family(21, "Old", "3:103:104:", "5555");      // has one; its list names a third member it lacks
    family(22, "Lone", "0:");
    // The family 99 is gone: it must not hand its PIN to family 21's members left in the buffer.
    PinGeneration::Run(rdb(), keyed({"20", "21", "99", "22"}, true), true, Options{true, true, false}, counting());
    EXPECT_EQ(familyPin(20), QStringLiteral("1000"));
    EXPECT_EQ(pin(101), QStringLiteral("1000"));
    EXPECT_EQ(pin(102), QStringLiteral("1000"));
    EXPECT_EQ(familyPin(21), QStringLiteral("5555"));
    EXPECT_EQ(pin(103), QStringLiteral("1001"));
    EXPECT_EQ(pin(104), QStringLiteral("1001"));
    EXPECT_EQ(pin(105), QStringLiteral("7777"));
    EXPECT_EQ(familyPin(22), QStringLiteral("1003"));
    EXPECT_EQ(ui().messages, (QStringList{"Failed to update PIN for StudentPIN: 21",
                                          "No family 99 is stored any more; nothing was written."}));

    // Without "same PIN" the members keep theirs.
    ui().messages.clear();
    // Four draws were used above, so this run starts at 1004.
    PinGeneration::Run(rdb(), keyed({"20"}, true), true, Options{true, false, true}, counting());
    EXPECT_EQ(familyPin(20), QStringLiteral("1004"));
    EXPECT_EQ(pin(101), QStringLiteral("1000"));
    EXPECT_TRUE(ui().messages.isEmpty());
}

TEST_F(Pins, WindowRunsOverTheListAndCloses)
{
    student(101, "S", "T");
    family(20, "Young", "1:101:");
    listed("20", "Young", "Pat", {}, true);
    PINGenerator& w = PINGenerator::instance();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("PIN Generator"));
    w.setList(&table, QStringLiteral("Students"));
    EXPECT_TRUE(w.PINCommon->isHidden());
    // The kind is compared without regard to case, and the same-PIN box appears for families only.
    w.setList(&table, QStringLiteral("families"));
    EXPECT_FALSE(w.PINCommon->isHidden());
    EXPECT_TRUE(w.PIN4->isChecked());
    EXPECT_TRUE(w.ProgressBar1->isHidden());
    w.PIN5->setChecked(true);
    w.PINCommon->setChecked(true);
    w.Generate_Action();
    // The window is read before events are processed, because it is gone after settle() and the
    // reference with it.
    EXPECT_FALSE(w.PIN4digit);
    EXPECT_TRUE(w.FamilySame);
    EXPECT_EQ(w.ProgressBar1->maximum(), 0);
    offscreen::settle();
    EXPECT_FALSE(PINGenerator::exists());
    EXPECT_EQ(familyPin(20).size(), 5);
    EXPECT_EQ(pin(101), familyPin(20));
}

}  // namespace
