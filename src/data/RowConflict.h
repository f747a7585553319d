#pragma once

#include "DatabaseError.h"
#include "RowSelection.h"
#include "SqlTypes.h"

// A write that found its row no longer as it was read, because someone else (another office,
// the web portal) changed or deleted it meanwhile. Nothing of the write reached the database:
// the update or delete matched no row. The dataset's rules decide what happens next.
class RowConflictError : public DatabaseError {
public:
    enum class Write { Update, Delete };

    // mine: the row as it was being written; stored: the row as the database holds it now,
    // empty when the row is gone; columns: those changed meanwhile to values other than the
    // ones being written (an update of a row still there), else the columns being written.
    RowConflictError(Write write, RowId row, SqlRow mine, SqlRow stored, QVector<int> columns,
                     QString message);

    Write write() const { return m_write; }
    RowId row() const { return m_row; }
    bool rowGone() const { return m_stored.isEmpty(); }
    const SqlRow& mine() const { return m_mine; }
    const SqlRow& stored() const { return m_stored; }
    const QVector<int>& columns() const { return m_columns; }

private:
    Write m_write;
    RowId m_row;
    SqlRow m_mine;
    SqlRow m_stored;
    QVector<int> m_columns;
};

// The operator's answer to columns changed meanwhile: write his change again over the row as
// stored now, or take the stored row and drop his change of it.
enum class ConflictChoice { KeepMine, TakeStored };
