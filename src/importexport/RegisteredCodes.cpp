#include "RegisteredCodes.h"

#include "NationalValues.h"
#include "data/Connection.h"

namespace RegisteredCodes {

namespace {

// Each parameter takes room in the statement's message, which the server limits.
constexpr int kKeysPerQuery = 100;

} // namespace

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
    QSet<QString> found;
    for (qsizetype first = 0; first < keys.size(); first += kKeysPerQuery) {
        const QStringList part = keys.mid(first, kKeysPerQuery);
        QVariantList spellings;
        for (const QString& key : part)
            spellings << key << key.toLower();
        QStringList marks(spellings.size(), QStringLiteral("?"));
        const SqlResult codes = connection.select(
            QStringLiteral("SELECT CF FROM ISC WHERE CF IN (%1)").arg(marks.join(u',')), spellings);
        for (const SqlRow& row : codes.rows)
            found.insert(NationalValues::codeKey(row[0].toString()));
    }
    return found;
}

} // namespace RegisteredCodes
