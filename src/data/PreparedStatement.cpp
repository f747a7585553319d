/*
 * Wraps one QSqlQuery prepared at construction: execute binds the named values by prefixing each
 * key with a colon and runs the query, and firstValue reads a single value of the result and then
 * finishes the query.
 */
#include "PreparedStatement.h"

#include "DatabaseError.h"

#include <QSqlError>
#include <QSqlQuery>

PreparedStatement::PreparedStatement(const QSqlDatabase& db, const QString& sql)
    : m_query(std::make_unique<QSqlQuery>(db)) {
    // Forward-only lets the driver avoid caching rows, since results are read once from the front.
    m_query->setForwardOnly(true);
    if (!m_query->prepare(sql))
        DatabaseError::raise(m_query->lastError());
}

PreparedStatement::~PreparedStatement() = default;
PreparedStatement::PreparedStatement(PreparedStatement&&) noexcept = default;

int PreparedStatement::execute(const QVariantMap& params) {
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        m_query->bindValue(u':' + it.key(), it.value());
    if (!m_query->exec())
        DatabaseError::raise(m_query->lastError());
    return m_query->numRowsAffected();
}

QVariant PreparedStatement::firstValue() {
    if (!m_query->next()) {
        // With no row, a fetch error is raised; an empty result just gives an invalid QVariant.
        if (m_query->lastError().isValid())
            DatabaseError::raise(m_query->lastError());
        return QVariant();
    }
    const QVariant value = m_query->value(0);
    // Releases the rest of the result set before the next execute.
    m_query->finish();
    return value;
}
