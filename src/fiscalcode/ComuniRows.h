#pragma once

#include "ComuneChoice.h"

class Dataset;

// The rows of the dataset COMUNI, in its order, whose column (COMUNE or CODCOM) holds
// exactly value (case-sensitive).
QVector<ComuneRecord> comuniRowsWhere(const Dataset& comuni, const QString& column,
                                      const QString& value);

// The birth municipality for computing a fiscal code: among the rows named as typed (outer
// blanks ignored), the one chooseBirthComune picks.
std::optional<ComuneRecord> findBirthComune(const Dataset& comuni, const QString& typedName,
                                            const QDate& birthDate, const QString& cardProv);
