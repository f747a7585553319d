#pragma once

#include "ComuneChoice.h"

#include <QSqlDatabase>
#include <optional>

// The lookup of table COM by code in the municipalities database (an open connection). Values are
// always bound as parameters. Throws DatabaseError when a query fails.
class ComuniLookup {
public:
    explicit ComuniLookup(QSqlDatabase& db) : m_db(db) {}

    // The row of a four-character code (positions 12-15 of a fiscal code).
    std::optional<ComuneRecord> findByCode(const QString& codCom) const;

private:
    QVector<ComuneRecord> select(const QString& statement, const QString& value) const;

    QSqlDatabase& m_db;
};
