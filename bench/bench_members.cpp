// The members table's operations on 100,000 members: a search keystroke (client filter and
// count) against a plain scan of the same column, a filter-menu item (re-open and count)
// against the bare fetch of the same statement, and "Tutti/nessuno" through the grid.
#include "BenchDatabase.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "members/MemberFilters.h"
#include "datawidgets/DataGrid.h"

#include <benchmark/benchmark.h>

namespace {

// "4. TESORO TUTTI": a statement that keeps most members.
const QString kMenuStatement = MemberFilters::menuItems()[6].statement;

int countByWalking(Dataset& ds) {
    ds.disableControls();
    int n = 0;
    for (ds.first(); !ds.eof(); ds.next())
        ++n;
    ds.first();
    ds.enableControls();
    return n;
}

void BM_SearchKeystroke(benchmark::State& state) {
    OpenMembers m(MemberFilters::kAllMembers);
    for (auto _ : state) {
        m.isc.setFilter(MemberFilters::searchPredicate(m.isc, 0, QStringLiteral("ro")));
        m.isc.setFiltered(true);
        state.counters["shown"] = countByWalking(m.isc);
        m.isc.setFiltered(false);
    }
}

void BM_PlainScanOfSurnames(benchmark::State& state) {
    OpenMembers m(MemberFilters::kAllMembers);
    const int cogn = m.isc.fieldIndex("COGN");
    for (auto _ : state) {
        int n = 0;
        for (int p = 0; p < m.isc.recordCount(); ++p) {
            const QVariant v = m.isc.valueAt(p, cogn);
            n += !v.isNull() && v.toString().startsWith(QLatin1String("RO"));
        }
        state.counters["shown"] = n;
    }
}

void BM_FilterMenuItem(benchmark::State& state) {
    Dataset isc(benchConnection(), "ISC", "ISC", {"ID"});
    for (auto _ : state) {
        isc.open(kMenuStatement);
        state.counters["rows"] = countByWalking(isc);
    }
}

void BM_BareFetchOfTheSameStatement(benchmark::State& state) {
    for (auto _ : state)
        state.counters["rows"] = double(bareFetch(kMenuStatement));
}

void BM_AllOrNoneThroughTheGrid(benchmark::State& state) {
    OpenMembers m(MemberFilters::kAllMembers);
    DataGrid grid;
    grid.setDataset(m.isc, {{"COGN", "Cognome"}, {"NOME", "Nome"}});
    for (auto _ : state) {
        DBGridSelectAll(&grid); // selects every row
        state.counters["selected"] = m.isc.selection().count();
        DBGridSelectAll(&grid); // and clears them again
    }
}

} // namespace

BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PlainScanOfSurnames)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FilterMenuItem)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareFetchOfTheSameStatement)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AllOrNoneThroughTheGrid)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
