// The HTTPS client against a real TLS server on 127.0.0.1.
#include "platform/http_client.h"
#include "support/https_test_server.h"

#include <QCoreApplication>
#include "support/wait.h"

#include <QThread>
#include <gtest/gtest.h>

using platform::HttpClient;
using platform::HttpResponse;

namespace {

// Posts forms to a local TLS server and checks both ends: the HttpResponse the caller gets and the
// requests the server recorded. trusting() builds a client that accepts one CA file and url()
// builds the address, so a test can vary one thing, such as the CA, the server's mode or the time
// limit. Where the client must refuse, the server's request list has to stay empty too.
// HttpClient::post() hands back its answer directly, while HttpPostJob reports through its
// finished signal, so those tests connect first and then wait.
HttpClient trusting(const QString& caFile, int totalMs = 20000)
{
    HttpClient::Options o;
    o.caFile = caFile;
    o.connectTimeoutMs = 10000;
    o.totalTimeoutMs = totalMs;
    return HttpClient(o);
}

// Nothing is put between host and path, so host() has to carry any port the server listens on and
// path has to begin with a slash.
QString url(const HttpsTestServer& server, const QString& path = QStringLiteral("/qev/cart/epay_payments.php"))
{
    return QStringLiteral("https://") + server.host() + path;
}

}  // namespace

TEST(HttpClient, PostsTheFormAndCollectsTheAnswer)
{
    HttpsTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.setReply("line one\nline two\n");

    // The body is already percent-encoded. The server must see the same bytes, with %20 neither
    // decoded nor encoded a second time.
    const HttpResponse r = trusting(testPki().caFile).post(url(server), "a=1&b=x%20y");

    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, QByteArray("line one\nline two\n"));
    EXPECT_TRUE(r.error.isEmpty());
    const auto requests = server.requests();
    // Has to stop the test on failure, because requests[0] is read next.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, QStringLiteral("POST"));
    EXPECT_EQ(requests[0].path, QStringLiteral("/qev/cart/epay_payments.php"));
    EXPECT_EQ(requests[0].contentType, QStringLiteral("application/x-www-form-urlencoded"));
    EXPECT_EQ(requests[0].body, QByteArray("a=1&b=x%20y"));
}

TEST(HttpClient, AnErrorStatusIsAFailureWithItsBody)
{
    HttpsTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.setReply("Internal error", 500);

    const HttpResponse r = trusting(testPki().caFile).post(url(server), "x=1");

    EXPECT_FALSE(r.ok);
    // An error answer keeps its status and body, which tells it apart from a connection that
    // failed before any HTTP reply, where the status is 0.
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, QByteArray("Internal error"));
    EXPECT_TRUE(r.error.contains(QStringLiteral("500"))) << r.error.toStdString();
}

TEST(HttpClient, RefusesAServerItsCaDidNotSign)
{
    HttpsTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.setReply("12345\t1001\n");

    const HttpResponse r = trusting(testPki().otherCaFile).post(url(server), "secret=1");

    EXPECT_FALSE(r.ok);
    // The TLS handshake fails before any HTTP is exchanged, so there is no status to report.
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_TRUE(r.error.contains(QStringLiteral("certificate"))) << r.error.toStdString();
    EXPECT_TRUE(server.requests().isEmpty()) << "the form must not be sent to an unverified server";
}

TEST(HttpClient, RefusesAHostNameTheCertificateDoesNotName)
{
    // A certificate from the trusted CA, but for another host.
    HttpsTestServer server(HttpsTestServer::Mode::OtherName);
    ASSERT_TRUE(server.started()) << server.error().toStdString();

    // The CA is the right one here, so the chain verifies and only the host name check can refuse
    // the server.
    const HttpResponse r = trusting(testPki().caFile).post(url(server), "x=1");

    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("certificate"))) << r.error.toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(HttpClient, ServerThatNeverAnswersTimesOut)
{
    HttpsTestServer server(HttpsTestServer::Mode::Silent);
    ASSERT_TRUE(server.started()) << server.error().toStdString();

    // The total limit of 1500 ms is well below the 10000 ms connect limit set in trusting(), so
    // the total limit is the one that ends the wait.
    const HttpResponse r = trusting(testPki().caFile, 1500).post(url(server), "x=1");

    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("did not answer in time"))) << r.error.toStdString();
}

TEST(HttpClient, OnlyHttpsAddressesAreUsed)
{
    HttpsTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();

    const HttpResponse r =
        trusting(testPki().caFile).post(QStringLiteral("http://") + server.host() + QStringLiteral("/x"), "x=1");

    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("https"))) << r.error.toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(HttpClient, UnreadableCaFileFails)
{
    HttpsTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();

    const HttpResponse r = trusting(QStringLiteral("/nonexistent/ca.pem")).post(url(server), "x=1");

    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    // A CA file that cannot be read must end the transfer; going on without it would show up here
    // as a recorded request.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(HttpPostJob, DeliversTheAnswerOnTheOwnersThread)
{
    HttpsTestServer server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.setReply("done");
    platform::HttpPostJob job;
    QList<HttpResponse> answers;
    Qt::HANDLE seenOn = nullptr;
    // No receiver object is given, so the lambda runs on whichever thread emits finished. That is
    // what makes seenOn a real check of the delivering thread.
    QObject::connect(&job, &platform::HttpPostJob::finished, [&](const HttpResponse& r) {
        answers << r;
        seenOn = QThread::currentThreadId();
    });

    ASSERT_TRUE(job.start(trusting(testPki().caFile), url(server), "x=1"));
    EXPECT_FALSE(job.start(trusting(testPki().caFile), url(server), "x=2")) << "one transfer at a time";

    ASSERT_TRUE(waitUntil([&] { return !answers.isEmpty(); }));
    const HttpResponse r = answers.at(0);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.body, QByteArray("done"));
    EXPECT_EQ(seenOn, QThread::currentThreadId());
    EXPECT_FALSE(job.running());
    // One request in all: the refused second start() must not have sent x=2 either.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpPostJob, DestroyingARunningJobStopsItWithoutAnAnswer)
{
    HttpsTestServer server(HttpsTestServer::Mode::Silent);
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    int answers = 0;
    {
        platform::HttpPostJob job;
        QObject::connect(&job, &platform::HttpPostJob::finished, [&] { ++answers; });
        // The limit of 600000 ms is ten minutes, so the job cannot time out by itself and is still
        // running when the closing brace destroys it.
        ASSERT_TRUE(job.start(trusting(testPki().caFile, 600000), url(server), "x=1"));
        EXPECT_TRUE(job.running());
    }
    // Gives an answer that was still queued the chance to arrive. The counter lives outside the
    // block, so it can still be read after the job is gone.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 0);
}
