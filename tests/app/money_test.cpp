#include "app/app.h"

#include <gtest/gtest.h>

namespace {

struct MoneyCase {
    const char* input;
    const char* expected;
};

TEST(SDollars, DisplayForm)
{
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
    EXPECT_EQ(CentsValue(QStringLiteral("-12.345")), -1235);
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
