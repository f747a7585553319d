#pragma once

#include <QStringList>

// "zelvano-admin cf": computes, checks and decodes fiscal codes from the command line
// (arguments after "cf"). Returns an AdminExit status; a command line that does not fit
// throws AdminArgs::UsageError, reported with kFiscalCodeUsage.
int runFiscalCodeCommand(const QStringList& args);

extern const char* const kFiscalCodeUsage;
