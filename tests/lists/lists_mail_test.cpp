// The list wizard's "Email" and "Letters" buttons hand the listed accounts to the mail windows.
#include "lists_fixture.h"

#include "email/bulk_email_window.h"
#include "email/email_wizard_window.h"
#include "support/smtp_test_server.h"
#include "support/wait.h"

#include <QComboBox>

namespace {

// Presses the list wizard's mail buttons and checks what reaches the mail windows and, in the
// second test, a local SMTP server. The first test types rows straight into the table; the second
// stores accounts, lists them by a search, and lets another station change them before the run
// starts.
class ListsMailTest : public ListsFixture {};

TEST_F(ListsMailTest, EmailAndLettersTakeTheTableAsShown)
{
    Lists& w = open();
    w.SearchType->setText("Students");
    // One cell may hold several addresses split by a comma: this row gives two recipients, while
    // the row with "none" gives none, so the wizard counts 2. This test stores neither account, so
    // the values can only come from the table's cells.
    w.STable->AddRow(row({{0, "5"}, {1, "Zed"}, {2, "Ann"}, {3, "-1.50"}, {Lists::ColEmail, "a@x.test, b@y.test"},
                          {Lists::ColPIN, "1234"}}));
    w.STable->AddRow(row({{0, "6"}, {1, "Yu"}, {2, "Bo"}, {Lists::ColEmail, "none"}}));
    ASSERT_TRUE(w.BtnEmail->isEnabled());
    ASSERT_TRUE(w.BtnLetters->isEnabled());

    w.BtnEmail->click();
    ASSERT_TRUE(EmailWizard::exists());
    EmailWizard& e = EmailWizard::instance();
    EXPECT_EQ(e.windowTitle(), "Email Wizard");
    EXPECT_EQ(e.SearchType->text(), "Students");
    EXPECT_EQ(e.recipients(), (QVector<QStringList>{{"5", "Ann Zed", "a@x.test"}, {"5", "Ann Zed", "b@y.test"}}));
    EXPECT_EQ(e.toSend->text(), "2");
    // The wizard is closed and the events settled here, so that the next exists() speaks of the
    // window the Letters button opens.
    e.close();
    offscreen::settle();

    w.BtnLetters->click();
    ASSERT_TRUE(EmailWizard::exists());
    EmailWizard& l = EmailWizard::instance();
    EXPECT_EQ(l.windowTitle(), "Letter Writer");
    EXPECT_FALSE(a().Emails);
    // Letters go by row and not by address: account 5 comes once despite its two addresses, and
    // account 6 is included although it has no e-mail.
    EXPECT_EQ(l.recipients(), (QVector<QStringList>{{"5", "Ann Zed", ""}, {"6", "Bo Yu", ""}}));

    // With Control held: the bulk e-mail window, one row per address.
    ui().control = true;
    w.BtnEmail->click();
    ASSERT_TRUE(EmailWnd::exists());
    EXPECT_EQ(EmailWnd::instance().rows(), (QVector<QStringList>{{"Zed", "Ann", "-1.50", "a@x.test", "5", "1234"},
                                                                 {"Zed", "Ann", "-1.50", "b@y.test", "5", "1234"}}));
}

// The decoded plain-text part of a received message.
QByteArray plainPart(const QByteArray& data)
{
    const qsizetype at = data.indexOf("Content-Type: text/plain");
    if (at < 0)
        return {};
    // The part's headers end at the first blank line; the 4 skips its two CRLF pairs.
    const qsizetype start = data.indexOf("\r\n\r\n", at) + 4;
    // The next boundary line ends the part. Base64 text has no "-", so the body itself cannot
    // match.
    const qsizetype end = data.indexOf("\r\n--", start);
    // fromBase64 skips characters outside its alphabet, so the line breaks within the body do no
    // harm.
    return QByteArray::fromBase64(data.mid(start, end - start));
}

// Each letter of an e-mail run is filled from the account its row listed, by the account's lasting
// key, whatever another station did to the numbers since the search; a row whose account is gone,
// or whose number names another account now, is not mailed and is named when the run ends.
TEST_F(ListsMailTest, EachLetterIsFilledFromTheAccountItsRowListed)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    a().smptServer = server.host() + QLatin1Char(':') + QString::number(server.port());
    a().UserName = server.user();
    a().Password = server.password();
    a().ReturnAddress = QStringLiteral("office@lincoln.test");
    a().station().MailCAFile = server.caFile();
    // The subject is the name the test later looks up in LetterPop. The three markers are filled
    // per account, so a letter shows which account it was filled from.
    exec(QStringLiteral("INSERT INTO Letters (Active, Subject, Letter) VALUES ('YES', 'Balance', ?)"),
         {QStringLiteral("Dear family of <First> <Last>, the balance is <Balance>.")});
    Lists& w = open();
    auto other = otherStation();

    struct Shape {
        const char* name;
        QStringList elsewhere;  // at the other station, after the search
        QStringList mailed;     // "address|letter", in the order sent
        const char* report;     // the run's closing message
    };
    const QString ann = QStringLiteral("ann@home.test|Dear family of Ann Adams, the balance is 5.00.");
    const QString cy = QStringLiteral("cy@home.test|Dear family of Cy Baker, the balance is -20.00.");
    // "Renumbered" and "swapped" differ in whether the old number is in use again. With 101 moved
    // to 1101 nobody holds 101, and Ann is still mailed. After the swap Ann is 102 and Cy is 101,
    // both numbers name the wrong account, and nobody is mailed. The spare 999 keeps the two from
    // sharing a number on the way.
    const Shape shapes[] = {
        {"name corrected",
         {"UPDATE Students SET First = 'Anne' WHERE ID = 101"},
         {"ann@home.test|Dear family of Anne Adams, the balance is 5.00.", cy},
         "All emails should have been sent!"},
        {"renumbered", {"UPDATE Students SET ID = 1101 WHERE ID = 101"}, {ann, cy}, "All emails should have been sent!"},
        {"deleted and given again",
         {"DELETE FROM Students WHERE ID = 101",
          "INSERT INTO Students (ID, Last, First, Balance, Email) VALUES (101, 'New', 'Bea', 0, 'bea@home.test')"},
         {cy},
         "E-mails sent: 1. Not sent:\rAnn Adams <ann@home.test>: the account listed as 101 is gone, and 101 is another "
         "student's account now"},
        {"swapped through a spare",
         {"UPDATE Students SET ID = 999 WHERE ID = 101", "UPDATE Students SET ID = 101 WHERE ID = 102",
          "UPDATE Students SET ID = 102 WHERE ID = 999"},
         {},
         "No e-mail was sent. Not sent:\rAnn Adams <ann@home.test>: the account listed as 101 is now numbered 102, and "
         "101 is another student's account now\rCy Baker <cy@home.test>: the account listed as 102 is now numbered "
         "101, and 102 is another student's account now"},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        exec(QStringLiteral("DELETE FROM Students"));
        addStudent(101, QStringLiteral("Adams"), QStringLiteral("Ann"), {{"Balance", 5}, {"Email", "ann@home.test"}});
        addStudent(102, QStringLiteral("Baker"), QStringLiteral("Cy"), {{"Balance", -20}, {"Email", "cy@home.test"}});
        choose(w.BtnStudentSearch, QStringLiteral("Show All Students"));
        ASSERT_EQ(column(w.STable, Lists::ColID), (QStringList{"101", "102"}));
        for (const QString& sql : shape.elsewhere)
            ASSERT_TRUE(other->execute(sql)) << sql.toStdString();

        // The server keeps the messages of earlier shapes, so this run's letters start at this
        // index.
        const qsizetype before = server.messages().size();
        w.BtnEmail->click();
        ASSERT_TRUE(EmailWizard::exists());
        EmailWizard& e = EmailWizard::instance();
        const int template_ = e.LetterPop->findText(QStringLiteral("Balance"));
        ASSERT_GT(template_, 0);
        e.LetterPop->setCurrentIndex(template_);
        e.LetterPop_Change();
        int ended = 0;
        // Connected before the click, so that even a run that ends at once is counted.
        auto c = QObject::connect(&e, &EmailWizard::runEnded, [&] { ++ended; });
        e.SendEmail->click();
        ASSERT_TRUE(waitUntil([&] { return ended > 0; }, 60000));
        // The lambda refers to the local "ended", which goes out of scope with this pass of the
        // loop.
        QObject::disconnect(c);
        ASSERT_TRUE(server.waitForMessages(static_cast<int>(before + shape.mailed.size())));
        QStringList mailed;
        // Reads every message past "before", not just the expected number, so a letter too many
        // fails the comparison as well.
        for (qsizetype i = before; i < server.messages().size(); ++i)
            mailed << server.messages().at(i).to.join(QLatin1Char(',')) + QLatin1Char('|') +
                          QString::fromUtf8(plainPart(server.messages().at(i).data));
        EXPECT_EQ(mailed, shape.mailed);
        EXPECT_EQ(ui().lastMessage(), QLatin1String(shape.report));
    }
}

}  // namespace
