/*
 * Keeps the members' selection to the rows the table shows: shown reads them in selection order,
 * and dropHidden removes the rest from the selection.
 */
#include "SelectedMembers.h"

#include "data/Dataset.h"

namespace SelectedMembers {

std::vector<RowId> shown(const Dataset& members) {
    std::vector<RowId> rows;
    for (const RowId row : members.selection().ids()) {
        // A negative position means the row is not among those the table shows.
        if (members.positionOf(row) >= 0)
            rows.push_back(row);
    }
    return rows;
}

void dropHidden(Dataset& members) {
    std::vector<RowId> hidden;
    for (const RowId row : members.selection().ids()) {
        if (members.positionOf(row) < 0)
            hidden.push_back(row);
    }
    // The hidden rows are collected first, so the selection is not changed while its ids are being
    // walked, then dropped in one call.
    if (!hidden.empty())
        members.selection().deselectMany(hidden);
}

} // namespace SelectedMembers
