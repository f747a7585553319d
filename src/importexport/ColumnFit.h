#pragma once

#include "data/ColumnKinds.h"

#include <QString>
#include <QVariantMap>
#include <vector>

// Whether values fit the columns they are written to, as the database declares them: no
// longer than the column, and only characters of its character set. The database would
// refuse such a value (or, for some types, keep it cut short); checked first, it can be
// named to the operator before anything is written.
namespace ColumnFit {

// Why text cannot be stored whole in the column; empty when it can.
QString whyNotStorable(const ColumnInfo& column, QStringView text);

struct Misfit {
    QString column; // the column's name in the table
    QString reason;
};

// Every text parameter (named after its column) that does not fit its column.
std::vector<Misfit> misfits(const QVariantMap& params, const ColumnKinds::TableColumns& columns);

} // namespace ColumnFit
