#pragma once

#include "data/DatabaseTarget.h"

// The benchmarks' main database: the file named by ZELVANO_BENCH_DB, or a new one with
// 100,000 synthetic members created (once) under /tmp.
DatabaseTarget benchDatabase(int members = 100000);
