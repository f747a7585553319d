#pragma once

#include <QString>

// The text of a semicolon-separated file or a send report: Windows-1252, or the encoding
// its byte-order mark names (the mark is not part of the text). Throws FileError when the
// file cannot be read or is larger than the grid can hold.
QString readImportTextFile(const QString& path);
