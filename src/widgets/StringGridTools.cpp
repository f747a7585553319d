#include "StringGridTools.h"

#include <QCollator>
#include <QHeaderView>
#include <QTableWidget>

namespace GridTools {

namespace {

QString cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

QString titleText(const QTableWidget* grid, int column) {
    const QTableWidgetItem* item = grid->horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

void swapRows(QTableWidget* grid, int a, int b) {
    for (int c = 0; c < grid->columnCount(); ++c) {
        QTableWidgetItem* first = grid->takeItem(a, c);
        QTableWidgetItem* second = grid->takeItem(b, c);
        grid->setItem(a, c, second);
        grid->setItem(b, c, first);
    }
}

} // namespace

void AutoSizeStringGrid(QTableWidget* grid) {
    const QFontMetrics metrics(grid->font());
    grid->horizontalHeader()->setMinimumSectionSize(1); // narrow columns stay narrow
    for (int c = 0; c < grid->columnCount(); ++c) {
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
    for (int i = fixedRows; i < rows - 1; ++i) {
        for (int j = i + 1; j < rows; ++j) {
            if (collator.compare(cellText(grid, i, column), cellText(grid, j, column)) > 0)
                swapRows(grid, i, j);
        }
    }
}

} // namespace GridTools
