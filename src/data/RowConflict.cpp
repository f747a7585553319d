/*
 * Builds a RowConflictError, moving the rows, column list and message into the error it carries.
 */
#include "RowConflict.h"

RowConflictError::RowConflictError(Write write, RowId row, SqlRow mine, SqlRow stored,
                                   QVector<int> columns, QString message)
    : DatabaseError(std::move(message)), m_write(write), m_row(row), m_mine(std::move(mine)),
      m_stored(std::move(stored)), m_columns(std::move(columns)) {}
