// Opening, filtering, sorting and saving 100,000 members in the Dataset, each against its
// raw limit: the open against a bare forward-only QSqlQuery and the client API's own fetch of
// the same rows, its memory against the raw size of the values, the filter and the sort
// against plain loops over the surnames copied once into a vector, a bulk save against the
// same updates by ID run bare on the connection.
#include "BenchDatabase.h"
#include "BenchLoops.h"
#include "FirebirdClientFetch.h"
#include "RawBaselines.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "datawidgets/DatasetModel.h"

#include <memory>

namespace {

const QString kMembers = QStringLiteral("SELECT * FROM ISC ORDER BY COGN, NOME");

void BM_ClientApiFetch(benchmark::State& state) {
    FirebirdClientFetch client(benchTarget());
    runFetchLoop(state, kMembers,
                 [&client](const QString& sql) { return client.fetchAll(sql).rows; });
}

void BM_BareQueryLoop(benchmark::State& state) {
    state.SetLabel("baseline BM_ClientApiFetch");
    runFetchLoop(state, kMembers, bareFetch);
}

void BM_DatasetOpenWithModel(benchmark::State& state) {
    const long expected = expectedRows(kMembers);
    state.SetLabel("baseline BM_BareQueryLoop");
    Dataset isc(benchConnection(), "ISC", "ISC", {"ID"});
    DatasetModel model(isc, {{"COGN", "Cognome"}, {"NOME", "Nome"}, {"EMAIL", "E-mail"}});
    for (auto _ : state) {
        isc.open(kMembers); // also frees the rows of the previous open, as a re-open does
        benchmark::DoNotOptimize(model.rowCount());
        checkRows(state, isc.recordCount(), expected);
        state.counters["rows"] = isc.recordCount();
    }
}

// Resident memory taken by 100,000 open members (measured once, in a fresh dataset), and
// its ratio to the raw size of the same values.
void BM_MemoryOfOpenMembers(benchmark::State& state) {
    const long expected = expectedRows(kMembers);
    const FirebirdClientFetch::Result raw = FirebirdClientFetch(benchTarget()).fetchAll(kMembers);
    checkRows(state, raw.rows, expected);
    for (auto _ : state) {
        const long before = residentKiB();
        auto isc = std::make_unique<Dataset>(benchConnection(), "ISC", "ISC", QStringList{"ID"});
        isc->open(kMembers);
        const double used = double(residentKiB() - before) * 1024.0;
        checkRows(state, isc->recordCount(), expected);
        state.counters["memory_MiB"] = used / (1024.0 * 1024.0);
        state.counters["raw_MiB"] = double(raw.bytes) / (1024.0 * 1024.0);
        state.counters["ratio"] = used / double(raw.bytes);
        state.PauseTiming();
        isc.reset();
        state.ResumeTiming();
    }
}

void BM_FilterSurnamePrefixAndCount(benchmark::State& state) {
    const long expected = expectedRows(surnamesFrom(QStringLiteral("R")));
    state.SetLabel("baseline BM_RawScanSurnamePrefix");
    OpenMembers m(kMembers);
    const int cogn = m.isc.fieldIndex("COGN");
    for (auto _ : state) {
        const QString prefix = QStringLiteral("R");
        m.isc.setFilter([cogn, prefix](const Dataset& ds, RowId row) {
            const QVariant v = ds.rowValue(row, cogn);
            return !v.isNull() && v.toString().startsWith(prefix);
        });
        m.isc.setFiltered(true);
        checkRows(state, m.isc.recordCount(), expected);
        state.counters["shown"] = m.isc.recordCount();
        m.isc.setFiltered(false);
    }
}

void BM_RawScanSurnamePrefix(benchmark::State& state) {
    runRawSurnameScan(state, QStringLiteral("R"));
}

// The sort alone; putting the query's order back is not timed.
void BM_SortBySurname(benchmark::State& state) {
    const long expected = expectedRows(kMembers);
    state.SetLabel("baseline BM_RawSortOfSurnames");
    OpenMembers m(kMembers);
    for (auto _ : state) {
        m.isc.sortBy(QStringLiteral("COGN"));
        checkRows(state, m.isc.recordCount(), expected);
        state.PauseTiming();
        m.isc.sortBy(QString());
        state.ResumeTiming();
    }
}

void BM_RawSortOfSurnames(benchmark::State& state) {
    const long expected = expectedRows(kMembers);
    const std::vector<QString> surnames = OpenMembers(kMembers).columnTexts("COGN");
    for (auto _ : state) {
        const std::vector<int> order = collatedOrder(surnames);
        checkRows(state, long(order.size()), expected);
    }
}

// A bulk save: kBulkSaved members changed and held in cached updates, then applied in one
// transaction, as the office and role updates save them.
constexpr int kBulkSaved = 5000;

QString bulkNote(int round) {
    return QStringLiteral("giro %1").arg(round);
}

void checkBulkSaved(benchmark::State& state, const QString& note) {
    state.PauseTiming();
    checkRows(state, expectedRows(QStringLiteral("SELECT ID FROM ISC WHERE NOTE = '%1'").arg(note)),
              kBulkSaved);
    state.ResumeTiming();
}

void BM_BulkSaveOfMembers(benchmark::State& state) {
    state.SetLabel("baseline BM_BareUpdatesById");
    OpenMembers m(kMembers);
    int round = 0;
    for (auto _ : state) {
        const QString note = bulkNote(++round);
        m.isc.setCachedUpdates(true);
        for (int position = 0; position < kBulkSaved; ++position) {
            m.isc.setCurrentPosition(position);
            m.isc.edit();
            m.isc.setValue(QStringLiteral("NOTE"), note);
            m.isc.post();
        }
        benchConnection().runInTransaction([&] { m.isc.applyUpdates(); });
        m.isc.commitUpdates();
        m.isc.setCachedUpdates(false);
        checkBulkSaved(state, note);
    }
}

void BM_BareUpdatesById(benchmark::State& state) {
    QVariantList ids;
    {
        const OpenMembers m(kMembers);
        for (int position = 0; position < kBulkSaved; ++position)
            ids << m.isc.valueAt(position, m.isc.fieldIndex(QStringLiteral("ID")));
    }
    int round = 0;
    for (auto _ : state) {
        const QString note = QStringLiteral("nudo ") + bulkNote(++round);
        benchConnection().runInTransaction([&] {
            for (const QVariant& id : ids)
                benchConnection().execute(QStringLiteral("UPDATE ISC SET NOTE = ? WHERE ID = ?"),
                                          {note, id});
        });
        checkBulkSaved(state, note);
    }
}

} // namespace

BENCHMARK(BM_MemoryOfOpenMembers)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(1);
BENCHMARK(BM_ClientApiFetch)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);
BENCHMARK(BM_BareQueryLoop)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);
BENCHMARK(BM_DatasetOpenWithModel)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(5);
BENCHMARK(BM_FilterSurnamePrefixAndCount)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(10);
BENCHMARK(BM_RawScanSurnamePrefix)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(10);
BENCHMARK(BM_SortBySurname)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);
BENCHMARK(BM_RawSortOfSurnames)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(5);

BENCHMARK(BM_BulkSaveOfMembers)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(5);
BENCHMARK(BM_BareUpdatesById)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(5);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
