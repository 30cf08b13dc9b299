#pragma once

#include "platform/http_client.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

// The main window's online-payment polling: it asks the payment service for the school's recent
// payments, counts those not known as credited and writes the count into the QEV button's
// caption. Every timer action, the parsing and every database step run on the main thread; only
// the transfer runs on a thread of its own.
//
// Timers are created stopped; the main window starts them as it first opens (startWithWindow):
// one fetch a second later, the caption timer, and a poll step every second until
// QEVTimerCheck, run once start-up has opened the data and loaded the settings, re-arms the
// polling or switches it off.
//
// A failed fetch is never a message box: a box would come up over whatever window is in front,
// the till included, and a scanner's Return would dismiss it and lose the scan. The failure is
// published (failureNoticed) for the main window to show where no scan can be lost.
class QevPolling : public QObject {
    Q_OBJECT
public:
    explicit QevPolling(QObject* parent = nullptr);
    ~QevPolling() override;

    // The poll step every 600000 ms while automatic checking is on.
    QTimer* QEVTimer;
    // Rewrites the QEV button's caption every second after a poll step.
    QTimer* QEVBtnUpdate;
    // One second after a poll step, starts the fetch.
    QTimer* QEVLoadButton;
    // Used by the loading of online payments into the deposit report.
    QTimer* QEVLoadTimer;

    // New payments that the last fetch found.
    qint64 QEVCount = 0;
    // Caption-timer ticks with a count of 0 since the last poll step.
    qint64 QEVBtnUpdateTries = 0;
    // State of the loading of online payments into the deposit report.
    QString QEVString;
    bool QevDeposit = false;
    // Why the last fetch published no count; empty when it did.
    QString QEVError;

    // Time-outs of each transfer.
    int connectTimeoutMs = 15000;
    int totalTimeoutMs = 45000;

    // The timers as the main window's opening starts them: QEVTimer repeating and QEVBtnUpdate
    // repeating every 1000 ms, QEVLoadButton once after 1000 ms.
    void startWithWindow();
    // Arms the polling from App.QEVAutoCheck: a poll step now and one every 10 minutes, or none.
    void QEVTimerCheck();
    // The poll step.
    void QEVInfoUpdate();
    void QEVTimer_Action() { QEVInfoUpdate(); }
    // Starts the fetch unless one is still running.
    void QEVLoadButton_Action();
    // Writes the count (or that it could not be counted) into the caption.
    void QEVBtnUpdate_Action();
    // The fetch: builds the request, sends it, and once the reply is in counts its new payments
    // and publishes the count in QEVCount. False when no transfer was started.
    bool QEVThread_Run();
    bool fetching() const { return m_fetching; }

    // Sends a request text (address "***" form body) to the payment service, off the main thread;
    // done runs on the main thread with the answer. A failure comes back as a response whose ok is
    // false, with its reason.
    void mGetQEV(const QString& requestText, std::function<void(const platform::HttpResponse&)> done);
    // The client that mGetQEV uses: the station's CA file and the time-outs above.
    platform::HttpClient client() const;

    // Whether the payment with the reference counts as credited (VRN::PaymentStanding: credited
    // already, or waiting as a deposit entered by hand); nothing when that could not be read.
    std::optional<bool> QEVCheckDup(const QString& reference);

    // The caption last written.
    QString caption() const { return m_caption; }

signals:
    void captionChanged(const QString& caption);
    // A fetch ended (with a count, or with QEVError set).
    void fetchFinished();
    // A fetch failed: what to tell the user, once for each run of failures (the first failure
    // after a success, or the first of the program's run).
    void failureNoticed(const QString& text);

private:
    void publish(const platform::HttpResponse& response);
    void fail(const QString& reason, const QString& detail);
    void setCaption(const QString& caption);

    bool m_fetching = false;
    bool m_failureShown = false;
    QString m_caption;
};
