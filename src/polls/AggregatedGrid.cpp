#include "AggregatedGrid.h"

#include "widgets/StringGridTools.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTableWidget>

namespace AggregatedGrid {

namespace {

constexpr int kInitialColumns = 12;

void setTitle(QTableWidget* grid, int column, const QString& text) {
    if (QTableWidgetItem* item = grid->horizontalHeaderItem(column))
        item->setText(text);
    else
        grid->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
}

// Without a title item the header would show the column's number.
void setColumns(QTableWidget* grid, int count) {
    grid->setColumnCount(count);
    for (int c = 0; c < count; ++c) {
        if (!grid->horizontalHeaderItem(c))
            grid->setHorizontalHeaderItem(c, new QTableWidgetItem);
    }
}

// Identifiers and grades are whole numbers; several answers joined with "," stay text, and
// so would a number with a leading zero, which a number cell would lose.
QVariant cellValue(const QString& text) {
    static const QRegularExpression wholeNumber(QStringLiteral("^(0|[1-9][0-9]{0,17})$"));
    if (text.isEmpty())
        return QVariant();
    if (wholeNumber.match(text).hasMatch())
        return text.toLongLong();
    return text;
}

} // namespace

void reset(QTableWidget* grid) {
    empty(grid);
    setColumns(grid, kInitialColumns);
    grid->setRowCount(1);
}

void empty(QTableWidget* grid) {
    GridTools::ClearStringGrid(grid);
    grid->setRowCount(0);
}

void show(QTableWidget* grid, const VoteAggregation::Table& table) {
    const bool sorting = grid->isSortingEnabled();
    grid->setSortingEnabled(false);
    // A new table starts in its own column order, whatever the operator dragged before.
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        header->moveSection(header->visualIndex(c), c);
    setColumns(grid, int(table.titles.size()));
    grid->setRowCount(int(table.rows.size()));
    for (int c = 0; c < table.titles.size(); ++c)
        setTitle(grid, c, table.titles[c]);
    for (int r = 0; r < int(table.rows.size()); ++r) {
        const QStringList& row = table.rows[size_t(r)];
        for (int c = 0; c < row.size(); ++c) {
            if (!row[c].isEmpty())
                grid->setItem(r, c, new QTableWidgetItem(row[c]));
        }
    }
    grid->setSortingEnabled(sorting);
}

void finish(QTableWidget* grid) {
    if (grid->columnCount() < 2)
        setColumns(grid, 2);
    setTitle(grid, 0, QStringLiteral("ID votante"));
    setTitle(grid, 1, QStringLiteral("Grado"));
    if (grid->rowCount() == 0)
        grid->setRowCount(1);
}

QList<QVariantList> cellRows(const QTableWidget* grid) {
    // The operator may have dragged the columns: their screen order is the header's visual one.
    const QHeaderView* header = grid->horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < grid->columnCount(); ++visual)
        columns << header->logicalIndex(visual);
    QList<QVariantList> rows;
    QVariantList titles;
    for (const int c : columns) {
        const QTableWidgetItem* item = grid->horizontalHeaderItem(c);
        titles << (item ? item->text() : QString());
    }
    rows << titles;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QVariantList cells;
        for (const int c : columns) {
            const QTableWidgetItem* item = grid->item(r, c);
            cells << cellValue(item ? item->text() : QString());
        }
        rows << cells;
    }
    return rows;
}

} // namespace AggregatedGrid
