/*
 * Keeps the selection twice: m_flags, indexed by row id, for constant-time membership, and m_order
 * for selection order. Each mutator keeps both in step and emits changed at most once per call,
 * and only when something changed.
 */
#include "RowSelection.h"

#include <algorithm>

bool RowSelection::add(RowId id) {
    if (id < 0 || contains(id))
        return false;
    // Flags grow on demand; e.g. adding id 7 to a five-entry vector resizes it to eight,
    // zero-filled.
    if (id >= RowId(m_flags.size()))
        m_flags.resize(size_t(id) + 1, 0);
    m_flags[id] = 1;
    m_order.push_back(id);
    return true;
}

void RowSelection::select(RowId id) {
    if (add(id))
        emit changed();
}

void RowSelection::deselect(RowId id) {
    if (!contains(id))
        return;
    m_flags[id] = 0;
    m_order.erase(std::find(m_order.begin(), m_order.end(), id));
    emit changed();
}

void RowSelection::selectMany(const std::vector<RowId>& ids) {
    bool any = false;
    // add comes first so it still runs for every id after an earlier one succeeded.
    for (const RowId id : ids)
        any = add(id) || any;
    if (any)
        emit changed();
}

void RowSelection::deselectMany(const std::vector<RowId>& ids) {
    bool any = false;
    for (const RowId id : ids) {
        if (contains(id)) {
            m_flags[id] = 0;
            any = true;
        }
    }
    if (!any)
        return;
    // One pass drops every cleared id from the order, instead of one search per id as in deselect.
    std::erase_if(m_order, [this](RowId id) { return !m_flags[id]; });
    emit changed();
}

void RowSelection::keepOnly(const std::function<bool(RowId)>& shown) {
    std::vector<RowId> hidden;
    for (const RowId id : m_order) {
        if (!shown(id))
            hidden.push_back(id);
    }
    deselectMany(hidden);
}

void RowSelection::clear() {
    if (m_order.empty())
        return;
    m_order.clear();
    m_flags.clear();
    emit changed();
}
