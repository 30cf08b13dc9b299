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

}  // namespace
