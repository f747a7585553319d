#pragma once

#include <QString>
#include <QVariant>

class Connection;
class Dataset;

// Statements on the rows the operator selected in a grid, named by their key values.
namespace RowsById {

// The key values of the dataset's selected rows, in selection order.
QVariantList selectedKeys(const Dataset& dataset, const QString& keyColumn);

// Runs sql, where "%1" stands for "<keyColumn> IN (...)", on the rows whose key is among
// keys: leading values first, then the keys, every value a parameter. Long lists go in
// slices (Firebird takes at most 1500 values in one IN list), all in one transaction: every
// row changes or none. Returns the number of rows affected.
int run(Connection& connection, const QString& sql, const QString& keyColumn,
        const QVariantList& leading, const QVariantList& keys);

} // namespace RowsById
