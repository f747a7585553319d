#pragma once

#include "data/ColumnKinds.h"
#include "data/DatabaseError.h"

#include <QString>
#include <QVariantMap>

// The error for a row of the file the database refused while it was written: in Italian,
// naming the row (place, as rowPlace writes it), the column and why, with the database's
// own words after them. The column is the one whose value does not fit it, or the one the
// database's message names.
DatabaseError rowRefusal(const QString& place, const DatabaseError& refusal,
                         const QVariantMap& params, const ColumnKinds::TableColumns& columns);
