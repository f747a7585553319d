#pragma once

#include "GridTable.h"
#include "NationalRun.h"
#include "RowProblems.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class Connection;

// What the import of new members from the national file will do, worked out from the grid
// and the register before anything is written: every value converted and checked against
// the columns it goes to.
struct NationalImportPlan {
    std::vector<int> newRows; // grid rows that become members, in grid order
    int alreadyRegistered = 0;
    int repeatedInFile = 0; // rows whose code an earlier row of the file already brings
    int withoutCode = 0;    // rows whose fiscal-code cell is blank
    int notACode = 0;       // rows whose fiscal-code cell is no fiscal code (a title row)
    int unstorable = 0;     // new members with a value the register cannot hold
    RowProblems problems;   // those rows, and the values left out of the new members

    // The line the confirmation question adds.
    QString summary() const;
    // The rows left out and the values left empty, one line each.
    QStringList problemLines() const;
};

// ImportaDaDbNazionale without its window: every row whose fiscal code (without blanks
// around it, in upper case) is not yet in the register becomes a member through the fixed
// INSERT, with the code stored so. Rows found registered when their batch is written (by
// another office computer meanwhile) are left out and listed.
class NationalImport : public NationalRun {
public:
    static const char* const kInsert;

    NationalImport(Connection& connection, std::shared_ptr<const GridTable> grid);

    // Reads the register's fiscal codes and the columns' sizes, and plans the run.
    NationalImportPlan plan();

    // Progress: the grid row being written.
    std::function<void(int row)> onRow;

    // Inserts the planned rows, checking inside each batch's transaction that their codes
    // are still not registered. A row the database refuses stops the run with an error that
    // names it, after the rows before it are stored.
    NationalRunResult run(const NationalImportPlan& plan);

private:
    Connection& m_connection;
    std::shared_ptr<const GridTable> m_grid;
};
