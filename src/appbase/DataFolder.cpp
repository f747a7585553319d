#include "DataFolder.h"

#include "common/AppError.h"
#include "common/DataFolderChoice.h"

#include <QDir>
#include <QFileInfo>

DataFolder DataFolder::forRunningProgram(const QString& namedOnCommandLine) {
    const DataFolderChoice::Choice choice = DataFolderChoice::forRunningProgram(namedOnCommandLine);
    DataFolder folder(choice.path);
    // Beside the program a first start without a settings file is normal; anywhere else the
    // folder has to be prepared first, or the login could only fail.
    if (!choice.besideProgram && !QFileInfo::exists(folder.settingsFile())) {
        throw AppError(QStringLiteral("La cartella \"%1\" non contiene un'installazione di "
                                      "Zelvano.\nL'amministratore la prepara con il comando "
                                      "\"zelvano-admin init %1\".")
                           .arg(QDir::toNativeSeparators(folder.path())));
    }
    return folder;
}

DataFolder::DataFolder(const QString& path) : m_path(path.endsWith(u'/') ? path : path + u'/') {}

void DataFolder::createAll() const {
    for (const char* name : {kData, kSentMail, kReports, kTemp, kBackup, kAttachments}) {
        if (!QDir().mkpath(m_path + QLatin1String(name))) {
            throw FileError(QStringLiteral("Impossibile creare la cartella \"%1\".")
                                .arg(m_path + QLatin1String(name)));
        }
    }
}
