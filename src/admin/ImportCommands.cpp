/*
 * Two headless commands built on the import code. import-grid reads a file into a GridTable and
 * prints one tab-separated line per row. import-national connects to the given database and passes
 * NationalImport or NationalUpdate to planAndRun, which prints the plan and then, unless --prova
 * is given, runs it and prints the lines the run reports. The grid is read once and shared as a
 * const table.
 */
#include "ImportCommands.h"

#include "AdminArgs.h"
#include "AdminCommands.h"
#include "data/Connection.h"
#include "importexport/ImportFile.h"
#include "importexport/NationalImport.h"
#include "importexport/NationalUpdate.h"

#include <QScopeGuard>
#include <QTextStream>

namespace {

using namespace AdminArgs;

std::shared_ptr<const GridTable> loadGrid(const QString& path) {
    // importFileKind picks the reader from the path, and the grid is shared read-only by the
    // importer and its plan.
    return std::make_shared<const GridTable>(readImportFile(path, importFileKind(path)));
}

// TAB, LF and CR inside a cell would break the one-line-per-row layout.
QString escapedCell(QStringView cell) {
    // Example: a cell holding a, TAB, b is printed as the four characters a, backslash, t, b.
    QString out;
    out.reserve(cell.size());
    for (QChar c : cell) {
        switch (c.unicode()) {
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

void printLines(const QStringList& lines) {
    for (const QString& line : lines)
        out() << line << '\n';
    out().flush();
}

// The plan's counts and the rows it leaves out or shortens, as the tab's question shows
// them; then, unless it is a trial, the run with the members written and the exact count.
template <typename Run, typename Plan>
int planAndRun(Run& run, const Plan& plan, bool trial, const char* writtenCaption) {
    // The summary and problem lines are printed in a trial as well, so --prova shows everything
    // the run would be based on.
    out() << plan.summary() << Qt::endl;
    printLines(plan.problemLines());
    if (trial)
        return kAdminOk;
    int written = 0;
    // Each reported line is one member, so the count is the total number of lines passed to
    // onWritten.
    run.onWritten = [&](const QStringList& lines) {
        written += int(lines.size());
        printLines(lines);
    };
    run.onLeftOut = printLines;
    // What was written before a refusal is counted as well.
    const auto count = qScopeGuard([&] { out() << writtenCaption << written << Qt::endl; });
    run.run(plan);
    return kAdminOk;
}

int importMembers(Connection& connection, const std::shared_ptr<const GridTable>& grid,
                  bool trial) {
    NationalImport importer(connection, grid);
    return planAndRun(importer, importer.plan(), trial, "Iscritti inseriti: ");
}

int updateMembers(Connection& connection, const std::shared_ptr<const GridTable>& grid,
                  bool trial) {
    // All members of the database are read before the plan is built, and the plan compares against
    // them.
    NationalUpdate update(connection, grid, NationalUpdate::allMembers(connection));
    return planAndRun(update, update.plan(), trial, "Iscritti aggiornati: ");
}

} // namespace

int runImportGridCommand(const QStringList& arguments) {
    QStringList args = arguments;
    expectCount(args, 1);
    const std::shared_ptr<const GridTable> grid = loadGrid(args[0]);
    QTextStream& stream = out();
    // The shared output stream is switched to UTF-8 before printing; cellView takes the column
    // first, then the row.
    stream.setEncoding(QStringConverter::Utf8);
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (c > 0)
                stream << '\t';
            stream << escapedCell(grid->cellView(c, r));
        }
        stream << '\n';
    }
    stream.flush();
    return kAdminOk;
}

int runImportNationalCommand(const QStringList& arguments) {
    QStringList args = arguments;
    // Both flags are removed before the count check, so exactly two positional arguments are left:
    // the database and the file.
    const bool update = takeFlag(args, QStringLiteral("--aggiorna"));
    const bool trial = takeFlag(args, QStringLiteral("--prova"));
    expectCount(args, 2);
    const DatabaseTarget target = targetFromText(args[0]);
    const std::shared_ptr<const GridTable> grid = loadGrid(args[1]);
    Connection connection(QStringLiteral("import-national"));
    connection.setTarget(target);
    connection.connect();
    return update ? updateMembers(connection, grid, trial) : importMembers(connection, grid, trial);
}
