/*
 * Reads the key values of a dataset's selected rows and runs a statement over them in slices. For
 * each slice it builds a parameter condition whose placeholders line up with the flattened key
 * values.
 */
#include "RowsById.h"

#include "data/Connection.h"
#include "data/Dataset.h"

namespace RowsById {

namespace {

constexpr qsizetype kValuesPerStatement = 1000;

// The condition naming count rows by the key columns.
QString condition(const QStringList& columns, qsizetype count) {
    if (columns.size() == 1) {
        // For 3 rows and the column ID_LOG this gives "ID_LOG IN (?, ?, ?)".
        const QStringList marks(count, QStringLiteral("?"));
        return columns.front() + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + u')';
    }
    QStringList equalities;
    for (const QString& column : columns)
        equalities << column + QStringLiteral(" = ?");
    const QString oneRow = u'(' + equalities.join(QStringLiteral(" AND ")) + u')';
    return QStringList(count, oneRow).join(QStringLiteral(" OR "));
}

} // namespace

Keys selectedKeys(const Dataset& dataset, const QStringList& keyColumns) {
    QList<int> indexes;
    for (const QString& column : keyColumns)
        indexes << dataset.fieldIndex(column);
    Keys keys{keyColumns, {}};
    for (const RowId row : dataset.selection().ids()) {
        QVariantList values;
        for (const int index : indexes)
            values << dataset.rowValue(row, index);
        keys.rows << values;
    }
    return keys;
}

int run(Connection& connection, const QString& sql, const QVariantList& leading, const Keys& keys) {
    if (keys.isEmpty())
        return 0;
    // With two key columns each statement takes 500 rows, so 1000 values. 1200 selected rows then
    // go in three statements of 500, 500 and 200 rows.
    const qsizetype rowsPerStatement =
        std::max<qsizetype>(1, kValuesPerStatement / std::max<qsizetype>(1, keys.columns.size()));
    return connection.runUnit([&] {
        connection.startTransaction();
        int affected = 0;
        try {
            for (qsizetype done = 0; done < keys.rows.size(); done += rowsPerStatement) {
                const QList<QVariantList> slice = keys.rows.mid(done, rowsPerStatement);
                // Leading values come first, matching placeholders written before %1 in sql.
                QVariantList values = leading;
                for (const QVariantList& row : slice)
                    values += row;
                affected +=
                    connection.execute(sql.arg(condition(keys.columns, slice.size())), values);
            }
        } catch (...) {
            // An exception from any slice rolls back before it is rethrown, so commit is reached
            // only after every slice has run.
            connection.rollback();
            throw;
        }
        connection.commit();
        return affected;
    });
}

} // namespace RowsById
