// The SMTP test server itself, spoken to by libcurl the way the program's senders speak: if this
// fails, every mail test after it would fail for the wrong reason.
#include "support/smtp_test_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Sends one small mail through libcurl and checks what the test server kept, with TLS begun by
// STARTTLS and from the first byte, then checks the curl codes for a wrong login and a refused
// recipient. send() runs a whole transfer and returns its result; during it curl calls readSource,
// which hands out the message piece by piece and records its position in Source.
struct Source {
    QByteArray data;
    qsizetype at = 0;
};

// Copies no more than the buffer holds or the message has left, and returns 0 at the end, which
// tells curl the mail is complete. With a large enough buffer the 79 bytes sent below go in one
// call, and the next call returns 0.
size_t readSource(char* buffer, size_t size, size_t count, void* user)
{
    auto* s = static_cast<Source*>(user);
    const size_t n = std::min(size * count, static_cast<size_t>(s->data.size() - s->at));
    std::memcpy(buffer, s->data.constData() + s->at, n);
    s->at += static_cast<qsizetype>(n);
    return n;
}

CURLcode send(const SmtpTestServer& server, const QString& scheme, const QString& password)
{
    CURL* curl = curl_easy_init();
    const QByteArray url = (scheme + QStringLiteral("://127.0.0.1:") + QString::number(server.port())).toUtf8();
    const QByteArray user = server.user().toUtf8(), pass = password.toUtf8(), ca = server.caFile().toUtf8();
    Source source{"From: <office@school.test>\r\nTo: <parent@home.test>\r\nSubject: Balance\r\n\r\nHello\r\n"};
    curl_slist* rcpt = curl_slist_append(nullptr, "<parent@home.test>");
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Makes curl fail instead of carrying on in clear when the server offers no STARTTLS. The cast
    // is needed because curl reads this variadic argument as a long.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, pass.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, "<office@school.test>");
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readSource);
    // curl keeps only the pointer, so source has to live until curl_easy_perform returns.
    curl_easy_setopt(curl, CURLOPT_READDATA, &source);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    const CURLcode rc = curl_easy_perform(curl);
    // curl does not copy the recipient list, so it may be freed only after the transfer.
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    return rc;
}

}  // namespace

TEST(SmtpTestServer, AcceptsMailOverStartTlsAndImplicitTlsWithTheLogin)
{
    for (auto [mode, scheme] : {std::pair{SmtpTestServer::Mode::StartTls, QStringLiteral("smtp")},
                                std::pair{SmtpTestServer::Mode::ImplicitTls, QStringLiteral("smtps")}}) {
        SmtpTestServer server(mode);
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        ASSERT_EQ(send(server, scheme, server.password()), CURLE_OK) << scheme.toStdString();
        ASSERT_TRUE(server.waitForMessages(1));
        const ReceivedMail m = server.messages().first();
        EXPECT_EQ(m.from, QStringLiteral("office@school.test"));
        EXPECT_EQ(m.to, QStringList{QStringLiteral("parent@home.test")});
        EXPECT_TRUE(m.data.contains("Subject: Balance"));
    }
}

TEST(SmtpTestServer, RefusesAWrongPasswordAndRejectedRecipients)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    EXPECT_EQ(send(server, QStringLiteral("smtp"), QStringLiteral("wrong")), CURLE_LOGIN_DENIED);

    SmtpTestServer rejecting(SmtpTestServer::Mode::RejectRecipients);
    ASSERT_TRUE(rejecting.started()) << rejecting.error().toStdString();
    // The login is right this time, so the failure comes from the refused recipient, which curl
    // reports as a send error.
    EXPECT_EQ(send(rejecting, QStringLiteral("smtp"), rejecting.password()), CURLE_SEND_ERROR);
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_TRUE(rejecting.messages().isEmpty());
}
