#include "ConnectionAdmin.h"

#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "data/DataModule.h"
#include "common/Prompter.h"
#include "widgets/Guard.h"
#include "widgets/WaitCursor.h"

ConnectionAdmin::ConnectionAdmin(MainWindow& window) : m_window(window) {
    Ui::TfMain& ui = window.ui();
    connect(ui.CountOpenConn, &QAction::triggered, this, Guard::slot([this] { CountOpenConnClick(); }));
    connect(ui.CloseAllConn, &QAction::triggered, this, Guard::slot([this] { CloseAllConnClick(); }));
    connect(ui.bApplica, &QPushButton::clicked, this, Guard::slot([this] { bApplicaClick(); }));
    Connection& conn = window.context().dm.Conn;
    conn.onConnectionLost = [this] { return ConnRecover(); };
    // After a loss the connection attaches again on "Yes", or by itself at a later statement
    // after "No": either way the status shows it.
    connect(&conn, &Connection::stateChanged, this, [this](Connection::State state) {
        if (state == Connection::State::Disconnected)
            m_lost = false;
        if (m_lost && state == Connection::State::Connected) {
            m_lost = false;
            showConnectionState();
        }
    });
}

bool ConnectionAdmin::connectionClosedWarning() {
    if (m_window.context().dm.Conn.isConnected())
        return false;
    m_window.context().prompter.warning(QStringLiteral("Zelva: controllo connessione"),
                                        QStringLiteral("La connessione al database è ancora chiusa."));
    return true;
}

void ConnectionAdmin::CountOpenConnClick() {
    if (connectionClosedWarning())
        return;
    DataModule& dm = m_window.context().dm;
    dm.FQ.open(QStringLiteral("SELECT * FROM MON$ATTACHMENTS"));
    m_window.context().prompter.information(
        QStringLiteral("Zelva: conteggio connessioni attive"),
        QStringLiteral("N° di connessioni precedenti aperte con il gestionale: %1\n\r\n\r"
                       "Nel conteggio sono escluse eventuali connessioni avvenute dopo questa.")
            .arg(dm.FQ.recordCount()));
}

void ConnectionAdmin::CloseAllConnClick() {
    if (connectionClosedWarning())
        return;
    m_window.context().dm.FQ.execSql(
        QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    m_window.context().prompter.information(
        QStringLiteral("Zelva: chiusura connessioni"),
        QStringLiteral("Tutte le connessioni attive aperte con il gestionale (escluse quelle "
                       "avvenute dopo questa) sono state chiuse.\n\r\n\rSe vuoi verificare il "
                       "numero delle connessioni attive devi chiudere questa connessione, riaprila "
                       "e utilizzare il comando *Mostra il n° di connessioni precedenti aperte dal "
                       "gestionale...* del menu Strumenti."));
}

void ConnectionAdmin::bApplicaClick() {
    Connection& conn = m_window.context().dm.Conn;
    conn.goOffline();
    conn.goOnline();
}

bool ConnectionAdmin::ConnRecover() {
    m_lost = true;
    m_window.setStatusText(0, QStringLiteral("Stato della connessione: INTERROTTA"));
    bool retry = false;
    {
        // The question waits for the operator, not the database: the normal pointer over
        // any wait cursor shown around it.
        const OverrideCursor answering(Qt::ArrowCursor);
        Guard::run([&] {
            retry = m_window.context().prompter.question(
                QStringLiteral("Zelva: ripristino connessione"),
                QStringLiteral(
                    "La connessione al database si è interrotta. Vuoi connetterti nuovamente?"));
        });
    }
    if (!retry)
        showConnectionState();
    return retry;
}

void ConnectionAdmin::showConnectionState() {
    if (m_window.context().dm.Conn.isConnected())
        m_window.showConnectionOpen(m_window.ui().cbLocale->isChecked());
    else
        m_window.showConnectionClosed();
}
