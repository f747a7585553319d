#pragma once

#include "GridTable.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class Connection;

// What the import of new members from the national file will do, worked out from the grid
// and the register before anything is written.
struct NationalImportPlan {
    std::vector<int> newRows; // grid rows that become members, in grid order
    int alreadyRegistered = 0;
    int repeatedInFile = 0;        // rows whose code an earlier row of the file already brings
    int withoutCode = 0;           // rows whose fiscal-code cell is blank
    std::vector<int> notACodeRows; // rows whose fiscal-code cell is no fiscal code (a title row)

    // The line the confirmation question adds.
    QString summary() const;
    // The lines that list the rows left out for not holding a fiscal code.
    QStringList skippedLines(const GridTable& grid) const;
};

// ImportaDaDbNazionale without its window: every row whose fiscal code (as it stands,
// case-sensitive) is not yet in the register becomes a member through the fixed INSERT.
class NationalImport {
public:
    static const char* const kInsert;

    NationalImport(Connection& connection, std::shared_ptr<const GridTable> grid);

    // Reads the register's fiscal codes and plans the run.
    NationalImportPlan plan();

    // Progress: the grid row being read. Written: the list lines of members now stored.
    std::function<void(int row)> onRow;
    std::function<void(const QStringList& lines)> onWritten;

    // Inserts the planned rows; returns the number written. A failing row stops the run
    // with its error after the rows before it are stored.
    int run(const NationalImportPlan& plan);

private:
    Connection& m_connection;
    std::shared_ptr<const GridTable> m_grid;
};
