#pragma once

#include "SqlTypes.h"

class Dataset;

// The statements that write one row of a dataset back to its table. Rows are identified
// by the dataset's key columns; every value is a bound parameter.
namespace RowWriter {

struct Statement {
    QString sql; // empty when there is nothing to write
    SqlParams params;
};

Statement insert(const Dataset& dataset, const SqlRow& values);
// Only the columns whose value changed; the key is taken from the original row.
Statement update(const Dataset& dataset, const SqlRow& values, const SqlRow& original);
Statement remove(const Dataset& dataset, const SqlRow& original);

// Refuses a row whose required column is NULL or an empty text (DatabaseError).
void checkRequired(const Dataset& dataset, const SqlRow& values);

} // namespace RowWriter
