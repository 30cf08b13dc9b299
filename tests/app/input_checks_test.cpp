// The one check of a signed count, of a date and of an account number: every door refuses the
// same texts.
#include "app/date_check.h"
#include "app/money.h"
#include "store/account_support.h"

#include <gtest/gtest.h>

namespace {

TEST(InputChecks, SignedCountsTakeAMinusOnlyWhenAsked)
{
    struct Case {
        const char* text;
        Money::Sign sign;
        bool ok;
        qint64 value;
    };
    const auto any = Money::Sign::Any;
    const auto plus = Money::Sign::NotNegative;
    // The bound holds on both sides: -99999 passes, even with blanks and a leading zero, and
    // -100000 is one too far. Twenty digits are refused instead of wrapping. A blank text counts
    // as 0.
    const Case cases[] = {
        {"-3", any, true, -3},      {" -099999 ", any, true, -99999}, {"-100000", any, false, 0},
        {"-3", plus, false, 0},     {"-", any, false, 0},             {"--3", any, false, 0},
        {"- 3", any, false, 0},     {"-2.5", any, false, 0},          {"99999999999999999999", any, false, 0},
        {"-99999999999999999999", any, false, 0}, {"", any, true, 0}, {"12", any, true, 12},
    };
    for (const Case& c : cases) {
        // The third argument lets a blank text pass. The value is compared only for accepted
        // texts; a refused one must bring a problem to show.
        const Money::Count n = Money::readCount(QString::fromUtf8(c.text), Money::MaxCount, true, c.sign);
        EXPECT_EQ(n.ok, c.ok) << c.text;
        if (n.ok)
            EXPECT_EQ(n.value, c.value) << c.text;
        else
            EXPECT_FALSE(n.problem.isEmpty()) << c.text;
    }
    EXPECT_EQ(Money::readCount(QStringLiteral("-100000"), Money::MaxCount, true, any).problem,
              QStringLiteral("is smaller than -99999"));
}

TEST(InputChecks, ADateIsARealDayWrittenYearMonthDay)
{
    struct Case {
        const char* text;
        const char* stored;  // nullptr: refused
    };
    // Month and day need two digits, so "2026-9-1" is refused, and the day must exist: February 29
    // passes in 2024 but not in 2025. Blanks around a date are dropped, a blank text is stored as
    // empty, and 1899 is already too early.
    const Case cases[] = {
        {"2026-09-01", "2026-09-01"}, {" 2024-02-29 ", "2024-02-29"}, {"", ""}, {"   ", ""},
        {"garbage", nullptr},         {"2026-13-45", nullptr},        {"12/31/2026", nullptr},
        {"2025-02-29", nullptr},      {"2026-9-1", nullptr},          {"abc", nullptr},
        {"-1", nullptr},              {"20262026202620262026", nullptr}, {"2026-09-01 08:00", nullptr},
        {"0000-01-01", nullptr},      {"1899-12-31", nullptr},        {"+2026-09-01", nullptr},
    };
    for (const Case& c : cases) {
        const DateCheck::Day d = DateCheck::read(QString::fromUtf8(c.text));
        EXPECT_EQ(d.ok, c.stored != nullptr) << c.text;
        if (d.ok)
            EXPECT_EQ(d.text, QString::fromUtf8(c.stored)) << c.text;
        else
            EXPECT_FALSE(d.problem.isEmpty()) << c.text;
    }
    // With false as second argument a blank date is refused, for fields that must be filled.
    EXPECT_FALSE(DateCheck::read(QString(), false).ok);
    EXPECT_EQ(DateCheck::refusal(QStringLiteral("Birthdate"), QStringLiteral("2026-13-45"),
                                 DateCheck::read(QStringLiteral("2026-13-45"))),
              QStringLiteral("Birthdate: \"2026-13-45\" is no day of the calendar. A date is written as year-month-day, "
                             "such as 2026-09-01."));
}

TEST(InputChecks, AccountNumbersStayWhereBothBackEndsAreExact)
{
    struct Case {
        const char* text;
        std::optional<qint64> number;
    };
    // Twelve digits are the most. 9007199254740993 is 2^53 + 1, the first whole number a double
    // cannot hold, and the next is the largest qint64; both fit an integer column but are refused.
    // Zero, signs, fractions and exponents are no account numbers, while leading zeros fall away.
    const Case cases[] = {
        {"7", 7},
        {" 007 ", 7},
        {"999999999999", 999999999999LL},
        {"1000000000000", {}},
        {"9007199254740993", {}},
        {"9223372036854775807", {}},
        {"99999999999999999999", {}},
        {"0", {}},
        {"-1", {}},
        {"12.5", {}},
        {"1e3", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccountSupport::accountNumber(QString::fromUtf8(c.text)), c.number) << c.text;
    // The number a family record holds goes through the same bound.
    EXPECT_EQ(AccountSupport::familyNumber(QStringLiteral("12.7")), 12);
    // Unlike accountNumber, familyNumber cuts a fraction off, 12.7 giving 12, but the limit of
    // twelve digits is the same.
    EXPECT_EQ(AccountSupport::familyNumber(QStringLiteral("999999999999")), 999999999999LL);
    EXPECT_EQ(AccountSupport::familyNumber(QStringLiteral("1000000000000")), std::nullopt);
}

}  // namespace
