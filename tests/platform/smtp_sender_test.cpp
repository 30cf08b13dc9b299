// The mail sender against the real SMTP test server: what arrives, what each outcome reports,
// and that nothing goes out over a link that is not encrypted.
#include "platform/smtp_sender.h"
#include "support/https_test_server.h"
#include "support/smtp_test_server.h"
#include "support/wait.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

using platform::MailMessage;
using platform::SmtpSender;
using platform::SmtpSettings;

namespace {

// What the sender reported, in order.
struct Events {
    // One line per reported signal, in order. Tests compare the whole list, so an extra or a
    // missing signal fails them; finished is kept out of it as a flag to wait on.
    QStringList log;
    bool finished = false;
    int lastCode = 0;
    // Overwritten by serverError and error alike, so after a refusal followed by an error it holds
    // the error's text.
    QString lastText;

    // Call it before send(), or the first signals of a run may be missed. The lambdas keep this,
    // so the object must stay where it is afterwards.
    void watch(SmtpSender& s)
    {
        QObject::connect(&s, &SmtpSender::connectionEstablished, [this] { log << "connected"; });
        QObject::connect(&s, &SmtpSender::messageSent, [this](const MailMessage& m) { log << "sent " + m.subject; });
        QObject::connect(&s, &SmtpSender::serverError, [this](int code, const QString& text, const MailMessage& m) {
            // The code here is the server's SMTP reply, such as 535 or 550, while the error lines
            // below carry a curl result code.
            log << QStringLiteral("refused %1 %2").arg(code).arg(m.subject);
            lastCode = code;
            lastText = text;
        });
        QObject::connect(&s, &SmtpSender::error, [this](int code, const QString& text, int dropped) {
            log << QStringLiteral("error %1 dropped %2").arg(code).arg(dropped);
            lastCode = code;
            lastText = text;
        });
        QObject::connect(&s, &SmtpSender::mailSent, [this] { log << "all sent"; });
        QObject::connect(&s, &SmtpSender::finished, [this] { finished = true; });
    }
};

// Port 0 means the server's own port. The settings match the server in login and CA, so a test
// that wants a failure changes just the field it is about.
SmtpSettings settingsFor(const SmtpTestServer& server, int port = 0)
{
    SmtpSettings s;
    s.server = server.host();
    s.port = port ? port : server.port();
    s.userName = server.user();
    s.password = server.password();
    s.caFile = server.caFile();
    s.connectTimeoutMs = 10000;
    s.transferTimeoutMs = 30000;
    return s;
}

// Sender and recipient are fixed; the subject is what tells messages apart in the Events log.
MailMessage message(const QString& subject, const QString& body = QStringLiteral("Hello"))
{
    MailMessage m;
    m.from = QStringLiteral("office@school.test");
    m.to = {QStringLiteral("parent@home.test")};
    m.subject = subject;
    m.body = body;
    return m;
}

}  // namespace

TEST(SmtpSender, SendsOverStartTlsAndImplicitTlsWithCrlfLinesAndAttachments)
{
    for (auto mode : {SmtpTestServer::Mode::StartTls, SmtpTestServer::Mode::ImplicitTls}) {
        SmtpTestServer server(mode);
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        SmtpSender sender;
        Events events;
        events.watch(sender);
        SmtpSettings s = settingsFor(server);
        // Port 465 needs privileges a test has not: the test server's own port is named implicit.
        if (mode == SmtpTestServer::Mode::ImplicitTls)
            s.tls = SmtpSettings::Tls::Implicit;
        sender.setSettings(s);
        // The body mixes a lone CR, a lone LF, a CRLF and a line that starts with a dot. Each line
        // end must arrive as CRLF, so "Line one\r" becomes "Line one\r\n", and the dot must arrive
        // as a single dot although SMTP gives a leading dot a special meaning.
        MailMessage m = message(QStringLiteral("Balance ü"), QStringLiteral("Line one\rLine\ttwo\n.dot line\r\nend\r"));
        // A second recipient has to appear both in the envelope and in the To header, which are
        // checked separately below.
        m.to << QStringLiteral("other@home.test");
        m.attachments.push_back({QStringLiteral("list.txt"), QByteArray("ID\tName\n7\tAnn\n"), QStringLiteral("text/plain")});
        sender.append(m);
        sender.append(message(QStringLiteral("Second")));
        sender.send();
        ASSERT_TRUE(waitUntil([&] { return events.finished; }));
        // "connected" stands there once for two messages, and the messages go out in the order
        // they were appended.
        EXPECT_EQ(events.log, (QStringList{"connected", "sent Balance ü", "sent Second", "all sent"}));
        ASSERT_TRUE(server.waitForMessages(2));
        const ReceivedMail got = server.messages().first();
        EXPECT_EQ(got.from, "office@school.test");
        EXPECT_EQ(got.to, (QStringList{"parent@home.test", "other@home.test"}));
        // A header may hold only ASCII here, so the subject travels as a base64 encoded word that
        // names UTF-8 as its charset.
        EXPECT_TRUE(got.data.contains("Subject: =?UTF-8?B?" + QByteArray("Balance ü").toBase64() + "?="));
        EXPECT_TRUE(got.data.contains("To: parent@home.test, other@home.test"));
        EXPECT_EQ(got.textPart(), QByteArray("Line one\r\nLine\ttwo\r\n.dot line\r\nend\r\n"));
        EXPECT_TRUE(got.data.contains("filename=\"list.txt\""));
        // Unlike the body, the attachment keeps its bare LF line ends. Its 14 bytes make 20 base64
        // characters, short enough that no line wrap can split the text searched for.
        EXPECT_TRUE(got.data.contains(QByteArray("ID\tName\n7\tAnn\n").toBase64()));
        EXPECT_EQ(sender.queued(), 0);
    }
}

TEST(SmtpSender, RefusalsAndLinkFailuresAreReportedAndNothingGoesOutInClear)
{
    {
        SCOPED_TRACE("wrong password: the server's own refusal, the rest of the run dropped");
        SmtpTestServer server;
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        SmtpSender sender;
        Events events;
        events.watch(sender);
        SmtpSettings s = settingsFor(server);
        s.password = QStringLiteral("wrong-secret");
        sender.setSettings(s);
        sender.append(message(QStringLiteral("A")));
        sender.append(message(QStringLiteral("B")));
        sender.send();
        ASSERT_TRUE(waitUntil([&] { return events.finished; }));
        // A gets the server's refusal under its own name and B is the one counted as dropped: the
        // run stops rather than trying the same login again. "connected" is missing because the
        // login never succeeded.
        EXPECT_EQ(events.log, (QStringList{"refused 535 A",
                                           QStringLiteral("error %1 dropped 1").arg(CURLE_LOGIN_DENIED)}));
        // The reported text must not repeat the password.
        EXPECT_FALSE(events.lastText.contains("wrong-secret"));
        EXPECT_EQ(sender.queued(), 0);
        EXPECT_TRUE(server.messages().isEmpty());
    }
    {
        SCOPED_TRACE("refused recipients: each message refused, the run goes on");
        SmtpTestServer server(SmtpTestServer::Mode::RejectRecipients);
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        SmtpSender sender;
        Events events;
        events.watch(sender);
        sender.setSettings(settingsFor(server));
        sender.append(message(QStringLiteral("A")));
        sender.append(message(QStringLiteral("B")));
        sender.send();
        ASSERT_TRUE(waitUntil([&] { return events.finished; }));
        // A refused recipient concerns one message only, so B is still tried over the same
        // connection and no error line ends the run. "all sent" does not appear.
        EXPECT_EQ(events.log, (QStringList{"connected", "refused 550 A", "refused 550 B"}));
        EXPECT_TRUE(events.lastText.contains("mailbox unavailable")) << events.lastText.toStdString();
    }
    {
        SCOPED_TRACE("a server without STARTTLS gets neither the login nor the mail");
        SmtpTestServer server(SmtpTestServer::Mode::Plain);
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        SmtpSender sender;
        Events events;
        events.watch(sender);
        sender.setSettings(settingsFor(server));
        sender.append(message(QStringLiteral("A")));
        sender.send();
        ASSERT_TRUE(waitUntil([&] { return events.finished; }));
        // Here the dropped count includes A itself, because the link failed before the server
        // could refuse any message by name.
        EXPECT_EQ(events.log, (QStringList{QStringLiteral("error %1 dropped 1").arg(CURLE_USE_SSL_FAILED)}));
        EXPECT_TRUE(server.messages().isEmpty());
    }
    {
        SCOPED_TRACE("the port decides: outside 465 the sender asks for STARTTLS, which a TLS-only server cannot give");
        SmtpTestServer server(SmtpTestServer::Mode::ImplicitTls);
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        SmtpSender sender;
        Events events;
        events.watch(sender);
        SmtpSettings s = settingsFor(server);
        // The sender waits for a greeting in clear while the server waits for a TLS handshake, so
        // neither speaks first. The shorter limit keeps that wait brief.
        s.connectTimeoutMs = 3000;
        sender.setSettings(s);
        sender.append(message(QStringLiteral("A")));
        sender.send();
        ASSERT_TRUE(waitUntil([&] { return events.finished; }));
        ASSERT_EQ(events.log.size(), 1);
        // Just the kind of event is checked, not the code, so the test does not depend on how curl
        // names this failure.
        EXPECT_TRUE(events.log[0].startsWith("error")) << events.log[0].toStdString();
        EXPECT_TRUE(server.messages().isEmpty());
    }
    {
        SCOPED_TRACE("a certificate from another CA is refused");
        SmtpTestServer server;
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        SmtpSender sender;
        Events events;
        events.watch(sender);
        SmtpSettings s = settingsFor(server);
        // The server is unchanged; the sender is merely told to trust a CA that did not sign its
        // certificate.
        s.caFile = testPki().otherCaFile;
        sender.setSettings(s);
        sender.append(message(QStringLiteral("A")));
        sender.send();
        ASSERT_TRUE(waitUntil([&] { return events.finished; }));
        ASSERT_EQ(events.log.size(), 1);
        EXPECT_TRUE(events.log[0].startsWith("error")) << events.log[0].toStdString();
        EXPECT_TRUE(events.lastText.contains("certificate")) << events.lastText.toStdString();
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

TEST(SmtpSender, AServerThatNeverAnswersTimesOut)
{
    // An HTTPS test server serves here only as a port that never sends an SMTP greeting.
    HttpsTestServer silent(HttpsTestServer::Mode::Silent);
    ASSERT_TRUE(silent.started()) << silent.error().toStdString();
    SmtpSender sender;
    Events events;
    events.watch(sender);
    SmtpSettings s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = silent.port();
    // Both limits lie well under the 20000 ms wait below, so the sender has to give up by itself
    // before the test does.
    s.connectTimeoutMs = 1500;
    s.transferTimeoutMs = 4000;
    sender.setSettings(s);
    sender.append(message(QStringLiteral("A")));
    sender.send();
    // send() returns while the run is still under way; the outcome comes later through the
    // signals.
    EXPECT_TRUE(sender.sending());
    ASSERT_TRUE(waitUntil([&] { return events.finished; }, 20000));
    EXPECT_EQ(events.log, (QStringList{QStringLiteral("error %1 dropped 1").arg(CURLE_OPERATION_TIMEDOUT)}));
    EXPECT_FALSE(sender.sending());
}

TEST(SmtpSender, MessagesAppendedWhileSendingGoOutAndDestroyingStopsTheRun)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    SmtpSender sender;
    Events events;
    events.watch(sender);
    sender.setSettings(settingsFor(server));
    sender.append(message(QStringLiteral("A")));
    sender.send();
    sender.append(message(QStringLiteral("B")));
    sender.send();  // a run is under way: B goes with it or in the run after
    ASSERT_TRUE(server.waitForMessages(2));
    // finished is never reset, so it may come from A's run while B's is still going. Asking for
    // !sending() as well waits for the last run to end.
    ASSERT_TRUE(waitUntil([&] { return events.finished && !sender.sending(); }));
    // The log is searched rather than compared whole, because one run or two would give different
    // "connected" and "all sent" lines.
    EXPECT_TRUE(events.log.contains("sent A"));
    EXPECT_TRUE(events.log.contains("sent B"));

    HttpsTestServer silent(HttpsTestServer::Mode::Silent);
    ASSERT_TRUE(silent.started());
    auto doomed = std::make_unique<SmtpSender>();
    SmtpSettings s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = silent.port();
    doomed->setSettings(s);
    doomed->append(message(QStringLiteral("C")));
    // No time limits are set here and the server stays silent, so the run is still waiting when
    // the sender is destroyed.
    doomed->send();
    doomed.reset();  // returns at once, nothing arrives afterwards
    // Lets through whatever the stopped run may have queued; an event that reached the destroyed
    // sender would show up here.
    QCoreApplication::processEvents();
}
