#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>

// The text of a semicolon-separated file or a send report: Windows-1252, or the encoding
// its byte-order mark names (the mark is not part of the text). Throws FileError when the
// file cannot be read or is larger than the grid can hold.
QString readImportTextFile(const QString& path);

// Hands the raw bytes of such a file to use, mapped into memory where the system allows
// (no copy of a file of hundreds of megabytes); the bytes live only during the call. Throws
// FileError as above.
void withImportFileBytes(const QString& path, const std::function<void(QByteArrayView)>& use);

// True when the bytes carry no byte-order mark, so that they are Windows-1252 text.
bool isWindows1252Text(QByteArrayView bytes);
