#pragma once

#include "data/DatabaseTarget.h"

#include <QString>

// Writes a sample national database file (semicolon-separated, Windows-1252, titles on the
// first line) for the demo installation's import tab: new members to import and members of
// the demo register with data to update.
void writeDemoNationalFile(const DatabaseTarget& demoDatabase, const QString& path);
