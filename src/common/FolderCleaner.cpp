/*
 * Deletes the matching entries of one folder and carries on past failures, so one file that cannot
 * be removed does not stop the rest.
 */
#include "FolderCleaner.h"

#include <QDir>

bool DelFilesFromDir(const QString& folder, const QString& mask, bool withSubfolders) {
    QDir dir(folder);
    // A missing folder has nothing left to delete, so it counts as success.
    if (!dir.exists())
        return true;
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System;
    if (withSubfolders)
        filters |= QDir::Dirs | QDir::NoDotAndDotDot;
    bool allRemoved = true;
    for (const QFileInfo& entry : dir.entryInfoList({mask}, filters)) {
        // A link to a folder is removed as a file, so the contents of its target are kept.
        const bool removed = entry.isDir() && !entry.isSymLink()
                                 ? QDir(entry.absoluteFilePath()).removeRecursively()
                                 : dir.remove(entry.fileName());
        allRemoved = allRemoved && removed;
    }
    return allRemoved;
}
