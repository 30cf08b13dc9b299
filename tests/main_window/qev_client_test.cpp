// The online-payment service's request, its reply and the duplicate test, on a real data file.
#include "main_window/qev_client.h"
#include "store/vrn.h"
#include "support/app_fixture.h"

#include <gtest/gtest.h>

namespace {

QString fields(const QEV::PaymentLine& p)
{
    return p.fields.join(QLatin1Char('|'));
}

}  // namespace

TEST(QevReply, PaymentLinesAndTheirFields)
{
    struct Case {
        const char* what;
        QString reply;
        QStringList expected;  // fields joined by "|", one per payment line
    };
    const QString tab = QStringLiteral("\t");
    const Case cases[] = {
        {"heading and payment", QStringLiteral("TransID\tAccount\tX\tRef\n10001\t1001\tx\tR1\tx\tSmith, Ann\tx\t25.00\tx\tx\t2026-12-01\n"),
         {QStringLiteral("10001|1001|x|R1|x|Smith, Ann|x|25.00|x|x|2026-12-01")}},
        {"four digits are not a payment", QStringLiteral("1234\t1001\tx\tR1\n"), {}},
        {"only the first five characters are read", QStringLiteral("1234567\t1001\tx\tR2\n"),
         {QStringLiteral("1234567|1001|x|R2")}},
        {"five characters below 10000", QStringLiteral("09999\t1001\tx\tR3\n"), {}},
        {"letters, empty lines and messages", QStringLiteral("No payments found\n\n  \nERROR\n"), {}},
        {"CRLF line ends", QStringLiteral("10001\t1001\tx\tR1\r\n10002\tF12\tx\tR2\r\n"),
         {QStringLiteral("10001|1001|x|R1"), QStringLiteral("10002|F12|x|R2")}},
        {"last line without a line end", QStringLiteral("10001\t1001\tx\tR1"), {QStringLiteral("10001|1001|x|R1")}},
        {"short line", QStringLiteral("10001\t1001\n"), {QStringLiteral("10001|1001")}},
        {"empty reply", QString(), {}},
    };
    for (const Case& c : cases) {
        const QVector<QEV::PaymentLine> lines = QEV::paymentLines(c.reply);
        QStringList got;
        for (const auto& p : lines)
            got << fields(p);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    const QEV::PaymentLine full = QEV::paymentLines(cases[0].reply).at(0);
    EXPECT_EQ(full.account(), QStringLiteral("1001"));
    EXPECT_EQ(full.reference(), QStringLiteral("R1"));
    EXPECT_EQ(full.name(), QStringLiteral("Smith, Ann"));
    EXPECT_EQ(full.amount(), QStringLiteral("25.00"));
    EXPECT_EQ(full.paymentDate(), QStringLiteral("2026-12-01"));
    const QEV::PaymentLine shortLine = QEV::paymentLines(QStringLiteral("10001\t1001")).at(0);
    EXPECT_EQ(shortLine.reference(), QString()) << "a field beyond the end is empty";
    EXPECT_EQ(shortLine.field(13), QString());
}

TEST(QevRequest, StartDate)
{
    struct Case {
        QString qevLast;
        QDate today;
        QString expected;
    };
    const Case cases[] = {
        {QString(), QDate(2020, 3, 5), QStringLiteral("2020-02-04")},
        {QString(), QDate(2021, 1, 15), QStringLiteral("2020-12-16")},
        {QStringLiteral("2020-03-01 10:15:00"), QDate(2020, 3, 5), QStringLiteral("2020-03-01")},
        {QStringLiteral("3/1/2020"), QDate(2020, 3, 5), QStringLiteral("3/1/2020")},  // typed without a blank: whole
        {QStringLiteral(" 10:15"), QDate(2020, 3, 5), QStringLiteral("2020-02-04")},   // empty first word
    };
    for (const Case& c : cases)
        EXPECT_EQ(QEV::startDate(c.qevLast, c.today), c.expected) << c.qevLast.toStdString();
}

TEST(QevRequest, RequestTextAndItsParts)
{
    const QString text = QEV::requestText(QStringLiteral("pay.example:8443"), QStringLiteral("12abc"),
                                          QStringLiteral("Code42"), QString(), QDate(2026, 12, 16));
    EXPECT_EQ(text, QStringLiteral("https://pay.example:8443/qev/cart/epay_payments.php***Merchant_ID=12abc&"
                                   "Merchant_Code=Code42&Category=Lunch%20Money&StartDate=2026-11-16&EndDate=2026-12-16"));
    const QEV::Request r = QEV::splitRequest(text);
    EXPECT_EQ(r.address, QStringLiteral("https://pay.example:8443/qev/cart/epay_payments.php"));
    EXPECT_EQ(r.body, QByteArray("Merchant_ID=12abc&Merchant_Code=Code42&Category=Lunch%20Money&StartDate=2026-11-16"
                                 "&EndDate=2026-12-16"));
    // A hand-made request text: the body ends at a second separator.
    EXPECT_EQ(QEV::splitRequest(QStringLiteral("https://h/p***a=1***b=2")).body, QByteArray("a=1"));
    EXPECT_EQ(QEV::splitRequest(QStringLiteral("https://h/p")).body, QByteArray());
}

TEST(QevRequest, SettingsArePercentEncodedInTheBody)
{
    const QByteArray body = QEV::formBody(QStringLiteral("12 34"), QStringLiteral("a&b=c***d+e%"),
                                          QStringLiteral("2026-12-01"), QStringLiteral("2026-12-16"));
    EXPECT_EQ(body, QByteArray("Merchant_ID=12%2034&Merchant_Code=a%26b%3Dc%2A%2A%2Ad%2Be%25&Category=Lunch%20Money"
                               "&StartDate=2026-12-01&EndDate=2026-12-16"));
    // The encoded body survives the request text whole.
    const QString text = QEV::requestText(QStringLiteral("h"), QStringLiteral("7"), QStringLiteral("x***y&z"),
                                          QStringLiteral("2026-12-01 08:00:00"), QDate(2026, 12, 16));
    EXPECT_TRUE(QEV::splitRequest(text).body.endsWith("EndDate=2026-12-16"));
}

class QevDuplicates : public AppFixture {
protected:
    void SetUp() override
    {
        openNewDataFile();
        addHistory(QStringLiteral("REF-OLD"));
        addHistory(QString());  // a meal row: no a la carte text
    }
    void addHistory(const QString& alaCarte)
    {
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, AlaCarte) VALUES (1001, 'D', '5.00', ?)"),
             {alaCarte});
    }
    QEV::Count count(const QString& reply)
    {
        return QEV::countNew(QEV::paymentLines(reply), [this](const QString& reference) {
            return QEV::historyHolds(*a().RDB->RBData, reference);
        });
    }
};

TEST_F(QevDuplicates, CountsPaymentsNotYetInTheHistory)
{
    struct Case {
        const char* what;
        QString reply;
        qint64 expected;
    };
    const Case cases[] = {
        {"new payment for a student", QStringLiteral("10001\t1001\tx\tREF-1\n"), 1},
        {"already imported", QStringLiteral("10001\t1001\tx\tREF-OLD\n"), 0},
        {"reference matched exactly, not in part", QStringLiteral("10001\t1001\tx\tREF-OL\n"), 1},
        {"family account", QStringLiteral("10001\tF12\tx\tREF-2\n"), 1},
        {"family account in lower case", QStringLiteral("10001\tf12\tx\tREF-3\n"), 1},
        {"account 0", QStringLiteral("10001\t0\tx\tREF-4\n"), 0},
        {"a lone F", QStringLiteral("10001\tF\tx\tREF-5\n"), 0},
        {"empty account", QStringLiteral("10001\t\tx\tREF-6\n"), 0},
        {"letters only", QStringLiteral("10001\tabc\tx\tREF-7\n"), 0},
        {"the same reference twice counts once", QStringLiteral("10001\t1001\tx\tREF-8\n10002\t1001\tx\tREF-8\n"), 1},
        {"empty reference matches a row without a la carte text", QStringLiteral("10001\t1001\n"), 0},
        {"headings around payments",
         QStringLiteral("Payments\r\n10001\t1001\tx\tREF-9\r\n10002\tF7\tx\tREF-OLD\r\n10003\t1002\tx\tREF-10\r\nEnd\r\n"),
         2},
    };
    for (const Case& c : cases) {
        const QEV::Count got = count(c.reply);
        EXPECT_TRUE(got.ok) << c.what;
        EXPECT_EQ(got.count, c.expected) << c.what;
    }
}

TEST_F(QevDuplicates, AHistoryThatCannotBeSearchedGivesNoCount)
{
    exec(QStringLiteral("DROP TABLE History"));
    EXPECT_EQ(QEV::historyHolds(*a().RDB->RBData, QStringLiteral("REF-1")), std::nullopt);
    const QEV::Count got = count(QStringLiteral("10001\t1001\tx\tREF-1\n"));
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.count, 0);
    EXPECT_TRUE(got.error.contains(QStringLiteral("REF-1")));
}
