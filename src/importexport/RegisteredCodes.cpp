#include "RegisteredCodes.h"

#include "NationalValues.h"
#include "data/Connection.h"

namespace RegisteredCodes {

QSet<QString> all(Connection& connection) {
    const SqlResult codes =
        connection.select(QStringLiteral("SELECT CF FROM ISC WHERE CF IS NOT NULL"));
    QSet<QString> keys;
    keys.reserve(qsizetype(codes.rows.size()));
    for (const SqlRow& row : codes.rows)
        keys.insert(NationalValues::codeKey(row[0].toString()));
    return keys;
}

QSet<QString> among(Connection& connection, const QStringList& keys) {
    // One statement prepared for all the keys: a list of keys in one statement would cost
    // more to prepare than the lookups themselves.
    PreparedStatement lookup = connection.prepare(
        QStringLiteral("SELECT COUNT(*) FROM ISC WHERE CF = :KEY OR CF = :SMALL"));
    QSet<QString> found;
    for (const QString& key : keys) {
        lookup.execute({{QStringLiteral("KEY"), key}, {QStringLiteral("SMALL"), key.toLower()}});
        if (lookup.firstValue().toInt() > 0)
            found.insert(key);
    }
    return found;
}

} // namespace RegisteredCodes
