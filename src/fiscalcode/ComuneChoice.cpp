/*
 * Narrows the municipality rows matching a typed birthplace through three successive filters:
 * exact name, validity on the birth date, and the province on the card. Each later filter counts
 * only when it leaves at least one row; otherwise the previous set stands. A name present in the
 * rows therefore always yields at least one candidate.
 */
#include "ComuneChoice.h"

#include <algorithm>
#include <functional>

namespace {

QVector<ComuneRecord> rowsWhere(const QVector<ComuneRecord>& rows,
                                const std::function<bool(const ComuneRecord&)>& keep) {
    QVector<ComuneRecord> kept;
    // copy_if keeps the input order, so candidates stay in the order of the given rows.
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(kept), keep);
    return kept;
}

} // namespace

bool ComuneRecord::validOn(const QDate& date) const {
    // An invalid birth date matches no row, so the date filter then falls back to all named rows.
    if (!date.isValid())
        return false;
    // Both bounds are inclusive: a birth date equal to dataFine still counts as valid.
    return (!dataInizio.isValid() || dataInizio <= date) &&
           (!dataFine.isValid() || date <= dataFine);
}

QVector<ComuneRecord> birthComuneCandidates(const QVector<ComuneRecord>& rows,
                                            const QString& typedName, const QDate& birthDate,
                                            const QString& cardProv) {
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return {}; // a null COMUNE would compare equal to an empty name
    const QVector<ComuneRecord> named =
        rowsWhere(rows, [&](const ComuneRecord& r) { return r.comune == name; });
    const QVector<ComuneRecord> valid =
        rowsWhere(named, [&](const ComuneRecord& r) { return r.validOn(birthDate); });
    const QVector<ComuneRecord> pool = valid.isEmpty() ? named : valid;
    const QString prov = cardProv.trimmed();
    const QVector<ComuneRecord> sameProv =
        rowsWhere(pool, [&](const ComuneRecord& r) { return !prov.isEmpty() && r.prov == prov; });
    return sameProv.isEmpty() ? pool : sameProv;
}

QString comuneChoiceText(const ComuneRecord& row) {
    // A NULL province or code appears as empty text.
    return QStringLiteral("%1 (%2) - %3").arg(row.comune, row.prov, row.codCom);
}
