#pragma once

#include "RowConflict.h"
#include "RowSelection.h"
#include "SqlTypes.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

class Connection;
class DatabaseError;

struct DatasetField {
    QString name;
    QMetaType type;
    QString table;           // the table the column comes from; empty for expressions
    bool calculated = false; // computed on the client, never written
    bool required = false;   // NOT NULL in the table
};

// The events of a dataset, bound once by the data module.
struct DatasetHooks {
    std::function<void()> beforeInsert;        // may throw OperationAborted
    std::function<void()> afterInsert;
    std::function<bool()> beforeDelete;        // false: the deletion is abandoned silently
    // Deletes the rows that depend on the current one, in the deletion's own transaction:
    // they and the row go together or not at all.
    std::function<void()> deleteDependents;
    std::function<void()> afterDelete;
    std::function<void()> beforeApplyUpdates;
    // Any database error of the dataset (open, post, delete, apply); may throw a replacement.
    // A failed connection never reaches it (nor onPostError): the connection's own recovery
    // deals with it and the pending changes stay as they are.
    std::function<void(const DatabaseError&)> onError;
    // A refused post; true when handled: the operation is then abandoned silently.
    std::function<bool(const DatabaseError&)> onPostError;
    // A write found columns that someone else changed meanwhile (named in the error, with the
    // stored values and the ones being written): which values to keep. nullopt leaves the
    // change unsaved and ends the operation silently. Without this rule the error is thrown.
    std::function<std::optional<ConflictChoice>(const RowConflictError&)> onConflict;
    // A write found its row deleted meanwhile; told before the row leaves the dataset.
    std::function<void(const RowConflictError&)> onRowGone;
    std::function<bool()> beforeRefresh;       // false: the refresh is skipped silently
    std::function<void()> afterRefresh;
};

// An in-memory row set over one query, with the semantics of a data-aware dataset: a
// current row, the states browse/edit/insert with an edit buffer, post and cancel, writes
// back to its table by key columns (every value a bound parameter), cached updates applied
// in the caller's transaction, refresh keeping the current row, locate, a client-side
// filter and sort, and row bookmarks for the grid's multi-row selection.
//
// Positions count the visible rows (after filter and sort) from 0; record numbers count
// them from 1. A RowId (bookmark) names a row for as long as the dataset stays open.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { NoLocateOption = 0, CaseInsensitive = 1, PartialKey = 2 };
    using RowPredicate = std::function<bool(const Dataset&, RowId)>;
    using Calculation = std::function<QVariant(const Dataset&, RowId)>;
    // Looks at one fetched row; the record names its columns.
    using RowRestriction = std::function<bool(const QSqlRecord&, const SqlRow&)>;

    // name: the dataset's name ("ISC", "QUA"); table and key columns: where edited rows are
    // written back (none for read-only queries).
    Dataset(Connection& connection, QString name, QString table = {},
            QStringList keyColumns = {}, QObject* parent = nullptr);
    ~Dataset() override;

    const QString& name() const { return m_name; }
    const QString& table() const { return m_table; }
    // Field indexes of the key columns (-1 for a key column the query does not return).
    const QVector<int>& keyIndexes() const { return m_keyIndexes; }
    // True for a column written back to the dataset's table.
    bool isWritable(int column) const;
    // Written columns that an update writes without checking that they still hold the value
    // read: stamps the program sets at every save, where the latest one simply wins.
    void setUnguardedColumns(const QStringList& columns) { m_unguarded = columns; }
    bool isUnguarded(int column) const;
    // True for a written column that an update changes only while it still holds the value
    // read: every written column but the key and the unguarded ones.
    bool isGuarded(int column) const;

    // --- Query
    const QString& sql() const { return m_sql; }
    void setSql(const QString& sql, const SqlParams& params = {});
    // Both post a pending edit first (a refused post stops the open).
    void open();
    void open(const QString& sql, const SqlParams& params = {});
    // Opens sql keeping only the fetched rows the restriction accepts, at this open and at
    // every refresh, until the next query is set: a WHERE clause the server cannot take
    // (e.g. more values than a statement may hold).
    void openRestricted(const QString& sql, RowRestriction restriction);
    void close();
    // Re-runs the query; keeps the current row (by key), the filter, the sort and the
    // selection of the rows that are still there.
    void refresh();
    bool isActive() const { return m_state != State::Inactive; }

    // Runs a statement that returns no rows on the dataset's connection (the scratch query).
    int execSql(const QString& sql, const SqlParams& params = {});

    // --- Fields
    const QVector<DatasetField>& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    void addCalculatedField(const QString& name, QMetaType type, Calculation calculation);

    // --- Values of the current row (the edit buffer while editing)
    QVariant value(const QString& column) const;
    QVariant value(int column) const;
    bool isNull(const QString& column) const { return value(column).isNull(); }
    QString text(const QString& column) const { return value(column).toString(); }
    // Needs the edit or insert state. A null QString (or an invalid QVariant) stores NULL.
    void setValue(const QString& column, const QVariant& value);
    void setNull(const QString& column) { setValue(column, QVariant()); }

    // --- Values by bookmark or position
    QVariant rowValue(RowId row, int column) const;
    QVariant valueAt(int position, int column) const { return rowValue(rowIdAt(position), column); }
    RowId rowIdAt(int position) const { return m_visible[size_t(position)]; }
    // The bookmarks of the visible rows from a position to the last.
    std::vector<RowId> rowIdsFrom(int position) const {
        return {m_visible.begin() + std::min<qsizetype>(position, recordCount()), m_visible.end()};
    }
    int positionOf(RowId row) const;

    // --- Navigation
    int recordCount() const { return int(m_visible.size()); }
    bool isEmpty() const { return m_visible.empty(); }
    int recNo() const { return m_current + 1; }
    void setRecNo(int recNo);
    int currentPosition() const { return m_current; }
    void setCurrentPosition(int position);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    RowId bookmark() const { return m_current >= 0 ? rowIdAt(m_current) : -1; }
    bool gotoBookmark(RowId row);
    bool locate(const QStringList& columns, const QVariantList& values, int options = 0);

    // --- Editing
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Puts the current row into editing; does nothing when no row is shown.
    void edit();
    void insert(); // a new row before the current one
    void append(); // a new row at the end
    void post();
    void cancel();
    // Deletes the current row; false when there is none or beforeDelete declined.
    bool deleteRow();
    // Posts a pending edit (as moving to another row does).
    void checkBrowseMode();

    // --- Client-side filter and sort
    void setFilter(RowPredicate predicate);
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }
    // Ascending, stable order by one column; an empty name restores the query's order.
    void sortBy(const QString& column);
    const QString& sortColumn() const { return m_sortColumn; }

    // --- Cached updates
    void setCachedUpdates(bool on);
    bool cachedUpdates() const { return m_cachedUpdates; }
    int pendingUpdates() const { return int(m_log.size()); }
    // Writes every held change, in order, on the connection (inside the caller's
    // transaction). The first failure goes to onError and is thrown; nothing is marked
    // applied until commitUpdates.
    void applyUpdates();
    void commitUpdates();
    // Puts every held change back as it was before it was made.
    void cancelUpdates();
    // Cancels a pending edit and reverts the held changes.
    void cancelPendingChanges();
    // After applyUpdates failed with RowConflictError and its transaction rolled back: asks
    // onConflict and puts the held change on top of the row as stored now, so that applying
    // again writes what was chosen (all of the row's change, or none of it). A row deleted
    // meanwhile leaves the dataset: a held delete is dropped (applying again writes the rest); a
    // held update ends the save, every held change put back and onRowGone told (OperationAborted;
    // without the rule, the error).
    void resolveConflict(const RowConflictError& conflict);
    // After a failed apply: reverts the held changes but puts the current row's own change
    // back into the edit buffer, as it was before its post, so that what was typed stays.
    void takeBackCurrentChange();

    // --- Bound controls
    void disableControls();
    void enableControls();

    RowSelection& selection() { return m_selection; }
    const RowSelection& selection() const { return m_selection; }

    DatasetHooks hooks;

signals:
    // Rows, their order or the fields changed wholesale (open, close, refresh, filter, sort).
    void rowsReset();
    void rowChanged(int position);
    void rowInserted(int position);
    void rowRemoved(int position);
    void currentChanged(int position);
    void stateChanged(Dataset::State state);

private:
    struct PendingChange {
        enum Kind { Inserted, Modified, Deleted } kind;
        RowId row;
        SqlRow original; // the row as it was before the change (empty for Inserted)
    };

    void load(SqlResult&& result);
    SqlResult fetch();
    void clearRows();
    void rebuildVisible(RowId keepCurrent);
    void applyFilter();
    void applySort();
    void moveTo(int position);
    void setState(State state);
    void notifyRowsReset();
    // The positions of the visible rows from position on, after rows came or went there.
    void renumberFrom(int position);
    void notifyCurrent();
    void notifyRowChanged(RowId row);
    SqlRow blankRow() const;
    void createRow(int position);
    void insertRow(bool atEnd);
    void requireActive() const;
    // Writes one change; values and original are those of an update, which may be put on top
    // of the stored row when only other columns changed meanwhile.
    void writeRow(PendingChange::Kind kind, RowId row, SqlRow& values, SqlRow& original);
    void updateStoredRow(RowId row, SqlRow& values, SqlRow& original);
    void deleteStoredRow(RowId row, const SqlRow& original);
    // Writes the row being edited at once, asking about columns changed meanwhile.
    void writeEditedRow(PendingChange::Kind kind, RowId row);
    // The written columns as the database holds them now; empty when the row is gone.
    SqlRow storedRow(const SqlRow& original);
    // The change put on top of the stored row: its own changes kept, or dropped (the row
    // then shows what is stored).
    void rebaseOnStored(RowId row, SqlRow& values, SqlRow& original, const SqlRow& stored,
                        bool keepChanges);
    std::pair<SqlRow*, SqlRow*> heldChange(RowId row);
    // Returns only for a held delete.
    void dropGoneRow(const RowConflictError& gone);
    RowConflictError conflict(RowConflictError::Write write, RowId row, const SqlRow& mine,
                              const SqlRow& stored, const QVector<int>& columns) const;
    void recordChange(PendingChange::Kind kind, RowId row);
    void revert(const PendingChange& change);
    void removeFromVisible(RowId row);
    void handleError(const DatabaseError& error);
    QVariant normalized(int column, const QVariant& value) const;
    QVariantList keyValues(const SqlRow& row) const;
    int requireField(const QString& name) const;

    Connection& m_connection;
    QString m_name;
    QString m_table;
    QStringList m_keyColumns;
    QVector<int> m_keyIndexes;
    QStringList m_unguarded;

    QString m_sql;
    SqlParams m_params;
    RowRestriction m_restriction;
    QVector<DatasetField> m_fields;
    QVector<Calculation> m_calculations; // by field index; empty for stored columns
    int m_storedColumns = 0;

    std::vector<SqlRow> m_rows;        // by RowId
    std::vector<char> m_alive;         // by RowId
    std::vector<RowId> m_visible;      // by position
    std::vector<int> m_positionOf;     // by RowId; -1 when not visible

    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    State m_state = State::Inactive;
    SqlRow m_buffer;
    RowId m_editRow = -1;

    RowPredicate m_filter;
    bool m_filtered = false;
    QString m_sortColumn;

    bool m_cachedUpdates = false;
    std::vector<PendingChange> m_log;

    int m_disabled = 0;
    bool m_resetPending = false;

    RowSelection m_selection;
};

// Suspends the repainting of a dataset's bound controls for a scope (a walk over its rows),
// and resumes it however the scope ends.
class ControlsDisabled {
public:
    explicit ControlsDisabled(Dataset& dataset) : m_dataset(dataset) { m_dataset.disableControls(); }
    ~ControlsDisabled() { m_dataset.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    Dataset& m_dataset;
};
