/*
 * The event filter stops the one-second Timer on user input. The dispatcher's aboutToBlock, sent
 * whenever the event loop is about to wait, restarts it with a fresh start of idle. Each tick
 * writes the idle time to panel 3 and, when due, runs the keep-alive query and writes the address
 * to panel 4. The two controls save their values as the operator changes them.
 */
#include "IdleClock.h"

#include "ConnectionStatus.h"
#include "appbase/AppContext.h"
#include "appbase/Settings.h"
#include "data/DataModule.h"
#include "widgets/Guard.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QSpinBox>

namespace {

quint32 monotonicMilliseconds() {
    // Started on the first call, so the milliseconds count from then.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Truncated to 32 bits, it wraps after about 49.7 days; the unsigned subtraction in TimerTimer
    // still gives the right idle time across a wrap.
    return static_cast<quint32>(clock.elapsed());
}

QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

IdleClock::IdleClock(AppContext& context, ConnectionStatus& status, QCheckBox& active,
                     QSpinBox& interval)
    : m_context(context), m_status(status), m_active(active), m_interval(interval) {
    tickCount = monotonicMilliseconds;
    Timer.setInterval(1000);
    connect(&Timer, &QTimer::timeout, this, [this] { Guard::run([this] { TimerTimer(); }); });
    m_startIdle = tickCount();
    Timer.start();
    qApp->installEventFilter(this);
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &IdleClock::ApplicationEventsIdle);
    connect(&active, &QCheckBox::clicked, this, Guard::slot([this] { cbAttivaTimerClick(); }));
    connect(&interval, &QSpinBox::valueChanged, this,
            Guard::slot([this] { SpinEditTimerChange(); }));
}

IdleClock::~IdleClock() {
    qApp->removeEventFilter(this);
}

bool IdleClock::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
        Timer.stop();
        break;
    default:
        break;
    }
    return false;
}

void IdleClock::ApplicationEventsIdle() {
    if (Timer.isActive())
        return;
    m_startIdle = tickCount();
    Timer.start();
}

void IdleClock::TimerTimer() {
    // Example: 3725000 ms idle gives 1 hour, 2 minutes (125000 ms left / 60000) and 5 seconds.
    // This shows as 01:02:05, or just 05 with the keep-alive on.
    const quint32 elapsed = tickCount() - m_startIdle;
    const quint32 hours = elapsed / 3600000;
    const quint32 minutes = elapsed % 3600000 / 60000;
    const quint32 seconds = elapsed % 60000 / 1000;
    DataModule& dm = m_context.dm;
    const bool keepAlive = dm.Conn.isConnected() && m_active.isChecked();
    m_context.setStatusText(3, keepAlive ? twoDigits(seconds)
                                         : twoDigits(hours) + u':' + twoDigits(minutes) + u':' +
                                               twoDigits(seconds));
    // The query runs once the seconds field reaches the spin box value; for example, with an
    // interval of 20 it runs at seconds 20.
    if (!keepAlive || quint32(m_interval.value()) > seconds)
        return;
    try {
        dm.FQ.open(QStringLiteral("SELECT MON$REMOTE_ADDRESS as IP from MON$ATTACHMENTS"));
    } catch (const AppError&) {
        m_status.showClosed();
        return;
    }
    m_context.setStatusText(4, dm.FQ.isEmpty() ? QString() : dm.FQ.text(QStringLiteral("IP")));
    // Stopping ends this idle period, and the next aboutToBlock starts a new one from zero, so
    // while idle the query repeats about every interval seconds.
    Timer.stop();
}

void IdleClock::CheckTimerAttivo() {
    const bool on = m_active.isChecked();
    m_context.setStatusText(3, on ? QStringLiteral("00") : QStringLiteral("off"));
    m_context.setStatusText(4, on ? QStringLiteral("IP") : QStringLiteral("off"));
}

void IdleClock::cbAttivaTimerClick() {
    // Stored as -1 or 0, which loadTimerSettings reads back with toInt() != 0.
    m_context.settings.SaveTimerActive(m_active.isChecked() ? QStringLiteral("-1")
                                                            : QStringLiteral("0"));
    CheckTimerAttivo();
}

void IdleClock::SpinEditTimerChange() {
    m_context.settings.SaveTimer(m_interval.text());
}
