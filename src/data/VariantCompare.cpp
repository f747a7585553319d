/*
 * Compares column values held in QVariants: sameValue tests equality with NULL handling,
 * compareVariants orders numbers, dates, date-times and texts, and sortRowsByColumn sorts row ids
 * by such values. Non-text columns sort through compareVariants, while text columns sort on
 * precomputed Italian collation keys, with NULL first.
 */
#include "VariantCompare.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <optional>

bool isWholeNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isNumber(const QVariant& v) {
    return isWholeNumber(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool sameValue(const QVariant& a, const QVariant& b) {
    // Two NULLs are the same; a NULL and a value never are. A typed NULL counts as NULL like an
    // invalid QVariant.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

namespace {

template <typename T>
int threeWay(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int compareVariants(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (isNumber(a) && isNumber(b)) {
        // If either side is floating, both compare as double; otherwise both compare as long long.
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double ||
            a.typeId() == QMetaType::Float || b.typeId() == QMetaType::Float)
            return threeWay(a.toDouble(), b.toDouble());
        return threeWay(a.toLongLong(), b.toLongLong());
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
        return threeWay(a.toDate(), b.toDate());
    // If only one side is a date-time, the other is converted with toDateTime.
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return threeWay(a.toDateTime(), b.toDateTime());
    // Anything else compares as text by character code.
    return a.toString().compare(b.toString());
}

void sortRowsByColumn(std::vector<RowId>& rows, const std::function<QVariant(RowId)>& valueOf,
                      QMetaType type) {
    if (type.id() != QMetaType::QString) {
        std::vector<std::pair<RowId, QVariant>> keyed;
        keyed.reserve(rows.size());
        for (const RowId id : rows)
            keyed.emplace_back(id, valueOf(id));
        // stable_sort keeps rows with equal values in their current relative order.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
            return compareVariants(x.second, y.second) < 0;
        });
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = keyed[i].first;
        return;
    }
    // Sort keys are computed once per row, so the sort does not collate strings on every
    // comparison.
    QCollator collator{QLocale(QLocale::Italian, QLocale::Italy)};
    std::vector<std::pair<RowId, std::optional<QCollatorSortKey>>> keyed;
    keyed.reserve(rows.size());
    for (const RowId id : rows) {
        const QVariant v = valueOf(id);
        keyed.emplace_back(id, v.isNull() ? std::nullopt
                                          : std::optional(collator.sortKey(v.toString())));
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
        // A NULL (nullopt) sorts before any key, and two NULLs are equal, so they keep their
        // order.
        if (!x.second || !y.second)
            return !x.second && y.second;
        return x.second->compare(*y.second) < 0;
    });
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = keyed[i].first;
}
