/*
 * Presents a shared, read-only GridTable to a Qt view, shifting rows by one so that grid row 0
 * serves as the horizontal header. setTable swaps the table inside a model reset, so views drop
 * their cached indexes before the new table is read.
 */
#include "ImportGridModel.h"

ImportGridModel::ImportGridModel(QObject* parent)
    : QAbstractTableModel(parent), m_table(std::make_shared<const GridTable>()) {}

void ImportGridModel::setTable(std::shared_ptr<const GridTable> table) {
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

int ImportGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_table->dataRowCount();
}

int ImportGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_table->columnCount();
}

QVariant ImportGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    // View row 0 is grid row 1; the tooltip shows the same text as the cell.
    return m_table->cell(index.column(), index.row() + 1);
}

QVariant ImportGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    return m_table->cell(section, 0);
}
