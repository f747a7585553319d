#include "ProgressPump.h"

#include <QCoreApplication>

ProgressPump::ProgressPump(int intervalMs) : m_intervalMs(intervalMs) {
    m_timer.start();
}

void ProgressPump::step(const std::function<void()>& show) {
    if (m_timer.elapsed() < m_intervalMs)
        return;
    if (show)
        show();
    flush();
}

void ProgressPump::flush() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_timer.restart();
}
