/*
 * Plain-loop baselines over a column's texts: a count of the texts with a prefix, and an
 * Italian-collation ordering of their positions.
 */
#include "RawBaselines.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>
#include <optional>

long countWithPrefix(const std::vector<QString>& texts, const QString& prefix) {
    return long(std::count_if(texts.begin(), texts.end(), [&prefix](const QString& text) {
        return !text.isNull() && text.startsWith(prefix);
    }));
}

std::vector<int> collatedOrder(const std::vector<QString>& texts) {
    const QCollator collator{QLocale(QLocale::Italian, QLocale::Italy)};
    std::vector<std::optional<QCollatorSortKey>> keys;
    keys.reserve(texts.size());
    for (const QString& text : texts)
        keys.push_back(text.isNull() ? std::nullopt : std::optional(collator.sortKey(text)));
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
        // When either key is missing, a comes first only if a is null and b is not; two nulls
        // compare equal, so the stable sort keeps their input order.
        if (!keys[a] || !keys[b])
            return !keys[a] && keys[b];
        return keys[a]->compare(*keys[b]) < 0;
    });
    return order;
}
