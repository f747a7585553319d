/*
 * Splits rows [0, rows) into batches of m_batchRows and writes each batch in one transaction
 * inside the connection's runUnit. prepare runs once per batch, outside the unit. check, the rows
 * and the commit run again on each try. A refused row lets the rows before it be committed and
 * told through committed, and is then thrown.
 */
#include "BatchWriter.h"

#include "data/Connection.h"

#include <algorithm>
#include <optional>

BatchWriter::BatchWriter(Connection& connection, QString sql, int batchRows)
    : m_connection(connection), m_sql(std::move(sql)), m_batchRows(std::max(batchRows, 1)) {}

bool BatchWriter::write(int rows, const Steps& steps) {
    const auto stopRequested = [&] { return steps.stopRequested && steps.stopRequested(); };
    for (int first = 0; first < rows; first += m_batchRows) {
        if (stopRequested())
            return false;
        const int end = std::min(rows, first + m_batchRows);
        if (steps.prepare)
            steps.prepare(first, end);
        Batch batch{first, {}};
        // Kept over a retry that finds the batch committed: it stopped there.
        std::optional<RowRefused> refusal;
        m_connection.runUnit([&] {
            // Each try starts with every row Pending, so only check decides what an earlier try
            // already stored.
            batch.fates.assign(size_t(end - first), Fate::Pending);
            m_connection.startTransaction();
            try {
                if (!steps.check || steps.check(m_connection, batch)) {
                    refusal.reset();
                    PreparedStatement statement = m_connection.prepare(m_sql);
                    for (int i = first; i < end && !stopRequested(); ++i) {
                        Fate& fate = batch.fates[size_t(i - first)];
                        if (fate != Fate::Pending)
                            continue;
                        if (steps.onRow)
                            steps.onRow(i);
                        try {
                            fate = statement.execute(steps.parameters(i)) > 0 ? Fate::Written
                                                                              : Fate::LeftOut;
                        } catch (const ConnectionLostError&) {
                            // Rethrown untouched, so the rollback below runs and the unit can be
                            // tried again.
                            throw;
                        } catch (const DatabaseError& e) {
                            refusal.emplace(i, e); // the rows before it are kept
                            break;
                        }
                    }
                }
            } catch (...) {
                m_connection.rollback(); // a lost connection runs the unit again
                throw;
            }
            m_connection.commit();
        });
        if (steps.committed)
            steps.committed(batch);
        if (refusal)
            throw *refusal;
        const bool unwritten = std::any_of(batch.fates.begin(), batch.fates.end(),
                                           [](Fate f) { return f == Fate::Pending; });
        // A stop returns false only when something is left to write. With 2500 rows in batches of
        // 1000, a stop that comes after row 2499 is written still returns true.
        if (stopRequested() && (unwritten || end < rows))
            return false;
    }
    return true;
}
