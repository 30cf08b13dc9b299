/*
 * Polls the payment service and keeps a caption showing how many payments are new. A poll step
 * (QEVInfoUpdate) clears the last result and starts the one-shot QEVLoadButton; its timeout runs
 * QEVThread_Run, whose reply reaches publish. The caption timer never calls the fetch: the two
 * meet only in QEVCount and QEVError, which publish and fail write and QEVBtnUpdate_Action reads
 * each second.
 */
#include "main_window/qev_polling.h"

#include "app/app.h"
#include "main_window/qev_client.h"
#include "store/vrn.h"

namespace {

const QString CaptionPrefix = QStringLiteral("QEV Deposits: ");
// Shown in place of a count when the last fetch could not count.
const QString NotCountedCaption = QStringLiteral("QEV: not checked");

// The parent owns the timer, so nothing here deletes it. It comes back stopped.
QTimer* makeTimer(QObject* parent, const char* name, bool singleShot)
{
    auto* t = new QTimer(parent);
    t->setObjectName(QLatin1String(name));
    t->setInterval(1000);
    t->setSingleShot(singleShot);
    return t;
}

}  // namespace

QevPolling::QevPolling(QObject* parent) : QObject(parent)
{
    QEVTimer = makeTimer(this, "QEVTimer", false);
    QEVBtnUpdate = makeTimer(this, "QEVBtnUpdate", false);
    QEVLoadTimer = makeTimer(this, "QEVLoadTimer", true);
    QEVLoadButton = makeTimer(this, "QEVLoadButton", true);
    connect(QEVTimer, &QTimer::timeout, this, &QevPolling::QEVTimer_Action);
    connect(QEVBtnUpdate, &QTimer::timeout, this, &QevPolling::QEVBtnUpdate_Action);
    connect(QEVLoadButton, &QTimer::timeout, this, &QevPolling::QEVLoadButton_Action);
}

QevPolling::~QevPolling() = default;

void QevPolling::startWithWindow()
{
    // QEVLoadTimer is left out, so opening the window does not start it. QEVLoadButton keeps its
    // single-shot setting, as setInterval changes only the wait.
    for (QTimer* t : {QEVTimer, QEVBtnUpdate, QEVLoadButton}) {
        t->setInterval(1000);
        t->start();
    }
}

void QevPolling::QEVTimerCheck()
{
    if (app().QEVAutoCheck) {
        QEVInfoUpdate();
        QEVTimer->setSingleShot(false);
        QEVTimer->setInterval(600000);
        // Starting a timer that already runs begins its wait anew, so this replaces the one-second
        // polling from startWithWindow.
        QEVTimer->start();
    } else {
        QEVTimer->stop();
    }
}

void QevPolling::QEVInfoUpdate()
{
    App& a = app();
    // Without a merchant ID above 0 no fetch is scheduled and the caption stays as last written.
    // QEVCount and QEVError keep their values.
    if (!(NumericValue(a.MerchantID) > 0)) {
        QEVBtnUpdate->stop();
        QEVBtnUpdateTries = 0;
        return;
    }
    QEVBtnUpdate->setSingleShot(false);
    QEVBtnUpdate->setInterval(1000);
    QEVBtnUpdate->start();
    // Everything the caption reads is reset before the fetch, so it shows a count of 0 until the
    // reply is in, not the previous result.
    QEVBtnUpdateTries = 0;
    QEVCount = 0;
    QEVError.clear();
    // The caption timer already runs at this point; a lock holds back only the fetch. With no RDB
    // there is no lock to ask about, and the fetch goes ahead.
    if (a.RDB && a.RDB->LockCheck())
        return;
    QEVLoadButton->start();
}

void QevPolling::QEVLoadButton_Action()
{
    // A fetch that is still waiting for its answer is left to finish; the next poll step asks again.
    if (m_fetching)
        return;
    // A station of a school without the service (no merchant ID and no service address, as at
    // the fetch that the main window's opening starts) has nothing to ask and nothing to report.
    App& a = app();
    // Both must be lacking to stay silent. With a merchant ID but no address, QEVThread_Run goes
    // on to report the missing address.
    if (!(NumericValue(a.MerchantID) > 0) && a.station().PaymentHost.trimmed().isEmpty())
        return;
    QEVThread_Run();
}

// A count above 0 is rewritten at each tick without using up tries. At 0, or after a failure,
// tries go up and the timer stops at the 61st tick. A fetch starts about a second after the poll
// step and has 45 seconds by default, so its result still reaches the caption; with a
// totalTimeoutMs beyond a minute, a late result would wait for the next poll step.
void QevPolling::QEVBtnUpdate_Action()
{
    if (QEVCount > 0) {
        setCaption(CaptionPrefix + QString::number(QEVCount));
        return;
    }
    setCaption(QEVError.isEmpty() ? CaptionPrefix + QString::number(QEVCount) : NotCountedCaption);
    ++QEVBtnUpdateTries;
    if (QEVBtnUpdateTries > 60)
        QEVBtnUpdate->stop();
}

bool QevPolling::QEVThread_Run()
{
    App& a = app();
    const QDate today = a.clock().today();
    QEVCount = 0;
    // Asked again because a second has passed since the poll step. This return leaves QEVError
    // alone and emits no fetchFinished.
    if (a.RDB && a.RDB->LockCheck())
        return false;
    const QString host = a.station().PaymentHost.trimmed();
    if (host.isEmpty()) {
        fail(QStringLiteral("The address of the payment service is not set in this station's settings."), QString());
        emit fetchFinished();
        return false;
    }
    // Set before sending, because the callback is what clears it.
    m_fetching = true;
    mGetQEV(QEV::requestText(host, a.MerchantID, a.MerchantCode, a.QEVLast, today),
            [this](const platform::HttpResponse& response) {
                // Cleared first, so that a slot on fetchFinished can start another fetch.
                // Publishing comes before the signal, so that its receivers read the new count or
                // error.
                m_fetching = false;
                publish(response);
                emit fetchFinished();
            });
    return true;
}

// Built anew for each transfer, so a changed CA file or time-out takes effect with the next one.
platform::HttpClient QevPolling::client() const
{
    platform::HttpClient::Options o;
    o.caFile = app().station().PaymentCAFile;
    o.connectTimeoutMs = connectTimeoutMs;
    o.totalTimeoutMs = totalTimeoutMs;
    return platform::HttpClient(o);
}

void QevPolling::mGetQEV(const QString& requestText, std::function<void(const platform::HttpResponse&)> done)
{
    const QEV::Request request = QEV::splitRequest(requestText);
    // Being a child of this object, a job still under way is deleted with it.
    auto* job = new platform::HttpPostJob(this);
    connect(job, &platform::HttpPostJob::finished, this,
            [job, done = std::move(done)](const platform::HttpResponse& response) {
                // The job is emitting its own signal here, so it may be deleted only once control
                // is back in the event loop.
                job->deleteLater();
                done(response);
            });
    job->start(client(), request.address, request.body);
}

// "Could not tell" is kept apart from "not known": no open data or a failed read gives nullopt,
// which must not be counted as a new payment. Any standing other than Unknown is a duplicate.
std::optional<bool> QevPolling::QEVCheckDup(const QString& reference)
{
    App& a = app();
    if (!a.RDB || !a.RDB->RBData)
        return std::nullopt;
    const std::optional<VRN::PaymentKnown> known = a.RDB->PaymentStanding(reference);
    if (!known)
        return std::nullopt;
    return *known != VRN::PaymentKnown::Unknown;
}

void QevPolling::publish(const platform::HttpResponse& response)
{
    if (!response.ok) {
        fail(QStringLiteral("The online payment service could not be reached, so new online payments were not "
                            "counted."),
             response.error);
        return;
    }
    const QEV::Count count =
        QEV::countNew(QEV::paymentLines(QString::fromUtf8(response.body)),
                      [this](const QString& reference) { return QEVCheckDup(reference); });
    if (!count.ok) {
        App& a = app();
        QString detail = count.error;
        // The database's own error text, when there is one, goes on a line of its own below the
        // reason from countNew.
        if (a.RDB && a.RDB->RBData && a.RDB->RBData->error())
            detail += QLatin1Char('\r') + a.RDB->RBData->errorMessage();
        fail(QStringLiteral("The history could not be searched for online payments already imported, so new "
                            "online payments were not counted."),
             detail);
        return;
    }
    QEVError.clear();
    // A success ends the run of failures, so the next failure is announced again.
    m_failureShown = false;
    QEVCount = count.count;
}

// QEVCount must be 0 here, as QEVThread_Run leaves it: the caption tests the count first and would
// otherwise hide the failure.
void QevPolling::fail(const QString& reason, const QString& detail)
{
    QEVError = detail.isEmpty() ? reason : reason + QLatin1Char('\r') + detail;
    // Said once; while the failure lasts, the caption shows it at every poll step without another
    // message box every ten minutes.
    if (m_failureShown)
        return;
    m_failureShown = true;
    emit failureNoticed(QEVError + QStringLiteral("\rThe next check will try again."));
}

void QevPolling::setCaption(const QString& caption)
{
    m_caption = caption;
    emit captionChanged(caption);
}
