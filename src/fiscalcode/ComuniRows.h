#pragma once

#include "ComuneChoice.h"

class Dataset;

// The rows of the dataset COMUNI, in its order, whose column (COMUNE or CODCOM) holds
// exactly value (case-sensitive).
QVector<ComuneRecord> comuniRowsWhere(const Dataset& comuni, const QString& column,
                                      const QString& value);

// The rows that may be the birth municipality for computing a fiscal code (see
// birthComuneCandidates).
QVector<ComuneRecord> findBirthComuni(const Dataset& comuni, const QString& typedName,
                                      const QDate& birthDate, const QString& cardProv);
