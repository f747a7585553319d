#pragma once

#include <QHash>
#include <QString>
#include <QVector>
#include <functional>

class QSqlRecord;

// How a fetched value is read: CHAR columns lose their trailing blanks and text BLOBs
// arrive as UTF-8 bytes to decode; everything else is taken as the driver gives it.
enum class ColumnKind { Plain, FixedText, TextBlob };

// What the database says of one column: how its values are read, and for text columns how
// many characters it holds and in which character set, so that a value can be checked
// before it is written instead of being refused (or cut) by the database.
struct ColumnInfo {
    ColumnInfo(ColumnKind kind = ColumnKind::Plain, int length = 0, QString charset = {})
        : kind(kind), length(length), charset(std::move(charset)) {}

    ColumnKind kind;
    int length;      // characters of a CHAR or VARCHAR column; 0 for other types
    QString charset; // "WIN1252", "UTF8"...; empty for columns without text

    bool operator==(const ColumnInfo&) const = default;
};

// The columns of each table, read from the system tables the first time a result or a
// caller asks for the table and kept for the connection's life. A read that fails is not
// kept, so the next result asks again instead of reading padded texts for good.
class ColumnKinds {
public:
    using TableColumns = QHash<QString, ColumnInfo>; // column name -> what it is
    // Reads one table's columns; throws when it cannot.
    using Reader = std::function<TableColumns(const QString& table)>;

    explicit ColumnKinds(Reader reader) : m_reader(std::move(reader)) {}

    // One kind per field of the record (Plain for expressions and unknown columns).
    QVector<ColumnKind> of(const QSqlRecord& record);
    // Every column of a table (none for a table the database does not have).
    const TableColumns& table(const QString& name);
    void clear() { m_tables.clear(); }

private:
    Reader m_reader;
    QHash<QString, TableColumns> m_tables;
};
