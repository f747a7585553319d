#pragma once

#include "data/DatabaseError.h"

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <vector>

class Connection;

// Runs one prepared statement for many rows in batches, one transaction per batch, never a
// commit per row. A lost connection (also while committing) runs the batch's unit again
// under the connection's recovery rule; the batch's check, inside its transaction, tells
// what an earlier try already stored, so that a retry writes no row twice and what was
// written is told exactly once.
class BatchWriter {
public:
    enum class Fate : std::uint8_t {
        Pending, // not written (yet)
        Written,
        LeftOut, // not to be written any more, or the statement changed no row
    };
    struct Batch {
        int first = 0;
        std::vector<Fate> fates; // of rows first, first + 1, ...
        int end() const { return first + int(fates.size()); }
    };

    struct Steps {
        // Once per batch before its transaction, not again when it is retried (drawing keys).
        std::function<void(int first, int end)> prepare;
        // In the batch's transaction before its rows: marks rows the database already holds
        // (Written) or that are no longer to be written (LeftOut). False when no row is to be
        // written (an earlier try of the batch was committed).
        std::function<bool(Connection&, Batch&)> check;
        std::function<QVariantMap(int index)> parameters;
        // Told before each row is written (the row counter).
        std::function<void(int index)> onRow;
        // Asked before each row; once true, the run ends after committing what it wrote.
        std::function<bool()> stopRequested;
        // Told after a batch is committed.
        std::function<void(const Batch&)> committed;
    };

    BatchWriter(Connection& connection, QString sql, int batchRows = 1000);

    // Writes rows [0, rows); false when a stop request ended the run before its last row. A
    // row the database refuses ends the run with RowRefused, after the rows before it are
    // committed and told.
    bool write(int rows, const Steps& steps);

private:
    Connection& m_connection;
    QString m_sql;
    int m_batchRows;
};

// The database refused a row of a BatchWriter run.
class RowRefused : public DatabaseError {
public:
    RowRefused(int index, const DatabaseError& error)
        : DatabaseError(error.message(), error.sqlCode()), m_index(index) {}
    int index() const { return m_index; }

private:
    int m_index;
};
