#pragma once

#include "data/DatabaseTarget.h"
#include "data/Dataset.h"

class Connection;

// The benchmarks' main database: the file named by ZELVANO_BENCH_DB, or a new one with
// 100,000 synthetic members created (once) under /tmp.
DatabaseTarget benchDatabase(int members = 100000);

// The main() of a benchmark program: an offscreen application, the benchmark database, a
// plain QSqlDatabase named "bench-bare" on it (the reference loops) and a Connection handed
// to the benchmarks through benchConnection(); then Google Benchmark runs.
int runBenchmarks(int argc, char** argv);
Connection& benchConnection();

// The reference loop: every value of every row of statement read once through a plain
// forward-only QSqlQuery on "bench-bare". Returns the number of rows.
long bareFetch(const QString& statement);

// The members table open in a Dataset for a whole benchmark.
struct OpenMembers {
    Dataset isc{benchConnection(), "ISC", "ISC", {"ID"}};
    explicit OpenMembers(const QString& statement) { isc.open(statement); }
};
