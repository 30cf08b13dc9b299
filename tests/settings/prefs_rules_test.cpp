// The settings window's value rules, apart from its widgets.
#include "settings/prefs_layout.h"
#include "settings/prefs_rules.h"

#include <gtest/gtest.h>

// The two forms differ only below 1: ".5" becomes "0.50" as a rate and ".50" as a price, and an
// empty field becomes "0.00" or ".00". Outer spaces go, and "-0" loses its sign.
TEST(PrefsRules, APriceFormatsOnLeavingAFieldAndAnythingElseIsKeptAsTyped)
{
    struct Case {
        const char* typed;
        const char* rate;   // "##0.00"
        const char* price;  // "##.00"
    };
    const Case cases[] = {{"", "0.00", ".00"},         {" 3 ", "3.00", "3.00"},     {"2.5", "2.50", "2.50"},
                          {"125", "125.00", "125.00"}, {".5", "0.50", ".50"},       {"-0", "0.00", ".00"},
                          {"9999999.99", "9999999.99", "9999999.99"}};
    for (const Case& c : cases) {
        EXPECT_EQ(PrefsRules::rateText(QLatin1String(c.typed)), QLatin1String(c.rate)) << c.typed;
        EXPECT_EQ(PrefsRules::priceText(QLatin1String(c.typed)), QLatin1String(c.price)) << c.typed;
    }
    // No price: never rewritten into another one (the close names the field).
    for (const char* typed : {"$2.00", "1,50", "1e3", "1e9", "abc", "0x10", "2.855", "2.555", "12abc", "-.5", "-1",
                              "12345678901234567890", "1.239"}) {
        // Text that is not a plain amount with at most two decimals comes back unchanged. "2.855"
        // is not rounded to 2.86, nor is "1e3" read as 1000.
        EXPECT_EQ(PrefsRules::rateText(QLatin1String(typed)), QLatin1String(typed));
        EXPECT_EQ(PrefsRules::priceText(QLatin1String(typed)), QLatin1String(typed));
    }
}

TEST(PrefsRules, HistoryDaysGuardAndDepositDates)
{
    // The guard works on the text present before the next key. A number above 30 or below 0 is
    // cleared, so "45" followed by the key 3 leaves "3"; 30 itself stays, and so does text that is
    // no number.
    const std::pair<const char*, const char*> guard[] = {{"45", ""}, {"31", ""}, {"30", "30"}, {"0", "0"},
                                                         {"-", "-"}, {"-5", ""}, {"7", "7"},   {"x", "x"}};
    for (const auto& [before, kept] : guard)
        EXPECT_EQ(PrefsRules::ririrGuard(QLatin1String(before)), QLatin1String(kept)) << before;

    // Empty counts as valid, which lets the user clear the date. The time is optional, with or
    // without seconds, and 2024 is a leap year.
    for (const char* ok : {"", "2026-12-01", "2026-12-01 08:00", "2026-12-01 23:59:59", "2024-02-29"})
        EXPECT_TRUE(PrefsRules::isDepositDate(QLatin1String(ok))) << ok;
    // The whole text must be a real date: month 13, February 29 in 2025, hour 24, a leading space
    // and anything after the date all fail.
    for (const char* bad : {"2026-", "2026-13-01", "2025-02-29", "12/01/2026", "2026-12-01 24:00", "2026-12-01x",
                            "2026-12-01' OR '1'='1", " 2026-12-01"})
        EXPECT_FALSE(PrefsRules::isDepositDate(QLatin1String(bad))) << bad;
}

TEST(PrefsRules, TestMailOutcomeTexts)
{
    EXPECT_EQ(PrefsRules::testOutcome(0), QStringLiteral("Test emailwas sent. Please check your inbox in a few minutes."));
    EXPECT_EQ(PrefsRules::testOutcome(67), QStringLiteral("Email failed to send: Login denied (error 67)."));
    // The wizard's send reports the reason of any code in the same words.
    EXPECT_EQ(PrefsRules::testOutcome(64), QStringLiteral("Email failed to send: Requested SSL level failed (error 64)."));
    // A double carriage return separates paragraphs, so three parts mean two separators.
    const QStringList paragraphs = PrefsRules::gmailAdvice().split(QStringLiteral("\r\r"));
    ASSERT_EQ(paragraphs.size(), 3);
    EXPECT_TRUE(paragraphs[0].startsWith(QStringLiteral("Error 67 can be related")));
    // Both ready-made lists fit well within the 50 grades that the window accepts.
    EXPECT_EQ(PrefsRules::shortGrades().size(), 25);
    EXPECT_EQ(PrefsRules::longGrades().size(), 25);
}

TEST(PrefsRules, ASettingIsNamedByItsCaptionInTheWindow)
{
    // Lunch prices start at 101 and snack prices at 131, so 134 is Pay-1 again. An item's price
    // lies 50 above its name: 203 and 253 are both item C. Numbers inside the lists, such as 520
    // and 701, take the caption of their list.
    const std::pair<int, const char*> cases[] = {
        {101, "Lunch price for Free"},     {134, "Snack price for Pay-1"},   {253, "A La Carte price of item C"},
        {203, "A La Carte item C"},        {302, "Track 2"},                 {313, "Track 3"},
        {321, "Free"},                     {328, "Guest Adult"},             {330, "Meal Flag"},
        {341, "Print History Qty"},        {334, "Give Change"},             {338, "Balances"},
        {350, "Outgoing Mail Server (SMTP)"}, {351, "Password"},            {353, "Test Address"},
        {410, "Merchant ID"},              {750, "Single Location Code"},    {753, "Code 3"},
        {520, "Teachers"},                 {701, "Grades"}};
    for (const auto& [setting, caption] : cases)
        EXPECT_EQ(PrefsRules::settingCaption(setting), QLatin1String(caption)) << setting;
    // Every setting the window shows has a caption of its own.
    for (const PrefsLayout::Control& c : PrefsLayout::controls())
        if (c.setting) {
            // A text starting with "setting " counts as having no caption. Controls with setting 0
            // are passed over, since they have no number to name.
            EXPECT_FALSE(PrefsRules::settingCaption(c.setting).startsWith(QLatin1String("setting "))) << c.setting;
        }
}
