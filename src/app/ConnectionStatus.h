#pragma once

#include <QObject>
#include <QString>
#include <functional>

class Connection;

// Status panel 0: the state of the main connection as it is. It follows the connection
// (attached: open; detached or disconnected: closed); the login adds where the database is,
// and the recovery question says the connection is interrupted while it waits.
class ConnectionStatus : public QObject {
    Q_OBJECT
public:
    static const QString kClosed; // "Stato della connessione: CHIUSA"

    // show: writes panel 0; local: whether the local copy is in use.
    ConnectionStatus(Connection& connection, std::function<void(const QString&)> show,
                     std::function<bool()> local);

    void showClosed();
    // Open on the local copy or the main database, followed by " su <where>" when given.
    void showOpen(const QString& where = {});
    void showInterrupted();
    // Open or closed, from the connection's state at this moment.
    void showState();

private:
    Connection& m_connection;
    std::function<void(const QString&)> m_show;
    std::function<bool()> m_local;
};
