#pragma once

#include <QObject>

class MainWindow;

// The "Strumenti" commands on the database's attachments, "Applica online" and the
// question asked when the connection is found lost (ConnRecover).
class ConnectionAdmin : public QObject {
    Q_OBJECT
public:
    explicit ConnectionAdmin(MainWindow& window);

    void CountOpenConnClick();
    void CloseAllConnClick();
    void bApplicaClick();
    // Asked by the connection: true to attach again and retry.
    bool ConnRecover();

private:
    bool connectionClosedWarning();
    void showConnectionState();

    MainWindow& m_window;
    bool m_lost = false; // lost and not attached again yet
};
