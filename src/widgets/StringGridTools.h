#pragma once

class QTableWidget;

// Sizing, clearing and sorting of the program's text grids.
namespace GridTools {

// Text grids: each column as wide as its widest cell (titles included) plus 6, at least
// 14, plus 5.
void AutoSizeStringGrid(QTableWidget* grid);
// Empties every cell (titles included); the size of the grid does not change.
void ClearStringGrid(QTableWidget* grid);
// Sorts the rows below the first fixedRows by a column, ascending, comparing texts without
// regard to case under the locale's rules; rows with equal texts keep their order (a stable
// sort on collation keys, n log n comparisons).
void SortGrid(QTableWidget* grid, int column, int fixedRows = 0);

} // namespace GridTools
