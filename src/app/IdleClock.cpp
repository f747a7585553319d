#include "IdleClock.h"

#include "MainWindow.h"
#include "appbase/Settings.h"
#include "ui_MainWindow.h"

#include "data/DataModule.h"
#include "widgets/Guard.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

namespace {

quint32 monotonicMilliseconds() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<quint32>(clock.elapsed());
}

QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

IdleClock::IdleClock(MainWindow& window) : m_window(window) {
    tickCount = monotonicMilliseconds;
    Timer.setInterval(1000);
    connect(&Timer, &QTimer::timeout, this, [this] { Guard::run([this] { TimerTimer(); }); });
    m_startIdle = tickCount();
    Timer.start();
    qApp->installEventFilter(this);
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                &IdleClock::ApplicationEventsIdle);
    Ui::TfMain& ui = window.ui();
    connect(ui.cbAttivaTimer, &QCheckBox::clicked, this,
            Guard::slot([this] { cbAttivaTimerClick(); }));
    connect(ui.SpinEditTimer, &QSpinBox::valueChanged, this,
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
    const quint32 elapsed = tickCount() - m_startIdle;
    const quint32 hours = elapsed / 3600000;
    const quint32 minutes = elapsed % 3600000 / 60000;
    const quint32 seconds = elapsed % 60000 / 1000;
    DataModule& dm = m_window.context().dm;
    Ui::TfMain& ui = m_window.ui();
    const bool keepAlive = dm.Conn.isConnected() && ui.cbAttivaTimer->isChecked();
    m_window.setStatusText(3, keepAlive ? twoDigits(seconds)
                                        : twoDigits(hours) + u':' + twoDigits(minutes) + u':' +
                                              twoDigits(seconds));
    if (!keepAlive || quint32(ui.SpinEditTimer->value()) > seconds)
        return;
    try {
        dm.FQ.open(QStringLiteral("SELECT MON$REMOTE_ADDRESS as IP from MON$ATTACHMENTS"));
    } catch (const AppError&) {
        m_window.showConnectionClosed();
        return;
    }
    m_window.setStatusText(4, dm.FQ.isEmpty() ? QString() : dm.FQ.text(QStringLiteral("IP")));
    Timer.stop();
}

void IdleClock::CheckTimerAttivo() {
    const bool on = m_window.ui().cbAttivaTimer->isChecked();
    m_window.setStatusText(3, on ? QStringLiteral("00") : QStringLiteral("off"));
    m_window.setStatusText(4, on ? QStringLiteral("IP") : QStringLiteral("off"));
}

void IdleClock::cbAttivaTimerClick() {
    m_window.context().settings.SaveTimerActive(
        m_window.ui().cbAttivaTimer->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"));
    CheckTimerAttivo();
}

void IdleClock::SpinEditTimerChange() {
    m_window.context().settings.SaveTimer(m_window.ui().SpinEditTimer->text());
}
