#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <functional>

// Lets the event loop run now and then during a long operation on the interface thread,
// so that counters repaint; not at every step, which would cost more than the work.
// The operator's clicks and keys do not act during the operation: acting on the data it is
// writing (a member typed into on the card, a second run) would be lost or mixed up with
// it. Only the operation's own stop button, when there is one, takes them at once.
class ProgressPump {
public:
    explicit ProgressPump(int intervalMs = 50);
    // The widget that takes the operator's input while the pump runs (none: input waits
    // until the operation is over); any other click or key is dropped meanwhile.
    void letThrough(QWidget* widget) { m_open = widget; }
    // Calls show (to update the counters) and runs pending events when the interval passed.
    void step(const std::function<void()>& show = {});
    // Runs pending events now.
    void flush();

private:
    QElapsedTimer m_timer;
    int m_intervalMs;
    QPointer<QWidget> m_open;
};
