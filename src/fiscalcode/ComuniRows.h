#pragma once

#include "ComuneChoice.h"

class Dataset;

// The rows of the dataset COMUNI, in its order, whose column (COMUNE or CODCOM) holds
// exactly value (case-sensitive).
QVector<ComuneRecord> comuniRowsWhere(const Dataset& comuni, const QString& column,
                                      const QString& value);
