// The e-mail transfer object against the real SMTP test server on 127.0.0.1.
#include "mail/upload_curl.h"
#include "settings/prefs_rules.h"
#include "support/smtp_test_server.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString logPath(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("email.log"));
}

// The server text and password are parameters so that a test can vary the address or refuse the
// login, while sender, recipient and user name stay the same.
OutgoingEmail message(const SmtpTestServer& server, const QString& serverText, const QString& password)
{
    return PrefsRules::testEmail(QStringLiteral("office@school.test"), QStringLiteral("parent@home.test"), server.user(),
                                 serverText, password);
}

// Returns the transfer's result code, 0 for success and otherwise libcurl's error number. An empty
// caFile leaves the test server's certificate unknown, which the failure test relies on.
int send(UploadCURL& transfer, const OutgoingEmail& email, const QString& caFile)
{
    transfer.SetupEmail(email);
    transfer.OptionCAInfo = caFile;
    transfer.OptionConnectionTimeout = 20;
    return transfer.Perform();
}

// The decoded body of a single-part message.
QByteArray bodyOf(const QByteArray& data)
{
    // The headers end at the first empty line; adding 4 skips its two CR LF pairs. The message
    // must contain that line and carry its body in base64.
    const qsizetype gap = data.indexOf("\r\n\r\n");
    return QByteArray::fromBase64(data.mid(gap + 4));
}

}  // namespace

TEST(MailTransfer, SendsOverStartTlsAndImplicitTlsWithAnEmptyPrivateLog)
{
    for (auto mode : {SmtpTestServer::Mode::StartTls, SmtpTestServer::Mode::ImplicitTls}) {
        SmtpTestServer server(mode);
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        const QString scheme = mode == SmtpTestServer::Mode::ImplicitTls ? QStringLiteral("smtps://") : QString();
        QTemporaryDir dir;
        // Old text is put into the log first, so the size of 0 checked at the end shows that the
        // transfer emptied the file as well as adding nothing to it.
        QFile stale(logPath(dir));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("an older transfer\n");
        stale.close();
        UploadCURL transfer(logPath(dir));
        const OutgoingEmail email = message(server, scheme + server.host() + QLatin1Char(':') + QString::number(server.port()),
                                            server.password());
        ASSERT_EQ(send(transfer, email, server.caFile()), 0) << transfer.LasterrorText().toStdString();
        // Waits for the server to have the message before first() is called, which needs a list
        // that is not empty.
        ASSERT_TRUE(server.waitForMessages(1));
        const ReceivedMail m = server.messages().first();
        EXPECT_EQ(m.from, QStringLiteral("office@school.test"));
        EXPECT_EQ(m.to, QStringList{QStringLiteral("parent@home.test")});
        EXPECT_TRUE(m.data.contains("From: \"Admin\" <office@school.test>")) << m.data.constData();
        EXPECT_TRUE(m.data.contains("To: \"Test Email\" <parent@home.test>"));
        EXPECT_TRUE(m.data.contains("Subject: Test Email"));
        EXPECT_TRUE(m.data.contains("charset=UTF-8"));
        EXPECT_EQ(bodyOf(m.data), QByteArray("If you received this email the test worked. Congratulations."));
        EXPECT_EQ(QFileInfo(logPath(dir)).size(), 0);
        // The log may hold mail details, so neither the group nor other users may read it.
        EXPECT_EQ(QFileInfo(logPath(dir)).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    }
}

TEST(MailTransfer, FailuresReturnTheirCodeAndSendNothing)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    const QString address = server.host() + QLatin1Char(':') + QString::number(server.port());
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QString password;
        QString caFile;
        QString subject;
        // These are libcurl's codes: 67 is a denied login, 60 a certificate that could not be
        // verified and 43 a bad argument.
        int code;
    };
    const Case cases[] = {
        {"refused login", QStringLiteral("wrong"), server.caFile(), QString(), 67},
        // The test certificate is not among the system's trusted ones: never sent unverified.
        {"unverified server", server.password(), QString(), QString(), 60},
        // A line break in the subject would write a header line of its own.
        {"header injection", server.password(), server.caFile(), QStringLiteral("Hi\r\nBcc: all@home.test"), 43},
    };
    for (const Case& c : cases) {
        UploadCURL transfer(logPath(dir));
        OutgoingEmail email = message(server, address, c.password);
        // An empty subject in the case keeps the one testEmail set.
        if (!c.subject.isEmpty())
            email.Subject = c.subject;
        EXPECT_EQ(send(transfer, email, c.caFile), c.code) << c.what;
        // The error text is shown to users, so it must not contain the server's real password in
        // any case, including those that logged in with it.
        EXPECT_FALSE(transfer.LasterrorText().contains(server.password())) << c.what;
    }
    // All three cases share this server, so one look after the loop covers them all.
    EXPECT_TRUE(server.messages().isEmpty());

    // A server that offers no TLS at all is refused rather than sent the login in clear.
    SmtpTestServer plain(SmtpTestServer::Mode::Plain);
    ASSERT_TRUE(plain.started()) << plain.error().toStdString();
    UploadCURL transfer(logPath(dir));
    // Code 64 means the required TLS level could not be reached. The password "x" is never judged,
    // because the transfer stops before the login.
    EXPECT_EQ(send(transfer, message(plain, plain.host() + QLatin1Char(':') + QString::number(plain.port()), QStringLiteral("x")),
                   server.caFile()),
              64);
    EXPECT_TRUE(plain.messages().isEmpty());
}

TEST(MailTransfer, VerboseLogHoldsTheDialogueButNeitherLoginNorMessage)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    QTemporaryDir dir;
    UploadCURL transfer(logPath(dir));
    transfer.OptionVerbose = true;
    int failures = 0;
    // Counts the debug texts that could not be logged. The same counter serves both transfers, so
    // it must still be 0 when the second one starts.
    transfer.onLogFailure = [&failures] { ++failures; };
    const QString address = server.host() + QLatin1Char(':') + QString::number(server.port());
    ASSERT_EQ(send(transfer, message(server, address, server.password()), server.caFile()), 0);
    // The transfer is still alive and its log stream may hold text in memory; without the flush
    // the second file handle could read an incomplete log.
    transfer.t->flush();
    QFile log(logPath(dir));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("AUTH [login hidden]")) << text.constData();
    EXPECT_TRUE(text.contains("RCPT TO:<parent@home.test>"));
    // Looks for the password as it is, the password and user name each in base64, and both joined
    // by NUL bytes. The length 1 is needed because QByteArray would otherwise stop at the NUL and
    // add nothing.
    for (const QByteArray& secret : {server.password().toUtf8(), server.password().toUtf8().toBase64(),
                                     server.user().toUtf8().toBase64(),
                                     QByteArray("\0", 1) + server.user().toUtf8() + QByteArray("\0", 1) + server.password().toUtf8()})
        EXPECT_FALSE(text.contains(secret)) << secret.constData();
    // The first 20 base64 characters encode exactly the 15 bytes "If you received". The rest is
    // cut off because the real body continues after "email", so its encoding differs from there
    // on.
    EXPECT_FALSE(text.contains(QByteArray("If you received this email").toBase64().left(20)));
    EXPECT_EQ(failures, 0);

    // A log that could not be opened reports each debug text instead.
    UploadCURL unlogged(dir.filePath(QStringLiteral("missing/email.log")));
    // The folder "missing" does not exist, so there is no log stream. The mail must go out all the
    // same, as the 0 returned below shows.
    EXPECT_FALSE(unlogged.t);
    unlogged.OptionVerbose = true;
    unlogged.onLogFailure = [&failures] { ++failures; };
    ASSERT_EQ(send(unlogged, message(server, address, server.password()), server.caFile()), 0);
    EXPECT_GT(failures, 3);
}

TEST(MailTransfer, ServerTextBecomesATlsAddress)
{
    // Without scheme or port the result is smtps on 465. Port 587 alone selects smtp, a given
    // scheme supplies its own default port, an explicit port is kept, and spaces around the text
    // are dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"mail.school.test", "smtps://mail.school.test:465"},
        {"mail.school.test:465", "smtps://mail.school.test:465"},
        {"mail.school.test:587", "smtp://mail.school.test:587"},
        {"smtp://mail.school.test", "smtp://mail.school.test:587"},
        {"smtps://mail.school.test:2465", "smtps://mail.school.test:2465"},
        {" smtp.gmail.com ", "smtps://smtp.gmail.com:465"},
    };
    for (const auto& [server, address] : cases)
        EXPECT_EQ(CurlTransfer::smtpAddress(QLatin1String(server)), QLatin1String(address)) << server;
}
