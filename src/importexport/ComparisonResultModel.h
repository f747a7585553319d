#pragma once

#include "FiscalCodeComparison.h"

#include <QAbstractTableModel>

// The comparison's result table for a view: its header row is the horizontal header, then
// one row per compared item and the empty last row. "NON TROVATO" is red, a repeated code's
// mark orange.
class ComparisonResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ComparisonResultModel(QObject* parent = nullptr);

    const ComparisonResult& result() const { return m_result; }
    void setResult(ComparisonResult result);
    void keepOnly(bool foundRows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ComparisonResult m_result;
};
