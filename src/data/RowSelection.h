#pragma once

#include <QObject>
#include <functional>
#include <vector>

using RowId = int;

// The multi-row selection of a dataset's grid, as row bookmarks in the order they were
// selected. It belongs to the dataset so that it survives sorting, follows the filter (the
// rows a filter hides leave it) and so that rules without a window (e.g. after a deletion)
// can clear it.
class RowSelection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool contains(RowId id) const { return id >= 0 && id < RowId(m_flags.size()) && m_flags[id]; }
    int count() const { return int(m_order.size()); }
    bool isEmpty() const { return m_order.empty(); }
    // Selected rows in selection order.
    const std::vector<RowId>& ids() const { return m_order; }

    void select(RowId id);
    void deselect(RowId id);
    // Adds many rows at once (one change notification).
    void selectMany(const std::vector<RowId>& ids);
    void deselectMany(const std::vector<RowId>& ids);
    // Deselects every row for which shown is false (one change notification).
    void keepOnly(const std::function<bool(RowId)>& shown);
    void clear();

signals:
    void changed();

private:
    bool add(RowId id);
    std::vector<RowId> m_order;
    std::vector<char> m_flags;
};
