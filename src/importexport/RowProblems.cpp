/*
 * Collects the problems found while planning rows and fixes each row's place text when the problem
 * is added. It keeps the counts per effect as problems come in, and lists them ordered by grid
 * row.
 */
#include "RowProblems.h"

#include <algorithm>

QString rowPlace(const GridTable& grid, int row) {
    const int line = grid.sourceLine(row);
    if (line <= 0)
        return QStringLiteral("riga %1").arg(row);
    return QStringLiteral("riga %1 (riga %2 del file)").arg(row).arg(line);
}

void RowProblems::add(const GridTable& grid, int row, const QString& column, const QString& reason,
                      Effect effect) {
    m_problems.push_back({row, rowPlace(grid, row), column, reason, effect});
    // Each value left out counts once. Skipped rows count once per run of consecutive problems of
    // the same row, so problems added for rows 4, 4, 5 give two skipped rows.
    if (effect == Effect::ValueLeftOut) {
        ++m_valuesLeftOut;
    } else if (row != m_lastSkippedRow) { // a row's problems are added together
        ++m_skippedRows;
        m_lastSkippedRow = row;
    }
}

QStringList RowProblems::lines(const QString& leftOutEffect) const {
    std::vector<const Problem*> ordered;
    ordered.reserve(m_problems.size());
    for (const Problem& problem : m_problems)
        ordered.push_back(&problem);
    // The stable sort keeps each row's problems in the order they were added.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Problem* a, const Problem* b) { return a->row < b->row; });
    QStringList lines;
    lines.reserve(qsizetype(ordered.size()));
    for (const Problem* p : ordered) {
        lines << QStringLiteral("- %1, %2: %3; %4")
                     .arg(p->place, p->column, p->reason,
                          p->effect == Effect::RowSkipped ? QStringLiteral("riga saltata")
                                                          : leftOutEffect);
    }
    return lines;
}
