/*
 * Shows a dataset in a read-only, row-selecting table and keeps three things in step: the
 * dataset's current row, its RowSelection and the view's selection model. m_syncing is raised
 * while one side writes to the other, so the signals each write triggers are ignored instead of
 * echoed back. setDataset wires model resets, selection changes and current-row changes in both
 * directions. The free functions size columns and toggle select-all for a grid's dataset.
 */
#include "DataGrid.h"

#include "widgets/Guard.h"
#include "widgets/WaitCursor.h"

#include <QHeaderView>
#include <algorithm>

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAlternatingRowColors(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(10);
    // Each row is six pixels taller than a line of the font.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QPalette p = palette();
    p.setColor(QPalette::AlternateBase, p.color(QPalette::Midlight));
    setPalette(p);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // columns().value gives a default GridColumn for a column outside the list, so the signal
        // then carries its empty field.
        if (m_model)
            emit titleClicked(m_model->columns().value(column).field);
    });
}

void DataGrid::setDataset(Dataset& dataset, const QVector<GridColumn>& columns) {
    m_dataset = &dataset;
    // The grid owns the model as its QObject parent.
    m_model = new DatasetModel(dataset, columns, this);
    setModel(m_model);
    // After a reset, positions are new, so the view's selection and current row are rebuilt from
    // the dataset.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        syncSelectionToView();
        if (m_dataset)
            followDatasetCurrent(m_dataset->currentPosition());
    });
    connect(&dataset.selection(), &RowSelection::changed, this, &DataGrid::syncSelectionToView);
    connect(&dataset, &Dataset::currentChanged, this, &DataGrid::followDatasetCurrent);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DataGrid::syncSelectionFromView);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_syncing || !m_dataset || !current.isValid())
                    return;
                // Leaving an edited row posts it; a refused post keeps the dataset's row.
                Guard::run([&] { m_dataset->setCurrentPosition(current.row()); });
                // If the dataset stayed on another row, for example after a refused post, the
                // view's current index moves back to it.
                if (m_dataset && m_dataset->currentPosition() != current.row())
                    followDatasetCurrent(m_dataset->currentPosition());
            });
    syncSelectionToView();
    followDatasetCurrent(dataset.currentPosition());
}

void DataGrid::followDatasetCurrent(int position) {
    if (!m_model || !m_dataset || m_syncing)
        return;
    m_syncing = true;
    const QModelIndex current = selectionModel()->currentIndex();
    // A position outside the model clears the current index.
    if (position < 0 || position >= m_model->rowCount()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else if (current.row() != position) {
        const QModelIndex target = m_model->index(
            position, std::max(current.column(), horizontalHeader()->logicalIndexAt(0)));
        // NoUpdate moves the current index without touching the selection.
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
        scrollTo(target);
    }
    m_syncing = false;
}

void DataGrid::syncSelectionToView() {
    if (!m_model || !m_dataset || m_syncing)
        return;
    std::vector<int> positions;
    for (const RowId id : m_dataset->selection().ids()) {
        const int p = m_dataset->positionOf(id);
        // Ids whose positionOf is negative get no row in the view.
        if (p >= 0)
            positions.push_back(p);
    }
    std::sort(positions.begin(), positions.end());
    QItemSelection selection;
    const int lastColumn = m_model->columnCount() - 1;
    // Consecutive positions merge into one range; e.g. 2, 3, 4, 7 gives rows 2 to 4 and row 7.
    for (size_t i = 0; i < positions.size();) {
        size_t j = i;
        while (j + 1 < positions.size() && positions[j + 1] == positions[j] + 1)
            ++j;
        selection.select(m_model->index(positions[i], 0), m_model->index(positions[j], lastColumn));
        i = j + 1;
    }
    m_syncing = true;
    // ClearAndSelect replaces the whole view selection with the dataset's.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

void DataGrid::syncSelectionFromView(const QItemSelection& selected,
                                     const QItemSelection& deselected) {
    if (m_syncing || !m_dataset)
        return;
    RowSelection& rows = m_dataset->selection();
    // Raised so the changed signals from deselectMany and selectMany do not run
    // syncSelectionToView back into the view.
    m_syncing = true;
    std::vector<RowId> removed;
    for (const QItemSelectionRange& range : deselected) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            // In extended selection a row can leave one range yet stay selected through another,
            // so only rows the view no longer marks as selected leave the dataset's selection.
            if (!selectionModel()->isRowSelected(r, {}))
                removed.push_back(m_dataset->rowIdAt(r));
        }
    }
    rows.deselectMany(removed);
    std::vector<RowId> added;
    for (const QItemSelectionRange& range : selected) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            added.push_back(m_dataset->rowIdAt(r));
    }
    rows.selectMany(added);
    m_syncing = false;
}

bool DataGrid::isColumnVisible(const QString& field) const {
    const int c = m_model ? m_model->columnOf(field) : -1;
    return c >= 0 && !isColumnHidden(c);
}

void DataGrid::setColumnWidthByField(const QString& field, int width) {
    if (const int c = m_model ? m_model->columnOf(field) : -1; c >= 0)
        setColumnWidth(c, width);
}

void DataGrid::showOnly(const QStringList& fields) {
    if (!m_model)
        return;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const QString& field = m_model->columns()[c].field;
        // Field names match without regard to case, and columns not named are hidden.
        setColumnHidden(c, !fields.contains(field, Qt::CaseInsensitive));
    }
}

void DataGrid::sortByField(const QString& field) {
    // An empty dataset is not sorted.
    if (m_dataset && !m_dataset->isEmpty())
        m_dataset->sortBy(field);
}

void DataGrid::fitColumnWidths() {
    if (!m_model)
        return;
    const QFontMetrics titles(horizontalHeader()->font());
    const QFontMetrics cells(font());
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (isColumnHidden(c))
            continue;
        const GridColumn& column = m_model->columns()[c];
        // Width is the wider of the title and the typical text plus 10 px; e.g. title 60 and
        // typical 45 give 70.
        setColumnWidth(c, std::max(titles.horizontalAdvance(column.title),
                                   cells.horizontalAdvance(column.typical)) +
                              10);
    }
}

void AutoSizeDBGrid(DataGrid* grid) {
    Dataset* ds = grid ? grid->dataset() : nullptr;
    // Nothing is done without a grid, or for an inactive or empty dataset.
    if (!ds || !ds->isActive() || ds->isEmpty())
        return;
    WaitCursor wait;
    grid->fitColumnWidths();
    grid->viewport()->update();
}

bool toggleSelectAll(Dataset& dataset) {
    // Any existing selection is cleared, returning false; with none, the ids from rowIdsFrom(0)
    // are selected, returning true.
    if (!dataset.selection().isEmpty()) {
        dataset.selection().clear();
        return false;
    }
    dataset.selection().selectMany(dataset.rowIdsFrom(0));
    return true;
}

void DBGridSelectAll(DataGrid* grid) {
    Dataset* ds = grid ? grid->dataset() : nullptr;
    // Moves to the first row only when the toggle selected rows.
    if (ds && ds->isActive() && toggleSelectAll(*ds))
        ds->first();
}
