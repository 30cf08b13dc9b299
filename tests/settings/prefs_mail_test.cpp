// The "Send Test" button against the real SMTP test server on 127.0.0.1.
#include "prefs_fixture.h"

#include "support/smtp_test_server.h"

#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

namespace {

using PrefsMail = PrefsFixture;

TEST_F(PrefsMail, SendTestUsesTheFieldsOnScreenAndReportsTheOutcome)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    a().station().MailCAFile = server.caFile();
    setPref(350, "stored.example.test");
    PrefsWnd& w = open();
    w.PrefsPanel->setCurrentIndex(5);
    w.field("smtpserver")->setText(server.host() + ":" + QString::number(server.port()));
    EXPECT_EQ(a().smptServer, w.field("smtpserver")->text());  // every keystroke reaches App
    w.field("UserName")->setText(server.user());
    w.field("Password")->setText(server.password());
    w.field("ReturnAddress")->setText("office@school.test");
    w.field("TestAddrs")->setText("head@school.test");
    w.field("Port")->setText("25");  // neither port nor switch reaches the test

    w.button("Send")->click();
    ASSERT_TRUE(w.sending());
    EXPECT_FALSE(w.button("Send")->isEnabled());
    EXPECT_FALSE(closeWindow(w)) << "the window stays while the transfer runs";
    // The transfer may end while the refused close settles, so its own message can come after.
    EXPECT_TRUE(ui().shown("still being sent"));
    ASSERT_TRUE(w.waitForSend());
    EXPECT_EQ(ui().lastMessage(), "Test emailwas sent. Please check your inbox in a few minutes.");
    EXPECT_TRUE(w.button("Send")->isEnabled());
    ASSERT_TRUE(server.waitForMessages(1));
    EXPECT_EQ(server.messages().first().to, QStringList{"head@school.test"});
    EXPECT_TRUE(server.messages().first().data.contains("From: \"Admin\" <office@school.test>"));
    EXPECT_TRUE(QFileInfo::exists(programFile("email.log")));
    EXPECT_EQ(QFileInfo(programFile("email.log")).size(), 0);
    EXPECT_FALSE(w.ProgressBar1->isVisible());
    EXPECT_EQ(pref(350), "stored.example.test");  // nothing is stored by a test

    w.field("Password")->setText("wrong");
    w.button("Send")->click();
    ASSERT_TRUE(w.waitForSend());
    EXPECT_EQ(ui().lastMessage(), "Email failed to send: Login denied (error 67).");
    EXPECT_FALSE(ui().messages.join("\n").contains("wrong"));
    EXPECT_EQ(server.messages().size(), 1);
    ASSERT_TRUE(closeWindow(w));
    EXPECT_EQ(pref(350), server.host() + ":" + QString::number(server.port()));
    EXPECT_EQ(pref(363), "25");
}

}  // namespace
