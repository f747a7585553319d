// The importer tab's work on a national file: reading a 100,000-row x 22-column .xlsx and CSV
// against Python's readers (openpyxl read-only, the csv module), the grid's memory, and the
// importer and update of 50,000 members against bare prepared statements in one transaction.
#include "ImportBenchFiles.h"
#include "admin/DatabaseSetup.h"
#include "data/Connection.h"
#include "importexport/CsvReader.h"
#include "importexport/NationalImport.h"
#include "importexport/NationalUpdate.h"
#include "importexport/NationalValues.h"
#include "importexport/XlsxReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

namespace {

constexpr int kReadRows = 100000;
constexpr int kMembers = 50000;

// Each iteration starts a new python3 process on read_national.py with the file as its argument,
// so process start-up is timed too. waitForFinished(-1) waits with no timeout. The script's
// trimmed standard output becomes the "cells" counter; output that is not a number gives 0.
void runPython(benchmark::State& state, const QString& file) {
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(ZELVANO_BENCH_DIR "/read_national.py"), file});
        python.waitForFinished(-1);
        state.counters["cells"] = python.readAllStandardOutput().trimmed().toDouble();
    }
}

// The file is produced once, before the timed loop, so only readXlsxFile is measured. The counter
// multiplies dataRowCount by columnCount.
void BM_ReadXlsx(benchmark::State& state) {
    const QString file = nationalXlsx(kReadRows);
    for (auto _ : state) {
        const GridTable grid = readXlsxFile(file);
        state.counters["cells"] = double(grid.dataRowCount()) * grid.columnCount();
    }
}

void BM_OpenpyxlReadOnly(benchmark::State& state) {
    runPython(state, nationalXlsx(kReadRows));
}

// The counter uses rowCount, not dataRowCount, so it counts every row the CSV grid holds.
void BM_ReadCsv(benchmark::State& state) {
    const QString file = nationalCsv(kReadRows);
    for (auto _ : state) {
        const GridTable grid = readCsvFile(file);
        state.counters["cells"] = double(grid.rowCount()) * grid.columnCount();
    }
}

void BM_PythonCsv(benchmark::State& state) {
    runPython(state, nationalCsv(kReadRows));
}

// The second field of /proc/self/statm is resident pages, multiplied here by a fixed 4096-byte
// page. If the file cannot be opened, readAll is empty, value(1) falls back to an empty array and
// the result is 0.
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    statm.open(QIODevice::ReadOnly);
    return statm.readAll().split(' ').value(1).toLongLong() * 4096;
}

void BM_GridMemory(benchmark::State& state) {
    qint64 raw = 0;
    // nationalXlsx stores a size through the pointer; it becomes rawMiB and the ratio's
    // denominator.
    const QString file = nationalXlsx(kReadRows, &raw);
    for (auto _ : state) {
        const qint64 before = residentBytes();
        const GridTable grid = readXlsxFile(file);
        // Measured while the grid is still alive, before its destructor runs; Iterations(1) keeps
        // a second pass from reusing memory the first one freed. For example, 300 MiB grown over
        // 60 MiB raw gives a ratio of 5.
        const qint64 grown = residentBytes() - before;
        state.counters["MiB"] = double(grown) / (1 << 20);
        state.counters["rawMiB"] = double(raw) / (1 << 20);
        state.counters["ratio"] = double(grown) / double(raw);
        // Reading one cell keeps the grid in use, so the read cannot be dropped.
        benchmark::DoNotOptimize(grid.cellView(1, 1));
    }
}

// A new empty register (the first line of the CSV is the grid's header row) for one measurement.
DatabaseTarget freshDatabase() {
    // The file is deleted before it is created again, so each measurement starts from an empty
    // register. Callers run this with timing paused.
    DatabaseTarget target;
    target.path = QStringLiteral("/tmp/zelvano-bench-importer.fdb");
    target.user = QStringLiteral("SYSDBA");
    QFile::remove(target.path);
    DatabaseSetup::createMainDatabase(target, DatabaseSetup::Writes::Asynchronous);
    return target;
}

// The static grid is read on the first call and shared by every later benchmark. Row 0 is the
// header, so kMembers + 1 rows hold kMembers members.
std::shared_ptr<const GridTable> membersGrid() {
    static const auto grid =
        std::make_shared<const GridTable>(readCsvFile(nationalCsv(kMembers + 1)));
    return grid;
}

// Gives the register the file's members (the update's starting point).
void fillRegister(Connection& connection) {
    NationalImport importer(connection, membersGrid());
    importer.run(importer.plan());
}

// The plan checks every value against the columns, the run re-checks each batch's codes.
void BM_ImportNewMembers(benchmark::State& state) {
    state.SetLabel("baseline BM_PreparedInserts");
    for (auto _ : state) {
        // Connecting to a new database is excluded from the time, leaving only plan() and run().
        state.PauseTiming();
        Connection connection(QStringLiteral("bench-import"));
        connection.setTarget(freshDatabase());
        connection.connect();
        state.ResumeTiming();
        NationalImport importer(connection, membersGrid());
        state.counters["written"] = importer.run(importer.plan()).written;
    }
}

void BM_PreparedInserts(benchmark::State& state) {
    const auto grid = membersGrid();
    std::vector<QVariantMap> rows;
    // The loop starts at 1 to skip the header row. IDs become 1 to kMembers, and MODDATA2 is fixed
    // when the rows are built, outside the timed loop.
    for (int r = 1; r < grid->rowCount(); ++r) {
        QVariantMap params = NationalValues::importValues(*grid, r).params;
        params.insert(QStringLiteral("ID"), r);
        params.insert(QStringLiteral("MODDATA2"), QDateTime::currentDateTime());
        rows.push_back(params);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Connection connection(QStringLiteral("bench-inserts"));
        connection.setTarget(freshDatabase());
        connection.connect();
        state.ResumeTiming();
        // All inserts share one transaction, and preparing the statement is inside the timed
        // region.
        connection.startTransaction();
        PreparedStatement insert = connection.prepare(QString::fromLatin1(NationalImport::kInsert));
        for (const QVariantMap& params : rows)
            insert.execute(params);
        connection.commit();
    }
}

void BM_UpdateMembers(benchmark::State& state) {
    state.SetLabel("baseline BM_KeyedUpdates");
    for (auto _ : state) {
        state.PauseTiming();
        Connection connection(QStringLiteral("bench-update"));
        connection.setTarget(freshDatabase());
        connection.connect();
        // The register is filled and its members listed while timing is paused, so only the
        // update's plan and run are timed.
        fillRegister(connection);
        std::vector<MemberKey> members = NationalUpdate::allMembers(connection);
        state.ResumeTiming();
        NationalUpdate update(connection, membersGrid(), std::move(members));
        state.counters["written"] = update.run(update.plan()).written;
    }
}

void BM_KeyedUpdates(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Connection connection(QStringLiteral("bench-keyed"));
        connection.setTarget(freshDatabase());
        connection.connect();
        fillRegister(connection);
        const SqlResult ids = connection.select(QStringLiteral("SELECT ID, CF FROM ISC"));
        const auto grid = membersGrid();
        std::vector<QVariantMap> rows;
        // The i-th selected row is paired with grid row i + 1, so the pairing follows the order in
        // which the SELECT returns rows.
        for (size_t i = 0; i < ids.rows.size(); ++i) {
            QVariantMap params = NationalValues::updateValues(*grid, int(i) + 1, QString()).params;
            params.insert(QStringLiteral("ID"), ids.rows[i][0]);
            params.insert(QStringLiteral("CF"), ids.rows[i][1]);
            // This is a QDate, whereas BM_PreparedInserts binds a QDateTime.
            params.insert(QStringLiteral("MODDATA2"), QDate::currentDate());
            rows.push_back(params);
        }
        state.ResumeTiming();
        connection.startTransaction();
        PreparedStatement update = connection.prepare(QString::fromLatin1(NationalUpdate::kUpdate));
        for (const QVariantMap& params : rows)
            update.execute(params);
        connection.commit();
    }
}

} // namespace

// Each benchmark has a fixed iteration count; openpyxl runs once.
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenpyxlReadOnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PythonCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridMemory)->Iterations(1);
BENCHMARK(BM_ImportNewMembers)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PreparedInserts)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_UpdateMembers)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_KeyedUpdates)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    // The application object exists before any benchmark creates Qt objects such as QProcess.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
