#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

class Dataset;

// The aggregated table of the votes tab: one row per voter, one column per poll holding the
// answer the voter gave. Works on a copy of the votes, taken once, so the walk may let the
// window process events (progress, "Stop") while the votes dataset is opened on other rows.
namespace VoteAggregation {

enum class Mode {
    SingleAnswer,   // a cell holds the voter's first answer in the poll
    MultipleAnswers // a cell holds all the voter's answers in the poll, joined with ","
};

struct Vote {
    QString voter;  // ID_ISC
    QString poll;   // ID_POLL
    QString answer; // ID_RIS
    QString grade;  // GRADO, as stored; empty when null (no grade)
};

// The votes of the dataset's visible rows, in their order.
std::vector<Vote> copyVotes(const Dataset& votes);

struct Table {
    QStringList titles; // "ID votante", "Grado", then one poll ID per column
    std::vector<QStringList> rows;
};

// Called before each vote with its number (from 1); false stops the walk.
using Progress = std::function<bool(int vote)>;

// Voters are listed in text order (locale rules, without regard to case), polls in numeric
// order of their ID, each once; every poll column is filled. A voter's grade is that of the
// voter's first vote. Within a multiple-answer cell the answers keep the order of the votes.
// nullopt when the walk was stopped.
std::optional<Table> aggregate(const std::vector<Vote>& votes, Mode mode,
                               const Progress& progress = {});

} // namespace VoteAggregation
