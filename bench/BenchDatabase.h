#pragma once

#include "data/DatabaseTarget.h"

class Connection;

// The benchmarks' main database: the file named by ZELVANO_BENCH_DB, or a new one with
// 100,000 synthetic members created (once) under /tmp.
DatabaseTarget benchDatabase(int members = 100000);

// The main() of a benchmark program: an offscreen application, the benchmark database, a
// plain QSqlDatabase named "bench-bare" on it (the reference loops) and a Connection handed
// to the benchmarks through benchConnection(); then Google Benchmark runs.
int runBenchmarks(int argc, char** argv);
Connection& benchConnection();
