#pragma once

#include <QString>

// The comparison's previews in the temporary folder. Each preview gets a name of its own, so
// a spreadsheet program that still shows an earlier one keeps it; earlier previews are
// removed only once nothing holds them open, and nothing else in the folder is touched (lock
// files, the polls' workbooks, files of other programs).
namespace ComparisonPreview {

// The path to hand to the workbook export (which numbers its workbooks before the
// extension) for a preview that shares no name with an earlier one.
QString newPath(const QString& folder);

// Removes this program's previews in folder written more than a few minutes ago, except
// those a spreadsheet program has marked with its lock file or a process has open.
void removeOldPreviews(const QString& folder);

} // namespace ComparisonPreview
