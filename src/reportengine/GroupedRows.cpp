/*
 * Orders a master dataset's rows for printing and marks where its groups break. The constructor
 * asks keyOf once per row and level, stable-sorts the rows by the levels flagged to sort, then
 * records for each row the outermost level whose key differs from the previous row. linkDetails
 * indexes detail rows by their link value as text, for detailsOf to look up. total sums a segment
 * over a run of rows or over one master's details, and caches each result in a mutable map that
 * const callers share.
 */
#include "GroupedRows.h"

#include "ReportTexts.h"
#include "data/Dataset.h"
#include "data/VariantCompare.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace {

// Texts in the Italian collation, with the numbers in them by value; other values as values.
int compareKeys(const GroupKey& a, const GroupKey& b, const QCollator& collator) {
    // Only the positions both keys have are compared, so keys of different lengths that agree
    // there compare equal.
    for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
        const QVariant& x = a[k];
        const QVariant& y = b[k];
        // The collator applies only when both values are strings; mixed or other types go through
        // compareVariants.
        const bool texts = x.typeId() == QMetaType::QString && y.typeId() == QMetaType::QString;
        if (const int c =
                texts ? collator.compare(x.toString(), y.toString()) : compareVariants(x, y))
            return c;
    }
    return 0;
}

bool sameKey(const GroupKey& a, const GroupKey& b) {
    // Breaks are decided with compareVariants, not the collator, so equality here is the variants'
    // own.
    for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
        if (compareVariants(a[k], b[k]) != 0)
            return false;
    }
    return true;
}

} // namespace

GroupedRows::GroupedRows(const Dataset& master, const std::vector<bool>& sorts,
                         const std::function<GroupKey(int, RowId)>& keyOf)
    : m_master(&master), m_rows(master.rowIdsFrom(0)) {
    const size_t n = m_rows.size();
    const size_t levels = sorts.size();
    // keys[i][level]: what row i is worth to each group.
    std::vector<std::vector<GroupKey>> keys(n);
    for (size_t i = 0; i < n; ++i) {
        for (size_t level = 0; level < levels; ++level)
            keys[i].push_back(keyOf(int(level), m_rows[i]));
    }
    std::vector<size_t> sortLevels;
    for (size_t level = 0; level < levels; ++level) {
        if (sorts[level])
            sortLevels.push_back(level);
    }
    if (!sortLevels.empty())
        sortRows(sortLevels, keys);
    // The default, the level count, means no group starts at that row; with at least one level,
    // row 0 always gets level 0.
    m_breakLevel.assign(n, int(levels));
    for (size_t i = 0; i < n; ++i) {
        for (size_t level = 0; level < levels; ++level) {
            // The first level that differs from the previous row is the break; every deeper level
            // restarts with it.
            if (i == 0 || !sameKey(keys[i][level], keys[i - 1][level])) {
                m_breakLevel[i] = int(level);
                break;
            }
        }
    }
}

void GroupedRows::sortRows(const std::vector<size_t>& levels,
                           std::vector<std::vector<GroupKey>>& keys) {
    QCollator collator{QLocale(QLocale::Italian, QLocale::Italy)};
    collator.setNumericMode(true);
    std::vector<size_t> order(m_rows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Sorts indexes rather than rows, so rows and keys can then be permuted together and keys[i]
    // still belongs to m_rows[i]; being stable, ties keep the dataset's order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t level : levels) {
            if (const int c = compareKeys(keys[a][level], keys[b][level], collator))
                return c < 0;
        }
        return false;
    });
    std::vector<RowId> rows(order.size());
    std::vector<std::vector<GroupKey>> sortedKeys(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        rows[i] = m_rows[order[i]];
        sortedKeys[i] = std::move(keys[order[i]]);
    }
    m_rows = std::move(rows);
    keys = std::move(sortedKeys);
}

int GroupedRows::groupEnd(int level, int index) const {
    // Advances while later rows start only deeper groups. With break levels 0,2,1,2,0,
    // groupEnd(0,0) returns 4 and groupEnd(1,0) returns 2.
    int end = index + 1;
    while (end < count() && m_breakLevel[size_t(end)] > level)
        ++end;
    return end;
}

void GroupedRows::linkDetails(const Dataset& detail, int detailField, int masterField) {
    m_detail = &detail;
    m_masterField = masterField;
    for (RowId row : detail.rowIdsFrom(0)) {
        const QVariant key = detail.rowValue(row, detailField);
        // Null links are skipped; values are matched as strings, so a number 5 and a text "5"
        // link.
        if (!key.isNull())
            m_details[key.toString()].push_back(row);
    }
}

const std::vector<RowId>& GroupedRows::detailsOf(RowId master) const {
    // Returned by reference when nothing matches, so callers always get a valid empty list.
    static const std::vector<RowId> none;
    if (!m_detail || master < 0)
        return none;
    const QVariant key = m_master->rowValue(master, m_masterField);
    const auto found = m_details.constFind(key.toString());
    return key.isNull() || found == m_details.constEnd() ? none : *found;
}

Accumulator GroupedRows::total(const PreparedSegment& s, int first, int end, RowId master) const {
    const bool ours = s.dataset == m_master || s.dataset == m_detail;
    // A master row fills the high 32 bits and all ones the low, apart from any first..end range:
    // master 7 gives 0x7FFFFFFFF, while first 2, end 5 gives 0x200000005.
    const quint64 range =
        master >= 0 ? quint64(master) << 32 | 0xFFFFFFFFu : quint64(first) << 32 | quint64(end);
    // For other datasets the result does not depend on the range, so all their calls share one
    // entry under 0.
    const auto key = qMakePair(&s, ours ? range : 0);
    auto cached = m_totals.constFind(key);
    if (cached != m_totals.constEnd())
        return *cached;
    Accumulator total;
    const auto feed = [&](RowId row) {
        // A negative column counts rows instead of adding a value.
        s.column < 0 ? total.addRow() : total.add(s.dataset->rowValue(row, s.column));
    };
    if (s.dataset == m_master) {
        for (int i = first; i < end; ++i)
            feed(at(i));
    } else if (s.dataset == m_detail) {
        if (master >= 0) {
            for (RowId d : detailsOf(master))
                feed(d);
        } else {
            for (int i = first; i < end; ++i) {
                for (RowId d : detailsOf(at(i)))
                    feed(d);
            }
        }
    } else if (s.dataset->isActive()) {
        for (RowId row : s.dataset->rowIdsFrom(0))
            feed(row);
    }
    m_totals.insert(key, total);
    return total;
}
