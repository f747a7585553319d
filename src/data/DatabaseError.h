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
    static constexpr int kNetworkOrShutdown = -902;
    bool isUniqueKeyViolation() const { return m_sqlCode == kUniqueKeyViolation; }

    // The error of a failed statement; a lost connection becomes ConnectionLostError.
    [[noreturn]] static void raise(const QSqlError& error);
    static bool isConnectionLoss(const QSqlError& error);

private:
    int m_sqlCode;
};

// The server went away under an open attachment (killed, restarted, network cut).
class ConnectionLostError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};
