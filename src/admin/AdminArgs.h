#pragma once

#include "data/DatabaseTarget.h"

#include <QString>
#include <QStringList>

class QTextStream;

// Command-line helpers of zelvano-admin's commands.
namespace AdminArgs {

// A command line that does not fit its command: reported with the usage text, exit 2.
struct UsageError {
    QString message;
};

// Takes "--name value" out of args; absent when the option is not there. Throws UsageError
// without a value.
QString takeOption(QStringList& args, const QString& name, const QString& absent = {});
// Takes "--name" out of args; true when it was there.
bool takeFlag(QStringList& args, const QString& name);
// Throws UsageError unless args holds exactly count arguments.
void expectCount(const QStringList& args, int count);

// A DATABASE argument: a local file (made absolute) or host:path on a server, opened with the
// account in ISC_USER (SYSDBA when unset) and ISC_PASSWORD.
DatabaseTarget targetFromText(const QString& text);

// The main database of the installation in dir (its ZelvaConf.ini), with its account;
// UsageError when dir holds no settings file.
DatabaseTarget installationTarget(const QString& dir);

// The tool's standard output and standard error, shared by every command.
QTextStream& out();
QTextStream& err();

} // namespace AdminArgs
