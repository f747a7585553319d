#pragma once

#include "SqlTypes.h"

#include <memory>

class QSqlDatabase;
class QSqlQuery;

// A statement prepared once and run once per set of parameters: a batch of writes inside
// one unit of work of a Connection. It must not outlive that unit, since a reconnection
// leaves it on a dead handle.
class PreparedStatement {
public:
    PreparedStatement(const QSqlDatabase& db, const QString& sql); // throws DatabaseError
    ~PreparedStatement();
    PreparedStatement(PreparedStatement&&) noexcept;

    // Runs the statement with the named parameters; returns the rows it affected. Throws
    // DatabaseError (ConnectionLostError for a lost connection).
    int execute(const QVariantMap& params);
    // The first value of the first row the last execution returned.
    QVariant firstValue();

private:
    std::unique_ptr<QSqlQuery> m_query;
};
