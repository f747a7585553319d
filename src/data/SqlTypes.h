#pragma once

#include <QSqlRecord>
#include <QVariant>
#include <QVector>

#include <vector>

// Values of a statement's parameters: positional for "?" placeholders, or named for
// ":NAME" placeholders (names without the colon).
struct SqlParams {
    SqlParams() = default;
    SqlParams(QVariantList values) : positional(std::move(values)) {}
    SqlParams(std::initializer_list<QVariant> values) : positional(values) {}
    SqlParams(QVariantMap values) : named(std::move(values)) {}

    bool isEmpty() const { return positional.isEmpty() && named.isEmpty(); }

    QVariantList positional;
    QVariantMap named;
};

using SqlRow = QVector<QVariant>;

// Every row of a SELECT, with fixed-length texts trimmed and text BLOBs decoded.
struct SqlResult {
    QSqlRecord record;
    std::vector<SqlRow> rows;
};

// A typed NULL for a column of the given type.
inline QVariant nullOf(QMetaType type) {
    return QVariant(type);
}
