/*
 * Shows a ComparisonResult in a view: the result's row 0 becomes the horizontal header, and each
 * model row r reads result row r + 1. setResult and keepOnly reset the whole model around each
 * change. Text serves as both display and tooltip, and colours come from the outcome and repeated
 * columns.
 */
#include "ComparisonResultModel.h"

#include <QBrush>

ComparisonResultModel::ComparisonResultModel(QObject* parent) : QAbstractTableModel(parent) {}

void ComparisonResultModel::setResult(ComparisonResult result) {
    beginResetModel();
    m_result = std::move(result);
    endResetModel();
}

void ComparisonResultModel::keepOnly(bool foundRows) {
    beginResetModel();
    m_result.keepOnly(foundRows);
    endResetModel();
}

int ComparisonResultModel::rowCount(const QModelIndex& parent) const {
    // The result counts its header and its empty last row, so the header is subtracted: 3 compared
    // items give a result of 5 rows and a model of 5 - 1 = 4 rows, the last one blank.
    return parent.isValid() ? 0 : m_result.rowCount() - 1;
}

int ComparisonResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_result.columnCount();
}

QVariant ComparisonResultModel::data(const QModelIndex& index, int role) const {
    const QString text = m_result.cell(index.column(), index.row() + 1);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text;
    case Qt::ForegroundRole:
        // Only the exact "NON TROVATO" text turns red; any non-empty repeated mark turns orange.
        if (index.column() == kOutcomeColumn && text == kNotFoundText)
            return QBrush(Qt::red);
        if (index.column() == kRepeatedColumn && !text.isEmpty())
            return QBrush(QColor(QStringLiteral("darkorange")));
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant ComparisonResultModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    return m_result.cell(section, 0);
}
