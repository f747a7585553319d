#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

class Connection;
class PreparedStatement;

// Runs one prepared statement for many rows in batches, one transaction per batch, never a
// commit per row. When a row fails (its parameters cannot be made, or the database refuses
// it), the rows before it are committed and the failure is thrown; a lost connection
// retries the whole batch under the connection's recovery rule, so no row is written twice.
class BatchWriter {
public:
    using Parameters = std::function<QVariantMap(int index)>;
    // Told after a batch is committed: rows [first, end) are in the database.
    using Committed = std::function<void(int first, int end)>;
    // Run at the start of every batch's transaction with the batch's row count (drawing
    // keys from a generator, say).
    using BatchStart = std::function<void(Connection&, int rows)>;

    BatchWriter(Connection& connection, QString sql, int batchRows = 1000);

    void write(int rows, const Parameters& parameters, const Committed& committed,
               const BatchStart& batchStart = {});

private:
    Connection& m_connection;
    QString m_sql;
    int m_batchRows;
};
