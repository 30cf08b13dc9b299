#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <functional>

// Runs the event loop until the condition holds or the deadline passes (a safety net against a
// hung test, not a speed check); true when the condition held. The loop sleeps until an event
// arrives; a short timer wakes it too, for conditions that another thread or process changes
// without posting an event here.
inline bool waitUntil(const std::function<bool()>& condition, int deadlineMs = 30000)
{
    QDeadlineTimer deadline(deadlineMs);
    QTimer wake;
    wake.start(5);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
