/*
 * Turns the rows of the municipalities dataset COMUNI into ComuneRecord values. comuniRowsWhere
 * looks up every column index once, then scans all records in dataset order and keeps those whose
 * chosen column matches the value exactly. findBirthComuni trims the typed name, takes the rows
 * with that COMUNE and hands them to birthComuneCandidates. A missing required column raises
 * AppError, while the validity-date columns may be absent.
 */
#include "ComuniRows.h"

#include "common/AppError.h"
#include "data/Dataset.h"

namespace {

// Returns the index, or throws AppError naming the column when fieldIndex gives a negative one, so
// a malformed database fails before any row is read.
int requiredColumn(const Dataset& comuni, const QString& name) {
    const int column = comuni.fieldIndex(name);
    if (column < 0)
        throw AppError(QStringLiteral("Il database dei comuni non ha la colonna %1.").arg(name));
    return column;
}

// Null stays a null string, so that callers can tell a NULL column from an empty one.
QString textAt(const Dataset& comuni, RowId row, int column) {
    const QVariant v = comuni.rowValue(row, column);
    return v.isNull() ? QString() : v.toString();
}

// A municipalities database without the validity columns holds codes valid on every date.
QDate dateAt(const Dataset& comuni, RowId row, int column) {
    return column < 0 ? QDate() : comuni.rowValue(row, column).toDate();
}

} // namespace

QVector<ComuneRecord> comuniRowsWhere(const Dataset& comuni, const QString& column,
                                      const QString& value) {
    // The four required columns are checked before the scan, so a missing one throws even when the
    // dataset has no records.
    const int wanted = requiredColumn(comuni, column);
    const int comune = requiredColumn(comuni, QStringLiteral("COMUNE"));
    const int codCom = requiredColumn(comuni, QStringLiteral("CODCOM"));
    const int prov = requiredColumn(comuni, QStringLiteral("PROV"));
    const int dataInizio = comuni.fieldIndex(QStringLiteral("DATA_INIZIO"));
    const int dataFine = comuni.fieldIndex(QStringLiteral("DATA_FINE"));
    QVector<ComuneRecord> rows;
    for (int position = 0; position < comuni.recordCount(); ++position) {
        const RowId row = comuni.rowIdAt(position);
        // A NULL cell reads as a null string, and QString compares that equal to an empty one, so
        // an empty value also matches NULL cells.
        if (textAt(comuni, row, wanted) != value)
            continue;
        rows.append({textAt(comuni, row, comune), textAt(comuni, row, codCom),
                     textAt(comuni, row, prov), dateAt(comuni, row, dataInizio),
                     dateAt(comuni, row, dataFine)});
    }
    return rows;
}

QVector<ComuneRecord> findBirthComuni(const Dataset& comuni, const QString& typedName,
                                      const QDate& birthDate, const QString& cardProv) {
    const QString name = typedName.trimmed();
    return birthComuneCandidates(comuniRowsWhere(comuni, QStringLiteral("COMUNE"), name), name,
                                 birthDate, cardProv);
}
