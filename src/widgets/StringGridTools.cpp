/*
 * Provides helpers for QTableWidget grids of plain text: sizing each column to its widest text,
 * blanking every cell and header title, and sorting the rows below a fixed top band by one column.
 * Sorting builds one collation key per row and stable-sorts the row numbers by those keys. It then
 * moves whole rows of items in one pass through reorderRows.
 */
#include "StringGridTools.h"

#include <QCollator>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>
#include <vector>

namespace GridTools {

namespace {

// A missing item reads as an empty string, so empty cells add no width and sort by the empty text.
QString cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

QString titleText(const QTableWidget* grid, int column) {
    const QTableWidgetItem* item = grid->horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

// Puts the rows from first on in the given order: order[i] is the row that goes to
// first + i. Every item is taken out before any is put back.
void reorderRows(QTableWidget* grid, int first, const std::vector<int>& order) {
    const int columns = grid->columnCount();
    // Items are stored by their row offset from first, so the cells of row first + i start at i *
    // columns. Taking every item first leaves every target cell empty before setItem places
    // anything.
    std::vector<QTableWidgetItem*> taken(order.size() * size_t(columns));
    for (size_t i = 0; i < order.size(); ++i) {
        for (int c = 0; c < columns; ++c)
            taken[i * size_t(columns) + size_t(c)] = grid->takeItem(first + int(i), c);
    }
    for (size_t i = 0; i < order.size(); ++i) {
        // For order {3, 1, 2} with first 1 and 3 columns, row 1 receives the items taken from row
        // 3, which start at (3 - 1) * 3 = 6.
        const size_t from = size_t(order[i] - first) * size_t(columns);
        for (int c = 0; c < columns; ++c)
            grid->setItem(first + int(i), c, taken[from + size_t(c)]);
    }
}

} // namespace

void AutoSizeStringGrid(QTableWidget* grid) {
    const QFontMetrics metrics(grid->font());
    grid->horizontalHeader()->setMinimumSectionSize(1); // narrow columns stay narrow
    for (int c = 0; c < grid->columnCount(); ++c) {
        // With a 40-pixel title and a widest cell of 100 pixels: max(14, 46) = 46, then max(46,
        // 106) = 106, so the column becomes 111.
        int width = std::max(14, metrics.horizontalAdvance(titleText(grid, c)) + 6);
        for (int r = 0; r < grid->rowCount(); ++r)
            width = std::max(width, metrics.horizontalAdvance(cellText(grid, r, c)) + 6);
        grid->setColumnWidth(c, width + 5);
    }
}

void ClearStringGrid(QTableWidget* grid) {
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (QTableWidgetItem* title = grid->horizontalHeaderItem(c))
            title->setText(QString());
        for (int r = 0; r < grid->rowCount(); ++r) {
            if (QTableWidgetItem* item = grid->item(r, c))
                item->setText(QString());
        }
    }
}

void SortGrid(QTableWidget* grid, int column, int fixedRows) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int rows = grid->rowCount();
    // Fewer than two movable rows, including a fixedRows past the row count, leaves nothing to
    // sort.
    if (rows - fixedRows < 2)
        return;
    // One collation key per row, then a stable sort of the row numbers by key.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(rows - fixedRows));
    std::vector<int> order;
    order.reserve(size_t(rows - fixedRows));
    for (int r = fixedRows; r < rows; ++r) {
        keys.push_back(collator.sortKey(cellText(grid, r, column)));
        order.push_back(r);
    }
    // Rows are compared through the key vector indexed by r - fixedRows; equal keys keep their
    // original order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return keys[size_t(a - fixedRows)].compare(keys[size_t(b - fixedRows)]) < 0;
    });
    // An unchanged order means the stable sort moved nothing, so the grid is left untouched.
    if (std::is_sorted(order.begin(), order.end()))
        return; // already in order
    const bool sorting = grid->isSortingEnabled();
    // Sorting is switched off while items are moved, because a QTableWidget with sorting on
    // repositions items as they are set; the previous setting is restored afterwards.
    grid->setSortingEnabled(false);
    reorderRows(grid, fixedRows, order);
    grid->setSortingEnabled(sorting);
}

} // namespace GridTools
