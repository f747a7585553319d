// Opening, filtering and sorting 100,000 members in the Dataset, against a bare
// forward-only QSqlQuery reading the same rows.
#include "BenchDatabase.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "datawidgets/DatasetModel.h"

#include <benchmark/benchmark.h>
#include <fstream>

namespace {

const QString kMembers = QStringLiteral("SELECT * FROM ISC ORDER BY COGN, NOME");

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

void BM_BareQueryLoop(benchmark::State& state) {
    for (auto _ : state)
        state.counters["rows"] = double(bareFetch(kMembers));
}

void BM_DatasetOpenWithModel(benchmark::State& state) {
    Dataset isc(benchConnection(), "ISC", "ISC", {"ID"});
    DatasetModel model(isc, {{"COGN", "Cognome"}, {"NOME", "Nome"}, {"EMAIL", "E-mail"}});
    for (auto _ : state) {
        isc.open(kMembers); // also frees the rows of the previous open, as a re-open does
        benchmark::DoNotOptimize(model.rowCount());
        state.counters["rows"] = isc.recordCount();
    }
}

// Resident memory taken by 100,000 open members (measured once, in a fresh dataset).
void BM_MemoryOfOpenMembers(benchmark::State& state) {
    for (auto _ : state) {
        const long before = residentKiB();
        auto isc = std::make_unique<Dataset>(benchConnection(), "ISC", "ISC", QStringList{"ID"});
        isc->open(kMembers);
        state.counters["memory_MiB"] = double(residentKiB() - before) / 1024.0;
        state.PauseTiming();
        isc.reset();
        state.ResumeTiming();
    }
}

void BM_FilterSurnamePrefixAndCount(benchmark::State& state) {
    OpenMembers m(kMembers);
    const int cogn = m.isc.fieldIndex("COGN");
    for (auto _ : state) {
        const QString prefix = QStringLiteral("R");
        m.isc.setFilter([cogn, prefix](const Dataset& ds, RowId row) {
            const QVariant v = ds.rowValue(row, cogn);
            return !v.isNull() && v.toString().startsWith(prefix);
        });
        m.isc.setFiltered(true);
        state.counters["shown"] = m.isc.recordCount();
        m.isc.setFiltered(false);
    }
}

void BM_PlainScanSurnamePrefix(benchmark::State& state) {
    OpenMembers m(kMembers);
    const int cogn = m.isc.fieldIndex("COGN");
    for (auto _ : state) {
        int count = 0;
        for (int p = 0; p < m.isc.recordCount(); ++p)
            count += m.isc.valueAt(p, cogn).toString().startsWith(QLatin1Char('R'));
        state.counters["shown"] = count;
    }
}

void BM_SortBySurname(benchmark::State& state) {
    OpenMembers m(kMembers);
    for (auto _ : state) {
        m.isc.sortBy(QStringLiteral("COGN"));
        m.isc.sortBy(QString());
    }
}

} // namespace

BENCHMARK(BM_MemoryOfOpenMembers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareQueryLoop)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DatasetOpenWithModel)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FilterSurnamePrefixAndCount)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PlainScanSurnamePrefix)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SortBySurname)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
