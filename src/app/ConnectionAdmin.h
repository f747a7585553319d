#pragma once

#include <QObject>

struct AppContext;
class ConnectionStatus;

namespace Ui {
class TfMain;
}

// The "Strumenti" commands on the database's attachments, "Applica online" and the
// question asked when the connection is found lost (ConnRecover).
class ConnectionAdmin : public QObject {
    Q_OBJECT
public:
    ConnectionAdmin(AppContext& context, Ui::TfMain& ui, ConnectionStatus& status);

    void CountOpenConnClick();
    void CloseAllConnClick();
    void bApplicaClick();
    // Asked by the connection: true to attach again and retry.
    bool ConnRecover();

private:
    bool connectionClosedWarning();

    AppContext& m_context;
    ConnectionStatus& m_status;
};
