#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Connection;
class Dataset;

// Statements on the rows the operator selected in a grid, named by their key values.
namespace RowsById {

// The key values of some rows: one list of values per row, in the order of the columns.
struct Keys {
    QStringList columns;
    QList<QVariantList> rows;

    bool isEmpty() const { return rows.isEmpty(); }
};

// The key values of the dataset's selected rows, in selection order.
Keys selectedKeys(const Dataset& dataset, const QStringList& keyColumns);

// Runs sql, where "%1" stands for the condition that names the rows ("ID IN (...)" for one
// key column, "(A = ? AND B = ?) OR ..." for several), on the rows whose key is among keys:
// leading values first, then the keys, every value a parameter. Long lists go in slices
// (Firebird takes at most 1500 values in one IN list), all in one transaction: every row
// changes or none. Returns the number of rows affected.
int run(Connection& connection, const QString& sql, const QVariantList& leading, const Keys& keys);

} // namespace RowsById
