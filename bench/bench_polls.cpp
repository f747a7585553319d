// The aggregated table of the polls' votes in multiple-answer mode over 100,000 votes, against
// the bare fetch of the same votes. The votes live in an empty database of their own, so the
// shared benchmark database keeps the few votes of its synthetic register. Also the title
// click that sorts the aggregated table of 5,000 voters, against the sort of its texts alone.
#include "BenchDatabase.h"
#include "RawBaselines.h"
#include "admin/DatabaseSetup.h"
#include "data/Connection.h"
#include "data/Dataset.h"
#include "polls/AggregatedGrid.h"
#include "polls/VoteAggregation.h"
#include "widgets/StringGridTools.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int kVotes = 100000;
constexpr int kPolls = 4;
const QString kAllVotes = QStringLiteral("SELECT * FROM POLLVOTI ORDER BY ID_POLL");

int scalar(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    q.exec(sql);
    return q.next() ? q.value(0).toInt() : -1;
}

// Exactly kVotes votes in kPolls polls: every voter votes in every poll, and every fourth
// voter gives two answers in the even polls, which allow several.
void seedVotes() {
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench-bare"));
    if (scalar(db, QStringLiteral("SELECT COUNT(*) FROM POLLVOTI")) == kVotes)
        return;
    db.transaction();
    QSqlQuery q(db);
    q.exec(QStringLiteral("DELETE FROM POLLVOTI"));
    q.prepare(QStringLiteral("INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS, GRADO) "
                             "VALUES (?, ?, ?, ?)"));
    int written = 0;
    for (int voter = 1; written < kVotes; ++voter) {
        for (int poll = 1; poll <= kPolls && written < kVotes; ++poll) {
            const int answers = (voter % 4 == 0 && poll % 2 == 0) ? 2 : 1;
            for (int a = 0; a < answers && written < kVotes; ++a, ++written) {
                q.addBindValue(voter);
                q.addBindValue(poll);
                q.addBindValue(poll * 10 + (voter + a) % 4);
                q.addBindValue(voter % 5);
                q.exec();
            }
        }
    }
    db.commit();
}

struct OpenVotes {
    Dataset votes{benchConnection(), "POLLVOTI", "POLLVOTI", {"ID_ISC", "ID_POLL", "ID_RIS"}};
    OpenVotes() {
        seedVotes();
        votes.open(kAllVotes);
    }
};

std::optional<VoteAggregation::Table> aggregateMultiple(const Dataset& votes) {
    return VoteAggregation::aggregate(VoteAggregation::copyVotes(votes),
                                      VoteAggregation::Mode::MultipleAnswers,
                                      [](int) { return true; });
}

void BM_BareFetchOfTheVotes(benchmark::State& state) {
    seedVotes();
    for (auto _ : state)
        state.counters["rows"] = double(bareFetch(kAllVotes));
}

// "Aggrega" on the votes already shown, as the tab runs it.
void BM_AggregateMultipleAnswers(benchmark::State& state) {
    OpenVotes open;
    for (auto _ : state) {
        const auto table = aggregateMultiple(open.votes);
        state.counters["voters"] = double(table->rows.size());
    }
}

// "TUTTI" then "Aggrega": the votes opened and aggregated.
void BM_OpenAndAggregateMultipleAnswers(benchmark::State& state) {
    OpenVotes open;
    for (auto _ : state) {
        open.votes.open(kAllVotes);
        const auto table = aggregateMultiple(open.votes);
        state.counters["voters"] = double(table->rows.size());
    }
}

constexpr int kSortedVoters = 5000;

// The aggregated table of kSortedVoters voters in kPolls polls, built in memory: voter IDs
// that do not come in text order, and five grades with many ties.
VoteAggregation::Table tableToSort() {
    std::vector<VoteAggregation::Vote> votes;
    for (int voter = 0; voter < kSortedVoters; ++voter) {
        const QString id = QString::number((voter * 7919) % 100000 + 1);
        for (int poll = 1; poll <= kPolls; ++poll)
            votes.push_back({id, QString::number(poll), QString::number(poll * 10 + voter % 4),
                             QString::number(voter % 5)});
    }
    return *VoteAggregation::aggregate(votes, VoteAggregation::Mode::SingleAnswer);
}

// A title click on the aggregated table: by voter, then by grade, and again (each run moves
// the rows).
void BM_SortAggregatedTable(benchmark::State& state) {
    QTableWidget grid;
    AggregatedGrid::show(&grid, tableToSort());
    int column = 0;
    for (auto _ : state) {
        GridTools::SortGrid(&grid, column);
        column = 1 - column;
    }
    state.counters["rows"] = double(grid.rowCount());
}

// The baseline: the same column's texts, copied once, in stable collation order.
void BM_RawSortOfTheVoterColumn(benchmark::State& state) {
    const VoteAggregation::Table table = tableToSort();
    std::vector<QString> texts;
    for (const QStringList& row : table.rows)
        texts.push_back(row.front());
    for (auto _ : state)
        benchmark::DoNotOptimize(collatedOrder(texts));
    state.counters["rows"] = double(texts.size());
}

} // namespace

BENCHMARK(BM_SortAggregatedTable)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RawSortOfTheVoterColumn)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_BareFetchOfTheVotes)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AggregateMultipleAnswers)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenAndAggregateMultipleAnswers)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("ZELVANO_BENCH_DB"))
        qputenv("ZELVANO_BENCH_DB", "/tmp/zelvano-bench-polls.fdb");
    DatabaseTarget target;
    target.user = QStringLiteral("SYSDBA");
    target.path = qEnvironmentVariable("ZELVANO_BENCH_DB");
    if (!QFile::exists(target.path)) {
        // No synthetic members: the votes alone are seeded by the first benchmark.
        QCoreApplication app(argc, argv);
        DatabaseSetup::createMainDatabase(target, DatabaseSetup::Writes::Asynchronous);
    }
    return runBenchmarks(argc, argv);
}
