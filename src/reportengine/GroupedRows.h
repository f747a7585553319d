#pragma once

#include "Accumulator.h"
#include "data/RowSelection.h"

#include <QHash>
#include <QVariant>
#include <functional>
#include <vector>

class Dataset;
struct PreparedSegment;

// The values of a group's condition for one master row: its fields' values as they are (a
// date stays a date), so that groups break where the values change and sort as values do.
using GroupKey = std::vector<QVariant>;

// The master rows as the report prints them, with its groups and totals: the rows in the
// dataset's order, or in the order of the values of the groups that sort them (outermost
// first; the dataset's order kept inside a group); where each group starts and ends; the
// details of each master row; and aggregates over a run of master rows, computed once each.
class GroupedRows {
public:
    GroupedRows() = default;
    // sorts[level]: the group at that level takes the rows in the order of its values.
    // keyOf(level, row): that group's condition for a master row.
    GroupedRows(const Dataset& master, const std::vector<bool>& sorts,
                const std::function<GroupKey(int level, RowId row)>& keyOf);

    int count() const { return int(m_rows.size()); }
    RowId at(int index) const { return m_rows[size_t(index)]; }
    // The outermost group level that starts at a master row; the number of levels when none.
    int breakLevel(int index) const { return m_breakLevel[size_t(index)]; }
    // One past the last master row of the group at level that holds the row at index.
    int groupEnd(int level, int index) const;

    // Details are the rows of detail whose detailField equals the master's masterField.
    void linkDetails(const Dataset& detail, int detailField, int masterField);
    const std::vector<RowId>& detailsOf(RowId master) const;

    // An aggregate over the master rows first..end (and their details), or over the details
    // of one master row when master is not -1; other datasets count all their rows.
    Accumulator total(const PreparedSegment& segment, int first, int end, RowId master) const;

private:
    // keys[row][level], sorted along with the rows.
    void sortRows(const std::vector<size_t>& levels, std::vector<std::vector<GroupKey>>& keys);

    const Dataset* m_master = nullptr;
    const Dataset* m_detail = nullptr;
    int m_masterField = -1;
    std::vector<RowId> m_rows;
    std::vector<int> m_breakLevel;
    QHash<QString, std::vector<RowId>> m_details;
    mutable QHash<QPair<const PreparedSegment*, quint64>, Accumulator> m_totals;
};
