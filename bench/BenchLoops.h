#pragma once

#include <QString>
#include <benchmark/benchmark.h>
#include <functional>

// The bodies that several benchmarks share.

// The members whose surname begins with prefix, as the server selects them.
QString surnamesFrom(const QString& prefix);

// A reference fetch: statement read by fetch (which returns the rows read) at every
// iteration, the rows checked against the server's count.
void runFetchLoop(benchmark::State& state, const QString& statement,
                  const std::function<long(const QString&)>& fetch);

// The raw limit of a surname search: the surnames of all members, copied once, scanned for
// prefix at every iteration; the matches checked against the server's count.
void runRawSurnameScan(benchmark::State& state, const QString& prefix);
