// The online-payment service's request, its reply and the duplicate test, on a real data file.
#include "main_window/qev_client.h"
#include "main_window/qev_loading.h"
#include "main_window/qev_polling.h"
#include "store/vrn.h"
#include "support/app_fixture.h"

#include <gtest/gtest.h>

namespace {

// Joins the fields with a bar so that a whole payment line compares as one string. An empty field
// shows as two bars side by side, and a missing one makes the text shorter.
QString fields(const QEV::PaymentLine& p)
{
    return p.fields.join(QLatin1Char('|'));
}

}  // namespace

// A line counts as a payment when its first five characters read as a number of at least 10000,
// which drops headings, messages and blank lines without a rule for each. "1234567" is judged by
// "12345" and kept with its full first field; "09999" gives 9999 and is dropped. Neither kind of
// line end may stay in the last field.
TEST(QevReply, PaymentLinesAndTheirFields)
{
    struct Case {
        const char* what;
        QString reply;
        QStringList expected;  // fields joined by "|", one per payment line
    };
    const QString tab = QStringLiteral("\t");
    // The heading case has to stay first, because the accessor checks after the loop parse
    // cases[0] again.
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
    // The accessors read fixed columns, counted from 0: account is field 1, reference 3, name 5,
    // amount 7 and payment date 10. The "x" fields hold the columns between them in place.
    const QEV::PaymentLine full = QEV::paymentLines(cases[0].reply).at(0);
    EXPECT_EQ(full.account(), QStringLiteral("1001"));
    EXPECT_EQ(full.reference(), QStringLiteral("R1"));
    EXPECT_EQ(full.name(), QStringLiteral("Smith, Ann"));
    EXPECT_EQ(full.amount(), QStringLiteral("25.00"));
    EXPECT_EQ(full.paymentDate(), QStringLiteral("2026-12-01"));
    // With two fields, the reference at index 3 lies past the end. QString() compares equal to any
    // empty string, so these checks ask for empty text and not for a null string.
    const QEV::PaymentLine shortLine = QEV::paymentLines(QStringLiteral("10001\t1001")).at(0);
    EXPECT_EQ(shortLine.reference(), QString()) << "a field beyond the end is empty";
    EXPECT_EQ(shortLine.field(13), QString());
}

// Without a last import the request starts 30 days before today, across month and year ends:
// 2020-03-05 gives 2020-02-04 because that February had 29 days. Otherwise the text up to the
// first blank is sent as it stands and is not read as a date, so "3/1/2020" keeps its form. An
// empty first word falls back to the 30 days.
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

// The request travels as one text, the address and the form body joined by "***", and splitRequest
// takes it apart again. The last import is empty here, so StartDate lies 30 days before the given
// day, which is itself the EndDate.
TEST(QevRequest, RequestTextAndItsParts)
{
    const QString text = QEV::requestText(QStringLiteral("pay.example:8443"), QStringLiteral("12abc"),
                                          QStringLiteral("Code42"), QString(), QDate(2026, 12, 16));
    EXPECT_EQ(text, QStringLiteral("https://pay.example:8443/qev/cart/epay_payments.php***Merchant_ID=12abc&"
                                   "Merchant_Code=Code42&Category=Lunch%20Money&StartDate=2026-11-16&EndDate=2026-12-16"));
    // Splitting has to give back both halves unchanged, with the separator in neither of them.
    const QEV::Request r = QEV::splitRequest(text);
    EXPECT_EQ(r.address, QStringLiteral("https://pay.example:8443/qev/cart/epay_payments.php"));
    EXPECT_EQ(r.body, QByteArray("Merchant_ID=12abc&Merchant_Code=Code42&Category=Lunch%20Money&StartDate=2026-11-16"
                                 "&EndDate=2026-12-16"));
    // A hand-made request text: the body ends at a second separator.
    EXPECT_EQ(QEV::splitRequest(QStringLiteral("https://h/p***a=1***b=2")).body, QByteArray("a=1"));
    // Without a separator there is nothing to post, so the body is empty and not a copy of the
    // address.
    EXPECT_EQ(QEV::splitRequest(QStringLiteral("https://h/p")).body, QByteArray());
}

// The merchant settings are free text inside a form body, so characters with a meaning there have
// to be escaped. A bare "&" would start a new field, "+" would be read as a blank and "%" as the
// start of an escape. The asterisks become %2A as well, because a bare "***" would end the body in
// splitRequest.
TEST(QevRequest, SettingsArePercentEncodedInTheBody)
{
    const QByteArray body = QEV::formBody(QStringLiteral("12 34"), QStringLiteral("a&b=c***d+e%"),
                                          QStringLiteral("2026-12-01"), QStringLiteral("2026-12-16"));
    EXPECT_EQ(body, QByteArray("Merchant_ID=12%2034&Merchant_Code=a%26b%3Dc%2A%2A%2Ad%2Be%25&Category=Lunch%20Money"
                               "&StartDate=2026-12-01&EndDate=2026-12-16"));
    // The encoded body survives the request text whole.
    const QString text = QEV::requestText(QStringLiteral("h"), QStringLiteral("7"), QStringLiteral("x***y&z"),
                                          QStringLiteral("2026-12-01 08:00:00"), QDate(2026, 12, 16));
    // With a bare "x***y&z" the body would stop after "Merchant_Code=x". EndDate is the last
    // field, so finding it at the end shows that nothing was cut off.
    EXPECT_TRUE(QEV::splitRequest(text).body.endsWith("EndDate=2026-12-16"));
}

// Gives each test a new data file with references in the three places the duplicate test looks:
// the History table, the record of credited payments and the pending Meal rows. Each reference is
// stored through one of them, so a case that expects 0 proves that place by itself.
class QevDuplicates : public AppFixture {
protected:
    void SetUp() override
    {
        openNewDataFile();
        addHistory(QStringLiteral("REF-OLD"));
        addHistory(QString());  // a meal row: no a la carte text
        // A payment credited, whose history row a clearing took away since; one entered by hand
        // and pending; a lunch pending with a text of its own.
        exec(QStringLiteral("INSERT INTO Students (ID, Last, First) VALUES (1001, 'Smith', 'Ann')"));
        // No History row is written for this reference, so this record is what has to make it
        // known. A failed ASSERT in SetUp also keeps the test body from running on half-filled
        // data.
        ASSERT_TRUE(a().RDB->RecordCreditedPayment({.reference = QStringLiteral("REF-CLEARED"),
                                                    .account = QStringLiteral("1001"),
                                                    .amount = QStringLiteral("5.00"),
                                                    .paymentDate = QStringLiteral("2026-06-01"),
                                                    .transDate = QStringLiteral("2026-06-02 10:00:00")}));
        // The kind decides between this row and the next: "D" with REF-HAND makes a payment a
        // duplicate, while "L" with REF-LUNCH does not, since a text on a lunch is no payment
        // reference.
        a().RDB->AddMealRecord(QStringLiteral("D"), QStringLiteral("4.00"), QStringLiteral("1001"),
                               QStringLiteral("Smith, Ann"), 0, QStringLiteral("2026-12-15 09:00:00"), 1,
                               QStringLiteral("REF-HAND"));
        a().RDB->AddMealRecord(QStringLiteral("L"), QStringLiteral("2.50"), QStringLiteral("1001"),
                               QStringLiteral("Smith, Ann"), 0, QStringLiteral("2026-12-15 09:00:00"), 2,
                               QStringLiteral("REF-LUNCH"));
    }
    // The duplicate test as the main window's polling and loading ask it.
    std::optional<bool> credited(const QString& reference) { return polling.QEVCheckDup(reference); }
    // The a la carte text is the one value that varies, because it is the column a payment's
    // reference is compared with. Account and amount stay fixed.
    void addHistory(const QString& alaCarte)
    {
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, AlaCarte) VALUES (1001, 'D', '5.00', ?)"),
             {alaCarte});
    }
    // countNew is handed the duplicate test as a function and needs no data file of its own. An
    // empty optional from that function makes the whole count fail.
    QEV::Count count(const QString& reply)
    {
        return QEV::countNew(QEV::paymentLines(reply), [this](const QString& reference) { return credited(reference); });
    }
    // Used here for its duplicate test alone; no test in this fixture starts a fetch.
    QevPolling polling;
};

// A whole payment line: transaction, account, reference, name, amount and payment date.
static QString payment(const QString& trans, const QString& account, const QString& reference,
                const QString& amount = QStringLiteral("5.00"), const QString& date = QStringLiteral("2026-12-01"))
{
    // The values land on fields 1, 3, 5, 7 and 10, the ones the accessors read. The closing line
    // end lets several calls be joined with + into one reply.
    return trans + "\t" + account + "\tLunch\t" + reference + "\tx\tSmith, Ann\tx\t" + amount + "\tx\tx\t" + date + "\n";
}

// A payment counts when its account is a number above 0 or an F in either case followed by a
// number, its reference and amount are there, the amount is not zero, and the reference is neither
// known to the data file nor already seen in the same reply.
TEST_F(QevDuplicates, CountsPaymentsNotYetInTheHistory)
{
    struct Case {
        const char* what;
        QString reply;
        qint64 expected;
    };
    const Case cases[] = {
        {"new payment for a student", payment("10001", "1001", "REF-1"), 1},
        {"already imported", payment("10001", "1001", "REF-OLD"), 0},
        {"reference matched exactly, not in part", payment("10001", "1001", "REF-OL"), 1},
        {"credited, its history cleared since", payment("10001", "1001", "REF-CLEARED"), 0},
        {"entered by hand and pending", payment("10001", "1001", "REF-HAND"), 0},
        {"a pending entry that is no deposit", payment("10001", "1001", "REF-LUNCH"), 1},
        {"a payment of nothing", payment("10001", "1001", "REF-12", "0.00"), 0},
        {"family account", payment("10001", "F12", "REF-2"), 1},
        {"family account in lower case", payment("10001", "f12", "REF-3"), 1},
        {"account 0", payment("10001", "0", "REF-4"), 0},
        {"a lone F", payment("10001", "F", "REF-5"), 0},
        {"empty account", payment("10001", "", "REF-6"), 0},
        {"letters only", payment("10001", "abc", "REF-7"), 0},
        {"the same reference twice counts once", payment("10001", "1001", "REF-8") + payment("10002", "1001", "REF-8"), 1},
        {"no reference", payment("10001", "1001", ""), 0},
        {"a line without its amount and date", QStringLiteral("10001\t1001\tx\tREF-11\n"), 0},
        {"headings around payments",
         "Payments\r\n" + payment("10001", "1001", "REF-9") + payment("10002", "F7", "REF-OLD") +
             payment("10003", "1002", "REF-10") + "End\r\n",
         2},
    };
    // In the last case three payments stand between two message lines. REF-OLD is in the History,
    // so its family line drops out for its reference and not for its account, and REF-9 and REF-10
    // give 2. Account 1002 counts although SetUp adds student 1001 alone.
    for (const Case& c : cases) {
        const QEV::Count got = count(c.reply);
        // Skipped lines leave ok true: a count of 0 is an answer, unlike a lookup that failed.
        EXPECT_TRUE(got.ok) << c.what;
        EXPECT_EQ(got.count, c.expected) << c.what;
        // The caption counts exactly the rows the loading lists.
        const QEV::Loaded loaded =
            QEV::onlineRows(c.reply, [this](const QString& reference) { return credited(reference); });
        EXPECT_EQ(loaded.rows.size(), c.expected) << c.what;
    }
}

// Amounts from the payment service pass the program's one money check; a line that fails it, or
// lacks a field, is refused and named, and the sound lines are still listed.
TEST_F(QevDuplicates, UnsoundPaymentLinesAreRefusedAndNamed)
{
    struct Case {
        QString amount;
        const char* why;  // empty: listed
    };
    // The limit is inclusive: 9999999.99 is listed and 10000000.00, one cent more, is refused. The
    // two long digit rows do not fit into 64 bits as cents and have to be named as too large, not
    // wrap round to some smaller sum. "1e3" is refused although common number parsers accept it.
    const Case cases[] = {{"-500.00", "is negative"},
                          {"abc", "is not a number"},
                          {"1e3", "is not a number"},
                          {"12345678901234567890", "is larger than 9,999,999.99"},
                          {"1234567890123456789012345678901234567890", "is larger than 9,999,999.99"},
                          {"10000000.00", "is larger than 9,999,999.99"},
                          {"2.505", "has more than two decimals"},
                          {"", "the amount is missing"},
                          {"9999999.99", ""},
                          {" 12.5 ", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        // REF-B is sound in each round, so a refusal that gave up the whole reply and not just its
        // own line would show.
        const QString reply = payment("10001", "1001", "REF-A", c.amount) + payment("10002", "1002", "REF-B");
        const QEV::Loaded loaded =
            QEV::onlineRows(reply, [this](const QString& reference) { return credited(reference); });
        ASSERT_TRUE(loaded.ok);
        const bool refused = QString::fromUtf8(c.why).size() > 0;
        // Fatal, as is the check of refused below, because the lines after them index into these
        // lists.
        ASSERT_EQ(loaded.rows.size(), refused ? 1 : 2);
        // The reference is at index 6 of a listed row, not at 3 as in the payment line.
        EXPECT_EQ(loaded.rows.last().value(6), QStringLiteral("REF-B"));
        ASSERT_EQ(loaded.refused.size(), refused ? 1 : 0);
        if (refused) {
            EXPECT_TRUE(loaded.refused[0].startsWith(QStringLiteral("# 1001 Smith, Ann ")));
            EXPECT_TRUE(loaded.refused[0].contains(QStringLiteral(", reference REF-A: ")));
            EXPECT_TRUE(loaded.refused[0].contains(QString::fromUtf8(c.why))) << loaded.refused[0].toStdString();
            EXPECT_EQ(loaded.refusedDates, QStringList{QStringLiteral("2026-12-01")});
            // The count leaves the refused line out as well, so REF-B alone gives 1.
            EXPECT_EQ(count(reply).count, 1);
        }
    }
    // The payment date is not needed: every line is listed whatever its date, and the posting
    // reads the day from each form the services write (or finds none).
    struct Dated {
        const char* date;
        QDate day;  // invalid: no day
    };
    // Slashes after a leading month read as month, day, year, and dots as day, month, year, so
    // "12/1/2026" and "01.12.2026" are the same day. 2026-02-30 does not exist, and 0001-01-01
    // counts as no day although QDate can hold it.
    const Dated dates[] = {{"", {}},
                           {"yesterday", {}},
                           {"2026-02-30", {}},
                           {"0001-01-01", {}},
                           {"2026-12-01", {2026, 12, 1}},
                           {"2026-12-01 14:02:00", {2026, 12, 1}},
                           {"2026/12/1", {2026, 12, 1}},
                           {"12/1/2026", {2026, 12, 1}},
                           {"01.12.2026", {2026, 12, 1}},
                           {"2026-12-01T14:02:00", {2026, 12, 1}},
                           {"2026-12-01T12:02:00.123456Z", {2026, 12, 1}}};
    for (const Dated& d : dates) {
        // This duplicate test knows no reference, so the date is the one thing that differs
        // between rounds.
        const QEV::Loaded loaded = QEV::onlineRows(payment("10001", "1001", "REF-C", "5.00", QString::fromUtf8(d.date)),
                                                   [](const QString&) { return std::optional<bool>(false); });
        EXPECT_EQ(loaded.rows.size(), 1) << d.date;
        EXPECT_TRUE(loaded.refused.isEmpty()) << d.date;
        // The empty initialiser in the table is a null QDate, which paymentDay has to return when
        // it finds no day.
        EXPECT_EQ(QEV::paymentDay(QString::fromUtf8(d.date)), d.day) << d.date;
    }
    EXPECT_EQ(QEV::paymentDay(QStringLiteral("12/1/2026")), QDate(2026, 12, 1));
    // A payment of nothing has nothing to credit: not listed, named, and no date kept back.
    for (const char* nothing : {"0.00", "-0.00", "0", " 0.0 "}) {
        // Sums of zero go to a list of their own, so "-0.00" lands there and is not refused as
        // negative.
        const QEV::Loaded loaded = QEV::onlineRows(
            payment("10001", "1001", "REF-D", QString::fromUtf8(nothing)) + payment("10002", "1002", "REF-E"),
            [](const QString&) { return std::optional<bool>(false); });
        ASSERT_EQ(loaded.rows.size(), 1) << nothing;
        EXPECT_EQ(loaded.rows[0].value(6), QStringLiteral("REF-E"));
        // The amount is quoted as sent, without the blanks around it: " 0.0 " gives "# 1001 Smith,
        // Ann 0.0, reference REF-D".
        EXPECT_EQ(loaded.nothing, QStringList{"# 1001 Smith, Ann " + QString::fromUtf8(nothing).trimmed() +
                                              ", reference REF-D"});
        EXPECT_TRUE(loaded.refused.isEmpty());
        EXPECT_TRUE(loaded.refusedDates.isEmpty());
    }
}

// A lookup that cannot run must not pass for "not a duplicate", or a payment already credited
// could be offered again. QEVCheckDup therefore answers with an empty optional, which countNew
// turns into ok false, a count of 0 and an error that names the reference.
TEST_F(QevDuplicates, AHistoryThatCannotBeSearchedGivesNoCount)
{
    for (const char* table : {"History", "CreditedPayments", "Meal"}) {
        SCOPED_TRACE(table);
        exec(QStringLiteral("ALTER TABLE %1 RENAME TO Gone").arg(QLatin1String(table)));
        // REF-1 is in none of the tables, so no early hit can answer before the missing table is
        // asked.
        EXPECT_EQ(credited(QStringLiteral("REF-1")), std::nullopt);
        const QEV::Count got = count(payment("10001", "1001", "REF-1"));
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.count, 0);
        EXPECT_TRUE(got.error.contains(QStringLiteral("REF-1")));
        // Put back so that each round lacks exactly one table. The checks above are EXPECTs, which
        // let the loop reach this line even when they fail.
        exec(QStringLiteral("ALTER TABLE Gone RENAME TO %1").arg(QLatin1String(table)));
    }
}
