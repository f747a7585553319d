#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

class Connection;
class QThread;

// Keeps the main connection true to its database server while nobody uses it: every few
// seconds, when attached to a server and no database work is under way, it checks on a
// worker thread (the window never waits) that the server still takes connections. A server
// found gone drops the attachment, datasets keeping their rows, so the status says so at
// once; once it takes connections again, the attachment is made anew without a question.
class ConnectionWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 5000;

    explicit ConnectionWatch(Connection& connection);
    ~ConnectionWatch() override;

    // Database work starts or ends (the connection's busy notice): no check acts meanwhile.
    void setBusy(bool busy);
    QTimer& timer() { return m_timer; }

private:
    void check();
    void serverChecked(bool reachable);

    Connection& m_connection;
    QTimer m_timer;
    int m_busy = 0;
    int m_changes = 0; // of the connection's state
    std::unique_ptr<QThread> m_probe;
};
