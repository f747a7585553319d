/*
 * Stores the import grid's texts in one QString, each non-empty cell kept as a start offset and a
 * column and each stored row as a range of cells. Grid rows reach stored rows through m_order,
 * where kEmptyRow marks a row that holds nothing. Builder fills the buffers row by row: startRow
 * opens a row, beginCell with appendToCell or appendSpace and then endCell add a cell, and finish
 * cuts the text to length, sets the column count and the grid-row order, then leaves the builder
 * empty for another table. cellView returns a view into the shared text. sortDataRows and
 * withRowCount only rewrite m_order, while the emptied copies build a new table.
 */
#include "GridTable.h"

#include "common/AppError.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <numeric>
#include <sys/mman.h>

namespace {

constexpr int kStartColumns = 8;
constexpr int kStartRows = 2;
// Offsets are 32 bits; larger texts are refused long before by the readers' caps.
constexpr qsizetype kMaxText = qsizetype(UINT32_MAX) - 1;

// The text of a large file is written once into fresh memory: huge pages take one page fault
// per 2 MiB instead of one per 4 KiB, a fifth of the time of reading a CSV file.
void adviseHugePages(void* first, size_t bytes) {
    // A worked case: first at 1 MiB and 5 MiB long gives start 2 MiB and end 6 MiB, so two whole
    // huge pages are advised.
    constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
    // Rounds the first address up and the end down to huge-page boundaries, so only whole aligned
    // huge pages inside the buffer are advised.
    const std::uintptr_t start = (std::uintptr_t(first) + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (std::uintptr_t(first) + bytes) & ~(kHugePage - 1);
    // A buffer that holds no whole aligned huge page gets no advice at all.
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

} // namespace

GridTable::GridTable() : GridTable(kStartColumns, kStartRows) {}

// Both end marks start at 0, so the first stored row and the first cell can read their start from
// back(). Sizes below 1 are raised to 1, so a table has at least a header row and one column.
GridTable::GridTable(int columns, int rows)
    : m_cellStart{0}, m_rowStart{0}, m_order(size_t(std::max(rows, 1)), kEmptyRow),
      m_columns(std::max(columns, 1)) {}

int GridTable::sourceLine(int row) const {
    if (row < 0 || row >= rowCount() || m_order[size_t(row)] == kEmptyRow)
        return 0;
    // Goes through m_order, so after a sort a grid row still reports the line its data was read
    // from.
    return int(m_rowLine[m_order[size_t(row)]]);
}

QStringView GridTable::cellView(int column, int row) const {
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    const std::uint32_t stored = m_order[size_t(row)];
    if (stored == kEmptyRow)
        return {};
    // A stored row's cells lie between its own start and the next row's start, which is why
    // m_rowStart keeps an end mark.
    const auto first = m_cellColumn.begin() + m_rowStart[stored];
    const auto last = m_cellColumn.begin() + m_rowStart[stored + 1];
    // Rows read from a file are mostly dense: try the direct place before searching.
    auto at = first + column;
    // With cells in columns 0, 1 and 3, column 3 misses the direct place (first + 3 is last) and
    // lower_bound finds it. Column 2 lands on the cell of column 3, matches nothing and reads as
    // empty.
    if (at >= last || *at != std::uint32_t(column)) {
        at = std::lower_bound(first, last, std::uint32_t(column));
        if (at == last || *at != std::uint32_t(column))
            return {};
    }
    const size_t cell = size_t(at - m_cellColumn.begin());
    // The cell's length is the distance to the next cell's start, hence the end mark in
    // m_cellStart. The view points into m_text, so it is valid only while this table's text is.
    return QStringView(m_text).mid(m_cellStart[cell], m_cellStart[cell + 1] - m_cellStart[cell]);
}

void GridTable::sortDataRows(int column) {
    // With fewer than two data rows there is nothing to reorder.
    if (rowCount() < 3)
        return;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // There is one key per data row, at index row - 1, so a position maps back to its grid row by
    // adding one.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(m_order.size() - 1);
    for (int row = 1; row < rowCount(); ++row)
        // Folded first: some collation back ends ignore the case setting in sort keys.
        keys.push_back(collator.sortKey(cellView(column, row).toString().toCaseFolded()));
    std::vector<std::uint32_t> positions(keys.size());
    std::iota(positions.begin(), positions.end(), 0u);
    // The sort is stable, so rows whose texts compare equal keep their present order. For example,
    // positions sorted to [2, 0, 1] give m_order {header, old row 3, old row 1, old row 2}.
    std::stable_sort(positions.begin(), positions.end(), [&](std::uint32_t a, std::uint32_t b) {
        return keys[a].compare(keys[b]) < 0;
    });
    std::vector<std::uint32_t> order{m_order[0]};
    order.reserve(m_order.size());
    for (std::uint32_t p : positions)
        order.push_back(m_order[p + 1]);
    // Only the row order is replaced; the text and the cells stay where they were.
    m_order = std::move(order);
}

GridTable GridTable::emptied() const {
    return GridTable(columnCount(), rowCount());
}

GridTable GridTable::withRowCount(int rows) const {
    GridTable table = *this;
    // Rows past the new end leave m_order only, so their stored cells remain in the copy's buffers
    // with no grid row. New rows map to kEmptyRow.
    table.m_order.resize(size_t(std::max(rows, 1)), kEmptyRow);
    return table;
}

GridTable GridTable::emptiedWithNumberedHeader() const {
    Builder builder;
    builder.startRow(0);
    for (int c = 1; c < columnCount(); ++c)
        builder.addCell(c - 1, QString::number(c));
    // Every grid row except the header maps to -1, so the row count is kept with empty data rows.
    // For example, 8 columns and 5 rows give 7 columns headed 1 to 7 and four empty data rows.
    std::vector<int> rows(size_t(rowCount()), -1);
    rows[0] = 0;
    return builder.finish(columnCount() - 1, rows);
}

// ---------------------------------------------------------------- Builder

GridTable::Builder::Builder() : m_table(1, 1) {
    // finish builds the order from the caller's grid rows, so the builder's table starts with
    // none. The end marks from GridTable(1, 1) stay for startRow and endCell to read.
    m_table.m_order.clear();
}

int GridTable::Builder::startRow(int line) {
    const std::uint32_t previous = m_table.m_rowLine.empty() ? 0 : m_table.m_rowLine.back();
    m_table.m_rowLine.push_back(line == kNextLine ? previous + 1 : std::uint32_t(line));
    // The new row starts at the previous row's end, so it holds no cells until endCell counts them
    // into this end mark.
    m_table.m_rowStart.push_back(m_table.m_rowStart.back());
    m_rowWidth = 0;
    m_lastColumn = -1;
    return storedRows() - 1;
}

void GridTable::Builder::addCell(int column, QStringView text) {
    beginCell(column);
    appendToCell(text);
    endCell();
}

void GridTable::Builder::beginCell(int column) {
    // Equal columns are refused as well, so no column is stored twice in a row and the search in
    // cellView finds each cell.
    if (column <= m_lastColumn)
        throw AppError(QStringLiteral("Le celle di una riga non sono in ordine di colonna."));
    m_lastColumn = column;
}

void GridTable::Builder::appendToCell(QStringView text) {
    std::copy(text.begin(), text.end(), appendSpace(text.size()));
}

QChar* GridTable::Builder::appendSpace(qsizetype characters) {
    const qsizetype used = m_textUsed + characters;
    // The check comes before any growth, so no offset can exceed what the 32-bit cell starts hold.
    if (used > kMaxText)
        throw AppError(QStringLiteral("Il file contiene troppo testo per la tabella."));
    // Growth is at least double the buffer, so many small appends copy the text only a few times.
    // For example, 100 characters needed in a buffer of 64 grow it to 128.
    if (used > m_table.m_text.size())
        growText(std::max(used, m_table.m_text.size() * 2));
    // The caller must write exactly this many characters at the returned place, because m_textUsed
    // already counts them.
    QChar* space = m_textEnd;
    m_textEnd += characters;
    m_textUsed = used;
    return space;
}

// The text is sized ahead of what is written (its tail unset) and cut to length at the end,
// so that appending a cell's text is a plain copy.
void GridTable::Builder::growText(qsizetype characters) {
    // Moved by hand, so that the new room is advised before the copy first touches it.
    QString grown;
    // The size is capped at kMaxText; appendSpace has already refused any need above it.
    grown.resize(std::min(characters, kMaxText));
    QChar* const text = grown.data();
    adviseHugePages(text, size_t(grown.size()) * sizeof(QChar));
    // Only the written part is copied; the unset tail holds nothing worth keeping.
    std::copy_n(m_table.m_text.constData(), m_textUsed, text);
    m_table.m_text = std::move(grown);
    // The old buffer is gone, so the write pointer is set again, into the new one.
    m_textEnd = text + m_textUsed;
}

void GridTable::Builder::reserveText(qsizetype characters) {
    // This never shrinks the buffer: a smaller request leaves it as it is.
    if (characters > m_table.m_text.size())
        growText(characters);
}

void GridTable::Builder::reserveCells(qsizetype cells) {
    // There is one more start than cells, for the end mark.
    m_table.m_cellStart.reserve(size_t(cells) + 1);
    m_table.m_cellColumn.reserve(size_t(cells));
}

void GridTable::Builder::endCell() {
    // The width counts an empty cell too, even though the cell is not stored.
    m_rowWidth = m_lastColumn + 1;
    const auto end = std::uint32_t(m_textUsed);
    // The back of m_cellStart is the previous cell's end (or 0), so an equal end means nothing was
    // appended to this cell.
    if (end == m_table.m_cellStart.back())
        return; // an empty cell is not stored
    m_table.m_cellStart.push_back(end);
    m_table.m_cellColumn.push_back(std::uint32_t(m_lastColumn));
    // Raising the current row's end mark counts the new cell into this row.
    ++m_table.m_rowStart.back();
}

void GridTable::Builder::shiftColumns(int offset) {
    for (std::uint32_t& column : m_table.m_cellColumn)
        column -= std::uint32_t(offset);
}

GridTable GridTable::Builder::finish(int columns, const std::vector<int>& gridRows) {
    // Cuts away the unset tail left by growText and frees the spare room.
    m_table.m_text.truncate(m_textUsed);
    m_table.m_text.squeeze();
    GridTable table = std::move(m_table);
    table.m_columns = std::max(columns, 1);
    table.m_order.clear();
    table.m_order.reserve(std::max<size_t>(gridRows.size(), 1));
    // Grid rows may repeat or skip stored rows; each negative entry becomes kEmptyRow.
    for (int stored : gridRows)
        table.m_order.push_back(stored < 0 ? kEmptyRow : std::uint32_t(stored));
    // An empty list still gives one grid row, the header.
    if (table.m_order.empty())
        table.m_order.push_back(kEmptyRow);
    table.m_cellStart.shrink_to_fit();
    table.m_cellColumn.shrink_to_fit();
    table.m_rowStart.shrink_to_fit();
    table.m_rowLine.shrink_to_fit();
    // The builder starts over with fresh end marks and no order, so it can build another table;
    // its write pointer is cleared because its text is new.
    m_table = GridTable(1, 1);
    m_table.m_order.clear();
    m_textUsed = 0;
    m_textEnd = nullptr;
    return table;
}

GridTable GridTable::Builder::finish(int columns) {
    // Maps grid row i to stored row i, so the first row started becomes the header. For example,
    // three stored rows give {0, 1, 2}.
    std::vector<int> rows(static_cast<size_t>(storedRows()));
    std::iota(rows.begin(), rows.end(), 0);
    return finish(columns, rows);
}
