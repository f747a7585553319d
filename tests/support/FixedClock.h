#pragma once

#include "common/Clock.h"

// Fixes the moment the program's rules see for the life of the object, so a test that
// compares a stored date with "today" cannot fail when a run crosses midnight.
class FixedClock {
public:
    explicit FixedClock(QDateTime moment = QDateTime(QDate(2026, 3, 14), QTime(10, 30)))
        : m_moment(moment) {
        Clock::setSource([moment] { return moment; });
    }
    ~FixedClock() { Clock::setSource({}); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    QDate today() const { return m_moment.date(); }
    QDateTime now() const { return m_moment; }

private:
    QDateTime m_moment;
};
