#pragma once

#include <QDate>
#include <QDateTime>

namespace platform {

// Today and now, behind a seam so that tests can fix the date.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still until moved; used by tests.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at = QDateTime::currentDateTime()) : m_now(std::move(at)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& at) { m_now = at; }

private:
    QDateTime m_now;
};

}  // namespace platform
