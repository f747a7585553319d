#pragma once

#include "common/AppError.h"

// A failure reported by the database. sqlCode is Firebird's SQLCODE (0 when unknown).
class DatabaseError : public AppError {
public:
    DatabaseError(QString message, int sqlCode = 0) : AppError(std::move(message)), m_sqlCode(sqlCode) {}
    int sqlCode() const { return m_sqlCode; }

    static constexpr int kUniqueKeyViolation = -803;
    static constexpr int kConnectionLost = -902;
    bool isUniqueKeyViolation() const { return m_sqlCode == kUniqueKeyViolation; }

private:
    int m_sqlCode;
};
