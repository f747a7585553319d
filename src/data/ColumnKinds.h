#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

class QSqlRecord;

// How a fetched value is read: CHAR columns lose their trailing blanks and text BLOBs
// arrive as UTF-8 bytes to decode; everything else is taken as the driver gives it.
enum class ColumnKind { Plain, FixedText, TextBlob };

// The kinds of the columns of each table, read from the system tables the first time a
// result shows the table and kept for the connection's life. A read that fails is not
// kept, so the next result asks again instead of reading padded texts for good.
class ColumnKinds {
public:
    using TableColumns = QHash<QString, ColumnKind>; // column name -> kind
    // Reads the kinds of one table's columns; throws when it cannot.
    using Reader = std::function<TableColumns(const QString& table)>;

    explicit ColumnKinds(Reader reader) : m_reader(std::move(reader)) {}

    // One kind per field of the record (Plain for expressions and unknown columns).
    QVector<ColumnKind> of(const QSqlRecord& record);
    void clear() { m_tables.clear(); }

private:
    const TableColumns& table(const QString& name);

    Reader m_reader;
    QHash<QString, TableColumns> m_tables;
};
