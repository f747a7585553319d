#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

struct AppContext;
class ConnectionStatus;
class QCheckBox;
class QSpinBox;

// The idle clock of the status bar and the keep-alive query. Any key press, mouse move,
// button press or wheel turn switches the one-second timer off; the next moment the
// program is idle switches it on again and starts a new idle period. While connected with
// the keep-alive ticked, the query runs whenever the idle seconds reach the chosen interval.
class IdleClock : public QObject {
    Q_OBJECT
public:
    // active: the keep-alive switch cbAttivaTimer; interval: its seconds SpinEditTimer.
    IdleClock(AppContext& context, ConnectionStatus& status, QCheckBox& active, QSpinBox& interval);
    ~IdleClock() override;

    // Milliseconds of a monotonic clock (unsigned 32-bit, wrapping); tests replace it.
    std::function<quint32()> tickCount;

    QTimer Timer;

    void ApplicationEventsIdle();
    void TimerTimer();
    void CheckTimerAttivo();
    void cbAttivaTimerClick();
    void SpinEditTimerChange();
    void switchOff() { Timer.stop(); }
    quint32 startOfIdle() const { return m_startIdle; }

protected:
    // ApplicationEventsMessage: sees every event of the program, never consumes it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& m_context;
    ConnectionStatus& m_status;
    QCheckBox& m_active;
    QSpinBox& m_interval;
    quint32 m_startIdle = 0;
};
