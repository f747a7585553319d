/*
 * Connects the window's connection commands to the shared data module, and makes the recovery
 * question the connection's lost-connection callback. Both monitoring commands first warn and stop
 * when the connection is closed. They then read or delete rows of the Firebird monitoring table
 * MON$ATTACHMENTS through the shared FQ dataset. ConnRecover shows the panel as interrupted while
 * the question is open.
 */
#include "ConnectionAdmin.h"

#include "ConnectionStatus.h"
#include "appbase/AppContext.h"
#include "common/Prompter.h"
#include "data/DataModule.h"
#include "ui_MainWindow.h"
#include "widgets/Guard.h"
#include "widgets/WaitCursor.h"

ConnectionAdmin::ConnectionAdmin(AppContext& context, Ui::TfMain& ui, ConnectionStatus& status)
    : m_context(context), m_status(status) {
    connect(ui.CountOpenConn, &QAction::triggered, this,
            Guard::slot([this] { CountOpenConnClick(); }));
    connect(ui.CloseAllConn, &QAction::triggered, this,
            Guard::slot([this] { CloseAllConnClick(); }));
    connect(ui.bApplica, &QPushButton::clicked, this, Guard::slot([this] { bApplicaClick(); }));
    // The connection calls this when it finds itself lost, and the bool returned decides whether
    // it attaches again and retries.
    context.dm.Conn.onConnectionLost = [this] { return ConnRecover(); };
}

bool ConnectionAdmin::connectionClosedWarning() {
    if (m_context.dm.Conn.isConnected())
        return false;
    m_context.prompter.warning(QStringLiteral("Zelva: controllo connessione"),
                               QStringLiteral("La connessione al database è ancora chiusa."));
    return true;
}

void ConnectionAdmin::CountOpenConnClick() {
    if (connectionClosedWarning())
        return;
    DataModule& dm = m_context.dm;
    // The count is every row of the monitoring table that this query sees, read through
    // recordCount.
    dm.FQ.open(QStringLiteral("SELECT * FROM MON$ATTACHMENTS"));
    m_context.prompter.information(
        QStringLiteral("Zelva: conteggio connessioni attive"),
        QStringLiteral("N° di connessioni precedenti aperte con il gestionale: %1\n\r\n\r"
                       "Nel conteggio sono escluse eventuali connessioni avvenute dopo questa.")
            .arg(dm.FQ.recordCount()));
}

void ConnectionAdmin::CloseAllConnClick() {
    if (connectionClosedWarning())
        return;
    // Deleting a row of MON$ATTACHMENTS makes Firebird end that attachment, and CURRENT_CONNECTION
    // keeps this program's own attachment out of the delete.
    m_context.dm.FQ.execSql(QStringLiteral(
        "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    m_context.prompter.information(
        QStringLiteral("Zelva: chiusura connessioni"),
        QStringLiteral("Tutte le connessioni attive aperte con il gestionale (escluse quelle "
                       "avvenute dopo questa) sono state chiuse.\n\r\n\rSe vuoi verificare il "
                       "numero delle connessioni attive devi chiudere questa connessione, riaprila "
                       "e utilizzare il comando *Mostra il n° di connessioni precedenti aperte dal "
                       "gestionale...* del menu Strumenti."));
}

void ConnectionAdmin::bApplicaClick() {
    Connection& conn = m_context.dm.Conn;
    // Drops the attachment and makes it again, in this order.
    conn.goOffline();
    conn.goOnline();
}

bool ConnectionAdmin::ConnRecover() {
    m_status.showInterrupted();
    bool retry = false;
    {
        // The question waits for the operator, not the database: the normal pointer over
        // any wait cursor shown around it.
        const OverrideCursor answering(Qt::ArrowCursor);
        Guard::run([&] {
            retry = m_context.prompter.question(
                QStringLiteral("Zelva: ripristino connessione"),
                QStringLiteral(
                    "La connessione al database si è interrotta. Vuoi connetterti nuovamente?"));
        });
    }
    // When the operator declines, the panel leaves INTERROTTA and shows open or closed from the
    // connection's real state.
    if (!retry)
        m_status.showState();
    return retry;
}
