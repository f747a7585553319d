#pragma once

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

// One row of table COM. Text columns that are NULL are null strings; NULL dates are
// invalid dates.
struct ComuneRecord {
    QString comune;
    QString codCom;
    QString prov;
    QDate dataInizio; // NULL: valid since always
    QDate dataFine;   // NULL: still valid

    // True when the code was in use on that date (never for an invalid date).
    bool validOn(const QDate& date) const;
};

// The birth municipality of a person among rows of COM in name order. Only rows whose
// COMUNE equals the typed name without its outer spaces (case-sensitive) count. A name can
// stand on several rows (a municipality re-created under a new code, or the same name in
// two provinces): the rows valid on the birth date are preferred, then among those the
// row of the province already on the card (when given), otherwise the first.
std::optional<ComuneRecord> chooseBirthComune(const QVector<ComuneRecord>& rows,
                                              const QString& typedName, const QDate& birthDate,
                                              const QString& cardProv);
