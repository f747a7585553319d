/*
 * Holds the rows as given and measures the widest row once at construction; cells past the end of
 * a short row read as empty.
 */
#include "TextTable.h"

#include <algorithm>

TextRows::TextRows(QList<QStringList> rows) : m_rows(std::move(rows)) {
    for (const QStringList& row : m_rows)
        m_columns = std::max(m_columns, int(row.size()));
}

QString TextRows::cell(int column, int row) const {
    if (row < 0 || row >= m_rows.size() || column < 0)
        return QString();
    return m_rows[row].value(column);
}
