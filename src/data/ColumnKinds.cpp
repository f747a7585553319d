/*
 * Caches each table's column descriptions, calling the reader only on a table's first request, and
 * maps the fields of a fetched record to their kinds.
 */
#include "ColumnKinds.h"

#include <QSqlField>
#include <QSqlRecord>

const ColumnKinds::TableColumns& ColumnKinds::table(const QString& name) {
    const auto it = m_tables.constFind(name);
    if (it != m_tables.cend())
        return *it;
    return *m_tables.insert(name, m_reader(name)); // a throwing read leaves no entry
}

QVector<ColumnKind> ColumnKinds::of(const QSqlRecord& record) {
    QVector<ColumnKind> kinds(record.count(), ColumnKind::Plain);
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        if (!field.tableName().isEmpty())
            kinds[i] = table(field.tableName()).value(field.name()).kind;
    }
    return kinds;
}
