// The letter run of the wizard and the single-account window against the real SMTP test server.
#include "email_fixture.h"

#include "email/single_email_window.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Drives the e-mail windows through whole runs and checks what the SMTP test server received, what
// the window shows and what is in email.log. A typical test starts the server, points the program
// at it with useServer, stores a letter and accounts, hands a list to EmailWizard::ListEmail,
// chooses the letter and sends. A row leaves the list once it is sent or skipped, and new log
// lines go on top, so expected logs read backwards. SendEmail_Action returns while the run is
// still going, so tests that call it directly wait for runEnded before checking the outcome.
class LetterSendTest : public EmailFixture {
protected:
    EmailWizard& wizard(const QVector<QStringList>& list, const QString& subject)
    {
        EmailWizard& w = EmailWizard::ListEmail("Students", list);
        choose(w, subject);
        return w;
    }
};

// The decoded parts of a received message whose content type contains the text.
QByteArray partOf(const QByteArray& data, const QByteArray& type)
{
    // The first match wins, so the type may need more than its name: "text/plain; charset" finds
    // the letter, "text/plain; name" a text attachment.
    const qsizetype at = data.indexOf("Content-Type: " + type);
    if (at < 0)
        return {};
    // The part's headers end at an empty line; the 4 skips its two line ends.
    const qsizetype start = data.indexOf("\r\n\r\n", at) + 4;
    // The body runs up to the next boundary line, which starts with two hyphens.
    const qsizetype end = data.indexOf("\r\n--", start);
    // The default decoding skips characters outside the base64 alphabet, so the line breaks within
    // the body do no harm.
    return QByteArray::fromBase64(data.mid(start, end - start));
}

TEST_F(LetterSendTest, AThreeRowRunStopsAtTheFailingRowAndGoesOnWhenMended)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    useServer(server);
    addLetter("Café news", "Dear <First>,\r\rnote: <Note>\r<b>Bye</b>");
    // The note holds an ampersand, angle brackets and a replacement-like $1, to follow one awkward
    // value through to both bodies.
    addStudent(1, "Adams", "Bo", {{"Note", "Smith & <Sons> $1"}});
    addStudent(2, "Baker", "Cy");
    addStudent(3, "Cole", "Di");
    // The second address is one the server refuses. The third carries a leading space and a
    // trailing return, which must be gone on the wire but stay in the list as given.
    EmailWizard& w = wizard({listRow("1", "Adams", "Bo", "bo@home.test"), listRow("2", "Baker", "Cy", "refused@home.test"),
                             listRow("3", "Cole", "Di", " di@home.test\r")},
                            "Café news");
    // None of this text may reach a recipient: the run takes the letter from the database, not
    // from the edit box.
    w.Letter->setPlainText("unsaved edits");
    sendAll(w);

    ASSERT_TRUE(server.waitForMessages(1));
    // The reason in the transfer library's words, then its code.
    static const QRegularExpression failed(QStringLiteral("^Email failed to send: [A-Za-z][^()]+ \\(error [1-9][0-9]*\\)\\.$"));
    EXPECT_TRUE(failed.match(ui().lastMessage()).hasMatch()) << ui().lastMessage().toStdString();
    // The sent row is gone, and the refused one stays on top with the untouched row behind it, so
    // a second run starts exactly where this one stopped.
    EXPECT_EQ(w.recipients(), (QVector<QStringList>{{"2", "Cy Baker", "refused@home.test"},
                                                    {"3", "Di Cole", " di@home.test\r"}}));
    EXPECT_EQ(w.logText(), "Sent to: bo@home.test\r");
    EXPECT_EQ(w.toSend->text(), "2");
    // The bar stays up after a failure, since the run is interrupted and not finished; it goes
    // away when the rest has been sent.
    EXPECT_TRUE(w.ProgressBar1->isVisibleTo(&w));

    const ReceivedMail first = server.messages().first();
    EXPECT_EQ(first.to, QStringList{"bo@home.test"});
    EXPECT_EQ(first.from, "office@lincoln.test");
    // The é is not ASCII, so the subject has to travel as a base64 encoded word in UTF-8.
    EXPECT_TRUE(first.data.contains("Subject: =?UTF-8?B?" + QByteArray("Café news").toBase64() + "?=\r\n"));
    EXPECT_TRUE(first.data.contains("X-Mailer: Norvex Cantora Email\r\n"));
    EXPECT_TRUE(first.data.contains("Content-Type: multipart/alternative"));
    EXPECT_FALSE(first.data.contains("multipart/mixed")) << "no attachment";
    // In the plain body single returns have become CRLF and the bold tags are gone, while the
    // value keeps its raw characters. The HTML body below has the same value escaped.
    EXPECT_EQ(partOf(first.data, "text/plain"), "Dear Bo,\r\n\r\nnote: Smith & <Sons> $1\r\nBye");
    EXPECT_EQ(partOf(first.data, "text/html"),
              "<!DOCTYPE html><html><body style=font-family:arial;font-size:14px;width:610px;><p>Dear Bo,</p><p>"
              "note: Smith &amp; &lt;Sons&gt; $1<br><b>Bye</b></p></html>");

    // The log holds the transfer's lines, never the login or the letter, and only its owner reads it.
    QFile log(programFile("email.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logText = log.readAll();
    EXPECT_TRUE(logText.contains("RCPT TO:<refused@home.test>")) << logText.constData();
    EXPECT_FALSE(logText.contains(server.password().toUtf8()));
    EXPECT_FALSE(logText.contains(QByteArray(server.user().toUtf8() + '\0' + server.password().toUtf8()).toBase64()));
    EXPECT_FALSE(logText.contains("Dear"));
    // Neither the group nor others may have the read bit; the mask leaves just those two bits, so
    // 0 means both are off.
    EXPECT_EQ(QFileInfo(log).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    // The address corrected in place; the run goes on from the top row.
    w.EmailTo->SetCell(0, 2, "cy@home.test");
    sendAll(w);
    // The server counts over both runs: one message from the first and two from this one.
    ASSERT_TRUE(server.waitForMessages(3));
    EXPECT_EQ(ui().lastMessage(), "All emails should have been sent!");
    EXPECT_EQ(w.EmailTo->ListCount(), 0);
    EXPECT_EQ(w.toSend->text(), "0");
    EXPECT_EQ(w.Sent->text(), "3");
    EXPECT_FALSE(w.ProgressBar1->isVisibleTo(&w));
    // The address is logged as listed, so its own return plus the line's return leave an empty
    // line after Di's entry.
    EXPECT_EQ(w.logText(), "Sent to:  di@home.test\r\rSent to: cy@home.test\rSent to: bo@home.test\r");
    EXPECT_EQ(server.messages().at(2).to, QStringList{"di@home.test"});
    EXPECT_EQ(students(2, "Email"), "") << "the edited address changes no account";
    // The box now shows the merged text of the last letter, tags included, in place of the unsaved
    // edits. Di has no note, so the marker leaves nothing.
    EXPECT_EQ(w.Letter->toPlainText(), "Dear Di,\n\nnote: \n<b>Bye</b>") << "the last letter composed";
}

TEST_F(LetterSendTest, RunsStopBeforeSendingOnABadAddressTemplateOrAttachment)
{
    addLetter("News", "Hi <First>");
    addStudent(1, "Adams", "Bo");
    // Refused by the address check before any transfer; the row stays in the list so that it can
    // be corrected.
    EmailWizard& w = wizard({listRow("1", "Adams", "Bo", "b@x.co")}, "News");
    sendAll(w);
    EXPECT_EQ(w.logText(), "Invalid Email...b@x.co\r");
    EXPECT_EQ(w.EmailTo->ListCount(), 1);

    w.EmailTo->SetCell(0, 2, "bo@home.test");
    // The letter is looked up by its subject, so a subject with no stored letter ends the run
    // before anything is sent.
    w.Subject->setText("Nothing stored");
    sendAll(w);
    // Only the start is compared, because the earlier invalid-address line is still in the log
    // below it.
    EXPECT_TRUE(w.logText().startsWith("Could not read letter from database. Process aborted.\r"));

    choose(w, "News");
    w.EFAttachment->setText(programFile("missing.pdf"));
    sendAll(w);
    EXPECT_TRUE(ui().lastMessage().contains("missing.pdf")) << ui().lastMessage().toStdString();
    EXPECT_EQ(w.EmailTo->ListCount(), 1);
    // The attachment is read ahead of the first transfer, so a missing file costs no half-finished
    // run.
    EXPECT_FALSE(QFileInfo::exists(programFile("email.log"))) << "no transfer was started";

    // An empty list only hides Save.
    w.EmailTo->DeleteAllRows();
    w.Save->show();
    // Remembered to prove that sending an empty list shows no message at all.
    const int shown = ui().messages.size();
    sendAll(w);
    EXPECT_FALSE(w.Save->isVisibleTo(&w));
    EXPECT_EQ(ui().messages.size(), shown);
}

TEST_F(LetterSendTest, EveryLetterCarriesTheAttachmentAsAnAttachmentOfItsOwnType)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    useServer(server);
    addLetter("Menu", "See the menu, <First>.");
    addFamily(40, "Baker", "0:", {{"First", "The"}});
    addFamily(41, "Cole", "0:", {{"First", "Di"}});
    QFile menu(programFile("menu.txt"));
    ASSERT_TRUE(menu.open(QIODevice::WriteOnly));
    menu.write("Monday: soup\n");
    menu.close();
    // Two families but three letters: the pair joined by *|* is listed as two recipients.
    EmailWizard& w = EmailWizard::ListEmail("Families", {familyRow("40", "Baker", "The", "mum@h.test*|*dad@w.test"),
                                                         familyRow("41", "Cole", "Di", "di@h.test")});
    choose(w, "Menu");
    // Queues the answer for the file dialog that BrowseAttachment_Action asks for next.
    ui().fileAnswers.push_back(programFile("menu.txt"));
    w.BrowseAttachment_Action();
    EXPECT_EQ(w.EFAttachment->text(), programFile("menu.txt"));
    sendAll(w);
    ASSERT_TRUE(server.waitForMessages(3));
    EXPECT_EQ(ui().lastMessage(), "All emails should have been sent!");
    for (const ReceivedMail& m : server.messages()) {
        EXPECT_TRUE(m.data.contains("Content-Type: multipart/mixed"));
        EXPECT_TRUE(m.data.contains("Content-Type: text/plain; name=\"menu.txt\""));
        EXPECT_TRUE(m.data.contains("Content-Disposition: attachment; filename=\"menu.txt\""));
        // With a Content-ID a mail program could treat the file as part of the HTML body instead
        // of a separate attachment.
        EXPECT_FALSE(m.data.contains("Content-ID"));
    }
    // The second message is checked on purpose: the attachment must still be complete after the
    // first letter has used it.
    EXPECT_EQ(partOf(server.messages().at(1).data, "text/plain; name"), "Monday: soup\n");
    EXPECT_EQ(partOf(server.messages().at(2).data, "text/plain; charset"), "See the menu, Di.");
}

TEST_F(LetterSendTest, ARowRemovedDuringATransferNeverTakesAnotherRowWithIt)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    useServer(server);
    addLetter("News", "Hi <First>");
    for (int id = 1; id <= 3; ++id)
        addStudent(id, QStringLiteral("L%1").arg(id), QStringLiteral("F%1").arg(id));
    EmailWizard& w = wizard({listRow("1", "L1", "F1", "one@home.test"), listRow("2", "L2", "F2", "two@home.test"),
                             listRow("3", "L3", "F3", "three@home.test")},
                            "News");
    int ended = 0;
    QObject::connect(&w, &EmailWizard::runEnded, [&] { ++ended; });
    // Returns with the first transfer still under way, which gives the test its chance to change
    // the list in between.
    w.SendEmail_Action();
    ASSERT_TRUE(w.sending());
    // The user takes the row in transfer away while its letter goes out.
    w.EmailTo->SetListIndex(0);
    w.SendQTY_Action();
    ASSERT_TRUE(waitUntil([&] { return ended > 0; }, 60000));
    ASSERT_TRUE(server.waitForMessages(3));
    QStringList to;
    for (const ReceivedMail& m : server.messages())
        to << m.to;
    // The removed row still gets its letter, as the transfer had started, and the two others
    // follow in order.
    EXPECT_EQ(to, (QStringList{"one@home.test", "two@home.test", "three@home.test"}));
    EXPECT_EQ(w.EmailTo->ListCount(), 0);
}

TEST_F(LetterSendTest, AGoneAccountGetsNoLetterAndTheRunSaysWhy)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    useServer(server);
    addLetter("Balance", "Dear <First> <Last>, account <ID>, PIN <PIN>, balance <Balance>");
    addStudent(1, "Adams", "Bo", {{"Pin", "4321"}, {"Balance", 17.25}});
    addStudent(2, "Baker", "Cy");
    addStudent(3, "Cole", "Di", {{"Pin", "1111"}, {"Balance", 2}});
    EmailWizard& w = wizard({listRow("1", "Adams", "Bo", "bo@home.test"), listRow("2", "Baker", "Cy", "cy@home.test"),
                             listRow("3", "Cole", "Di", "di@home.test")},
                            "Balance");
    // Deleted at another station after the list was made.
    exec("DELETE FROM Students WHERE ID = 2");
    sendAll(w);
    ASSERT_TRUE(server.waitForMessages(2));
    QStringList to;
    for (const ReceivedMail& m : server.messages())
        to << m.to;
    EXPECT_EQ(to, (QStringList{"bo@home.test", "di@home.test"}));
    // This letter comes right after the missing account. Name, PIN and balance must be Di's own,
    // with nothing left over from Bo's 4321 and 17.25; the stored 2 shows as 2.00.
    EXPECT_EQ(partOf(server.messages().at(1).data, "text/plain"), "Dear Di Cole, account 3, PIN 1111, balance 2.00");
    EXPECT_EQ(w.logText(), "Sent to: di@home.test\r"
                           "Not sent to: cy@home.test (account 2 is no longer in the data file)\r"
                           "Sent to: bo@home.test\r");
    // With accounts missing, the closing message gives the number sent and names those left out,
    // instead of claiming that everything went out.
    EXPECT_EQ(ui().lastMessage(),
              "E-mails sent: 2. Not sent:\rCy Baker <cy@home.test>: account 2 is no longer in the data file");
    EXPECT_EQ(w.EmailTo->ListCount(), 0);

    // Only gone families left: nothing is mailed, and the user is told so.
    EmailWizard& f = EmailWizard::ListEmail("Families", {familyRow("40", "Gone", "Fam", "fam@home.test")});
    sendAll(f);
    EXPECT_TRUE(ui().lastMessage().startsWith("No e-mail was sent")) << ui().lastMessage().toStdString();
    EXPECT_TRUE(f.logText().startsWith("Not sent to: fam@home.test (family 40 is no longer in the data file)\r"));
    EXPECT_EQ(server.messages().size(), 2);
}

TEST_F(LetterSendTest, AListHandedOverDuringARunIsRefusedAndTheRunMailsItsOwnList)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    useServer(server);
    addLetter("News", "Hi <First>");
    for (int id = 1; id <= 3; ++id)
        addStudent(id, QStringLiteral("L%1").arg(id), QStringLiteral("F%1").arg(id));
    EmailWizard& w = wizard({listRow("1", "L1", "F1", "one@home.test"), listRow("2", "L2", "F2", "two@home.test")}, "News");
    int ended = 0;
    QObject::connect(&w, &EmailWizard::runEnded, [&] { ++ended; });
    w.SendEmail_Action();
    ASSERT_TRUE(w.runGoing());
    // The list wizard hands over another list, and a record window adds a recipient.
    EmailWizard& again = EmailWizard::ListEmail("Students", {listRow("3", "L3", "F3", "three@home.test")});
    EXPECT_EQ(&again, &w);
    EXPECT_TRUE(ui().lastMessage().contains("The list was not changed")) << ui().lastMessage().toStdString();
    EmailWizard::FromRecord(true, "Students", {{"3", "F3 L3", "three@home.test"}}, "News");
    // The run may have sent a row by now, so waiting and sent rows are added up: the sum stays 2
    // however far it has got, and would be 3 had either newcomer slipped in.
    EXPECT_EQ(w.EmailTo->ListCount() + w.Sent->text().toInt(), 2);
    ASSERT_TRUE(waitUntil([&] { return ended > 0; }, 60000));
    ASSERT_TRUE(server.waitForMessages(2));
    QStringList to;
    for (const ReceivedMail& m : server.messages())
        to << m.to;
    EXPECT_EQ(to, (QStringList{"one@home.test", "two@home.test"}));

    // Once the run has ended, a list handed over is taken up whole.
    EmailWizard& taken = EmailWizard::ListEmail("Families", {familyRow("40", "Baker", "The", "mum@h.test")});
    EXPECT_EQ(&taken, &w);
    EXPECT_EQ(w.SearchType->text(), "Families");
    EXPECT_EQ(w.recipients(), (QVector<QStringList>{{"40", "The Baker", "mum@h.test"}}));
}

TEST_F(LetterSendTest, TheSingleAccountWindowMailsEachAddressOnce)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    useServer(server);
    a().EmailMsg1 = "Please pay.";
    a().EmailMsg2 = "School is closed.";
    // The window gets the account through this callback. The balance is left empty to see how the
    // message copes with it.
    SingleEmailWnd& w = SingleEmailWnd::open("ann@home.test,bob@work.test", [] {
        return SingleEmailWnd::AccountShown{"5", "Ann", "Zed", ""};
    });
    EXPECT_EQ(w.EmailAddress->text(), "ann@home.test,bob@work.test");
    EXPECT_EQ(w.MessagePopup->count(), 4);
    w.MessagePopup->setCurrentIndex(2);
    w.MessagePopup_Change();
    // This choice puts the account lines above the first message; an empty balance leaves its
    // label with nothing behind it.
    EXPECT_EQ(w.Message->toPlainText(), "Account ID: 5\nAccount Name: Ann Zed\nCurrent Balance: \n\nPlease pay.");
    w.MessagePopup->setCurrentIndex(3);
    w.MessagePopup_Change();
    // The next choice replaces the whole text, account lines included, and does not add to it.
    EXPECT_EQ(w.Message->toPlainText(), "School is closed.");
    w.Subject->setText("Closed");
    // A QPointer turns null when its object is deleted, so it can be asked about the window after
    // w itself may no longer be used.
    QPointer<SingleEmailWnd> window(&w);
    // Starts at -1, meaning no answer yet; the wait ends on 0 or above, and 0 is success.
    int result = -1;
    QObject::connect(&w, &SingleEmailWnd::sendFinished, [&](int r) { result = r; });
    w.Send_Action();
    ASSERT_TRUE(waitUntil([&] { return result >= 0; }, 60000));
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(server.waitForMessages(1));
    const ReceivedMail m = server.messages().first();
    // One message with two envelope recipients, not one message for each address as in the letter
    // run.
    EXPECT_EQ(m.to, (QStringList{"ann@home.test", "bob@work.test"}));
    EXPECT_TRUE(m.data.contains("To: \"Parent\" <ann@home.test>, \"Parent\" <bob@work.test>"));
    EXPECT_TRUE(m.data.contains("From: \"Admin\" <office@lincoln.test>"));
    offscreen::settle();
    EXPECT_TRUE(window.isNull()) << "a message that went out closes the window";
    // QFileInfo gives size 0 for an empty file and for one that doesn't exist, so either state
    // passes.
    EXPECT_EQ(QFileInfo(programFile("email.log")).size(), 0);
}

// An e-mail text with a trailing comma lists a recipient row with no address: that row is skipped
// and named in the log, and the run goes on to the end.
TEST_F(LetterSendTest, ARowWithNoAddressIsSkippedAndNamedAndTheRunGoesOn)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    useServer(server);
    addLetter("News", "Hi <First>");
    addStudent(1, "Adams", "Bo");
    addStudent(2, "Baker", "Cy");
    EmailWizard& w = EmailWizard::ListEmail(
        "Students", {listRow("1", "Adams", "Bo", "bo@home.test,"), listRow("2", "Baker", "Cy", "cy@home.test")});
    choose(w, "News");
    // The trailing comma makes a second row for Bo with an empty address: two rows from the first
    // record and one from the second.
    ASSERT_EQ(w.EmailTo->ListCount(), 3);
    sendAll(w);
    ASSERT_TRUE(server.waitForMessages(2));
    EXPECT_EQ(server.messages().at(0).to, QStringList{"bo@home.test"});
    EXPECT_EQ(server.messages().at(1).to, QStringList{"cy@home.test"});
    EXPECT_EQ(w.logText(), "Sent to: cy@home.test\r"
                           "Not sent to: 1 Bo Adams (no e-mail address)\r"
                           "Sent to: bo@home.test\r");
    // A row without an address doesn't change the closing message; only the log tells of it,
    // unlike a missing account, which the message names.
    EXPECT_EQ(ui().lastMessage(), "All emails should have been sent!");
    EXPECT_EQ(w.EmailTo->ListCount(), 0);
    EXPECT_FALSE(w.ProgressBar1->isVisibleTo(&w));

    // Only rows with no address: nothing is mailed, the user is told why, and no bar is left.
    EmailWizard& none = EmailWizard::ListEmail("Students", {listRow("2", "Baker", "Cy", " ,")});
    choose(none, "News");
    sendAll(none);
    EXPECT_TRUE(ui().lastMessage().startsWith("No e-mail was sent: the recipients left have no e-mail address"))
        << ui().lastMessage().toStdString();
    EXPECT_TRUE(none.logText().startsWith("Not sent to: 2 Cy Baker (no e-mail address)\r"
                                          "Not sent to: 2 Cy Baker (no e-mail address)\r"))
        << none.logText().toStdString();
    EXPECT_FALSE(none.ProgressBar1->isVisibleTo(&none));
    // Still the two messages from the first run, so this one sent nothing.
    EXPECT_EQ(server.messages().size(), 2);
}

}  // namespace
