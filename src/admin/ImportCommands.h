#pragma once

#include <QStringList>

// "zelvano-admin import-grid FILE": prints the grid the import tab would show for FILE.
int runImportGridCommand(const QStringList& args);
// "zelvano-admin import-national DB FILE [--aggiorna] [--prova]": the national database
// import (or update) of the import tab, headless, on the same code.
int runImportNationalCommand(const QStringList& args);
