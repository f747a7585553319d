#pragma once

#include <QByteArray>
#include <QString>

enum class TextEncoding { Windows1252, Utf8, Utf8WithBom, Utf16LE, Utf16LEWithBom };

// The text of bytes read from an outside file: a byte-order mark selects UTF-8 or UTF-16
// (little or big endian); without one the bytes are Windows-1252.
QString decodeTextFile(const QByteArray& bytes);

// Reads a whole text file as decodeTextFile does. Throws FileError when it cannot be read.
QString readTextFile(const QString& path);

QByteArray encodeText(const QString& text, TextEncoding encoding);

// Writes bytes to path atomically: a failure leaves the previous file (or none) in place.
// Throws FileError.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

void writeTextFile(const QString& path, const QString& text, TextEncoding encoding);

// Copies the file from to path atomically, as writeFileAtomically writes, a piece at a time
// (for files too large to hold in memory). On failure returns false with the reason in
// *reason and leaves the previous file at path (or none).
bool copyFileAtomically(const QString& from, const QString& path, QString* reason);
