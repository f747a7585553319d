#pragma once

#include <QElapsedTimer>
#include <functional>

// Lets the event loop run now and then during a long operation on the interface thread,
// so that counters repaint; not at every step, which would cost more than the work.
// Clicks and keys wait until the operation is over: acting on the data it is writing (a
// member typed into on the card, a second run) would be lost or mixed up with it.
class ProgressPump {
public:
    explicit ProgressPump(int intervalMs = 50);
    // Calls show (to update the counters) and runs pending events when the interval passed.
    void step(const std::function<void()>& show = {});
    // Runs pending events now.
    void flush();

private:
    QElapsedTimer m_timer;
    int m_intervalMs;
};
