/*
 * Keeps the window responsive during long loops. step lets pending events run at most once per
 * interval. flush processes them while refusing operator input, or, when an open widget is set,
 * refusing it everywhere except that widget and its children.
 */
#include "ProgressPump.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

bool isOperatorInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

// Drops the operator's input to every widget but one (the windows pass it on to their
// widgets, where it is sorted out).
class InputOnlyTo : public QObject {
public:
    explicit InputOnlyTo(QWidget* open) : m_open(open) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        // The filter is installed on the application, so it sees every object's events. Returning
        // true drops the input; anything that is not a widget, or not operator input, passes
        // through.
        if (!receiver->isWidgetType() || !isOperatorInput(event->type()))
            return false;
        auto* widget = static_cast<QWidget*>(receiver);
        return widget != m_open && !m_open->isAncestorOf(widget);
    }

private:
    QWidget* m_open;
};

} // namespace

ProgressPump::ProgressPump(int intervalMs) : m_intervalMs(intervalMs) {
    m_timer.start();
}

void ProgressPump::step(const std::function<void()>& show) {
    // Nothing is shown or processed until the interval since the last flush has passed.
    if (m_timer.elapsed() < m_intervalMs)
        return;
    if (show)
        show();
    flush();
}

void ProgressPump::flush() {
    if (m_open) {
        InputOnlyTo filter(m_open);
        QCoreApplication::instance()->installEventFilter(&filter);
        QCoreApplication::processEvents();
        QCoreApplication::instance()->removeEventFilter(&filter);
    } else {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    m_timer.restart();
}
