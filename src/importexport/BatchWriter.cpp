#include "BatchWriter.h"

#include "data/Connection.h"

#include <exception>

BatchWriter::BatchWriter(Connection& connection, QString sql, int batchRows)
    : m_connection(connection), m_sql(std::move(sql)), m_batchRows(std::max(batchRows, 1)) {}

void BatchWriter::write(int rows, const Parameters& parameters, const Committed& committed,
                        const BatchStart& batchStart) {
    for (int first = 0; first < rows; first += m_batchRows) {
        const int end = std::min(rows, first + m_batchRows);
        int written = first;
        std::exception_ptr failure;
        m_connection.runUnit([&] {
            written = first;
            failure = nullptr;
            m_connection.startTransaction();
            try {
                if (batchStart)
                    batchStart(m_connection, end - first);
                PreparedStatement statement = m_connection.prepare(m_sql);
                for (int i = first; i < end; ++i) {
                    statement.execute(parameters(i));
                    written = i + 1;
                }
            } catch (const ConnectionLostError&) {
                m_connection.rollback();
                throw; // the unit runs the whole batch again
            } catch (...) {
                failure = std::current_exception();
            }
            // A refused statement leaves the transaction usable: keep the rows before it.
            m_connection.commit();
        });
        if (committed && written > first)
            committed(first, written);
        if (failure)
            std::rethrow_exception(failure);
    }
}
