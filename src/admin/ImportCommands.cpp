#include "ImportCommands.h"

#include "AdminArgs.h"
#include "AdminCommands.h"
#include "common/AppError.h"
#include "data/Connection.h"
#include "importexport/ImportFile.h"
#include "importexport/NationalImport.h"
#include "importexport/NationalUpdate.h"

#include <QTextStream>

namespace {

using namespace AdminArgs;

std::shared_ptr<const GridTable> loadGrid(const QString& path) {
    const ImportFileKind kind = importFileKind(path);
    if (kind == ImportFileKind::None)
        throw FileError(unsupportedFileMessage(path));
    return std::make_shared<const GridTable>(readImportFile(path, kind));
}

// TAB, LF and CR inside a cell would break the one-line-per-row layout.
QString escapedCell(QStringView cell) {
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

int importMembers(Connection& connection, const std::shared_ptr<const GridTable>& grid,
                  bool trial) {
    NationalImport importer(connection, grid);
    const NationalImportPlan plan = importer.plan();
    out() << plan.summary() << Qt::endl;
    printLines(plan.skippedLines(*grid));
    if (trial)
        return kAdminOk;
    importer.onWritten = printLines;
    const int written = importer.run(plan);
    out() << "Iscritti inseriti: " << written << Qt::endl;
    return kAdminOk;
}

int updateMembers(Connection& connection, const std::shared_ptr<const GridTable>& grid,
                  bool trial) {
    NationalUpdate update(connection, grid, NationalUpdate::allMembers(connection));
    const NationalUpdatePlan plan = update.plan();
    out() << plan.summary() << Qt::endl;
    if (trial)
        return kAdminOk;
    update.onWritten = printLines;
    const int written = update.run(plan);
    out() << "Iscritti aggiornati: " << written << Qt::endl;
    return kAdminOk;
}

} // namespace

int runImportGridCommand(const QStringList& arguments) {
    QStringList args = arguments;
    expectCount(args, 1);
    const std::shared_ptr<const GridTable> grid = loadGrid(args[0]);
    QTextStream& stream = out();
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
