#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// Command-line helpers of zelvano-admin's commands.
namespace AdminArgs {

// A command line that does not fit its command: reported with the usage text, exit 2.
struct UsageError {
    QString message;
};

// Takes "--name value" out of args; empty when absent. Throws UsageError without a value.
QString takeOption(QStringList& args, const QString& name);
// Takes "--name" out of args; true when it was there.
bool takeFlag(QStringList& args, const QString& name);
// Throws UsageError unless args holds exactly count arguments.
void expectCount(const QStringList& args, int count);

// The tool's standard output and standard error, shared by every command.
QTextStream& out();
QTextStream& err();

} // namespace AdminArgs
