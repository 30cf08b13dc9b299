// The bulk e-mail window against the real SMTP test server.
#include "support/offscreen.h"
#include "email_fixture.h"

#include "email/bulk_email_window.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QRadioButton>

namespace {

// Drives the bulk e-mail window against a local SMTP server and compares what the server received
// with what is left in the window. A test opens the window on a list, then points the App settings
// at its server, because opening reloads them, picks the kind of message, presses a send button
// and waits for the answers. A server keeps its messages for the whole test, so each expected
// total includes the earlier runs. With a valid test address every run starts with a notice copy
// to it, which adds one message to the number of rows sent.
class BulkEmailTest : public EmailFixture {
protected:
    // The two body texts go into App before the window opens, because the window fills msg1 and
    // msg2 from them. The reference is to the one bulk window: a second open returns the same
    // object.
    EmailWnd& open(const QVector<QStringList>& list)
    {
        a().EmailMsg1 = "Please pay.";
        a().EmailMsg2 = "School is closed.";
        EmailWnd& w = EmailWnd::open(list);
        return w;
    }
    // Settings read after the window's opening reloaded them from the data file.
    void useBulkServer(const SmtpTestServer& server, const QString& testAddress = "test@school.test")
    {
        App& x = a();
        // Host and port are separate settings here, while useServer in the fixture joins them into
        // one host:port text for the wizard.
        x.smptServer = server.host();
        x.port = QString::number(server.port());
        x.UseSSLsmtp = false;
        x.UserName = server.user();
        x.Password = server.password();
        x.ReturnAddress = "office@lincoln.test";
        // This address receives the notice copy at the start of a run. An invalid one such as
        // "bad" suppresses the copy without stopping the run.
        x.TestEmail = testAddress;
        x.SchoolName = "Lincoln";
        x.station().MailCAFile = server.caFile();
    }
    // Presses a send button and waits until the server has answered every message it queued.
    static void sendAndWait(EmailWnd& w, void (EmailWnd::*button)())
    {
        (w.*button)();
        // The window's own count and the socket both have to be idle, or the checks that follow
        // could run while a message is still being sent. A timeout is recorded as a failure, but
        // the test goes on.
        EXPECT_TRUE(waitUntil([&] { return w.inFlight() == 0 && !w.TCPSocket1->sending(); }, 60000));
        offscreen::settle();
    }
    // Keeps the order of server.messages(), so a position in the result tells when a message
    // arrived. The batch test depends on this when it picks entries by index.
    static QStringList recipientsOf(const SmtpTestServer& server)
    {
        QStringList out;
        for (const ReceivedMail& m : server.messages())
            out << m.to;
        return out;
    }
};

QVector<QStringList> accounts(int n, int firstId = 1)
{
    QVector<QStringList> list;
    for (int i = 0; i < n; ++i) {
        const QString id = QString::number(firstId + i);
        list << listRow(id, "Last" + id, "First" + id, "p" + id + "@home.test", "-" + id + ".50", "9" + id);
    }
    return list;
}

TEST_F(BulkEmailTest, AfterAHeadingSortADoubleClickRemovesThePickedRecipient)
{
    EmailWnd& w = open(accounts(3));
    offscreen::clickHeading(w.emailto->header(), 1);
    // The first click sorts the first names upwards and the second turns the order round, giving
    // First3, First2, First1.
    offscreen::clickHeading(w.emailto->header(), 1);
    ASSERT_EQ(w.emailto->Cell(0, 1), "First3");
    // Each row keeps the send mark it was given.
    EXPECT_EQ(w.emailto->RowTag(0).toULongLong(), w.emailto->RowTag(2).toULongLong() + 2);
    // Row 1 as shown is First2. The two rows left must stay in the sorted order, 3 before 1.
    w.emailto->SetListIndex(1);
    w.emailto_DoubleClick();
    EXPECT_EQ(w.rows(), (QVector<QStringList>{{"Last3", "First3", "-3.50", "p3@home.test", "3", "93"},
                                              {"Last1", "First1", "-1.50", "p1@home.test", "1", "91"}}));
}

TEST_F(BulkEmailTest, AFreshWindowListsOneRowPerAddress)
{
    // Two addresses in one account make two rows that differ in the address alone, while an
    // account whose e-mail is "none" makes no row.
    EmailWnd& w = open({listRow("5", "Zed", "Ann", "a@x.test, b@y.test", "-1.50", "1234"),
                        listRow("6", "Yu", "Bo", "none")});
    EXPECT_EQ(w.windowTitle(), "Email Window");
    // The window orders its columns Last, First, Balance, address, ID, PIN, which is not the order
    // of the list row they come from.
    EXPECT_EQ(w.rows(), (QVector<QStringList>{{"Zed", "Ann", "-1.50", "a@x.test", "5", "1234"},
                                              {"Zed", "Ann", "-1.50", "b@y.test", "5", "1234"}}));
    // No kind of message is chosen at first, so Send stays hidden. The buttons appear once a radio
    // button's action has run.
    EXPECT_FALSE(w.RadioButton1->isChecked());
    EXPECT_FALSE(w.RadioButton2->isChecked());
    EXPECT_FALSE(w.Send->isVisibleTo(&w));
    EXPECT_TRUE(w.Send111->isVisibleTo(&w));
    EXPECT_FALSE(w.ProgressBar1->isVisibleTo(&w));
    EXPECT_EQ(w.messageAttachment->text(), "No Attachment");
    EXPECT_EQ(w.msg1->toPlainText(), "Please pay.");
    EXPECT_EQ(w.msg2->toPlainText(), "School is closed.");
    w.RadioButton2->setChecked(true);
    w.RadioButton2_Action();
    w.RadioButton1->setChecked(true);
    w.RadioButton1_Action();
    for (QPushButton* b : {w.Send, w.Send1, w.Send11, w.Send111})
        EXPECT_TRUE(b->isVisibleTo(&w));

    // Opened again it only comes to the front.
    w.emailto->SetListIndex(1);
    w.emailto_DoubleClick();
    // An empty list counts as nothing handed over: the row that survived the double-click is still
    // there, where a filled list would have replaced it.
    EXPECT_EQ(&EmailWnd::open({}), &w);
    EXPECT_EQ(w.emailto->ListCount(), 1);
    w.emailto->clearSelection();
    // With no row selected there is nothing to remove, so the window beeps and leaves the list
    // alone.
    w.emailto_DoubleClick();
    EXPECT_EQ(ui().beeps, 1);

    a().TestEmail = "test@school.test";
    w.Send111_Action();
    EXPECT_EQ(w.emailto->Cell(0, 3), "test@school.test");

    ui().fileAnswers.push_back(programFile("menu.pdf"));
    w.Attachment_Action();
    EXPECT_EQ(w.messageAttachment->text(), programFile("menu.pdf"));
    // An empty answer stands for a cancelled file dialog, which must keep the attachment chosen
    // before.
    ui().fileAnswers.push_back("");
    w.Attachment_Action();
    EXPECT_EQ(w.messageAttachment->text(), programFile("menu.pdf"));
    // A file that cannot be read stops the run before anything is handed to the sender.
    w.Send_Action();
    EXPECT_TRUE(ui().lastMessage().contains("menu.pdf"));
    EXPECT_EQ(w.inFlight(), 0);
    w.Attachment1_Action();
    EXPECT_EQ(w.messageAttachment->text(), "No Attachment");
}

TEST_F(BulkEmailTest, DelinquentAndGeneralBodiesWithTheNoticeCopy)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    EmailWnd& w = open(accounts(2));
    useBulkServer(server);
    w.subject->setText("Balances");
    w.RadioButton1->setChecked(true);
    w.RadioButton1_Action();
    // The PIN box affects the general message alone: the delinquent body checked below has no PIN
    // line although the box is checked.
    w.IncludePIN->setChecked(true);
    sendAndWait(w, &EmailWnd::Send_Action);
    ASSERT_TRUE(server.waitForMessages(3));
    EXPECT_EQ(recipientsOf(server), (QStringList{"test@school.test", "p1@home.test", "p2@home.test"}));
    QList<ReceivedMail> mail = server.messages();
    // The subject sent is the school name, a hyphen and the typed subject.
    EXPECT_TRUE(mail.at(0).data.contains("Subject: Lincoln-Balances\r\n"));
    EXPECT_EQ(mail.at(0).textPart(), "The following message is being sent to delinquent accounts:\r\n\r\nPlease pay.");
    EXPECT_EQ(mail.at(1).textPart(),
              "Account ID: 1\r\n\r\nAccount Name: First1 Last1\r\n\r\nCurrent Balance: -1.50\r\n\r\nPlease pay.");
    EXPECT_EQ(mail.at(2).from, "office@lincoln.test");
    EXPECT_EQ(w.emailto->ListCount(), 0);
    // Count covers the two accounts, while Sent also includes the notice copy and so reaches 3.
    EXPECT_EQ(w.Count->text(), "2");
    EXPECT_EQ(w.Sent->text(), "3");
    // New log entries go in at the top, so the text starts with the last message sent and ends
    // with the first step of the run.
    EXPECT_TRUE(w.logText().startsWith("Mail Sent.\rMessage was sent to: p2@home.test\r")) << w.logText().toStdString();
    EXPECT_TRUE(w.logText().endsWith("Adding Delinquent Accounts...\r"));
    EXPECT_TRUE(w.logText().contains("Last1\r")) << "each built row logs its last name";
    EXPECT_FALSE(w.ProgressBar1->isVisibleTo(&w));

    // The general message, with and without the PIN lines.
    w.stufflist(accounts(1, 7));
    w.RadioButton2->setChecked(true);
    sendAndWait(w, &EmailWnd::Send_Action);
    w.stufflist(accounts(1, 8));
    w.IncludePIN->setChecked(false);
    sendAndWait(w, &EmailWnd::Send_Action);
    // The total is 3 from the first run plus 2 for each of the next two. Messages 3 and 5 are
    // notice copies, 4 and 6 go to the accounts.
    ASSERT_TRUE(server.waitForMessages(7));
    mail = server.messages();
    EXPECT_EQ(mail.at(3).textPart(),
              "The following message is being sent without balances to all accounts on list:\r\n\r\nSchool is closed.");
    EXPECT_EQ(mail.at(4).textPart(), "Account ID: 7\r\nPIN: 97\r\n\r\nAccount Name: First7 Last7\r\n\r\nSchool is closed.");
    // Without the box the account ID line disappears together with the PIN line.
    EXPECT_EQ(mail.at(6).textPart(), "Account Name: First8 Last8\r\n\r\nSchool is closed.");
}

TEST_F(BulkEmailTest, BatchesTakeTheRowsAtTheTopAndNeverReadPastTheList)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    // The last of 11 rows holds the test address: the notice copy must not take it away.
    QVector<QStringList> list = accounts(10);
    list << listRow("11", "Last11", "First11", "test@school.test");
    EmailWnd& w = open(list);
    useBulkServer(server);
    w.RadioButton2->setChecked(true);
    sendAndWait(w, &EmailWnd::Send1_Action);
    ASSERT_TRUE(server.waitForMessages(11));
    // Entry 0 is the notice copy, so the first listed row is entry 1.
    EXPECT_EQ(recipientsOf(server).mid(1, 1), QStringList{"p1@home.test"});
    EXPECT_EQ(recipientsOf(server).last(), "p10@home.test");
    EXPECT_EQ(w.rows().size(), 1);
    // The notice copy went to this very address, yet the row stays: a delivered message must clear
    // its own row and not whichever row has the same address.
    EXPECT_EQ(w.emailto->Cell(0, 3), "test@school.test");

    // "Send 20" with one row left sends it; "All" with none sends the notice copy only.
    sendAndWait(w, &EmailWnd::Send11_Action);
    ASSERT_TRUE(server.waitForMessages(13));
    EXPECT_EQ(w.emailto->ListCount(), 0);
    sendAndWait(w, &EmailWnd::Send_Action);
    ASSERT_TRUE(server.waitForMessages(14));
    EXPECT_EQ(recipientsOf(server).last(), "test@school.test");
    // A notice copy does not count as an account, so a run over an empty list shows 0.
    EXPECT_EQ(w.Count->text(), "0");

    // "All" with a single row sends it.
    w.stufflist(accounts(1, 30));
    sendAndWait(w, &EmailWnd::Send_Action);
    ASSERT_TRUE(server.waitForMessages(16));
    EXPECT_EQ(recipientsOf(server).last(), "p30@home.test");

    // 25 rows: "Send 10" twice takes rows 0-9, then what were rows 10-19; 5 rows: all five.
    w.stufflist(accounts(25, 100));
    sendAndWait(w, &EmailWnd::Send1_Action);
    sendAndWait(w, &EmailWnd::Send1_Action);
    // 16 messages so far plus two runs of 11 make 38. Entry 16 is a notice copy, 17 to 26 are p100
    // to p109, 27 is the next notice copy and 28 to 37 are p110 to p119.
    ASSERT_TRUE(server.waitForMessages(38));
    const QStringList to = recipientsOf(server);
    EXPECT_EQ(to.at(17), "p100@home.test");
    EXPECT_EQ(to.at(27), "test@school.test");
    EXPECT_EQ(to.at(28), "p110@home.test");
    EXPECT_EQ(to.at(37), "p119@home.test");
    EXPECT_EQ(w.emailto->Cell(0, 4), "120");
    EXPECT_EQ(w.emailto->ListCount(), 5);
    sendAndWait(w, &EmailWnd::Send1_Action);
    // The last run adds one notice copy and the five remaining rows, 38 + 6 = 44.
    ASSERT_TRUE(server.waitForMessages(44));
    EXPECT_EQ(w.emailto->ListCount(), 0);
}

TEST_F(BulkEmailTest, RefusedAndInvalidAddressesStayListed)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    EmailWnd& w = open({listRow("1", "Adams", "Bo", "b@x.co"),
                        listRow("2", "Baker", "Cy", "refused@home.test"),
                        listRow("3", "Cole", "Di", "di@home.test")});
    useBulkServer(server, "bad");
    w.RadioButton2->setChecked(true);
    sendAndWait(w, &EmailWnd::Send_Action);
    ASSERT_TRUE(server.waitForMessages(1));
    EXPECT_EQ(recipientsOf(server), QStringList{"di@home.test"}) << "no notice copy to an invalid test address";
    EXPECT_TRUE(ui().lastMessage().startsWith("ServerError: 550:  ")) << ui().lastMessage().toStdString();
    EXPECT_EQ(w.emailto->ListCount(), 2);
    EXPECT_EQ(w.emailto->Cell(0, 3), "b@x.co");
    EXPECT_EQ(w.emailto->Cell(1, 3), "refused@home.test");
    EXPECT_TRUE(w.logText().contains("Invalid Email...b@x.co\r"));
    EXPECT_TRUE(w.logText().endsWith("Adding Accounts...\r"));
}

TEST_F(BulkEmailTest, NoLoginWithoutTlsAndAFailedLinkLeavesTheRowsToSendAgain)
{
    // A server that offers no TLS gets neither the login nor a message.
    SmtpTestServer plain(SmtpTestServer::Mode::Plain);
    ASSERT_TRUE(plain.started()) << plain.error().toStdString();
    EmailWnd& w = open(accounts(2));
    useBulkServer(plain);
    w.RadioButton2->setChecked(true);
    sendAndWait(w, &EmailWnd::Send_Action);
    EXPECT_TRUE(plain.messages().isEmpty());
    EXPECT_TRUE(w.logText().startsWith("Error...")) << w.logText().toStdString();
    EXPECT_FALSE(w.ProgressBar1->isVisibleTo(&w));
    // A row leaves the list when its message has been accepted, so a run that fails before that
    // keeps them all.
    EXPECT_EQ(w.emailto->ListCount(), 2);

    // Once the server is right, the same rows go out.
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    useBulkServer(server);
    sendAndWait(w, &EmailWnd::Send_Action);
    // The second run is a complete one: the notice copy goes out again ahead of the two rows.
    ASSERT_TRUE(server.waitForMessages(3));
    EXPECT_EQ(recipientsOf(server), (QStringList{"test@school.test", "p1@home.test", "p2@home.test"}));
    EXPECT_EQ(w.emailto->ListCount(), 0);
}

TEST_F(BulkEmailTest, AListHandedOverIsTakenUpWholeOrRefusedWhileMailsAreOnTheirWay)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    EmailWnd& w = open(accounts(1));
    useBulkServer(server);
    EXPECT_EQ(&EmailWnd::open(accounts(2, 5)), &w);
    ASSERT_EQ(w.emailto->ListCount(), 2);
    EXPECT_EQ(w.rows().at(0).value(3), "p5@home.test");

    w.subject->setText("News");
    w.RadioButton2->setChecked(true);
    // Pressed directly and not through sendAndWait, because the new list has to arrive while
    // messages are still unanswered. The assertion after it makes sure that is so.
    w.Send_Action();
    ASSERT_GT(w.inFlight(), 0);
    EmailWnd::open(accounts(1, 9));
    EXPECT_TRUE(ui().lastMessage().contains("The list was not changed")) << ui().lastMessage().toStdString();
    EXPECT_TRUE(waitUntil([&] { return w.inFlight() == 0 && !w.TCPSocket1->sending(); }, 60000));
    // The run under way finishes with its own list: one notice copy plus p5 and p6.
    ASSERT_TRUE(server.waitForMessages(3));
    EXPECT_FALSE(recipientsOf(server).contains("p9@home.test"));
    EXPECT_EQ(w.emailto->ListCount(), 0);
}

}  // namespace
