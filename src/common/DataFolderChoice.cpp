/*
 * Picks the folder for the files a program writes, in a fixed order of precedence, and normalises
 * it to an absolute path that ends in a slash.
 */
#include "DataFolderChoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace DataFolderChoice {

namespace {

// A relative folder is resolved against the current directory, and cleanPath folds "a/../b" into
// "b".
QString withSeparator(const QString& folder) {
    return QDir::cleanPath(QDir(folder).absolutePath()) + u'/';
}

} // namespace

Choice choose(const QString& named, const QString& programFolder, const QString& userDataFolder) {
    if (!named.isEmpty())
        return {withSeparator(named), false};
    if (isInstalled(programFolder))
        return {withSeparator(userDataFolder), false};
    return {withSeparator(programFolder), true};
}

bool isInstalled(const QString& programFolder) {
    return QFileInfo(QDir(programFolder).filePath(kSharedFiles)).isDir();
}

Choice forRunningProgram(const QString& namedOnCommandLine) {
    // An empty option falls back to the environment variable; when both are empty, named stays
    // empty and choose decides by installation.
    const QString named =
        namedOnCommandLine.isEmpty() ? qEnvironmentVariable(kVariable) : namedOnCommandLine;
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             QStringLiteral("/zelvano");
    return choose(named, QCoreApplication::applicationDirPath(), userData);
}

} // namespace DataFolderChoice
