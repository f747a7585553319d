/*
 * Reads the admin tool's command lines. Options and flags are removed from the argument list as
 * they are read, so once a command has taken them all only positional arguments remain, and
 * expectCount checks how many. A DATABASE argument becomes a target carrying the account from the
 * environment, and an installation folder is resolved through its settings file. out() and err()
 * each hand back one shared stream.
 */
#include "AdminArgs.h"

#include "appbase/Installation.h"
#include "common/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace AdminArgs {

// Only the first occurrence is taken. With args {"x", "--csv", "f.csv"} it returns "f.csv" and
// leaves {"x"}. A name in the last place has no value, so it throws.
QString takeOption(QStringList& args, const QString& name, const QString& absent) {
    const qsizetype i = args.indexOf(name);
    if (i < 0)
        return absent;
    if (i + 1 >= args.size())
        throw UsageError{QStringLiteral("manca il valore di %1").arg(name)};
    const QString value = args[i + 1];
    args.remove(i, 2);
    return value;
}

// removeAll drops every repetition of the flag, so a repeated flag is not left behind to be
// counted as an argument.
bool takeFlag(QStringList& args, const QString& name) {
    return args.removeAll(name) > 0;
}

void expectCount(const QStringList& args, int count) {
    if (args.size() != count)
        throw UsageError{QStringLiteral("numero di argomenti errato")};
}

DatabaseTarget targetFromText(const QString& text) {
    DatabaseTarget t = DatabaseTarget::fromDatabaseText(text);
    // Only embedded paths are made absolute; a host:path target keeps its path as given.
    if (t.isEmbedded())
        t.path = QDir(t.path).absolutePath();
    t.user = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    // An unset ISC_PASSWORD gives an empty password.
    t.password = qEnvironmentVariable("ISC_PASSWORD");
    return t;
}

DatabaseTarget installationTarget(const QString& dir) {
    const DataFolder folder(QDir(dir).absolutePath());
    if (!QFileInfo::exists(folder.settingsFile())) {
        throw UsageError{
            QStringLiteral("\"%1\" non contiene il file ZelvaConf.ini").arg(folder.path())};
    }
    IniFile ini(folder.settingsFile());
    return Installation(ini, folder.path()).productionTarget();
}

QTextStream& out() {
    // A function-local static is built on first use, so every command writes to the same buffered
    // stream.
    static QTextStream s(stdout);
    return s;
}

QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

} // namespace AdminArgs
