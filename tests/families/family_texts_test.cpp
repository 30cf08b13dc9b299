#include "families/family_texts.h"

#include <gtest/gtest.h>

namespace {

TEST(FamilyTexts, MemberListsRoundTrip)
{
    struct Case {
        QStringList ids;
        const char* text;
    };
    const Case cases[] = {
        {{}, "0:"},
        {{"1203", "1377"}, "2:1203:1377:"},
        {{"101"}, "1:101:"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FamilyTexts::memberList(c.ids), QLatin1String(c.text));
        EXPECT_EQ(FamilyTexts::listedMembers(QLatin1String(c.text)), c.ids) << c.text;
    }
    // What readers meet in stored lists.
    struct Read {
        const char* text;
        QStringList ids;
    };
    const Read reads[] = {
        {"0", {}},
        {"", {}},
        {"x:101:", {}},
        {"3:101:102:", {"101", "102", ""}},  // a count beyond the IDs hands over empty IDs
        {"1:105:103:", {"105"}},             // a count below the IDs names only the first
        {"2.9:7:8:", {"7", "8"}},
    };
    for (const Read& r : reads)
        EXPECT_EQ(FamilyTexts::listedMembers(QLatin1String(r.text)), r.ids) << r.text;
}

TEST(FamilyTexts, EmailPairsRoundTrip)
{
    struct Case {
        const char* first;
        const char* second;
        const char* pair;
    };
    const Case cases[] = {
        {"", "", "*|*"},
        {"a@b.org", "", "a@b.org*|*"},
        {"", "c@d.org", "*|*c@d.org"},
        {"a@b.org", "c@d.org", "a@b.org*|*c@d.org"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FamilyTexts::emailPair(QLatin1String(c.first), QLatin1String(c.second)), QLatin1String(c.pair));
        const auto [first, second] = FamilyTexts::emailAddresses(QLatin1String(c.pair));
        EXPECT_EQ(first, QLatin1String(c.first)) << c.pair;
        EXPECT_EQ(second, QLatin1String(c.second)) << c.pair;
    }
    // One plain address, as older rows hold it, is the first address.
    EXPECT_EQ(FamilyTexts::emailAddresses(QStringLiteral("a@b.org")), (std::pair{QStringLiteral("a@b.org"), QString()}));
}

TEST(FamilyTexts, BalancesTypedAndShown)
{
    struct Case {
        const char* typed;
        std::optional<qint64> cents;
    };
    const Case cases[] = {
        {"7", 700},     {"7.00", 700},  {"-3.5", -350}, {" 12.50 ", 1250}, {".05", 5},
        {"+1", 100},    {"0", 0},       {"", {}},       {"abc", {}},       {"7.005", {}},
        {"12,50", {}},  {"1e3", {}},    {"-", {}},      {"999999999.99", 99999999999}, {"1000000000000", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FamilyTexts::typedBalance(QLatin1String(c.typed)), c.cents) << c.typed;
    for (const auto& [cents, text] : {std::pair{qint64{0}, "0.00"}, {qint64{5}, "0.05"}, {qint64{-300}, "-3.00"},
                                      {qint64{123456}, "1234.56"}})
        EXPECT_EQ(FamilyTexts::balanceText(cents), QLatin1String(text));
}

}  // namespace
