#pragma once

#include "data/RowSelection.h"

#include <vector>

class Dataset;

// The members the composer sends to: the rows the members table shows selected. A search
// can hide selected rows; those are not what the operator sees chosen, so they count for
// nothing and leave the selection when the composer takes it.
namespace SelectedMembers {

// The selected rows the table shows, in selection order.
std::vector<RowId> shown(const Dataset& members);
// Drops the selected rows the table does not show from the selection.
void dropHidden(Dataset& members);

} // namespace SelectedMembers
