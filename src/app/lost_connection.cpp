// The one notice of a lost server connection.
#include "app/app.h"

#include "store/vrn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

// How long after a statement failed for the lost session (or after the notice was dismissed) the
// messages of the same action still count as consequences of the loss.
constexpr qint64 kConsequenceWindowMs = 1500;

qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// Runs what is asked once the step that told the loss is over: when the event loop that ran the
// step takes its next event. A box the step still shows runs a deeper loop, which waits on.
void atNextStep(int stepLoopLevel, const std::function<void()>& what, int delayMs = 0)
{
    static QPointer<QObject> context;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    if (!context)
        context = new QObject(application);
    QTimer::singleShot(delayMs, context.data(), [stepLoopLevel, what] {
        if (QThread::currentThread()->loopLevel() > stepLoopLevel) {
            atNextStep(stepLoopLevel, what, 50);
            return;
        }
        if (appExists())
            what();
    });
}

// Lets the held loss go once the step that told it is over.
void letGoAtNextStep(int stepLoopLevel)
{
    atNextStep(stepLoopLevel, [] {
        App& a = app();
        if (a.RDB && a.RDB->RBData)
            a.RDB->RBData->holdLoss(false);
    });
}

// Tries once to connect a lost session again once the step that told it is over.
void connectAgainAtNextStep(int stepLoopLevel)
{
    atNextStep(stepLoopLevel, [] {
        App& a = app();
        db::Connection* c = a.RDB && a.RDB->RBData ? a.RDB->RBData.get() : nullptr;
        if (c && c->connectionLost() && !c->inTransaction())
            c->reconnect();
    });
}

// While the notice is open.
bool g_saying = false;

// The notice in the till's label: no question takes the keys of the next scan.
QString tillNotice()
{
    return App::lostConnectionText() +
           QStringLiteral(" What was not saved stays on screen; the next entry connects again.");
}

}  // namespace

QString App::lostConnectionText()
{
    return QStringLiteral("The connection to the server was lost.");
}

QString App::lostConnectionExplanation(bool changeCut)
{
    const QString again = QStringLiteral("The program connects to the server again with your next step, or now with Retry.");
    if (!changeCut)
        return QStringLiteral("Nothing was stored or changed at that moment, and it can be done again. ") + again;
    return QStringLiteral("What was being saved at that moment was not saved: the server undid it, and it can be done "
                          "again. ") + again;
}

bool App::sayConnectionLost()
{
    db::Connection* connection = RDB && RDB->RBData ? RDB->RBData.get() : nullptr;
    if (!connection || !connection->connectionLost())
        return false;
    // A timer's step (the payment polling) that fails while the notice is open adds nothing to it.
    if (g_saying)
        return true;
    const qint64 now = monotonicMs();
    const qint64 since = connection->sinceLostFailure();
    const qint64 failedAt = since < 0 ? -1 : now - since;
    const bool noticeRecent = m_lostSaidAt >= 0 && now - m_lostSaidAt < kConsequenceWindowMs;
    const bool failureRecent = since >= 0 && since < kConsequenceWindowMs;
    // A message of a later step that ran no statement is its own, and shows as it is.
    if (!failureRecent && !noticeRecent)
        return false;
    if (m_front.catching()) {
        // The till: no question takes the keys of the next scan; the next entry connects again.
        // Every entry the loss cuts shows the notice in place of its own reports (the label keeps
        // one copy), so a scan right after it does not leave the label empty as if it were stored.
        m_front.deliver(tillNotice());
        m_lostSaidAt = monotonicMs();
        ++m_lostNotices;
        return true;
    }
    // Said once for the loss: the rest of the action's reports add nothing to it.
    if (connection->lossHeld() || noticeRecent || (m_lostSaidAt >= 0 && m_lostSaidAt >= failedAt))
        return true;
    askConnectionLost(*connection);
    return true;
}

void App::sayConnectionLostAgain()
{
    db::Connection* connection = RDB && RDB->RBData ? RDB->RBData.get() : nullptr;
    if (!connection || !connection->connectionLost() || g_saying)
        return;
    if (m_front.catching()) {
        m_front.deliver(tillNotice());
        m_lostSaidAt = monotonicMs();
        ++m_lostNotices;
        return;
    }
    askConnectionLost(*connection);
}

void App::connectAgainAfterStep()
{
    connectAgainAtNextStep(QThread::currentThread()->loopLevel());
}

void App::askConnectionLost(db::Connection& connection)
{
    platform::Question q;
    q.message = lostConnectionText();
    q.explanation = lostConnectionExplanation(connection.lossCutAChange());
    q.buttons = {QStringLiteral("Retry"), QStringLiteral("OK")};
    q.icon = platform::Icon::Caution;
    g_saying = true;
    // Retry connects at once (asked again while the server cannot be reached); while the lost
    // transaction's owner has not ended it yet, the first statement after it connects.
    bool retried = false;
    while (m_ui->ask(q) == QLatin1String("Retry")) {
        retried = true;
        if (connection.reconnect() || !connection.connectionLost() || connection.inTransaction())
            break;
        retried = false;
    }
    g_saying = false;
    // Told as not done (OK), the step stores nothing more: the rest of it finds the session lost,
    // and the next step connects again. Retry asked for it to go on now.
    if (!retried && connection.connectionLost() && QCoreApplication::instance()) {
        connection.holdLoss(true);
        letGoAtNextStep(QThread::currentThread()->loopLevel());
    }
    m_lostSaidAt = monotonicMs();
    ++m_lostNotices;
}
