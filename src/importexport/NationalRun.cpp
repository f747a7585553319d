/*
 * Holds the steps the import and the update share: checking a planned row's values, and reporting
 * each committed batch through the callbacks while adding to the run's counts.
 */
#include "NationalRun.h"

#include "ColumnFit.h"

bool NationalRun::checkValues(RowProblems& problems, const GridTable& grid, int row,
                              const NationalValues::MemberValues& values,
                              const ColumnKinds::TableColumns& columns) {
    const std::vector<ColumnFit::Misfit> misfits = ColumnFit::misfits(values.params, columns);
    for (const ColumnFit::Misfit& misfit : misfits) {
        problems.add(grid, row, NationalValues::columnTitle(misfit.column), misfit.reason,
                     RowProblems::Effect::RowSkipped);
    }
    // Any misfit skips the row, and its not-understood values are then not listed.
    if (!misfits.empty())
        return false;
    for (const NationalValues::NotUnderstood& value : values.notUnderstood) {
        problems.add(grid, row, NationalValues::columnTitle(value.column), value.reason,
                     RowProblems::Effect::ValueLeftOut);
    }
    return true;
}

void NationalRun::tellBatch(NationalRunResult& result, const BatchWriter::Batch& batch,
                            const std::function<QString(int index)>& writtenLine,
                            const std::function<QString(int index)>& leftOutLine) const {
    QStringList written, leftOut;
    for (int i = batch.first; i < batch.end(); ++i) {
        // fates counts from the batch start, while the line functions get the plan index i.
        // Pending rows are neither listed nor counted.
        switch (batch.fates[size_t(i - batch.first)]) {
        case BatchWriter::Fate::Written:
            written << writtenLine(i);
            break;
        case BatchWriter::Fate::LeftOut:
            leftOut << leftOutLine(i);
            break;
        case BatchWriter::Fate::Pending:
            break;
        }
    }
    result.written += int(written.size());
    result.leftOut += int(leftOut.size());
    // Each callback is called once per batch with all its lines, and only when there is something
    // to list.
    if (onWritten && !written.isEmpty())
        onWritten(written);
    if (onLeftOut && !leftOut.isEmpty())
        onLeftOut(leftOut);
}
