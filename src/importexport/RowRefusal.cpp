/*
 * Turns a database refusal of a written row into an Italian message. A misfit that ColumnFit finds
 * in the parameters comes first. Failing that, the column is the first upper-case quoted name in
 * the message that is also a parameter name, and the reason is read from keywords in the message.
 * The database's own message and SQL code are carried over unchanged.
 */
#include "RowRefusal.h"

#include "ColumnFit.h"
#include "NationalValues.h"

#include <QRegularExpression>

namespace {

// The column the database's message names ("ISC"."RPROV"), when a parameter has its name.
QString namedColumn(const QString& message, const QVariantMap& params) {
    // For a message naming "ISC"."RPROV", ISC is tried first and is skipped unless a parameter has
    // that name; then RPROV is tried.
    static const QRegularExpression quoted(QStringLiteral("\"([A-Z0-9_$]+)\""));
    for (auto it = quoted.globalMatch(message); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (params.contains(name))
            return name;
    }
    return QString();
}

// The first keyword found decides the reason; a message with none of them gives the general
// reason.
QString reasonOf(const QString& message) {
    if (message.contains(QLatin1String("truncation"), Qt::CaseInsensitive))
        return QStringLiteral("valore troppo lungo");
    if (message.contains(QLatin1String("transliterate"), Qt::CaseInsensitive))
        return QStringLiteral("un carattere che il database non può registrare");
    if (message.contains(QLatin1String("UNIQUE KEY"), Qt::CaseInsensitive))
        return QStringLiteral("valore già presente");
    if (message.contains(QLatin1String("validation error"), Qt::CaseInsensitive))
        return QStringLiteral("valore mancante o non ammesso");
    return QStringLiteral("valore rifiutato");
}

} // namespace

DatabaseError rowRefusal(const QString& place, const DatabaseError& refusal,
                         const QVariantMap& params, const ColumnKinds::TableColumns& columns) {
    const std::vector<ColumnFit::Misfit> misfits = ColumnFit::misfits(params, columns);
    QString column;
    QString reason;
    if (!misfits.empty()) {
        column = misfits.front().column;
        reason = misfits.front().reason;
    } else {
        column = namedColumn(refusal.message(), params);
        reason = reasonOf(refusal.message());
    }
    // Without a known column, the message names only the row.
    const QString where = column.isEmpty()
                              ? place
                              : place + QStringLiteral(", ") + NationalValues::columnTitle(column);
    return DatabaseError(QStringLiteral("Il database ha rifiutato la %1: %2.\n(Messaggio del "
                                        "database: %3)")
                             .arg(where, reason, refusal.message()),
                         refusal.sqlCode());
}
