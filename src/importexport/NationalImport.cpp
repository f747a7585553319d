/*
 * Plans and runs the import of new members from the national file held in the import grid. plan()
 * reads the register's codes and the ISC column sizes, then either counts each grid row in a
 * category or adds it to newRows. run() hands newRows to a BatchWriter, which reserves a block of
 * identifiers for each batch. Inside the batch's transaction, rows an earlier try already
 * committed are marked written and codes registered meanwhile are left out. Committed batches go
 * to tellBatch.
 */
#include "NationalImport.h"

#include "BatchWriter.h"
#include "NationalColumns.h"
#include "NationalValues.h"
#include "RegisteredCodes.h"
#include "RowRefusal.h"
#include "common/Clock.h"
#include "data/Connection.h"

#include <QSet>

// SETTORE and STATO are literals here, not parameters. The rest come from importValues, plus ID
// and MODDATA2 added in run.
const char* const NationalImport::kInsert =
    "INSERT INTO ISC (ID,CF,COGN,NOME,NDATA,ISCDATA,NUM,UFF,MAT,QUALIFICA,MODDATA2,RCOM,RPROV,"
    "IND,CAP,TEL,CELL,EMAIL,SETTORE,PAGANTE,STATO)"
    "VALUES (:ID,:CF,:COGN,:NOME,:NDATA,:ISCDATA,:NUM,:UFF,:MAT,:QUALIFICA,:MODDATA2,:RCOM,"
    ":RPROV,:IND,:CAP,:TEL,:CELL,:EMAIL,'ZELVA',:PAGANTE,'I')";

namespace {

const QString kCodeTitle = QStringLiteral("Codice fiscale");

// Inside a batch's transaction: rows holding the batch's identifiers were committed by an
// earlier try of it (the identifiers are this run's own) and count as written; codes
// registered since the plan are left out. True when no earlier try was committed.
bool checkBatch(Connection& connection, BatchWriter::Batch& batch, qint64 firstId,
                const QStringList& keys) {
    // The identifier block is contiguous, so ID firstId + k belongs to the batch's k-th row. For
    // example, firstId 101 with four fates covers 101 to 104, and a stored 103 marks fates[2] as
    // written.
    const SqlResult stored =
        connection.select(QStringLiteral("SELECT ID FROM ISC WHERE ID BETWEEN ? AND ?"),
                          {firstId, firstId + qint64(batch.fates.size()) - 1});
    for (const SqlRow& row : stored.rows)
        batch.fates[size_t(row[0].toLongLong() - firstId)] = BatchWriter::Fate::Written;
    // Only pending rows are tested, so a row found written here is not turned into left out
    // because its own committed code is now registered.
    const QSet<QString> registered = RegisteredCodes::among(connection, keys);
    for (size_t i = 0; i < batch.fates.size(); ++i) {
        if (batch.fates[i] == BatchWriter::Fate::Pending && registered.contains(keys[qsizetype(i)]))
            batch.fates[i] = BatchWriter::Fate::LeftOut;
    }
    return stored.rows.empty();
}

} // namespace

QString NationalImportPlan::summary() const {
    return QStringLiteral("Nuovi iscritti da inserire: %1; già registrati: %2; codici ripetuti "
                          "nel file: %3; righe senza codice fiscale: %4; righe con un codice "
                          "fiscale non valido (saltate): %5; righe con valori che il database "
                          "non può registrare (saltate): %6; valori non riconosciuti (il campo "
                          "resta vuoto): %7.")
        .arg(newRows.size())
        .arg(alreadyRegistered)
        .arg(repeatedInFile)
        .arg(withoutCode)
        .arg(notACode)
        .arg(unstorable)
        .arg(problems.valuesLeftOut());
}

QStringList NationalImportPlan::problemLines() const {
    return problems.lines(QStringLiteral("il campo resta vuoto"));
}

NationalImport::NationalImport(Connection& connection, std::shared_ptr<const GridTable> grid)
    : m_connection(connection), m_grid(std::move(grid)) {}

NationalImportPlan NationalImport::plan() {
    const ColumnKinds::TableColumns columns = m_connection.columns(QStringLiteral("ISC"));
    const QSet<QString> registered = RegisteredCodes::all(m_connection);
    NationalImportPlan plan;
    QSet<QString> fromFile;
    const GridTable& grid = *m_grid;
    // Row 0 is never planned.
    for (int r = 1; r < grid.rowCount(); ++r) {
        const QStringView code = grid.cellView(NationalColumns::FiscalCode, r);
        // Each row lands in exactly one outcome, tested in this order: blank, not a code, already
        // registered, repeated in the file, unstorable, new.
        if (code.trimmed().isEmpty()) {
            ++plan.withoutCode;
            continue;
        }
        if (!NationalValues::looksLikeFiscalCode(code)) {
            ++plan.notACode;
            plan.problems.add(grid, r, kCodeTitle,
                              QStringLiteral("\"%1\" non è un codice fiscale").arg(code),
                              RowProblems::Effect::RowSkipped);
            continue;
        }
        // The same key is used in both sets, so codes that differ only by surrounding blanks or by
        // case are treated as the same code.
        const QString key = NationalValues::codeKey(code);
        if (registered.contains(key)) {
            ++plan.alreadyRegistered;
            continue;
        }
        if (fromFile.contains(key)) {
            ++plan.repeatedInFile;
            continue;
        }
        // The key is recorded before the value check, so a later row with the same code counts as
        // repeated even when this first row turns out unstorable.
        fromFile.insert(key);
        if (!checkValues(plan.problems, grid, r, NationalValues::importValues(grid, r), columns)) {
            ++plan.unstorable;
            continue;
        }
        plan.newRows.push_back(r);
    }
    return plan;
}

NationalRunResult NationalImport::run(const NationalImportPlan& plan) {
    const GridTable& grid = *m_grid;
    // A single timestamp serves the whole run, so every member inserted in it gets the same
    // MODDATA2.
    const QDateTime now = Clock::now();
    const auto rowOf = [&](int index) { return plan.newRows[size_t(index)]; };
    const auto keyOf = [&](int index) {
        return NationalValues::codeKey(grid.cellView(NationalColumns::FiscalCode, rowOf(index)));
    };
    const auto parameters = [&](int index, qint64 id) {
        QVariantMap params = NationalValues::importValues(grid, rowOf(index)).params;
        params.insert(QStringLiteral("ID"), id);
        params.insert(QStringLiteral("MODDATA2"), now);
        return params;
    };
    NationalRunResult result;
    qint64 firstId = 0; // of the batch being written: its rows take the ones after it in order
    // This is the plan index of the batch's first row, so index - batchFirst is the row's offset
    // in the identifier block.
    int batchFirst = 0;
    BatchWriter::Steps steps;
    steps.prepare = [&](int first, int end) {
        // Drawn once per batch, outside its transaction (a sequence ignores transactions): a
        // retried batch writes the same identifiers, which tell whether it was committed.
        const SqlResult last = m_connection.select(
            QStringLiteral("SELECT GEN_ID(GEN_ID_ISC, %1) AS ID FROM RDB$DATABASE")
                .arg(end - first));
        // GEN_ID, advanced by the batch size, returns the block's last identifier. For example,
        // 110 for a 10-row batch gives firstId 101, and the rows take 101 to 110.
        firstId = last.rows.at(0).at(0).toLongLong() - (end - first) + 1;
        batchFirst = first;
    };
    steps.check = [&](Connection& connection, BatchWriter::Batch& batch) {
        QStringList keys;
        for (int i = batch.first; i < batch.end(); ++i)
            keys << keyOf(i);
        return checkBatch(connection, batch, firstId, keys);
    };
    steps.parameters = [&](int index) { return parameters(index, firstId + (index - batchFirst)); };
    steps.onRow = [&](int index) {
        if (onRow)
            onRow(rowOf(index));
    };
    steps.stopRequested = stopRequested;
    steps.committed = [&](const BatchWriter::Batch& batch) {
        tellBatch(
            result, batch, [&](int i) { return NationalValues::memberName(grid, rowOf(i)); },
            [&](int i) {
                return QStringLiteral("- %1, %2: \"%3\" è stato registrato nel frattempo; "
                                      "riga saltata")
                    .arg(rowPlace(grid, rowOf(i)), kCodeTitle, keyOf(i));
            });
    };
    BatchWriter writer(m_connection, QString::fromLatin1(kInsert));
    try {
        // write returns false when stopRequested ended the run; batches already committed stay
        // stored and counted in result.
        result.stopped = !writer.write(int(plan.newRows.size()), steps);
    } catch (const RowRefused& refused) {
        // The refused row's parameters are rebuilt with 0 as ID and passed to rowRefusal together
        // with the ISC columns.
        throw rowRefusal(rowPlace(grid, rowOf(refused.index())), refused,
                         parameters(refused.index(), 0),
                         m_connection.columns(QStringLiteral("ISC")));
    }
    return result;
}
