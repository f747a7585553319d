#pragma once

#include <QDate>
#include <QString>
#include <QVector>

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

// The rows that may be the birth municipality of a person, among rows of COM in name order.
// Only rows whose COMUNE equals the typed name without its outer spaces (case-sensitive)
// count. A name can stand on several rows (a municipality re-created under a new code, the
// same name in two provinces, a country): the rows valid on the birth date are kept when
// there are some, then of those the rows of the province on the card when it names one of
// them. More than one row left means that the name does not tell which one it is.
QVector<ComuneRecord> birthComuneCandidates(const QVector<ComuneRecord>& rows,
                                            const QString& typedName, const QDate& birthDate,
                                            const QString& cardProv);

// "CASTRO (LE) - M261": how a municipality is offered for a choice.
QString comuneChoiceText(const ComuneRecord& row);
