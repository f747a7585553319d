#pragma once

#include "GridTable.h"

#include <QAbstractTableModel>
#include <memory>

// The import grid's table for a view: grid row 0 is the horizontal header, data rows 1 to
// the last are the view's rows (numbered from 1 in the vertical header).
class ImportGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ImportGridModel(QObject* parent = nullptr);

    void setTable(std::shared_ptr<const GridTable> table);
    const std::shared_ptr<const GridTable>& table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const GridTable> m_table;
};
