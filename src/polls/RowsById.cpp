#include "RowsById.h"

#include "data/Connection.h"
#include "data/Dataset.h"

#include <QStringList>

namespace RowsById {

namespace {

constexpr qsizetype kKeysPerStatement = 1000;

} // namespace

QVariantList selectedKeys(const Dataset& dataset, const QString& keyColumn) {
    const int column = dataset.fieldIndex(keyColumn);
    QVariantList keys;
    for (const RowId row : dataset.selection().ids())
        keys << dataset.rowValue(row, column);
    return keys;
}

int run(Connection& connection, const QString& sql, const QString& keyColumn,
        const QVariantList& leading, const QVariantList& keys) {
    if (keys.isEmpty())
        return 0;
    return connection.runUnit([&] {
        connection.startTransaction();
        int affected = 0;
        try {
            for (qsizetype done = 0; done < keys.size(); done += kKeysPerStatement) {
                const QVariantList slice = keys.mid(done, kKeysPerStatement);
                const QStringList marks(slice.size(), QStringLiteral("?"));
                const QString inList =
                    keyColumn + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + u')';
                affected += connection.execute(sql.arg(inList), leading + slice);
            }
        } catch (...) {
            connection.rollback();
            throw;
        }
        connection.commit();
        return affected;
    });
}

} // namespace RowsById
