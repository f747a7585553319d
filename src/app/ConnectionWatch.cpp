/*
 * A timer calls check, which starts at most one probe thread at a time. The thread's finished
 * signal brings the answer back to this object's thread, where serverChecked detaches or
 * reattaches the connection.
 */
#include "ConnectionWatch.h"

#include "ServerProbe.h"
#include "appbase/Installation.h"
#include "data/Connection.h"

#include <QThread>

ConnectionWatch::ConnectionWatch(Connection& connection) : m_connection(connection) {
    // A check that saw the connection before a change of its state says nothing about it now.
    connect(&connection, &Connection::stateChanged, this, [this] { ++m_changes; });
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ConnectionWatch::check);
    m_timer.start();
}

ConnectionWatch::~ConnectionWatch() {
    // The probe must have ended before its QThread object is destroyed with this one.
    if (m_probe)
        m_probe->wait();
}

void ConnectionWatch::setBusy(bool busy) {
    m_busy += busy ? 1 : -1;
}

void ConnectionWatch::check() {
    const DatabaseTarget& target = m_connection.target();
    // No probe runs while database work is under way, while another probe is out, for an embedded
    // database or when disconnected.
    if (m_busy > 0 || m_probe || target.isEmbedded() ||
        m_connection.state() == Connection::State::Disconnected)
        return;
    const QString host = target.host;
    const int port = target.port > 0 ? target.port : Installation::kDefaultFirebirdPort;
    // Shared, so the answer outlives whichever of the thread and the finished handler ends last.
    auto reachable = std::make_shared<bool>(false);
    m_probe.reset(
        QThread::create([host, port, reachable] { *reachable = isServerReachable(host, port); }));
    connect(m_probe.get(), &QThread::finished, this, [this, reachable, changes = m_changes] {
        m_probe->wait(); // the thread sends this just before it ends
        m_probe.reset();
        // A state change since the probe started makes the answer stale, so it is dropped.
        if (changes == m_changes)
            serverChecked(*reachable);
    });
    m_probe->start();
}

void ConnectionWatch::serverChecked(bool reachable) {
    if (m_busy > 0)
        return;
    if (!reachable && m_connection.state() == Connection::State::Connected)
        m_connection.goOffline();
    else if (reachable && m_connection.state() == Connection::State::Detached)
        m_connection.tryReattach();
}
