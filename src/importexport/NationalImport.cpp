#include "NationalImport.h"

#include "BatchWriter.h"
#include "NationalColumns.h"
#include "NationalValues.h"
#include "common/Clock.h"
#include "data/Connection.h"

const char* const NationalImport::kInsert =
    "INSERT INTO ISC (ID,CF,COGN,NOME,NDATA,ISCDATA,NUM,UFF,MAT,QUALIFICA,MODDATA2,RCOM,RPROV,"
    "IND,CAP,TEL,CELL,EMAIL,SETTORE,PAGANTE,STATO)"
    "VALUES (:ID,:CF,:COGN,:NOME,:NDATA,:ISCDATA,:NUM,:UFF,:MAT,:QUALIFICA,:MODDATA2,:RCOM,"
    ":RPROV,:IND,:CAP,:TEL,:CELL,:EMAIL,'ZELVA',:PAGANTE,'I')";

QString NationalImportPlan::summary() const {
    return QStringLiteral("Nuovi iscritti da inserire: %1; già registrati: %2; codici ripetuti "
                          "nel file: %3; righe senza codice fiscale: %4; righe con un codice "
                          "fiscale non valido (saltate): %5.")
        .arg(newRows.size())
        .arg(alreadyRegistered)
        .arg(repeatedInFile)
        .arg(withoutCode)
        .arg(notACodeRows.size());
}

QStringList NationalImportPlan::skippedLines(const GridTable& grid) const {
    QStringList lines;
    for (int row : notACodeRows) {
        lines << QStringLiteral("- riga %1 saltata, codice fiscale non valido: \"%2\"")
                     .arg(row)
                     .arg(grid.cell(NationalColumns::FiscalCode, row));
    }
    return lines;
}

NationalImport::NationalImport(Connection& connection, std::shared_ptr<const GridTable> grid)
    : m_connection(connection), m_grid(std::move(grid)) {}

NationalImportPlan NationalImport::plan() {
    QSet<QString> registered;
    const SqlResult codes =
        m_connection.select(QStringLiteral("SELECT CF FROM ISC WHERE CF IS NOT NULL"));
    registered.reserve(qsizetype(codes.rows.size()));
    for (const SqlRow& row : codes.rows)
        registered.insert(row[0].toString());

    NationalImportPlan plan;
    QSet<QString> fromFile;
    const GridTable& grid = *m_grid;
    for (int r = 1; r < grid.rowCount(); ++r) {
        const QStringView code = grid.cellView(NationalColumns::FiscalCode, r);
        if (code.trimmed().isEmpty()) {
            ++plan.withoutCode;
        } else if (!NationalValues::looksLikeFiscalCode(code)) {
            plan.notACodeRows.push_back(r);
        } else if (registered.contains(code.toString())) {
            ++plan.alreadyRegistered;
        } else if (fromFile.contains(code.toString())) {
            ++plan.repeatedInFile;
        } else {
            fromFile.insert(code.toString());
            plan.newRows.push_back(r);
        }
    }
    return plan;
}

int NationalImport::run(const NationalImportPlan& plan) {
    const GridTable& grid = *m_grid;
    qint64 nextId = 0;
    const QDateTime now = Clock::now();
    BatchWriter writer(m_connection, QString::fromLatin1(kInsert));
    int written = 0;
    writer.write(
        int(plan.newRows.size()),
        [&](int i) {
            const int row = plan.newRows[size_t(i)];
            if (onRow)
                onRow(row);
            QVariantMap params = NationalValues::importParameters(grid, row);
            params.insert(QStringLiteral("ID"), nextId++);
            params.insert(QStringLiteral("MODDATA2"), now);
            return params;
        },
        [&](int first, int end) {
            written += end - first;
            if (!onWritten)
                return;
            QStringList lines;
            for (int i = first; i < end; ++i) {
                const int row = plan.newRows[size_t(i)];
                lines << NationalValues::memberName(grid, row);
            }
            onWritten(lines);
        },
        [&](Connection& connection, int rows) {
            // One draw from the sequence gives every member of the batch an identifier of
            // its own, as drawing them one by one would.
            const SqlResult last = connection.select(
                QStringLiteral("SELECT GEN_ID(GEN_ID_ISC, %1) AS ID FROM RDB$DATABASE").arg(rows));
            nextId = last.rows.at(0).at(0).toLongLong() - rows + 1;
        });
    return written;
}
