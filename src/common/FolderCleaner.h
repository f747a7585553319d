#pragma once

#include <QString>

// Deletes, permanently and without asking, the entries of folder that match the wildcard
// mask ("*", "*.txt"). Subfolders that match go too, with their contents, only when
// withSubfolders is true. Returns false when some entry could not be removed.
bool DelFilesFromDir(const QString& folder, const QString& mask, bool withSubfolders);
