#include "ComuniLookup.h"

#include "data/DatabaseError.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kByCode = QStringLiteral(
    "SELECT COMUNE, CODCOM, PROV, DATA_INIZIO, DATA_FINE FROM COM WHERE CODCOM = :VALUE");

// The width of CODCOM: a longer value matches no row, and binding it would make Firebird
// refuse the statement with a truncation error.
constexpr qsizetype kCodComWidth = 4;

// CHAR columns come back padded with blanks; NULL stays a null string.
QString text(const QSqlQuery& q, int column) {
    const QVariant v = q.value(column);
    return v.isNull() ? QString() : v.toString().trimmed();
}

ComuneRecord rowOf(const QSqlQuery& q) {
    return {text(q, 0), text(q, 1), text(q, 2), q.value(3).toDate(), q.value(4).toDate()};
}

} // namespace

QVector<ComuneRecord> ComuniLookup::select(const QString& statement, const QString& value) const {
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    bool ok = q.prepare(statement);
    if (ok) {
        q.bindValue(QStringLiteral(":VALUE"), value);
        ok = q.exec();
    }
    if (!ok) {
        throw DatabaseError(QStringLiteral("Lettura del database dei comuni non riuscita: %1")
                                .arg(q.lastError().text()),
                            q.lastError().nativeErrorCode().toInt());
    }
    QVector<ComuneRecord> rows;
    while (q.next())
        rows.append(rowOf(q));
    return rows;
}

std::optional<ComuneRecord> ComuniLookup::findByCode(const QString& codCom) const {
    if (codCom.isEmpty() || codCom.size() > kCodComWidth)
        return std::nullopt;
    const QVector<ComuneRecord> rows = select(kByCode, codCom);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}
