#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

// The cells of the import grid: a table of texts addressed by column and row, both from 0.
// Row 0 is the header row; rows 1 to the last are data rows. Every cell is text.
//
// A national file has hundreds of thousands of rows, so the texts live in one buffer and
// each row keeps only the cells that hold something; the rows of the grid map to stored
// rows, which makes sorting a permutation and lets empty rows share nothing. Nothing here
// needs a widget: the import, the comparison and the command line read the same table.
class GridTable {
public:
    // The grid at start: 8 columns, 2 rows, all empty.
    GridTable();
    GridTable(int columns, int rows);

    int columnCount() const { return m_columns; }
    int rowCount() const { return int(m_order.size()); }
    int dataRowCount() const { return rowCount() - 1; }

    // The line of the file a row was read from, from 1 (a spreadsheet's row number); 0 for
    // a row that holds nothing or was not read from a line.
    int sourceLine(int row) const;

    // Out-of-range cells read as empty text.
    QStringView cellView(int column, int row) const;
    QString cell(int column, int row) const { return cellView(column, row).toString(); }

    // Sorts data rows 1 to the last by one column, ascending and stable, comparing texts
    // without regard to case under the locale's rules; the header row stays in place.
    void sortDataRows(int column);

    // The grid after a file failed to load: every cell empty, the size kept.
    GridTable emptied() const;
    // The same with one column fewer and the header numbered "1", "2"...: what a failed
    // spreadsheet read leaves.
    GridTable emptiedWithNumberedHeader() const;

    // The same cells with rows added (empty) or taken away at the end; at least one row.
    GridTable withRowCount(int rows) const;

    class Builder;

private:
    static constexpr std::uint32_t kEmptyRow = UINT32_MAX;

    QString m_text;
    std::vector<std::uint32_t> m_cellStart;  // by cell, plus one end mark
    std::vector<std::uint32_t> m_cellColumn; // by cell, increasing within a stored row
    std::vector<std::uint32_t> m_rowStart;   // by stored row: its first cell, plus one end mark
    std::vector<std::uint32_t> m_rowLine;    // by stored row: its line in the file
    std::vector<std::uint32_t> m_order;      // by grid row: its stored row, or kEmptyRow
    int m_columns = 0;
};

// Fills a table row by row. Rows are stored in the order they are started; within a row,
// cells come in increasing column order. Empty cells need not be added.
class GridTable::Builder {
public:
    Builder();
    // It writes through a pointer into its own text.
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    static constexpr int kNextLine = -1;
    // Starts the next stored row, read from the given line of the file (kNextLine: the line
    // after the previous row's), and returns its index.
    int startRow(int line = kNextLine);
    void addCell(int column, QStringView text);
    // Adds text to the cell being built (started with beginCell) without a copy in between.
    void beginCell(int column);
    void appendToCell(QStringView text);
    // Room for this many more characters of the cell, for the caller to write in place.
    QChar* appendSpace(qsizetype characters);
    void endCell();

    // Room for this much cell text, when the reader knows it beforehand (no regrowth).
    void reserveText(qsizetype characters);
    // Room for about this many non-empty cells, when the reader can tell.
    void reserveCells(qsizetype cells);

    int storedRows() const { return int(m_table.m_rowStart.size()) - 1; }
    // The column after the last cell of the row being built.
    int rowWidth() const { return m_rowWidth; }
    qsizetype textSize() const { return m_textUsed; }

    // The table: gridRows lists, for every grid row, its stored row or -1 for an empty one.
    GridTable finish(int columns, const std::vector<int>& gridRows);
    // The table whose grid rows are the stored rows in order.
    GridTable finish(int columns);
    // Moves every cell column left by offset (cells left of it must not exist).
    void shiftColumns(int offset);

private:
    void growText(qsizetype characters);

    GridTable m_table;
    qsizetype m_textUsed = 0;
    QChar* m_textEnd = nullptr; // where the next character goes
    int m_rowWidth = 0;
    int m_lastColumn = -1;
};
