/*
 * Builds parameterised INSERT, UPDATE, DELETE and SELECT texts for one row of a dataset, with
 * positional ? marks whose values go into params in the same order as the marks. keyCondition
 * turns the key columns of the original row into the WHERE clause shared by update, remove and
 * reread, so the row is found by the values it had when read. update appends guard conditions
 * after the key, so a row changed meanwhile matches nothing.
 */
#include "RowWriter.h"

#include "DatabaseError.h"
#include "Dataset.h"
#include "VariantCompare.h"

namespace {

QString keyCondition(const Dataset& dataset, const SqlRow& original, QVariantList& params) {
    // An empty key list or a -1 key index refuses any write, since no row could be identified.
    if (dataset.keyIndexes().isEmpty() || dataset.keyIndexes().contains(-1)) {
        throw DatabaseError(
            QStringLiteral("I dati di %1 non si possono modificare: manca la chiave.")
                .arg(dataset.name()));
    }
    QStringList parts;
    for (const int i : dataset.keyIndexes()) {
        const QString column = dataset.fields()[i].name;
        // NULL never equals anything in SQL, so a NULL key value is matched with IS NULL and takes
        // no parameter; e.g. key ID=5, SUB=NULL gives "ID = ? AND SUB IS NULL" with params [5].
        if (original[i].isNull()) {
            parts << column + QStringLiteral(" IS NULL");
        } else {
            parts << column + QStringLiteral(" = ?");
            params << original[i];
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

} // namespace

namespace RowWriter {

Statement insert(const Dataset& dataset, const SqlRow& values) {
    QStringList columns, marks;
    QVariantList params;
    for (int i = 0; i < values.size(); ++i) {
        // Columns that are not written back, and NULL values, are left out, so the table supplies
        // those columns.
        if (!dataset.isWritable(i) || values[i].isNull())
            continue;
        columns << dataset.fields()[i].name;
        marks << QStringLiteral("?");
        params << values[i];
    }
    // A row with no column to insert would give an INSERT with an empty column list.
    if (columns.isEmpty())
        throw DatabaseError(QStringLiteral("Il nuovo record di %1 è vuoto.").arg(dataset.name()));
    return {QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(dataset.table(), columns.join(QStringLiteral(", ")),
                     marks.join(QStringLiteral(", "))),
            params};
}

QVector<int> changedColumns(const Dataset& dataset, const SqlRow& values, const SqlRow& original) {
    QVector<int> changed;
    for (int i = 0; i < values.size(); ++i) {
        if (dataset.isWritable(i) && !sameValue(values[i], original[i]))
            changed << i;
    }
    return changed;
}

// Example: ID key 5, guarded NAME changed from A to B gives "UPDATE T SET NAME = ? WHERE ID = ?
// AND NAME IS NOT DISTINCT FROM ?" with params [B, 5, A]: assignments, then key, then guards,
// matching the order of the marks.
Statement update(const Dataset& dataset, const SqlRow& values, const SqlRow& original) {
    const QVector<int> changed = changedColumns(dataset, values, original);
    // An unchanged row yields an empty Statement, whose empty sql means there is nothing to write.
    if (changed.isEmpty())
        return {};
    QStringList assignments;
    QVariantList params;
    for (const int i : changed) {
        assignments << dataset.fields()[i].name + QStringLiteral(" = ?");
        params << values[i];
    }
    QString where = keyCondition(dataset, original, params);
    // IS NOT DISTINCT FROM lets an original NULL match a stored NULL. Only changed columns that
    // the dataset marks as guarded are checked.
    for (const int i : changed) {
        if (!dataset.isGuarded(i))
            continue;
        where += QStringLiteral(" AND %1 IS NOT DISTINCT FROM ?").arg(dataset.fields()[i].name);
        params << original[i];
    }
    return {QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                .arg(dataset.table(), assignments.join(QStringLiteral(", ")), where),
            params};
}

Statement remove(const Dataset& dataset, const SqlRow& original) {
    QVariantList params;
    const QString where = keyCondition(dataset, original, params);
    return {QStringLiteral("DELETE FROM %1 WHERE %2").arg(dataset.table(), where), params};
}

Statement reread(const Dataset& dataset, const SqlRow& original) {
    // Same written columns in the dataset's order, so the result lines up with the columns used by
    // update.
    QStringList columns;
    for (int i = 0; i < original.size(); ++i) {
        if (dataset.isWritable(i))
            columns << dataset.fields()[i].name;
    }
    QVariantList params;
    const QString where = keyCondition(dataset, original, params);
    return {QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                .arg(columns.join(QStringLiteral(", ")), dataset.table(), where),
            params};
}

void checkRequired(const Dataset& dataset, const SqlRow& values) {
    for (int i = 0; i < values.size(); ++i) {
        if (!dataset.isWritable(i) || !dataset.fields()[i].required)
            continue;
        const QVariant& v = values[i];
        // An empty text counts as missing; values of other types count as missing only when NULL.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
            throw DatabaseError(QStringLiteral("Il campo %1 di %2 deve avere un valore.")
                                    .arg(dataset.fields()[i].name, dataset.table()),
                                DatabaseError::kValidationError);
        }
    }
}

} // namespace RowWriter
