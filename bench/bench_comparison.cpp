// The fiscal-code comparison on 100,000 members against a 100,000-row file (half of its
// codes in lower case, which the comparison finds all the same): reading the listed members
// out of the open members table, both comparisons through their hash indexes, a nested scan
// of a tenth of the sizes as the reference they avoid, and the preview's workbook of the
// 100,000 results.
#include "BenchDatabase.h"
#include "importexport/FiscalCodeComparison.h"
#include "importexport/WorkbookExport.h"
#include "members/MemberFilters.h"
#include "widgets/Desktop.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

class NoDesktop : public Desktop {
public:
    bool openUrl(const QUrl&) override { return true; }
};

const std::vector<ListedMember>& members() {
    static const std::vector<ListedMember> list = [] {
        OpenMembers m(MemberFilters::kAllMembers);
        return listedMembers(m.isc);
    }();
    return list;
}

// A file of the members' codes in column 3, every other one in lower case, names in 2.
GridTable fileOfCodes(const std::vector<ListedMember>& list, size_t rows) {
    GridTable::Builder builder;
    builder.startRow(); // the header row
    for (size_t i = 0; i < rows; ++i) {
        const ListedMember& m = list[i % list.size()];
        builder.startRow();
        builder.addCell(2, m.fullName);
        builder.addCell(3, i % 2 ? m.code : m.code.toLower());
    }
    return builder.finish(4);
}

void BM_ListedMembers(benchmark::State& state) {
    OpenMembers m(MemberFilters::kAllMembers);
    for (auto _ : state)
        state.counters["members"] = double(listedMembers(m.isc).size());
}

void BM_CompareDatabaseWithFile(benchmark::State& state) {
    const GridTable grid = fileOfCodes(members(), members().size());
    for (auto _ : state)
        state.counters["found"] = compareDatabaseWithFile(members(), grid, 3).found;
}

void BM_CompareFileWithDatabase(benchmark::State& state) {
    const GridTable grid = fileOfCodes(members(), members().size());
    for (auto _ : state)
        state.counters["found"] = compareFileWithDatabase(members(), grid, 3).found;
}

// What the comparison would cost as nested scans, on a tenth of the members and rows
// (a hundredth of the work of the full sizes).
void BM_NestedScanTenth(benchmark::State& state) {
    const size_t n = members().size() / 10;
    const GridTable grid = fileOfCodes(members(), n);
    for (auto _ : state) {
        int found = 0;
        for (size_t m = 0; m < n; ++m) {
            const QString code = members()[m].code.trimmed();
            for (int row = 1; row < grid.rowCount(); ++row)
                if (grid.cellView(3, row).trimmed().compare(code, Qt::CaseInsensitive) == 0) {
                    ++found;
                    break;
                }
        }
        state.counters["found"] = found;
    }
}

void BM_ResultWorkbook(benchmark::State& state) {
    const ComparisonResult result =
        compareFileWithDatabase(members(), fileOfCodes(members(), members().size()), 3);
    QTemporaryDir dir;
    NoDesktop desktop;
    for (auto _ : state)
        StringGridToExcelSheet(result, QStringLiteral("Tabella risultati"),
                               dir.filePath(QStringLiteral("TabellaRisultati.xlsx")), false,
                               desktop);
    state.counters["MiB"] =
        double(QFileInfo(dir.filePath(QStringLiteral("TabellaRisultati1.xlsx"))).size()) /
        (1 << 20);
}

} // namespace

BENCHMARK(BM_ListedMembers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareDatabaseWithFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareFileWithDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedScanTenth)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ResultWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    return runBenchmarks(argc, argv);
}
