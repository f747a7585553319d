#pragma once

#include "SqlTypes.h"

#include <QVector>

class Dataset;

// The statements that write one row of a dataset back to its table. Rows are identified
// by the dataset's key columns; every value is a bound parameter.
namespace RowWriter {

struct Statement {
    QString sql; // empty when there is nothing to write
    SqlParams params;
};

Statement insert(const Dataset& dataset, const SqlRow& values);
// Only the columns whose value changed, and only while each of them still holds its
// original value (the dataset's guarded columns): a row that someone else changed in one of
// those columns meanwhile is not matched. The key is taken from the original row.
Statement update(const Dataset& dataset, const SqlRow& values, const SqlRow& original);
Statement remove(const Dataset& dataset, const SqlRow& original);
// The written columns of the row as the database holds it now, in the dataset's order.
Statement reread(const Dataset& dataset, const SqlRow& original);

// The columns of values that differ from original and are written back.
QVector<int> changedColumns(const Dataset& dataset, const SqlRow& values, const SqlRow& original);

// Refuses a row whose required column is NULL or an empty text (DatabaseError).
void checkRequired(const Dataset& dataset, const SqlRow& values);

} // namespace RowWriter
