/*
 * Asks the prompter for a folder and accepts it only when it names an existing directory, leaving
 * folder untouched otherwise.
 */
#include "FolderBrowser.h"

#include "common/Prompter.h"

#include <QFileInfo>

bool BrowseForFolder(QString& folder, const QString& title, Prompter& prompter) {
    const std::optional<QString> chosen = prompter.chooseFolder(title, folder);
    if (!chosen || !QFileInfo(*chosen).isDir())
        return false;
    folder = *chosen;
    return true;
}
