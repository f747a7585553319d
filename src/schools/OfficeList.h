#pragma once

#include <QString>
#include <QStringList>

// The office names of "Zelvano_Allegati/ZelvaUfficio.txt", one per line, read as an outside
// file: Windows-1252 unless a byte-order mark names another encoding.
namespace OfficeList {

inline const QString kRelativePath = QStringLiteral("Zelvano_Allegati/ZelvaUfficio.txt");

// The lines of the text without their outer blanks, in alphabetical order without regard to
// case; duplicate lines stay, blank lines (such as the one after the last line break) are
// left out.
QStringList fromText(const QString& text);

// Reads the file; throws FileError when it cannot be read.
QStringList read(const QString& path);

} // namespace OfficeList
