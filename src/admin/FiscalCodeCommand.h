#pragma once

#include <QStringList>

// "zelvano-admin cf": computes, checks and decodes fiscal codes from the command line
// (arguments after "cf"). Returns an AdminExit status.
int runFiscalCodeCommand(const QStringList& args);
