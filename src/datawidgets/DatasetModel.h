#pragma once

#include "data/Dataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>

// One column of a data grid: the field it shows, its title, whether its text is masked
// (one "*" per character, for passwords), and a typical value that the column, once fitted,
// is wide enough to show whole (its minimum width; none: the title alone decides).
struct GridColumn {
    QString field;
    QString title;
    bool masked = false;
    QString typical = {};
};

// The visible rows of a dataset as a table model, following every change of the dataset.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DatasetModel(Dataset& dataset, QVector<GridColumn> columns, QObject* parent = nullptr);

    Dataset& dataset() const { return *m_dataset; }
    const QVector<GridColumn>& columns() const { return m_columns; }
    int columnOf(const QString& field) const;
    // Field index in the dataset of a model column (-1 when the dataset lacks it).
    int fieldOf(int column) const;

    // Extra roles per cell (e.g. the text colour of some columns); an invalid QVariant
    // means "as usual".
    using CellStyle =
        std::function<QVariant(const Dataset&, RowId row, const QString& field, int role)>;
    void setCellStyle(CellStyle style) { m_cellStyle = std::move(style); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void reset();
    void resolveFields();

    // The model may outlive its dataset while the window closes at the end of the run.
    QPointer<Dataset> m_dataset;
    QVector<GridColumn> m_columns;
    QVector<int> m_fieldIndexes;
    CellStyle m_cellStyle;
};
