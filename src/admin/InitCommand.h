#pragma once

#include <QStringList>

// "zelvano-admin init CARTELLA ...": sets up an office installation in a folder: the
// settings file with its installation section written from the options, the program's
// folders and the municipalities database. Returns an AdminExit status; a command line that
// does not fit throws AdminArgs::UsageError, reported with kInitUsage.
int runInitCommand(QStringList args);

extern const char* const kInitUsage;
