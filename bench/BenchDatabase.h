#pragma once

#include "data/DatabaseTarget.h"
#include "data/Dataset.h"

#include <benchmark/benchmark.h>
#include <vector>

class Connection;

// The benchmarks' main database: /tmp/zelvano-bench-<members>.fdb with that many synthetic
// members, or the file named by ZELVANO_BENCH_DB, taken as it is when it exists. A new
// database is generated under a name of its own and renamed when complete, so a generation
// that was interrupted never passes for the database; a default one whose members are not
// as many as asked (left by an older generator) is made again.
DatabaseTarget benchDatabase(int members = 100000);

// The main() of a benchmark program: an offscreen application, the benchmark database, a
// plain QSqlDatabase named "bench-bare" on it (the reference loops) and a Connection handed
// to the benchmarks through benchConnection(); then Google Benchmark runs.
int runBenchmarks(int argc, char** argv);
const DatabaseTarget& benchTarget();
Connection& benchConnection();

// The rows a statement gives, counted by the server: what every benchmark and baseline
// checks its own result against.
long expectedRows(const QString& statement);
// Marks the benchmark as failed, with both numbers, when rows differs from expected.
void checkRows(benchmark::State& state, long rows, long expected);

// The reference loop: every value of every row of statement read once through a plain
// forward-only QSqlQuery on "bench-bare". Returns the number of rows.
long bareFetch(const QString& statement);

// The process's resident memory, for the memory benchmarks.
long residentKiB();
// The heap the process holds allocated: unlike the resident memory it falls when blocks are
// freed, so it measures one structure after other work has run.
long heapInUseKiB();

// The members table open in a Dataset for a whole benchmark.
struct OpenMembers {
    Dataset isc{benchConnection(), "ISC", "ISC", {"ID"}};
    explicit OpenMembers(const QString& statement) { isc.open(statement); }
    // The texts of one column in row order, copied once (NULL stays a null QString).
    std::vector<QString> columnTexts(const QString& column) const;
};
