#include "GbakCommand.h"

#include "data/DatabaseTarget.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kToolName = QStringLiteral("gbak");

// The account goes through the environment, which only the same user can read, and never
// on the command line, which every user of the machine sees in the process list.
QProcessEnvironment accountEnvironment(const DatabaseTarget& account) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    if (!account.user.isEmpty())
        env.insert(QStringLiteral("ISC_USER"), account.user);
    if (!account.password.isEmpty())
        env.insert(QStringLiteral("ISC_PASSWORD"), account.password);
    return env;
}

} // namespace

namespace Gbak {

QString toolPath(const QString& programFolder) {
    const QFileInfo beside(programFolder + kToolName);
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(kToolName);
}

ConsoleCommand backup(const QString& tool, const DatabaseTarget& source,
                      const QString& backupFile) {
    ConsoleCommand command;
    command.program = tool;
    command.arguments = {QStringLiteral("-g"), QStringLiteral("-t"), QStringLiteral("-v"),
                         source.databaseText(), backupFile};
    command.environment = accountEnvironment(source);
    return command;
}

ConsoleCommand restore(const QString& tool, const QString& backupFile,
                       const DatabaseTarget& target) {
    ConsoleCommand command;
    command.program = tool;
    // No "-T": the transportable format is chosen on backup, and a restore refuses it.
    command.arguments = {QStringLiteral("-R"), QStringLiteral("-V"), backupFile,
                         target.databaseText()};
    command.environment = accountEnvironment(target);
    return command;
}

} // namespace Gbak
