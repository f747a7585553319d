#pragma once

#include <QStringList>

// Exit statuses of zelvano-admin.
enum AdminExit { kAdminOk = 0, kAdminFailed = 1, kAdminUsage = 2 };

// Runs one zelvano-admin command line (without the program name). Messages go to stdout
// and errors to stderr, in Italian.
int runAdminCommand(const QStringList& args);
