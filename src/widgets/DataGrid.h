#pragma once

#include "DatasetModel.h"

#include <QPointer>
#include <QTableView>

// A grid over a dataset: whole-row multi-selection (click, ctrl, shift) kept as the
// dataset's row bookmarks, so that it survives sorting and filtering; the current row
// follows the dataset's and moves it; alternating row colours; masked columns. A click on
// a column title is reported; each window decides whether it sorts.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setDataset(Dataset& dataset, const QVector<GridColumn>& columns);
    Dataset* dataset() const { return m_dataset; }
    DatasetModel* datasetModel() const { return m_model; }

    void setColumnVisible(const QString& field, bool visible);
    bool isColumnVisible(const QString& field) const;
    void setColumnWidthByField(const QString& field, int width);
    // Shows exactly the given fields (the others are hidden).
    void showOnly(const QStringList& fields);

    // Sorts the dataset by the field of a column, when it holds rows.
    void sortByColumn(int column);

signals:
    void titleClicked(const QString& field);

private:
    void syncSelectionToView();
    void syncSelectionFromView(const QItemSelection& selected, const QItemSelection& deselected);
    void followDatasetCurrent(int position);

    QPointer<Dataset> m_dataset;
    DatasetModel* m_model = nullptr;
    bool m_syncing = false;
};

// Clears the grid's selection when it has one; otherwise selects every row of its dataset
// (walking them from the first) and returns to the first row.
void DBGridSelectAll(DataGrid* grid);

// Each visible column as wide as its title in the grid's font plus 10 pixels, when the
// grid's dataset is open and holds rows; otherwise nothing changes.
void AutoSizeDBGrid(DataGrid* grid);
