#pragma once

#include "ConsoleCapture.h"

#include <QString>

struct DatabaseTarget;

// The command lines of the Firebird backup tool for the local copy.
namespace Gbak {

// "gbak" in programFolder (with a trailing separator) when present, otherwise the one on the
// system path (the Firebird utilities); empty when there is neither.
QString toolPath(const QString& programFolder);

// A backup of source (the database on the server) into backupFile, verbose, with the
// database's garbage left uncollected and in the transportable format.
ConsoleCommand backup(const QString& tool, const DatabaseTarget& source, const QString& backupFile);

// A restore of backupFile into a new database file, verbose, with target's account.
ConsoleCommand restore(const QString& tool, const QString& backupFile,
                       const DatabaseTarget& target);

} // namespace Gbak
