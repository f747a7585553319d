/*
 * Shared benchmark bodies: each compares its per-iteration count with the server's count of the
 * same selection, taken once before the timed loop.
 */
#include "BenchLoops.h"

#include "BenchDatabase.h"
#include "RawBaselines.h"

QString surnamesFrom(const QString& prefix) {
    return QStringLiteral("SELECT ID FROM ISC WHERE COGN STARTING WITH '%1'").arg(prefix);
}

void runFetchLoop(benchmark::State& state, const QString& statement,
                  const std::function<long(const QString&)>& fetch) {
    const long expected = expectedRows(statement);
    for (auto _ : state) {
        const long rows = fetch(statement);
        checkRows(state, rows, expected);
        state.counters["rows"] = double(rows);
    }
}

void runRawSurnameScan(benchmark::State& state, const QString& prefix) {
    const long expected = expectedRows(surnamesFrom(prefix));
    // The surnames are copied out of a temporary OpenMembers before the loop, so only the vector
    // scan is timed.
    const std::vector<QString> surnames =
        OpenMembers(QStringLiteral("SELECT * FROM ISC ORDER BY COGN, NOME")).columnTexts("COGN");
    for (auto _ : state) {
        const long count = countWithPrefix(surnames, prefix);
        checkRows(state, count, expected);
        state.counters["shown"] = double(count);
    }
}
