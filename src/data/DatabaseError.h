#pragma once

#include "common/AppError.h"

class QSqlError;

// A failure reported by the database. sqlCode is Firebird's SQLCODE (0 when unknown); the
// message carries the database's own text.
class DatabaseError : public AppError {
public:
    explicit DatabaseError(QString message, int sqlCode = 0)
        : AppError(std::move(message)), m_sqlCode(sqlCode) {}
    int sqlCode() const { return m_sqlCode; }

    static constexpr int kUniqueKeyViolation = -803;
    static constexpr int kValidationError = -625; // e.g. a required value missing
    static constexpr int kNetworkOrShutdown = -902;
    bool isUniqueKeyViolation() const { return m_sqlCode == kUniqueKeyViolation; }
    bool isMissingValue() const { return m_sqlCode == kValidationError; }
    // The attachment failed under the operation: the database gave no verdict on the data,
    // so no dataset rule may treat it as a refusal.
    bool isConnectionFailure() const { return m_connectionFailure; }

    // The error of a failed statement; a lost connection becomes ConnectionLostError.
    [[noreturn]] static void raise(const QSqlError& error);
    static bool isConnectionLoss(const QSqlError& error);

protected:
    DatabaseError(QString message, int sqlCode, bool connectionFailure)
        : AppError(std::move(message)), m_sqlCode(sqlCode), m_connectionFailure(connectionFailure) {}

private:
    int m_sqlCode;
    bool m_connectionFailure = false;
};

// The server went away under an open attachment (killed, restarted, network cut). Only the
// connection's unit of work handles it: it asks whether to attach again and retry.
class ConnectionLostError : public DatabaseError {
public:
    explicit ConnectionLostError(QString message, int sqlCode = kNetworkOrShutdown)
        : DatabaseError(std::move(message), sqlCode, true) {}
};

// The operator gave up on a lost connection: the unit of work did not run. The message
// begins with "La connessione al database si è interrotta"; consequence tells what the
// operator must know besides (e.g. that a change was not saved), empty when nothing.
class ConnectionAbandonedError : public DatabaseError {
public:
    ConnectionAbandonedError(QString message, QString consequence = {})
        : DatabaseError(std::move(message), kNetworkOrShutdown, true),
          m_consequence(std::move(consequence)) {}
    const QString& consequence() const { return m_consequence; }

private:
    QString m_consequence;
};
