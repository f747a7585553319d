#pragma once

#include "DatasetModel.h"

#include <QPointer>
#include <QTableView>

// A grid over a dataset: whole-row multi-selection (click, ctrl, shift) kept as the
// dataset's row bookmarks, so that it survives sorting (the rows a filter hides leave it:
// the selection is what the grid shows); the current row follows the dataset's and moves
// it; alternating row colours; masked columns. A click on a column title is reported; each
// window decides whether it sorts.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setDataset(Dataset& dataset, const QVector<GridColumn>& columns);
    Dataset* dataset() const { return m_dataset; }
    DatasetModel* datasetModel() const { return m_model; }

    bool isColumnVisible(const QString& field) const;
    void setColumnWidthByField(const QString& field, int width);
    // Shows exactly the given fields (the others are hidden).
    void showOnly(const QStringList& fields);

    // A title click's sort: the dataset by that field, when it holds rows (an empty grid
    // keeps its order).
    void sortByField(const QString& field);

    // Each visible column as wide as its title in the header's font, or its typical value in
    // the grid's font when that is wider, plus 10 pixels.
    void fitColumnWidths();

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

// Clears the dataset's selection when it has one and returns false; otherwise selects every
// listed row and returns true.
bool toggleSelectAll(Dataset& dataset);

// Clears the grid's selection when it has one; otherwise selects every row of its dataset
// and returns to the first row.
void DBGridSelectAll(DataGrid* grid);

// Fits the column widths (DataGrid::fitColumnWidths) when the grid's dataset is open and
// holds rows; otherwise nothing changes.
void AutoSizeDBGrid(DataGrid* grid);
