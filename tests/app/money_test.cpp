/*
 * Checks how money moves between text and whole cents. Two families of readers stand side by side:
 * NumericValue, CentsValue, SDollars and AddStrs take the leading number of a text and count
 * anything else as zero, while Money::read and Money::readCount refuse a doubtful text and name
 * the problem. The PostingMoney tests use the App functions as their yardstick, so a change of
 * rounding or form in one has to be made in the other as well. Most tests are tables of text and
 * expected result, with the input printed when a row fails.
 */
#include "app/app.h"
#include "app/money.h"

#include <limits>
#include "store/posting_money.h"

#include <gtest/gtest.h>

namespace {

struct MoneyCase {
    const char* input;
    const char* expected;
};

TEST(SDollars, DisplayForm)
{
    // Two decimals, no zero before the point, and half a cent rounds away from zero: 2.675 gives
    // 2.68 and -2.675 gives -2.68. 1.005 must give 1.01 although its nearest double lies just
    // below the half. An amount that rounds to nothing loses its minus.
    const MoneyCase cases[] = {
        {"12.5", "12.50"},        {"-3", "-3.00"},          {"1234567.891", "1234567.89"}, {"0.5", ".50"},
        {"0", ".00"},             {"", ".00"},              {"abc", ".00"},                {"-0.25", "-.25"},
        {"123456", "123456.00"},  {"7abc", "7.00"},         {".5", ".50"},                 {"-.25", "-.25"},
        {"2.675", "2.68"},        {"-2.675", "-2.68"},      {"-0.001", ".00"},             {"99999999999.99", "99999999999.99"},
        {"+4", "4.00"},           {"1.005", "1.01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(App::SDollars(QString::fromUtf8(c.input)).toStdString(), c.expected) << "input " << c.input;
}

TEST(AddStrs, ExactPlainSum)
{
    struct Case {
        const char* a;
        const char* b;
        const char* sum;
    };
    // Unlike the display form, a sum drops trailing zeros: 1.10 + 2.20 is "3.3". Rounding comes
    // after adding, since 0.005 + 0.005 is 0.01, where rounding each part first would give 0.02.
    const Case cases[] = {
        {"2.50", "0.75", "3.25"},
        {"1.10", "2.20", "3.3"},
        {"", "", "0"},
        {"-2", "0.5", "-1.5"},
        {"5", "letters", "5"},
        {"12345.678", "0", "12345.68"},
        // Totals past 100,000.00 keep their cents.
        {"100000.00", "0.01", "100000.01"},
        {"123456.78", "1000000", "1123456.78"},
        {"9999999.99", "0.01", "10000000"},
        {"0.1", "0.2", "0.3"},
        {"-5", "5", "0"},
        {"0.005", "0.005", "0.01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(App::AddStrs(QString::fromUtf8(c.a), QString::fromUtf8(c.b)).toStdString(), c.sum)
            << c.a << " + " << c.b;
}

TEST(AddStrs, LongRunningTotalStaysExact)
{
    // The first round adds to an empty text, which counts as 0. Each result is fed back in as
    // text, so the smallest loss would build up; 10000 times 12.34 must be exactly 123400.
    QString total;
    for (int i = 0; i < 10000; ++i)
        total = App::AddStrs(total, QStringLiteral("12.34"));
    EXPECT_EQ(total, QStringLiteral("123400"));
    EXPECT_FALSE(total.contains(QLatin1Char('e')));
}

TEST(NumericValue, LeadingNumberOnly)
{
    EXPECT_DOUBLE_EQ(NumericValue(QStringLiteral("7abc")), 7.0);
    EXPECT_DOUBLE_EQ(NumericValue(QStringLiteral("")), 0.0);
    EXPECT_DOUBLE_EQ(NumericValue(QStringLiteral("True")), 0.0);
    EXPECT_DOUBLE_EQ(NumericValue(QStringLiteral("-3.7x")), -3.7);
    EXPECT_DOUBLE_EQ(NumericValue(QStringLiteral(".50")), 0.5);
    // CentsValue rounds where it must: -12.345 is -1234.5 cents and becomes -1235, away from zero.
    EXPECT_EQ(CentsValue(QStringLiteral("-12.345")), -1235);
}

// The one definition of an amount entering from outside.
TEST(MoneyRead, TheAmountTable)
{
    struct Case {
        const char* text;
        Money::Sign sign;
        qint64 cents;  // when accepted
        const char* problem;  // empty when accepted
    };
    const auto any = Money::Sign::Any;
    const auto plus = Money::Sign::NotNegative;
    // The sign is judged by value, so "-0.00" passes where negatives are barred. Size is judged by
    // value too: leading zeros do no harm, and 40 digits are reported as too large. A third
    // decimal is refused, not rounded, so nobody is charged an amount other than the one typed.
    const Case cases[] = {
        {"-500.00", any, -50000, ""},
        {"-500.00", plus, 0, "is negative"},
        {"-0.00", plus, 0, ""},
        {"abc", any, 0, "is not a number"},
        {"1e3", any, 0, "is not a number"},
        {"12345678901234567890", any, 0, "is larger than 9,999,999.99"},
        {"1234567890123456789012345678901234567890", any, 0, "is larger than 9,999,999.99"},
        {"-1234567890123456789012345678901234567890", any, 0, "is larger than 9,999,999.99"},
        {"9999999.99", any, 999999999, ""},
        {"-9999999.99", any, -999999999, ""},
        {"10000000.00", any, 0, "is larger than 9,999,999.99"},
        {"0009999999.99", any, 999999999, ""},
        {" 12.5 ", any, 1250, ""},
        {".5", any, 50, ""},
        {"12.", any, 1200, ""},
        {"+2.25", any, 225, ""},
        {"2.505", any, 0, "has more than two decimals"},
        {"1,50", any, 0, "is not a number"},
        {"$5", any, 0, "is not a number"},
        {"0x10", any, 0, "is not a number"},
        {"5 00", any, 0, "is not a number"},
        {"-", any, 0, "is not a number"},
        {"", any, 0, "is empty"},
        {"\t5.00 ", any, 500, ""},
        // A no-break space is no blank: the reader of stored amounts would not skip it either.
        {"\u00a05.00", any, 0, "is not a number"},
        {"5.00\u00a0", any, 0, "is not a number"},
        {"5.00\u2003", any, 0, "is not a number"},
    };
    for (const Case& c : cases) {
        const Money::Amount a = Money::read(QString::fromUtf8(c.text), c.sign);
        // An empty problem text marks a row that must be accepted: its first character is the
        // closing zero.
        EXPECT_EQ(a.ok, *c.problem == 0) << c.text;
        EXPECT_EQ(a.problem.toStdString(), c.problem) << c.text;
        if (a.ok) {
            EXPECT_EQ(a.cents, c.cents) << c.text;
        }
    }
    EXPECT_EQ(Money::refusal(QStringLiteral("1e3"), Money::read(QStringLiteral("1e3"))),
              QStringLiteral("The amount \"1e3\" is not a number. An amount is written in dollars and cents, such as 25 "
                             "or 12.50, at most 9,999,999.99."));
}

TEST(MoneyRead, CountsAndCheckedArithmetic)
{
    // Without further arguments a count may be blank, may not be negative and goes up to 99999.
    EXPECT_EQ(Money::readCount(QStringLiteral(" 42 ")).value, 42);
    EXPECT_TRUE(Money::readCount(QString()).ok);
    EXPECT_FALSE(Money::readCount(QString(), 10, false).ok);
    for (const char* bad : {"-1", "2.5", "1e3", "abc", "100000", "1234567890123456789012345678901234567890"})
        EXPECT_FALSE(Money::readCount(QString::fromUtf8(bad)).ok) << bad;
    EXPECT_TRUE(Money::readCount(QStringLiteral("99999")).ok);
    EXPECT_FALSE(Money::readCount(QString::fromUtf8("\u00a07")).ok);
    // What the check takes, the reader reads as the same amount.
    EXPECT_EQ(CentsValue(QStringLiteral("\t 5.25 ")), 525);

    // The 7 is a marker: an addition that would overflow returns false and leaves the target
    // untouched.
    qint64 out = 7;
    EXPECT_FALSE(Money::add(std::numeric_limits<qint64>::max(), 1, &out));
    EXPECT_EQ(out, 7);
    // The product would be about a hundred times the largest qint64. The largest count times the
    // largest amount, tested next, does fit.
    EXPECT_FALSE(Money::multiply(99999, std::numeric_limits<qint64>::max() / 1000, &out));
    EXPECT_TRUE(Money::multiply(99999, Money::MaxCents, &out));
    EXPECT_EQ(out, 99999 * Money::MaxCents);
    EXPECT_EQ(Money::plain(-1205), QStringLiteral("-12.05"));
    // The smallest qint64 has no positive counterpart, so simply negating it before printing would
    // overflow.
    EXPECT_EQ(Money::plain(std::numeric_limits<qint64>::min()), QStringLiteral("-92233720368547758.08"));

    // The texts of the old sums never wrap: 40 digits saturate rather than turn into another number.
    EXPECT_EQ(CentsValue(QStringLiteral("1234567890123456789012345678901234567890")), std::numeric_limits<qint64>::max());
    // Saturates at minus the maximum, not at the smallest qint64, so the result can still be
    // negated.
    EXPECT_EQ(CentsValue(QStringLiteral("-1234567890123456789012345678901234567890")), -std::numeric_limits<qint64>::max());
    EXPECT_FALSE(App::AddStrs(QStringLiteral("1234567890123456789012345678901234567890"), QStringLiteral("1")).startsWith('-'));
}

TEST(ExactCentsValue, OnlyWholeCents)
{
    struct Case {
        const char* input;
        std::optional<qint64> cents;
    };
    // Extra decimals are fine while they are zeros: 40.350000 is 4035. A part of a cent gives no
    // value instead of a rounded one. Text without a number gives 0, so a missing value always
    // means a broken cent here.
    const Case cases[] = {{"2.50", 250}, {"-.05", -5},  {"40.350000", 4035}, {"", 0},
                          {"7abc", 700}, {"0.005", {}}, {"-2.675", {}},      {"abc", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ExactCentsValue(QString::fromUtf8(c.input)), c.cents) << "input " << c.input;
}

TEST(PostingMoneyText, IsTheDisplayFormOfWholeCents)
{
    for (const qint64 cents : {qint64(0), qint64(5), qint64(-5), qint64(50), qint64(-99), qint64(100), qint64(-100),
                               qint64(4035), qint64(-123456789), qint64(999999999999)}) {
        // The sign is set apart because -5 / 100 is 0 and would lose its minus. With the remainder
        // padded to two digits, -5 becomes "-0.05", which SDollars turns into "-.05".
        const qint64 a = cents < 0 ? -cents : cents;
        const QString plain = QStringLiteral("%1%2.%3").arg(cents < 0 ? "-" : "").arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(PostingMoney::text(cents), App::SDollars(plain)) << cents;
    }
}

TEST(PostingTally, HoldsWhatAddStrsWouldHaveLeft)
{
    // Each sequence is added to a total that starts as the first text, once with App::AddStrs
    // and once through a tally, and the two texts must be equal after every step.
    const QStringList starts = {QString(), QStringLiteral("0"), QStringLiteral("0.005"), QStringLiteral("-1"),
                                QStringLiteral("12.5")};
    const QStringList amounts = {QStringLiteral("2.50"), QStringLiteral(".40"),  QStringLiteral("-0.75"),
                                 QStringLiteral("0"),    QStringLiteral("0.005"), QStringLiteral("-0.005"),
                                 QStringLiteral(""),     QStringLiteral("Meal"),  QStringLiteral("1"),
                                 QStringLiteral("-2.675"), QStringLiteral("100000.01")};
    for (const QString& start : starts) {
        // Each shift walks the eleven amounts with another stride. Eleven is prime, so strides 1
        // to 10 meet every amount in each eleven steps, in a different order; shift 1 starts with
        // entries 1, 3, 5. At shift 10 the stride is 11 and the last amount is added 33 times.
        // Changing the number of amounts changes this coverage.
        for (int shift = 0; shift < amounts.size(); ++shift) {
            QString expected = start;
            QString total = start;
            {
                // The tally is bound to total and writes into it, so total has to outlive it. The
                // inner braces end the tally before the last comparison.
                PostingMoney::Tally tally(total);
                for (int k = 0; k < 3 * amounts.size(); ++k) {
                    const QString& amount = amounts[(k * (shift + 1) + shift) % amounts.size()];
                    expected = App::AddStrs(expected, amount);
                    tally.add(PostingMoney::Amount(amount));
                    // Brings total up to date, so that it can be compared while the tally is still
                    // in use.
                    tally.flush();
                    ASSERT_EQ(total, expected) << "start " << start.toStdString() << " step " << k;
                }
                // No flush follows these four, so they reach total only when the tally is
                // destroyed.
                for (int k = 0; k < 4; ++k) {
                    expected = App::AddStrs(expected, QStringLiteral("1"));
                    tally.addOne();
                }
            }
            // The tally writes its total when it goes.
            EXPECT_EQ(total, expected) << "start " << start.toStdString();
        }
    }
    // A tally that was never added to leaves its text as it was, even one that is no number.
    QString untouched = QStringLiteral("n/a");
    { PostingMoney::Tally tally(untouched); }
    // Had the tally written on leaving regardless, the text would have been replaced by a number.
    EXPECT_EQ(untouched, QStringLiteral("n/a"));
}

TEST(EmailTest, LengthAtSignAndDot)
{
    struct Case {
        const char* address;
        bool ok;
    };
    const Case cases[] = {
        {"a@b.cd", false},   // six characters
        {"ab@c.de", true},   // seven
        {"abcdefghij", false},
        {"abc@defghij", false},
        {"abc.defghij", false},
        {"a@b.c  ", true},   // blanks count
        {".@abcde", true},   // the order is not tested
    };
    for (const auto& c : cases)
        EXPECT_EQ(App::emailtest(QString::fromUtf8(c.address)), c.ok) << c.address;
}

}  // namespace
