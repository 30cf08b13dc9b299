// The online-payment polling against a real HTTPS server on 127.0.0.1 and a real data file.
#include "app/app_shell_gui.h"
#include "main_window/about_window.h"
#include "main_window/qev_polling.h"
#include "store/vrn.h"
#include "support/app_fixture.h"
#include "support/https_test_server.h"
#include "support/offscreen.h"
#include "support/wait.h"
#include "till/lunch_window.h"

#include <gtest/gtest.h>

namespace {

// The path without the host, as the server sees it in the request.
const QString Path = QStringLiteral("/qev/cart/epay_payments.php");

}  // namespace

// Joins a poller to a local server that records the requests and sends the reply a test has set.
// The station settings say where to ask and which CA to trust, the merchant ID and code say who is
// asking. A test that needs other values changes them before it starts a fetch.
class QevPollingTest : public AppFixture {
protected:
    void SetUp() override
    {
        // Checked first, because the payment host below is taken from the running server.
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        openNewDataFile();
        a().station().PaymentHost = server.host();
        // The server's certificate is accepted through this CA file; with a different one the
        // fetch fails before a request arrives.
        a().station().PaymentCAFile = testPki().caFile;
        a().MerchantID = QStringLiteral("4321");
        a().MerchantCode = QStringLiteral("SECRET");
        // Replies in several tests repeat this reference, and that payment has to drop out of
        // their counts.
        exec(QStringLiteral("INSERT INTO History (HistoryID, Trans, Amount, AlaCarte) VALUES (1001, 'D', '5.00', "
                            "'REF-OLD')"));
        poller.totalTimeoutMs = 20000;
        // Gathering the notices lets a test check both their words and how often a failure was
        // told.
        QObject::connect(&poller, &QevPolling::failureNoticed, [this](const QString& text) { notices << text; });
    }

    // Runs one fetch to its end.
    void fetch()
    {
        // QEVThread_Run returns once the fetch has started, and the result comes in later:
        // QEVCount and QEVError hold the outcome when fetching() is false again. A failed ASSERT
        // leaves this helper, not the test that called it.
        ASSERT_TRUE(poller.QEVThread_Run());
        ASSERT_TRUE(waitUntil([this] { return !poller.fetching(); }));
    }

    QByteArray lastBody()
    {
        // last() must not be called on an empty list, so a run without a request gives an empty
        // body and the caller's comparison fails in a readable way.
        const auto requests = server.requests();
        return requests.isEmpty() ? QByteArray() : requests.last().body;
    }

    // Declared before the poller and so destroyed after it: the server outlives whatever
    // connection the poller still has open.
    HttpsTestServer server;
    QevPolling poller;
    // What the polling published of its failures; it never shows a message box.
    QStringList notices;
};

// Creating a poller must not cause traffic by itself. QEVLoadButton fires once to start a fetch,
// while QEVBtnUpdate repeats to refresh the caption, so a mix-up of single-shot and repeating
// would either fetch again and again or freeze the caption.
TEST_F(QevPollingTest, TimersStartStopped)
{
    for (QTimer* t : {poller.QEVTimer, poller.QEVBtnUpdate, poller.QEVLoadButton, poller.QEVLoadTimer})
        EXPECT_FALSE(t->isActive()) << t->objectName().toStdString();
    EXPECT_TRUE(poller.QEVLoadButton->isSingleShot());
    EXPECT_TRUE(poller.QEVLoadTimer->isSingleShot());
    EXPECT_FALSE(poller.QEVBtnUpdate->isSingleShot());
}

TEST_F(QevPollingTest, CountsNewPaymentsFromTheService)
{
    // Two of the four payments are new: REF-1 for a student and REF-2 for a family account.
    // REF-OLD is in the History, and account 0 is not accepted.
    server.setReply("TransID\tAccount\tCategory\tReference\n"
                    "10001\t1001\tLunch\tREF-1\tx\tSmith, Ann\tx\t25.00\tx\tx\t2026-12-01\n"
                    "10002\tF12\tLunch\tREF-2\tx\tName\tx\t5.00\tx\tx\t2026-12-01\n"
                    "10003\t1002\tLunch\tREF-OLD\tx\tName\tx\t5.00\tx\tx\t2026-12-01\n"
                    "10004\t0\tLunch\tREF-3\tx\tName\tx\t5.00\tx\tx\t2026-12-01\n");

    fetch();

    EXPECT_EQ(poller.QEVCount, 2);
    EXPECT_TRUE(poller.QEVError.isEmpty());
    EXPECT_TRUE(ui().messages.isEmpty());
    const auto requests = server.requests();
    // Fatal, because requests[0] is read next.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, QStringLiteral("POST"));
    EXPECT_EQ(requests[0].path, Path);
    // No import is on record, so the start lies 30 days before the program's day, 2026-12-16.
    EXPECT_EQ(requests[0].body, QByteArray("Merchant_ID=4321&Merchant_Code=SECRET&Category=Lunch%20Money&"
                                           "StartDate=2026-11-16&EndDate=2026-12-16"));
}

TEST_F(QevPollingTest, ACrlfReplyCountsLikeAnLfReply)
{
    // The payment date is the last field, the one that would keep a stray carriage return.
    server.setReply("Heading\r\n10001\t1001\tLunch\tREF-1\tx\tName\tx\t5.00\tx\tx\t2026-12-01\r\n10002\t1001\tLunch\tREF-OLD\tx\tName\tx\t5.00\tx\tx\t2026-12-01\r\n");
    fetch();
    EXPECT_EQ(poller.QEVCount, 1);
}

TEST_F(QevPollingTest, StartDateFollowsTheLastImport)
{
    // An empty reply will do, since the request is what this test looks at.
    server.setReply("");
    const std::pair<QString, QByteArray> cases[] = {
        {QString(), "StartDate=2026-11-16&EndDate=2026-12-16"},
        {QStringLiteral("2026-12-01 10:15:00"), "StartDate=2026-12-01&EndDate=2026-12-16"},
    };
    for (const auto& [qevLast, expected] : cases) {
        a().QEVLast = qevLast;
        fetch();
        EXPECT_TRUE(lastBody().endsWith(expected)) << lastBody().toStdString();
    }
}

// The ID is judged by its leading number: "0", an empty ID and "abc" give nothing above zero and
// stop the step. "12abc" gives 12 and passes, yet it is sent to the service whole.
TEST_F(QevPollingTest, PollStepFetchesOnlyForAMerchantIdAboveZero)
{
    server.setReply("10001\t1001\tLunch\tREF-1\tx\tName\tx\t5.00\tx\tx\t2026-12-01\n");
    for (const QString& id : {QStringLiteral("0"), QString(), QStringLiteral("abc")}) {
        a().MerchantID = id;
        poller.QEVCount = 5;
        // Started by hand so that the check below shows the poll step stopping it.
        poller.QEVBtnUpdate->start();
        poller.QEVInfoUpdate();
        EXPECT_FALSE(poller.QEVLoadButton->isActive()) << id.toStdString();
        EXPECT_FALSE(poller.QEVBtnUpdate->isActive()) << id.toStdString();
        EXPECT_EQ(poller.QEVCount, 5) << "the count keeps its value";
    }

    a().MerchantID = QStringLiteral("12abc");
    poller.QEVInfoUpdate();
    EXPECT_TRUE(poller.QEVLoadButton->isActive());
    EXPECT_TRUE(poller.QEVBtnUpdate->isActive());
    // A step that goes ahead clears the count before the fetch, so the old number does not stand
    // in for the new result.
    EXPECT_EQ(poller.QEVCount, 0);
    // Stopped so that the timer cannot add a fetch of its own while the test waits; a single
    // request is expected at the end.
    poller.QEVLoadButton->stop();
    poller.QEVLoadButton_Action();  // what the one-shot timer does a second later
    ASSERT_TRUE(waitUntil([this] { return !poller.fetching(); }));
    EXPECT_EQ(poller.QEVCount, 1);
    EXPECT_TRUE(lastBody().startsWith("Merchant_ID=12abc&")) << lastBody().toStdString();
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(QevPollingTest, NoFetchWhileTheMultiUserLockIsTaken)
{
    // The lock row of server mode, taken by a posting at another station (which, on the server,
    // holds the posting's session lock while it posts).
    a().postgres = true;
    // Declared outside the if so that the other station's connection, and the session lock with
    // it, lasts to the end of the test.
    std::unique_ptr<db::Connection> poster;
    if (onServer()) {
        poster = otherStation();
        ASSERT_TRUE(poster && poster->trySessionLock(VRN::PostingLockKey));
    }
    // Track -1 in the Students row with ID -1 marks the lock as taken.
    exec(QStringLiteral("UPDATE Students SET Track = -1 WHERE ID = -1"));
    server.setReply("10001\t1001\tLunch\tREF-1\tx\tName\tx\t5.00\tx\tx\t2026-12-01\n");

    poller.QEVInfoUpdate();
    EXPECT_FALSE(poller.QEVLoadButton->isActive());
    // The caption timer runs all the same, unlike with a merchant ID of zero, where the step stops
    // it.
    EXPECT_TRUE(poller.QEVBtnUpdate->isActive());
    // Starting a fetch directly is refused as well. This matters because a posting can begin in
    // the second between the poll step and the load timer.
    EXPECT_FALSE(poller.QEVThread_Run());
    EXPECT_EQ(poller.QEVCount, 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(QevPollingTest, TimerCheckArmsThePollingOnlyWithAutomaticChecking)
{
    a().QEVAutoCheck = false;
    // Running beforehand, so that the check has something to stop.
    poller.QEVTimer->start(1000);
    poller.QEVTimerCheck();
    EXPECT_FALSE(poller.QEVTimer->isActive());
    EXPECT_FALSE(poller.QEVLoadButton->isActive()) << "no poll step without automatic checking";

    a().QEVAutoCheck = true;
    poller.QEVTimerCheck();
    EXPECT_TRUE(poller.QEVTimer->isActive());
    // 600000 ms are ten minutes between poll steps. The first step is taken at once, so the first
    // count does not have to wait that long.
    EXPECT_EQ(poller.QEVTimer->interval(), 600000);
    EXPECT_FALSE(poller.QEVTimer->isSingleShot());
    EXPECT_TRUE(poller.QEVLoadButton->isActive()) << "the first poll step runs at once";
    EXPECT_EQ(poller.QEVLoadButton->interval(), 1000);
}

// The ticks are called by hand, so more than a minute of caption updates passes without waiting.
TEST_F(QevPollingTest, CaptionTimer)
{
    QStringList captions;
    QObject::connect(&poller, &QevPolling::captionChanged, [&](const QString& c) { captions << c; });
    a().MerchantID = QStringLiteral("7");
    poller.QEVInfoUpdate();
    // Left running, this timer could start a fetch that changes the count the ticks show.
    poller.QEVLoadButton->stop();

    // A count of 0: sixty-one ticks, then the timer stops.
    for (int i = 0; i < 60; ++i)
        poller.QEVBtnUpdate_Action();
    EXPECT_TRUE(poller.QEVBtnUpdate->isActive());
    // The sixty-first tick still publishes its caption and then stops the timer, hence 61
    // captions.
    poller.QEVBtnUpdate_Action();
    EXPECT_FALSE(poller.QEVBtnUpdate->isActive());
    EXPECT_EQ(captions.size(), 61);
    EXPECT_EQ(captions.last(), QStringLiteral("QEV Deposits: 0"));

    // A count above 0 is shown every second until the next poll step.
    poller.QEVInfoUpdate();
    poller.QEVLoadButton->stop();
    // Set after the poll step, which has just put the count back to 0.
    poller.QEVCount = 3;
    for (int i = 0; i < 100; ++i)
        poller.QEVBtnUpdate_Action();
    EXPECT_TRUE(poller.QEVBtnUpdate->isActive());
    // Ticks with a count above 0 use up no tries, so even a hundred of them do not reach the limit
    // that stops the timer.
    EXPECT_EQ(poller.QEVBtnUpdateTries, 0);
    EXPECT_EQ(poller.caption(), QStringLiteral("QEV Deposits: 3"));
}

TEST_F(QevPollingTest, AnErrorStatusIsReportedOnceAndGivesNoCount)
{
    server.setReply("<html>Internal error 10001\t1001\tx\tREF-1</html>", 500);
    // A leftover count, so that the 0 below has to come from the failed fetch.
    poller.QEVCount = 4;

    fetch();
    // The count alone looks like a good check without payments. QEVError tells the two apart and
    // turns the caption into "QEV: not checked".
    EXPECT_EQ(poller.QEVCount, 0);
    EXPECT_FALSE(poller.QEVError.isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.last().contains(QStringLiteral("could not be reached")));
    EXPECT_TRUE(notices.last().contains(QStringLiteral("500")));
    // The code goes out in the request body, so a notice that quoted the request would give it
    // away.
    EXPECT_FALSE(notices.last().contains(QStringLiteral("SECRET"))) << "the merchant code is never shown";
    poller.QEVBtnUpdate_Action();
    EXPECT_EQ(poller.caption(), QStringLiteral("QEV: not checked"));

    fetch();  // still failing: said once
    EXPECT_EQ(notices.size(), 1);

    server.setReply("10001\t1001\tLunch\tREF-1\tx\tName\tx\t5.00\tx\tx\t2026-12-01\n");
    // A fetch that counts clears the error, and the next failure is then told as a new one.
    fetch();
    EXPECT_EQ(poller.QEVCount, 1);
    EXPECT_TRUE(poller.QEVError.isEmpty());
    poller.QEVBtnUpdate_Action();
    EXPECT_EQ(poller.caption(), QStringLiteral("QEV Deposits: 1"));

    server.setReply("", 503);  // failing again after a success is reported again
    fetch();
    EXPECT_EQ(notices.size(), 2);
    EXPECT_TRUE(ui().messages.isEmpty()) << "never a message box";
}

// An empty reply with a good status is an answer and not a failure: the old count of 4 becomes 0,
// no error is set, and the caption shows the number.
TEST_F(QevPollingTest, AnEmptyReplyIsNoNewPayments)
{
    server.setReply("");
    poller.QEVCount = 4;
    fetch();
    EXPECT_EQ(poller.QEVCount, 0);
    EXPECT_TRUE(poller.QEVError.isEmpty());
    EXPECT_TRUE(ui().messages.isEmpty());
    poller.QEVBtnUpdate_Action();
    EXPECT_EQ(poller.caption(), QStringLiteral("QEV Deposits: 0"));
}

TEST_F(QevPollingTest, ACertificateFromAnotherCaIsRefused)
{
    // The server keeps its certificate from the first CA, so the poller now has no ground to trust
    // it.
    a().station().PaymentCAFile = testPki().otherCaFile;
    server.setReply("10001\t1001\tLunch\tREF-1\tx\tName\tx\t5.00\tx\tx\t2026-12-01\n");
    fetch();
    EXPECT_EQ(poller.QEVCount, 0);
    // The TLS handshake fails before any HTTP is sent, so the merchant ID and code do not leave
    // the station.
    EXPECT_TRUE(server.requests().isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.last().contains(QStringLiteral("certificate")));
}

TEST_F(QevPollingTest, AServerThatNeverAnswersTimesOut)
{
    HttpsTestServer silent(HttpsTestServer::Mode::Silent);
    ASSERT_TRUE(silent.started()) << silent.error().toStdString();
    a().station().PaymentHost = silent.host();
    poller.connectTimeoutMs = 1000;
    // Shortened from the 20 seconds of SetUp, because this fetch ends by running into a limit.
    poller.totalTimeoutMs = 1500;
    fetch();
    EXPECT_EQ(poller.QEVCount, 0);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.last().contains(QStringLiteral("did not answer in time")));
}

TEST_F(QevPollingTest, NoPaymentHostIsReported)
{
    a().station().PaymentHost.clear();
    // Nothing is started without a host, so there is no end to wait for: the error and the notice
    // are there as soon as the call returns.
    EXPECT_FALSE(poller.QEVThread_Run());
    EXPECT_FALSE(poller.QEVError.isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.last().contains(QStringLiteral("not set")));

    // Nor is there anything to ask for a school without the service: no merchant ID either.
    a().MerchantID.clear();
    poller.QEVLoadButton_Action();
    EXPECT_FALSE(poller.fetching());
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(QevPollingTest, AFailingDuplicateTestGivesNoCount)
{
    server.setReply("10001\t1001\tLunch\tREF-1\tx\tName\tx\t5.00\tx\tx\t2026-12-01\n10002\t1002\tLunch\tREF-2\tx\tName\tx\t5.00\tx\tx\t2026-12-01\n");
    // The reply is sound and just the lookup fails. A count made without the duplicate test could
    // include payments already credited, so none is given, not even a partial one.
    exec(QStringLiteral("DROP TABLE History"));
    fetch();
    EXPECT_EQ(poller.QEVCount, 0);
    EXPECT_FALSE(poller.QEVError.isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices.last().contains(QStringLiteral("history could not be searched")));
    poller.QEVBtnUpdate_Action();
    EXPECT_EQ(poller.caption(), QStringLiteral("QEV: not checked"));
}

TEST_F(QevPollingTest, ASecondFetchWaitsForTheFirst)
{
    HttpsTestServer silent(HttpsTestServer::Mode::Silent);
    ASSERT_TRUE(silent.started()) << silent.error().toStdString();
    a().station().PaymentHost = silent.host();
    // The silent server keeps the first fetch running, and this limit brings it to an end.
    poller.totalTimeoutMs = 1500;
    ASSERT_TRUE(poller.QEVThread_Run());
    EXPECT_TRUE(poller.fetching());
    int finished = 0;
    QObject::connect(&poller, &QevPolling::fetchFinished, [&] { ++finished; });
    poller.QEVLoadButton_Action();  // the load timer firing while the fetch still runs
    ASSERT_TRUE(waitUntil([this] { return !poller.fetching(); }));
    // Delivers what is still queued, so that the end of a second fetch would be counted too.
    QCoreApplication::processEvents();
    // The second call is dropped, not queued, and a fetch that times out still reports its end
    // once.
    EXPECT_EQ(finished, 1);
}

TEST_F(QevPollingTest, StartUpArmsThePollingAndTheMainWindowShowsTheCount)
{
    server.setReply("10001\t1001\tLunch\tREF-1\tx\tName\tx\t5.00\tx\tx\t2026-12-01\n10002\tF3\tLunch\tREF-2\tx\tName\tx\t5.00\tx\tx\t2026-12-01\n10003\t1001\tLunch\tREF-OLD\tx\tName\tx\t5.00\tx\tx\t2026-12-01\n");
    // Stored before finishOpen, which reads these entries: the first is sent as Merchant_ID, the
    // second shows in about.QEVLast and gives the StartDate, and the third turns automatic
    // checking on.
    ASSERT_TRUE(a().RDB->PerfAdd(QStringLiteral("410"), QStringLiteral("4321")));
    ASSERT_TRUE(a().RDB->PerfAdd(QStringLiteral("412"), QStringLiteral("2026-12-01 09:00:00")));
    ASSERT_TRUE(a().RDB->PerfAdd(QStringLiteral("413"), QStringLiteral("1")));
    // Lives on the stack, so the application gets the fixture's shell back before this one goes
    // out of scope.
    GuiShell gui;
    a().setShell(&gui);

    a().finishOpen();  // the second half of start-up, with the data open

    About& about = About::instance();
    EXPECT_EQ(about.QEVLast->text(), QStringLiteral("2026-12-01 09:00:00"));
    EXPECT_TRUE(about.QEVTimer->isActive());
    EXPECT_EQ(about.QEVTimer->interval(), 600000);
    // The timers run from the event loop: one second later the fetch starts, and the caption
    // timer shows its count.
    const bool shown = waitUntil([&] { return about.QEVBtn->text() == QStringLiteral("QEV Deposits: 2"); });
    EXPECT_TRUE(shown) << about.QEVBtn->text().toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    // Merchant_Code is empty although SetUp set one: start-up takes the settings from the data
    // file, where this test stored no code.
    EXPECT_EQ(server.requests()[0].body, QByteArray("Merchant_ID=4321&Merchant_Code=&Category=Lunch%20Money&"
                                                    "StartDate=2026-12-01&EndDate=2026-12-16"));
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    // The window goes first, while the shell it was opened under is still in place.
    delete &about;
    a().setShell(&shell());
}

// Automatic checking off: the check that the main window's creation starts still runs, once, and
// its count shows on the QEV button; no poll step follows.
TEST_F(QevPollingTest, StartUpChecksOnceWithoutAutomaticChecking)
{
    server.setReply("10001\t1001\tLunch\tREF-1\tx\tName\tx\t5.00\tx\tx\t2026-12-01\n10002\tF3\tLunch\tREF-2\tx\tName\tx\t5.00\tx\tx\t2026-12-01\n");
    ASSERT_TRUE(a().RDB->PerfAdd(QStringLiteral("410"), QStringLiteral("4321")));
    // The 0 leaves the repeating timer off, where the 1 in the test before starts it.
    ASSERT_TRUE(a().RDB->PerfAdd(QStringLiteral("413"), QStringLiteral("0")));
    GuiShell gui;
    a().setShell(&gui);

    a().finishOpen();

    About& about = About::instance();
    EXPECT_FALSE(about.QEVTimer->isActive());
    const bool shown = waitUntil([&] { return about.QEVBtn->text() == QStringLiteral("QEV Deposits: 2"); });
    EXPECT_TRUE(shown) << about.QEVBtn->text().toStdString();
    EXPECT_EQ(server.requests().size(), 1);
    // Asked again after the fetch, because the end of a check must not arm the repeating timer
    // either.
    EXPECT_FALSE(about.QEVTimer->isActive());
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    delete &about;
    a().setShell(&shell());
}

// A failed check while the till serves: told in the till's warning label and on the main
// window, never in a box; the scan that follows is the till's.
TEST_F(QevPollingTest, AFailedCheckIsToldWhereItCannotTakeAScan)
{
    a().SetExternals();
    exec(QStringLiteral("INSERT INTO Students (ID, Last, First, Status, Balance) VALUES (12, 'Doe', 'Jo', 'P1', '50')"));
    About& about = About::instance();
    about.show();
    // This test runs the checks itself.
    for (QTimer* t : {about.QEVTimer, about.QEVBtnUpdate, about.QEVLoadButton})
        t->stop();
    about.LunchBtn->click();
    ASSERT_TRUE(Lunch::exists());
    Lunch& till = Lunch::instance();

    server.setReply("", 500);
    // The main window has a poller of its own; the fixture's poller and its notices take no part
    // here.
    ASSERT_TRUE(about.polling->QEVThread_Run());
    ASSERT_TRUE(waitUntil([&] { return !about.polling->fetching(); }));
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    EXPECT_TRUE(till.Warning->text().contains(QStringLiteral("could not be reached"))) << till.Warning->text().toStdString();
    EXPECT_TRUE(about.QEVStatus->text().contains(QStringLiteral("could not be reached")));

    // The digits and the Return arrive as from a scanner. A message box opened by the failed check
    // would have taken these keys, and the till would not show student 12.
    offscreen::type(till.EnterID, QStringLiteral("12"));
    offscreen::key(till.EnterID, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(till.ID->text(), QStringLiteral("12"));
    EXPECT_EQ(till.Meals->text(), QStringLiteral("1"));

    // The next check that counts clears the main window's status.
    server.setReply("");
    ASSERT_TRUE(about.polling->QEVThread_Run());
    ASSERT_TRUE(waitUntil([&] { return !about.polling->fetching(); }));
    EXPECT_TRUE(about.QEVStatus->text().isEmpty());

    till.close();
    offscreen::settle();
    // Read after the till has closed and the pending events have run, to show that the scan was
    // kept as a meal in spite of the failed check.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MealID FROM Meal")), QStringLiteral("12"));
    EXPECT_TRUE(ui().messages.isEmpty()) << ui().lastMessage().toStdString();
    delete &about;
}
