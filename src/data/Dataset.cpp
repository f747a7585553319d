/*
 * Holds a query's rows in memory for bound controls to browse, edit, insert and delete, writing
 * changes to one table through RowWriter statements on its Connection. Rows keep a stable RowId in
 * m_rows; m_alive marks live rows, and m_visible holds the filtered, sorted order shown, with
 * m_positionOf mapping back. Editing works on a copy in m_buffer; post writes it at once or, in
 * cached-updates mode, logs it in m_log with the values read for applyUpdates, cancelUpdates or
 * takeBackCurrentChange. A write that no longer matches the stored row becomes a RowConflictError
 * that resolveConflict settles through the hooks.
 */
#include "Dataset.h"

#include "Connection.h"
#include "DatabaseError.h"
#include "RowWriter.h"
#include "VariantCompare.h"

#include <QHash>
#include <QSqlField>
#include <algorithm>

namespace {

// Joins a row's key values into one text usable as a QHash key; a null gets a fixed marker in
// place of its text.
QString keyText(const QVariantList& values) {
    QStringList parts;
    for (const QVariant& v : values)
        parts << (v.isNull() ? QStringLiteral("\x1e") : v.toString());
    return parts.join(QChar(0x1f));
}

// A refusal of the data by the database, what the error rules (revert the row, replace the
// message) are meant for: neither a failed connection nor a row changed meanwhile, which
// have their own handling.
bool isRefusal(const DatabaseError& error) {
    return !error.isConnectionFailure() && !dynamic_cast<const RowConflictError*>(&error);
}

// Rounds of writing a change again on top of a row that others changed in other columns.
constexpr int kRebaseRounds = 3;

} // namespace

Dataset::Dataset(Connection& connection, QString name, QString table, QStringList keyColumns,
                 QObject* parent)
    : QObject(parent), m_connection(connection), m_name(std::move(name)), m_table(std::move(table)),
      m_keyColumns(std::move(keyColumns)) {
    // A connection that disconnects closes the dataset, dropping its rows, held changes and
    // selection.
    connect(&m_connection, &Connection::stateChanged, this, [this](Connection::State state) {
        if (state == Connection::State::Disconnected)
            close();
    });
}

Dataset::~Dataset() = default;

// ---------------------------------------------------------------- query

void Dataset::setSql(const QString& sql, const SqlParams& params) {
    m_sql = sql;
    m_params = params;
    // Any row restriction is dropped; openRestricted sets its own after this call.
    m_restriction = nullptr;
}

void Dataset::open(const QString& sql, const SqlParams& params) {
    setSql(sql, params);
    open();
}

// The restriction filters the fetched rows on every fetch, refresh included, so rejected rows
// never enter m_rows, unlike a filter, which only hides them.
void Dataset::openRestricted(const QString& sql, RowRestriction restriction) {
    setSql(sql);
    m_restriction = std::move(restriction);
    open();
}

SqlResult Dataset::fetch() {
    SqlResult result = m_connection.select(m_sql, m_params);
    if (m_restriction) {
        std::erase_if(result.rows,
                      [&](const SqlRow& row) { return !m_restriction(result.record, row); });
    }
    return result;
}

void Dataset::open() {
    checkBrowseMode(); // what was typed is stored, not dropped by the new query
    // Held changes refer to RowIds of the old rows, which the new rows reuse, so they are
    // discarded.
    m_log.clear();
    SqlResult result;
    try {
        result = fetch();
    } catch (const DatabaseError& e) {
        // A failed open leaves the dataset closed; the error rule still sees the error before it
        // is rethrown.
        close();
        handleError(e);
        throw;
    }
    load(std::move(result));
}

void Dataset::load(SqlResult&& result) {
    // Stored columns come first, in query order, with empty calculations; calculated fields from
    // before are appended after them, so stored column indexes match the row vectors.
    QVector<DatasetField> fields;
    QVector<Calculation> calculations;
    for (int i = 0; i < result.record.count(); ++i) {
        const QSqlField f = result.record.field(i);
        fields.append(DatasetField{f.name(), f.metaType(), f.tableName(), false,
                                   f.requiredStatus() == QSqlField::Required});
        calculations.append(Calculation());
    }
    m_storedColumns = int(fields.size());
    // Calculated fields keep their definitions across opens.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].calculated) {
            fields.append(m_fields[i]);
            calculations.append(m_calculations[i]);
        }
    }
    m_fields = fields;
    m_calculations = calculations;
    m_keyIndexes.clear();
    // A key column missing from the query gives index -1, which keyValues skips.
    for (const QString& key : m_keyColumns)
        m_keyIndexes.append(fieldIndex(key));

    m_rows = std::move(result.rows);
    m_alive.assign(m_rows.size(), 1);
    m_sortColumn.clear();
    m_selection.clear();
    m_editRow = -1;
    setState(State::Browse);
    // Passing -1 puts the current row on the first visible row, or on none when there are no rows.
    rebuildVisible(-1);
    notifyRowsReset();
    notifyCurrent();
}

void Dataset::clearRows() {
    m_rows.clear();
    m_alive.clear();
    m_visible.clear();
    m_positionOf.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_editRow = -1;
    m_log.clear();
}

void Dataset::close() {
    // Already closed and empty: no signals are sent.
    if (m_state == State::Inactive && m_rows.empty())
        return;
    clearRows();
    m_selection.clear();
    setState(State::Inactive);
    notifyRowsReset();
    notifyCurrent();
}

// Re-reads the rows and keeps the current and selected rows by their key values. Example: current
// row ID 42 at position 5; if ID 42 comes back, it becomes current wherever it now sorts; if it is
// gone, position 5 stays current, capped at the last row.
void Dataset::refresh() {
    if (!isActive())
        return;
    if (hooks.beforeRefresh && !hooks.beforeRefresh())
        return;
    checkBrowseMode();
    // The current and selected keys are read before m_rows is replaced, since RowIds change with
    // the new rows.
    const QVariantList currentKey = m_current >= 0 ? keyValues(m_rows[bookmark()]) : QVariantList();
    const int oldPosition = m_current;
    std::vector<QVariantList> selectedKeys;
    for (const RowId id : m_selection.ids())
        selectedKeys.push_back(keyValues(m_rows[id]));

    SqlResult result;
    try {
        result = fetch();
    } catch (const DatabaseError& e) {
        handleError(e);
        throw;
    }
    m_rows = std::move(result.rows);
    m_alive.assign(m_rows.size(), 1);
    // The log's RowIds no longer name the same rows, so held changes are dropped.
    m_log.clear();

    QHash<QString, RowId> byKey;
    // Without key columns the map stays empty: the current row falls back to its old position and
    // the selection is lost.
    if (!m_keyIndexes.isEmpty()) {
        for (RowId id = 0; id < RowId(m_rows.size()); ++id)
            byKey.insert(keyText(keyValues(m_rows[id])), id);
    }
    const RowId keep = byKey.value(keyText(currentKey), -1);
    m_selection.clear();
    std::vector<RowId> reselected;
    for (const QVariantList& key : selectedKeys) {
        if (const RowId id = byKey.value(keyText(key), -1); id >= 0)
            reselected.push_back(id);
    }
    rebuildVisible(keep);
    if (keep < 0 && oldPosition >= 0 && !m_visible.empty())
        m_current = std::min(oldPosition, recordCount() - 1);
    // Rows the filter hides are not reselected.
    std::erase_if(reselected, [this](RowId id) { return positionOf(id) < 0; });
    m_selection.selectMany(reselected);
    notifyRowsReset();
    notifyCurrent();
    if (hooks.afterRefresh)
        hooks.afterRefresh();
}

// Errors pass through the onError rule before being rethrown.
int Dataset::execSql(const QString& sql, const SqlParams& params) {
    try {
        return m_connection.execute(sql, params);
    } catch (const DatabaseError& e) {
        handleError(e);
        throw;
    }
}

// ---------------------------------------------------------------- fields and values

int Dataset::fieldIndex(const QString& name) const {
    // Case-insensitive; the first field with that name wins; -1 when none.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Dataset::requireField(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0)
        throw AppError(QStringLiteral("%1: campo \"%2\" non trovato.").arg(m_name, name));
    return i;
}

// Only non-calculated columns that come from the dataset's own table are written; columns joined
// in from other tables are only read.
bool Dataset::isWritable(int column) const {
    const DatasetField& f = m_fields[column];
    return !f.calculated && !m_table.isEmpty() &&
           f.table.compare(m_table, Qt::CaseInsensitive) == 0;
}

bool Dataset::isUnguarded(int column) const {
    return m_unguarded.contains(m_fields[column].name, Qt::CaseInsensitive);
}

// Guarded columns are the ones compared with the stored values when an update matches nothing;
// keys and unguarded columns never count as changed meanwhile.
bool Dataset::isGuarded(int column) const {
    return isWritable(column) && !m_keyIndexes.contains(column) && !isUnguarded(column);
}

// The field is appended after the current fields and its calculation runs on every read of the
// value.
void Dataset::addCalculatedField(const QString& name, QMetaType type, Calculation calculation) {
    m_fields.append(DatasetField{name, type, QString(), true, false});
    m_calculations.append(std::move(calculation));
}

QVariant Dataset::value(const QString& column) const {
    return value(requireField(column));
}

QVariant Dataset::value(int column) const {
    // With no current row the value is a null of the field's type.
    if (m_current < 0)
        return nullOf(m_fields[column].type);
    return rowValue(bookmark(), column);
}

QVariant Dataset::rowValue(RowId row, int column) const {
    if (m_fields[column].calculated)
        return m_calculations[column](*this, row);
    // Calculated values are computed on each read; the row being edited reads from the edit
    // buffer.
    return row == m_editRow ? m_buffer[column] : m_rows[size_t(row)][column];
}

// -1 for an id out of range, or a row that is deleted or hidden by the filter.
int Dataset::positionOf(RowId row) const {
    return row >= 0 && row < RowId(m_positionOf.size()) ? m_positionOf[row] : -1;
}

// Example for an INTEGER column: "12" becomes 12, "" or "  " becomes a null integer, "abc" throws
// AppError; a null QString gives a null of any type.
QVariant Dataset::normalized(int column, const QVariant& value) const {
    const QMetaType type = m_fields[column].type;
    if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isNull()))
        return nullOf(type);
    if (value.metaType() == type)
        return value;
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty() &&
        type.id() != QMetaType::QString) {
        return nullOf(type); // an emptied number or date box means "no value"
    }
    QVariant converted = value;
    if (!converted.convert(type)) {
        throw AppError(QStringLiteral("Valore non valido per il campo %1: \"%2\".")
                           .arg(m_fields[column].name, value.toString()));
    }
    return converted;
}

// Needs Edit or Insert state, else AppError; a calculated field silently ignores the value.
void Dataset::setValue(const QString& column, const QVariant& value) {
    const int i = requireField(column);
    if (!isEditing()) {
        throw AppError(
            QStringLiteral("%1: il record non è in modifica (campo %2).").arg(m_name, column));
    }
    if (m_fields[i].calculated)
        return;
    m_buffer[i] = normalized(i, value);
    notifyRowChanged(m_editRow);
}

// ---------------------------------------------------------------- navigation

void Dataset::moveTo(int position) {
    if (position == m_current)
        return;
    checkBrowseMode();
    m_current = position;
    notifyCurrent();
}

void Dataset::setCurrentPosition(int position) {
    // Positions out of range are ignored and leave bof and eof as they were.
    if (position < 0 || position >= recordCount())
        return;
    moveTo(position);
    m_bof = m_eof = false;
}

void Dataset::setRecNo(int recNo) {
    // RecNo counts from 1.
    setCurrentPosition(recNo - 1);
}

void Dataset::first() {
    checkBrowseMode();
    if (!isEmpty())
        moveTo(0);
    m_bof = true;
    m_eof = isEmpty();
}

void Dataset::last() {
    checkBrowseMode();
    if (!isEmpty())
        moveTo(recordCount() - 1);
    m_eof = true;
    m_bof = isEmpty();
}

// On the last row only eof is set and the current row stays put.
void Dataset::next() {
    checkBrowseMode();
    if (m_current + 1 < recordCount()) {
        moveTo(m_current + 1);
        m_bof = m_eof = false;
    } else {
        m_eof = true;
    }
}

void Dataset::prior() {
    checkBrowseMode();
    if (m_current > 0) {
        moveTo(m_current - 1);
        m_bof = m_eof = false;
    } else {
        m_bof = true;
    }
}

// false when the row is deleted or hidden, and the current row is left as it was.
bool Dataset::gotoBookmark(RowId row) {
    const int position = positionOf(row);
    if (position < 0)
        return false;
    setCurrentPosition(position);
    return true;
}

// Scans visible rows in order and stops at the first match. Nulls match only nulls, including a
// value missing from values. Strings compare whole, or as prefixes with PartialKey: with
// PartialKey and CaseInsensitive, "ros" matches "Rossi"; other types go through compareVariants.
bool Dataset::locate(const QStringList& columns, const QVariantList& values, int options) {
    QVector<int> indexes;
    for (const QString& c : columns)
        indexes.append(requireField(c));
    const Qt::CaseSensitivity cs =
        options & CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int position = 0; position < recordCount(); ++position) {
        const RowId row = rowIdAt(position);
        bool match = true;
        for (int k = 0; k < indexes.size() && match; ++k) {
            const QVariant have = rowValue(row, indexes[k]);
            const QVariant& want = values.value(k);
            if (have.isNull() || want.isNull()) {
                match = have.isNull() && want.isNull();
            } else if (have.typeId() == QMetaType::QString) {
                const QString h = have.toString(), w = want.toString();
                match = options & PartialKey ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else {
                match = compareVariants(have, want) == 0;
            }
        }
        if (match) {
            setCurrentPosition(position);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- editing

void Dataset::setState(State state) {
    // stateChanged is emitted only on a real change.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// Used before every move, refresh, sort and filter change; a post that throws stops the operation
// that called it.
void Dataset::checkBrowseMode() {
    if (isEditing())
        post();
}

void Dataset::edit() {
    requireActive();
    // Without a shown row there is nothing to edit: a new row comes only from insert().
    if (isEditing() || m_current < 0)
        return;
    m_editRow = bookmark();
    m_buffer = m_rows[m_editRow];
    setState(State::Edit);
}

// One typed null per stored column; calculated fields have no slot in a row.
SqlRow Dataset::blankRow() const {
    SqlRow row(m_storedColumns);
    for (int i = 0; i < m_storedColumns; ++i)
        row[i] = nullOf(m_fields[i].type);
    return row;
}

// The new row takes the next RowId at the end of m_rows but is placed at the given visible
// position; positions after it are renumbered.
void Dataset::createRow(int position) {
    const RowId id = RowId(m_rows.size());
    m_rows.push_back(blankRow());
    m_alive.push_back(1);
    m_visible.insert(m_visible.begin() + position, id);
    m_positionOf.resize(m_rows.size(), -1);
    renumberFrom(position);
    m_current = position;
    m_bof = m_eof = false;
    m_editRow = id;
    m_buffer = m_rows[id];
    setState(State::Insert);
    if (m_disabled)
        m_resetPending = true;
    else
        emit rowInserted(position);
    notifyCurrent();
}

void Dataset::requireActive() const {
    if (!isActive())
        throw AppError(QStringLiteral("%1: il dataset è chiuso.").arg(m_name));
}

void Dataset::insertRow(bool atEnd) {
    requireActive();
    checkBrowseMode();
    // beforeInsert runs before the row exists and afterInsert on the new row in Insert state, so
    // afterInsert can call setValue.
    if (hooks.beforeInsert)
        hooks.beforeInsert();
    // insert places the row at the current position (0 when there is none), append after the last
    // row.
    createRow(atEnd ? recordCount() : std::max(m_current, 0));
    if (hooks.afterInsert)
        hooks.afterInsert();
}

void Dataset::insert() {
    insertRow(false);
}

void Dataset::append() {
    insertRow(true);
}

// m_rows takes the buffer only after the required check and the write succeed; on failure the
// buffer and the Edit or Insert state stay, with what was typed.
void Dataset::post() {
    if (!isEditing())
        return;
    const RowId row = m_editRow;
    const auto kind = m_state == State::Insert ? PendingChange::Inserted : PendingChange::Modified;
    try {
        RowWriter::checkRequired(*this, m_buffer);
        if (!m_cachedUpdates)
            writeEditedRow(kind, row);
    } catch (const DatabaseError& e) {
        // Only a refusal consults onPostError; its true answer drops the edit and ends the
        // operation with OperationAborted.
        if (isRefusal(e) && hooks.onPostError && hooks.onPostError(e)) {
            cancel();
            throw OperationAborted();
        }
        handleError(e);
        throw;
    }
    if (m_cachedUpdates)
        recordChange(kind, row);
    m_rows[row] = m_buffer;
    m_editRow = -1;
    m_buffer.clear();
    setState(State::Browse);
    notifyRowChanged(row);
}

// Cancelling an insert marks the new row dead and removes it from view; cancelling an edit simply
// shows the stored values again.
void Dataset::cancel() {
    if (!isEditing())
        return;
    const RowId row = m_editRow;
    const bool inserting = m_state == State::Insert;
    m_editRow = -1;
    m_buffer.clear();
    setState(State::Browse);
    if (inserting) {
        m_alive[row] = 0;
        removeFromVisible(row);
    } else {
        notifyRowChanged(row);
    }
}

bool Dataset::deleteRow() {
    if (!isActive() || isEmpty())
        return false;
    // Deleting a row still being inserted only cancels the insert, with no question.
    if (m_state == State::Insert) {
        cancel();
        return true;
    }
    // "No" to the question keeps an edit in progress.
    if (hooks.beforeDelete && !hooks.beforeDelete())
        return false;
    // The question comes first, so a no keeps an edit in progress; a yes drops it before deleting.
    cancel();
    const RowId row = bookmark();
    // In cached mode the delete is only logged and the row leaves view now; dependents are not
    // deleted on this path.
    if (m_cachedUpdates) {
        recordChange(PendingChange::Deleted, row);
    } else {
        try {
            // Dependents and the row are deleted in one transaction, so a failure leaves both.
            m_connection.runInTransaction([&] {
                if (hooks.deleteDependents)
                    hooks.deleteDependents();
                deleteStoredRow(row, m_rows[row]);
            });
        } catch (const RowConflictError& gone) {
            // Someone else deleted it first: it leaves the list all the same.
            if (hooks.onRowGone)
                hooks.onRowGone(gone);
        } catch (const DatabaseError& e) {
            handleError(e);
            throw;
        }
    }
    m_alive[row] = 0;
    m_selection.deselect(row);
    removeFromVisible(row);
    if (hooks.afterDelete)
        hooks.afterDelete();
    return true;
}

void Dataset::removeFromVisible(RowId row) {
    const int position = positionOf(row);
    if (position < 0)
        return;
    m_visible.erase(m_visible.begin() + position);
    m_positionOf[row] = -1;
    renumberFrom(position);
    if (m_current > position || m_current >= recordCount())
        --m_current;
    m_bof = m_eof = isEmpty();
    if (m_disabled)
        m_resetPending = true;
    else
        emit rowRemoved(position);
    notifyCurrent();
}

// ---------------------------------------------------------------- writing

void Dataset::writeRow(PendingChange::Kind kind, RowId row, SqlRow& values, SqlRow& original) {
    switch (kind) {
    case PendingChange::Inserted: {
        const RowWriter::Statement st = RowWriter::insert(*this, values);
        m_connection.execute(st.sql, st.params);
        return;
    }
    case PendingChange::Modified:
        updateStoredRow(row, values, original);
        return;
    case PendingChange::Deleted:
        deleteStoredRow(row, original);
        return;
    }
}

// Each round writes an update guarded by the values read. Example: original NOME "A", typed "B".
// If the database now holds "C", NOME is reported as a conflict; if it holds "B", or only
// unwritten columns differ, the change is rebased on the stored row and tried again, up to three
// rounds.
void Dataset::updateStoredRow(RowId row, SqlRow& values, SqlRow& original) {
    for (int round = 0; round < kRebaseRounds; ++round) {
        const RowWriter::Statement st = RowWriter::update(*this, values, original);
        // An empty statement or an update that matches any row ends the write.
        if (st.sql.isEmpty() || m_connection.execute(st.sql, st.params) > 0)
            return;
        // Matched nothing: the row is gone, or a column this change writes holds something
        // else now. Columns that hold what this change writes (also what a first run of a
        // repeated unit wrote) are no conflict, nor are other columns: those need no question.
        const SqlRow stored = storedRow(original);
        QVector<int> changed = RowWriter::changedColumns(*this, values, original);
        if (stored.isEmpty()) {
            // For a deleted row, unguarded columns such as a change stamp are not listed as typed
            // changes.
            changed.removeIf([this](int i) { return isUnguarded(i); }); // not typed
            throw conflict(RowConflictError::Write::Update, row, values, stored, changed);
        }
        QVector<int> meanwhile;
        for (const int i : changed) {
            // Only a guarded column whose stored value differs both from what was read and from
            // what this change writes counts as changed meanwhile.
            if (isGuarded(i) && !sameValue(stored[i], original[i]) &&
                !sameValue(stored[i], values[i]))
                meanwhile << i;
        }
        if (!meanwhile.isEmpty())
            throw conflict(RowConflictError::Write::Update, row, values, stored, meanwhile);
        // The stored row becomes the new original, so the next round's guard matches it.
        rebaseOnStored(row, values, original, stored, true);
    }
    throw DatabaseError(QStringLiteral("Il record di %1 non si può salvare: il database non vi "
                                       "ritrova i valori letti. Aggiorna i dati e riprova.")
                            .arg(m_table));
}

void Dataset::deleteStoredRow(RowId row, const SqlRow& original) {
    const RowWriter::Statement st = RowWriter::remove(*this, original);
    // A repeated unit that finds the row gone may be looking at its own first run.
    if (m_connection.execute(st.sql, st.params) == 0 && !m_connection.isRepeatingUnit())
        throw conflict(RowConflictError::Write::Delete, row, original, {}, {});
}

// Writes the edit buffer against m_rows; a conflict is settled and the write repeats, until it
// succeeds or resolveConflict throws.
void Dataset::writeEditedRow(PendingChange::Kind kind, RowId row) {
    for (;;) {
        try {
            writeRow(kind, row, m_buffer, m_rows[row]);
            return;
        } catch (const RowConflictError& conflict) {
            resolveConflict(conflict);
        }
    }
}

// The reread returns the writable columns in field order, hence the separate counter k;
// non-writable columns keep the original's values. An empty row means the stored row is gone.
SqlRow Dataset::storedRow(const SqlRow& original) {
    const RowWriter::Statement st = RowWriter::reread(*this, original);
    const SqlResult result = m_connection.select(st.sql, st.params);
    if (result.rows.empty())
        return {};
    SqlRow stored = original;
    int k = 0;
    for (int i = 0; i < stored.size(); ++i) {
        if (isWritable(i))
            stored[i] = result.rows.front()[k++];
    }
    return stored;
}

// Example: original NOME "A", typed "B", stored "C". Writable columns start from stored ("C");
// with keepChanges, changed columns take the typed value again ("B"), otherwise the stored one is
// kept. Non-writable columns always keep the held values, and the stored row becomes the original.
void Dataset::rebaseOnStored(RowId row, SqlRow& values, SqlRow& original, const SqlRow& stored,
                             bool keepChanges) {
    SqlRow merged = stored;
    for (int i = 0; i < merged.size(); ++i) {
        if (!isWritable(i))
            merged[i] = values[i];
    }
    if (keepChanges) {
        for (const int i : RowWriter::changedColumns(*this, values, original))
            merged[i] = values[i];
    }
    original = stored;
    values = std::move(merged);
    notifyRowChanged(row);
}

// This text is used by callers with no onConflict or onRowGone hooks; those hooks show their own
// questions and messages.
RowConflictError Dataset::conflict(RowConflictError::Write write, RowId row, const SqlRow& mine,
                                   const SqlRow& stored, const QVector<int>& columns) const {
    // The rules of a data module name the row and ask; this text serves a dataset without them.
    QString message;
    if (write == RowConflictError::Write::Delete) {
        message = QStringLiteral("Il record di %1 era già stato eliminato da un altro utente.")
                      .arg(m_table);
    } else if (stored.isEmpty()) {
        message = QStringLiteral("Il record di %1 è stato eliminato da un altro utente: le "
                                 "modifiche non sono state salvate.")
                      .arg(m_table);
    } else {
        QStringList names;
        for (const int i : columns)
            names << m_fields[i].name;
        message = QStringLiteral("Il record di %1 è stato modificato da un altro utente (%2): "
                                 "le modifiche non sono state salvate.")
                      .arg(m_table, names.join(QStringLiteral(", ")));
    }
    return RowConflictError(write, row, mine, stored, columns, message);
}

// A deleted row goes to dropGoneRow; without an onConflict hook the conflict itself is thrown;
// with one, the choice rebases the held change on the stored row before the caller retries.
void Dataset::resolveConflict(const RowConflictError& conflict) {
    if (conflict.rowGone()) {
        dropGoneRow(conflict);
        return;
    }
    if (!hooks.onConflict)
        throw conflict;
    const std::optional<ConflictChoice> choice = hooks.onConflict(conflict);
    if (!choice)
        throw OperationAborted(); // decided later: the change stays unsaved
    const auto [values, original] = heldChange(conflict.row());
    rebaseOnStored(conflict.row(), *values, *original, conflict.stored(),
                   *choice == ConflictChoice::KeepMine);
}

// The row being edited holds its change in the buffer, against m_rows; a held change holds it in
// m_rows, against the log's original. Neither case throws AppError.
std::pair<SqlRow*, SqlRow*> Dataset::heldChange(RowId row) {
    if (row == m_editRow)
        return {&m_buffer, &m_rows[row]};
    const auto held = std::find_if(m_log.begin(), m_log.end(),
                                   [row](const PendingChange& c) { return c.row == row; });
    if (held == m_log.end())
        throw AppError(
            QStringLiteral("%1: nessuna modifica in sospeso per il record.").arg(m_name));
    return {&m_rows[row], &held->original};
}

// Removes the row's held change. A delete of a row already gone ends there, so the rest of the log
// can be written. An update of a gone row reverts the whole save and takes the row out of view.
void Dataset::dropGoneRow(const RowConflictError& gone) {
    if (hooks.onRowGone)
        hooks.onRowGone(gone);
    const RowId row = gone.row();
    std::erase_if(m_log, [row](const PendingChange& c) { return c.row == row; });
    if (gone.write() == RowConflictError::Write::Delete)
        return; // already out of the list; the rest can be written
    // Nothing of this save is written: the other held changes go back too.
    if (m_editRow == row)
        cancel();
    cancelUpdates();
    m_alive[row] = 0;
    m_selection.deselect(row);
    removeFromVisible(row);
    // Without an onRowGone hook nobody told the operator, so the conflict itself is thrown for its
    // message.
    if (!hooks.onRowGone)
        throw gone;
    throw OperationAborted();
}

// A row holds at most one log entry, whose original is the values read before the first change. A
// delete after a held insert removes the entry; a delete after a held update turns it into a
// delete, keeping the original.
void Dataset::recordChange(PendingChange::Kind kind, RowId row) {
    const auto existing = std::find_if(m_log.begin(), m_log.end(),
                                       [row](const PendingChange& c) { return c.row == row; });
    if (existing == m_log.end()) {
        m_log.push_back({kind, row, m_rows[row]});
    } else if (kind == PendingChange::Deleted) {
        if (existing->kind == PendingChange::Inserted) {
            m_log.erase(existing); // never reached the database
        } else {
            existing->kind = PendingChange::Deleted;
        }
    }
}

void Dataset::setCachedUpdates(bool on) {
    // Leaving cached mode with changes still held reverts them.
    if (!on && !m_log.empty())
        cancelUpdates();
    m_cachedUpdates = on;
}

// Writes the log in the order changes were made. The log stays until commitUpdates, so a repeated
// transaction writes the same changes again.
void Dataset::applyUpdates() {
    if (hooks.beforeApplyUpdates)
        hooks.beforeApplyUpdates();
    try {
        for (PendingChange& change : m_log)
            writeRow(change.kind, change.row, m_rows[change.row], change.original);
    } catch (const DatabaseError& e) {
        handleError(e);
        throw;
    }
}

void Dataset::commitUpdates() {
    m_log.clear();
}

// A held insert makes the row dead; a held update restores the values read; a held delete restores
// them and brings the row back.
void Dataset::revert(const PendingChange& change) {
    switch (change.kind) {
    case PendingChange::Inserted:
        m_alive[change.row] = 0;
        break;
    case PendingChange::Modified:
        m_rows[change.row] = change.original;
        break;
    case PendingChange::Deleted:
        m_rows[change.row] = change.original;
        m_alive[change.row] = 1;
        break;
    }
}

void Dataset::cancelUpdates() {
    if (m_log.empty())
        return;
    // The current row is kept by RowId across the rebuild when it is still visible.
    const RowId current = bookmark();
    for (auto it = m_log.rbegin(); it != m_log.rend(); ++it)
        revert(*it);
    m_log.clear();
    rebuildVisible(current);
    notifyRowsReset();
    notifyCurrent();
}

void Dataset::cancelPendingChanges() {
    cancel();
    cancelUpdates();
}

// Puts the current row's held insert or update back into the edit buffer and drops every other
// held change. When an edit is already open, nothing is held for the row, or the held change is a
// delete, all held changes are simply reverted.
void Dataset::takeBackCurrentChange() {
    const RowId row = bookmark();
    const auto held = std::find_if(m_log.begin(), m_log.end(),
                                   [row](const PendingChange& c) { return c.row == row; });
    if (isEditing() || held == m_log.end() || held->kind == PendingChange::Deleted) {
        cancelUpdates();
        return;
    }
    const PendingChange change = *held;
    const SqlRow typed = m_rows[row];
    m_log.erase(held);
    cancelUpdates();
    // A new row stays shown, with its blank values behind the buffer as before its post.
    m_rows[row] = change.kind == PendingChange::Inserted ? blankRow() : change.original;
    m_editRow = row;
    m_buffer = typed;
    setState(change.kind == PendingChange::Inserted ? State::Insert : State::Edit);
    notifyRowChanged(row);
}

void Dataset::handleError(const DatabaseError& error) {
    // A failed attachment says nothing about the data: the rules meant for refusals (revert
    // the row, replace the message) must not act on it.
    if (hooks.onError && isRefusal(error))
        hooks.onError(error);
}

// Returns the key values in key order; key columns missing from the query add nothing.
QVariantList Dataset::keyValues(const SqlRow& row) const {
    QVariantList key;
    for (const int i : m_keyIndexes) {
        if (i >= 0 && i < row.size())
            key << row[i];
    }
    return key;
}

// ---------------------------------------------------------------- filter and sort

void Dataset::setFilter(RowPredicate predicate) {
    // The rows are rebuilt only when filtering is on; otherwise the predicate waits for
    // setFiltered(true).
    m_filter = std::move(predicate);
    if (m_filtered && isActive()) {
        rebuildVisible(-1);
        notifyRowsReset();
        notifyCurrent();
    }
}

void Dataset::setFiltered(bool on) {
    if (m_filtered == on)
        return;
    m_filtered = on;
    if (isActive()) {
        checkBrowseMode();
        rebuildVisible(-1);
        notifyRowsReset();
        notifyCurrent();
    }
}

void Dataset::sortBy(const QString& column) {
    // The name is stored with the field's own spelling; an empty name clears the sort and rows
    // fall back to query order.
    m_sortColumn = column.isEmpty() ? QString() : m_fields[requireField(column)].name;
    if (isActive()) {
        checkBrowseMode();
        rebuildVisible(bookmark());
        notifyRowsReset();
        notifyCurrent();
    }
}

void Dataset::applyFilter() {
    if (!m_filtered || !m_filter)
        return;
    std::erase_if(m_visible, [this](RowId id) { return !m_filter(*this, id); });
}

void Dataset::applySort() {
    if (m_sortColumn.isEmpty())
        return;
    const int column = fieldIndex(m_sortColumn);
    if (column < 0)
        return;
    sortRowsByColumn(
        m_visible, [this, column](RowId id) { return rowValue(id, column); },
        m_fields[column].type);
}

// Steps in order: live rows, then filter, then sort, then numbering. The current row stays if
// still visible, else it moves to the first row and bof is set.
void Dataset::rebuildVisible(RowId keepCurrent) {
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    for (RowId id = 0; id < RowId(m_rows.size()); ++id) {
        if (m_alive[id])
            m_visible.push_back(id);
    }
    applyFilter();
    applySort();
    m_positionOf.assign(m_rows.size(), -1);
    renumberFrom(0);
    const int kept = positionOf(keepCurrent);
    m_current = kept >= 0 ? kept : (isEmpty() ? -1 : 0);
    m_bof = m_eof = isEmpty();
    if (kept < 0)
        m_bof = true;
    // The selection is what the grid shows: the rows a filter hides leave it.
    m_selection.keepOnly([this](RowId id) { return positionOf(id) >= 0; });
}

// ---------------------------------------------------------------- bound controls

void Dataset::disableControls() {
    // A counter: nested disable calls need as many enable calls.
    ++m_disabled;
}

// The last enable sends one pending rowsReset for all changes held back, then the current
// position.
void Dataset::enableControls() {
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    if (m_resetPending) {
        m_resetPending = false;
        emit rowsReset();
    }
    emit currentChanged(m_current);
}

void Dataset::renumberFrom(int position) {
    for (int p = position; p < recordCount(); ++p)
        m_positionOf[m_visible[p]] = p;
}

void Dataset::notifyRowsReset() {
    if (m_disabled)
        m_resetPending = true;
    else
        emit rowsReset();
}

void Dataset::notifyCurrent() {
    if (!m_disabled)
        emit currentChanged(m_current);
}

// Rows not visible send nothing; while controls are disabled a single reset is sent later instead.
void Dataset::notifyRowChanged(RowId row) {
    const int position = positionOf(row);
    if (position < 0)
        return;
    if (m_disabled)
        m_resetPending = true;
    else
        emit rowChanged(position);
}
