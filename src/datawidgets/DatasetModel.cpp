/*
 * Presents a dataset's rows as a flat table model. Each column's field name is resolved once to a
 * dataset field index, and cells are read by position through the dataset's row ids, so no values
 * are cached. The dataset's signals become the model's own notifications: a reset re-resolves the
 * field indexes, while single-row changes, inserts and removals are reported one row at a time. An
 * optional cell-style callback may answer any role except the display text before the defaults
 * apply.
 */
#include "DatasetModel.h"

#include "FieldFormat.h"

DatasetModel::DatasetModel(Dataset& dataset, QVector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(&dataset), m_columns(std::move(columns)) {
    resolveFields();
    connect(m_dataset, &Dataset::rowsReset, this, &DatasetModel::reset);
    connect(m_dataset, &Dataset::rowChanged, this, [this](int position) {
        // The whole row is repainted. With 5 columns the range is (position, 0) to (position, 4).
        emit dataChanged(index(position, 0), index(position, columnCount() - 1));
    });
    connect(m_dataset, &Dataset::rowInserted, this, [this](int position) {
        // The model is flat, so the row is reported under an empty parent index.
        beginInsertRows({}, position, position);
        endInsertRows();
    });
    connect(m_dataset, &Dataset::rowRemoved, this, [this](int position) {
        beginRemoveRows({}, position, position);
        endRemoveRows();
    });
}

void DatasetModel::reset() {
    beginResetModel();
    // Resolving between begin and end means views never read cells through indexes of the old
    // field layout.
    resolveFields();
    endResetModel();
}

void DatasetModel::resolveFields() {
    // The list holds one index per column, in column order. A field the dataset lacks, or any
    // field once the dataset is gone, gets -1, which data() answers with an empty cell.
    m_fieldIndexes.clear();
    for (const GridColumn& c : m_columns)
        m_fieldIndexes.append(m_dataset ? m_dataset->fieldIndex(c.field) : -1);
}

int DatasetModel::columnOf(const QString& field) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        // Names match case-insensitively, so "Nome" and "NOME" find the same column. The first
        // match wins, and -1 means none.
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int DatasetModel::fieldOf(int column) const {
    // value() gives -1 for a column outside the resolved list instead of failing.
    return m_fieldIndexes.value(column, -1);
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    // Children of any index have no rows, and with the dataset gone the model is empty.
    return parent.isValid() || !m_dataset ? 0 : m_dataset->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    const int field = fieldOf(index.column());
    // Rows at or beyond the dataset's count, unresolved fields and a vanished dataset all give an
    // empty answer.
    if (!m_dataset || !index.isValid() || field < 0 || index.row() >= m_dataset->recordCount())
        return {};
    const RowId row = m_dataset->rowIdAt(index.row());
    // The callback is never asked for the display role, so a masked column's text always comes
    // from the branch below. Tooltips and alignment can still be overridden.
    if (m_cellStyle && role != Qt::DisplayRole) {
        const QVariant styled = m_cellStyle(*m_dataset, row, m_columns[index.column()].field, role);
        if (styled.isValid())
            return styled;
    }
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const QString text = displayText(m_dataset->rowValue(row, field));
        // Masking keeps the length: a 6-character value shows as six asterisks, in the tooltip as
        // well.
        return m_columns[index.column()].masked ? QString(text.size(), u'*') : text;
    }
    if (role == Qt::TextAlignmentRole) {
        const int type = m_dataset->fields()[field].type.id();
        // Only these four types align right. A Float, or any other type, aligns left.
        const bool number = type == QMetaType::Int || type == QMetaType::LongLong ||
                            type == QMetaType::Short || type == QMetaType::Double;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_columns.value(section).title;
    return {};
}
