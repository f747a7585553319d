#pragma once

#include "BatchWriter.h"
#include "NationalValues.h"
#include "RowProblems.h"
#include "data/ColumnKinds.h"

#include <QStringList>
#include <functional>

// How a run of the import or the update ended: the members written and the rows left out
// while writing (found changed since the plan).
struct NationalRunResult {
    int written = 0;
    int leftOut = 0;
    bool stopped = false; // the operator stopped it
};

// What the import and the update share while they write: the lists they fill as batches
// are committed and the operator's stop request.
class NationalRun {
public:
    // Written: the list lines of members now stored. Left out: the lines of rows found
    // changed in the register when their batch was written.
    std::function<void(const QStringList& lines)> onWritten;
    std::function<void(const QStringList& lines)> onLeftOut;
    // Asked before each row: true ends the run, keeping what was written.
    std::function<bool()> stopRequested;

protected:
    // Checks a planned row's values against the columns: those that do not fit are added to
    // problems and leave the row out (false); those not understood are added as left out.
    static bool checkValues(RowProblems& problems, const GridTable& grid, int row,
                            const NationalValues::MemberValues& values,
                            const ColumnKinds::TableColumns& columns);
    // Lists a committed batch's rows (a line for each row by its index) and counts them.
    void tellBatch(NationalRunResult& result, const BatchWriter::Batch& batch,
                   const std::function<QString(int index)>& writtenLine,
                   const std::function<QString(int index)>& leftOutLine) const;
};
