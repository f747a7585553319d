/*
 * Writes status panel 0 through the show callback, taking the text from the connection's state or
 * from the caller. The local callback chooses the wording of the open state.
 */
#include "ConnectionStatus.h"

#include "data/Connection.h"

const QString ConnectionStatus::kClosed = QStringLiteral("Stato della connessione: CHIUSA");

ConnectionStatus::ConnectionStatus(Connection& connection, std::function<void(const QString&)> show,
                                   std::function<bool()> local)
    : m_connection(connection), m_show(std::move(show)), m_local(std::move(local)) {
    // Every state change rewrites the panel through showState, which passes no place, so the
    // login's " su <where>" lasts only until the next change.
    connect(&connection, &Connection::stateChanged, this, &ConnectionStatus::showState);
}

void ConnectionStatus::showClosed() {
    m_show(kClosed);
}

void ConnectionStatus::showOpen(const QString& where) {
    QString text = m_local() ? QStringLiteral("Stato della connessione locale: APERTA")
                             : QStringLiteral("Stato della connessione remota: APERTA");
    if (!where.isEmpty())
        text += QStringLiteral(" su ") + where;
    m_show(text);
}

void ConnectionStatus::showInterrupted() {
    m_show(QStringLiteral("Stato della connessione: INTERROTTA"));
}

void ConnectionStatus::showState() {
    if (m_connection.isConnected())
        showOpen();
    else
        showClosed();
}
