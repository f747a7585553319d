/*
 * Turns a flat list of votes into a table with one row per voter and one column per poll.
 * copyVotes reads the four vote columns of the dataset's visible rows into plain strings, so
 * aggregate never touches the dataset. aggregate walks the votes once, grouping answers by voter
 * and by poll and recording each voter and poll the first time it appears. It then sorts the
 * voters as text and the polls as numbers and builds one row per voter. The progress callback is
 * asked before each vote, and if it returns false no table is produced.
 */
#include "VoteAggregation.h"

#include "data/Dataset.h"

#include <QCollator>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace VoteAggregation {

namespace {

const QString kVoterTitle = QStringLiteral("ID votante");
const QString kGradeTitle = QStringLiteral("Grado");

// A voter's answers, by poll ID, in the order of the votes.
struct Voter {
    // The grade of the voter's first vote; later votes never change it.
    QString grade;
    QHash<QString, QStringList> answers;
};

// Distinct texts in the locale's order, without regard to case.
QStringList sortedAsText(QStringList texts) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Each sort key is computed once per text rather than on every comparison. The stable sort
    // keeps texts with equal keys, such as case variants of one ID, in their input order.
    std::vector<std::pair<QCollatorSortKey, QString>> keyed;
    keyed.reserve(texts.size());
    for (QString& text : texts)
        keyed.emplace_back(collator.sortKey(text), std::move(text));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList sorted;
    sorted.reserve(qsizetype(keyed.size()));
    for (auto& [key, text] : keyed)
        sorted << std::move(text);
    return sorted;
}

// Poll IDs are whole numbers: 9 comes before 10.
QStringList sortedAsNumbers(QStringList ids) {
    // Texts that do not convert to a number become 0, so they sort before poll 1 and keep their
    // first-seen order among themselves; "9" sorts before "10" because 9 < 10.
    std::stable_sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) {
        return a.toLongLong() < b.toLongLong();
    });
    return ids;
}

// A null value is an empty cell, not the "0" of its type.
QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// An empty list means the voter cast no vote in that poll and gives an empty cell. For answers "3"
// and "5", a single-answer cell reads "3" and a multiple-answer cell reads "3,5".
QString cellText(const QStringList& answers, Mode mode) {
    if (answers.isEmpty())
        return QString();
    return mode == Mode::SingleAnswer ? answers.first() : answers.join(u',');
}

} // namespace

std::vector<Vote> copyVotes(const Dataset& votes) {
    const int voter = votes.fieldIndex(QStringLiteral("ID_ISC"));
    const int poll = votes.fieldIndex(QStringLiteral("ID_POLL"));
    const int answer = votes.fieldIndex(QStringLiteral("ID_RIS"));
    const int grade = votes.fieldIndex(QStringLiteral("GRADO"));
    std::vector<Vote> copy;
    copy.reserve(size_t(votes.recordCount()));
    for (int p = 0; p < votes.recordCount(); ++p) {
        // Positions 0 to recordCount-1 map through rowIdAt to the visible rows, so the copy
        // follows their order.
        const RowId row = votes.rowIdAt(p);
        copy.push_back({textOf(votes.rowValue(row, voter)), textOf(votes.rowValue(row, poll)),
                        textOf(votes.rowValue(row, answer)), textOf(votes.rowValue(row, grade))});
    }
    return copy;
}

std::optional<Table> aggregate(const std::vector<Vote>& votes, Mode mode,
                               const Progress& progress) {
    QHash<QString, Voter> voters;
    QStringList voterIds;
    QStringList pollIds;
    QSet<QString> pollSeen;
    int number = 0;
    for (const Vote& vote : votes) {
        // number is incremented before the call, so the first vote is reported as 1; returning
        // false discards everything gathered so far.
        if (progress && !progress(++number))
            return std::nullopt;
        auto found = voters.find(vote.voter);
        if (found == voters.end()) {
            // A voter seen for the first time is stored with this vote's grade and appended to
            // voterIds, so each voter appears there once.
            found = voters.insert(vote.voter, Voter{vote.grade, {}});
            voterIds << vote.voter;
        }
        // Further votes in the same poll are appended rather than replacing earlier ones, in vote
        // order; the mode later decides which of them the cell shows.
        found->answers[vote.poll] << vote.answer;
        // pollSeen gives a fast membership test, while pollIds keeps each poll once, in first-seen
        // order, for the later sort.
        if (!pollSeen.contains(vote.poll)) {
            pollSeen.insert(vote.poll);
            pollIds << vote.poll;
        }
    }

    Table table;
    pollIds = sortedAsNumbers(std::move(pollIds));
    table.titles << kVoterTitle << kGradeTitle << pollIds;
    table.rows.reserve(size_t(voterIds.size()));
    // voters[id] always finds an existing entry, because every ID in voterIds was inserted into
    // voters during the walk.
    for (const QString& id : sortedAsText(std::move(voterIds))) {
        const Voter& voter = voters[id];
        QStringList row;
        row.reserve(2 + pollIds.size());
        row << id << voter.grade;
        for (const QString& poll : pollIds)
            row << cellText(voter.answers.value(poll), mode);
        table.rows.push_back(std::move(row));
    }
    return table;
}

} // namespace VoteAggregation
