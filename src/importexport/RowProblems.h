#pragma once

#include "GridTable.h"

#include <QString>
#include <QStringList>
#include <vector>

// What the planning of an import or update found wrong in rows of the file, told to the
// operator (the tab's list, the headless command) before anything is written: rows that
// are left out whole, and values left out of rows that are written.
class RowProblems {
public:
    enum class Effect { RowSkipped, ValueLeftOut };

    // column: the Italian name of the column (or of the file's cell) at fault.
    void add(const GridTable& grid, int row, const QString& column, const QString& reason,
             Effect effect);

    int skippedRows() const { return m_skippedRows; }
    int valuesLeftOut() const { return m_valuesLeftOut; }
    bool isEmpty() const { return m_problems.empty(); }

    // One line per problem in the order of the grid rows, such as "- riga 4 (riga 5 del
    // file), CAP: ...; riga saltata"; leftOutEffect tells what a value left out means.
    QStringList lines(const QString& leftOutEffect) const;

private:
    struct Problem {
        int row;
        QString place;
        QString column;
        QString reason;
        Effect effect;
    };
    std::vector<Problem> m_problems;
    int m_skippedRows = 0;
    int m_valuesLeftOut = 0;
    int m_lastSkippedRow = -1;
};

// "riga 4 (riga 5 del file)": a grid row as the operator finds it in the grid and the file.
QString rowPlace(const GridTable& grid, int row);
