#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// How the bytes of a semicolon-separated file or a send report are text: in the encoding
// a byte-order mark names; else UTF-8 when they are valid UTF-8 (what spreadsheet programs
// write by default, without a mark); else Windows-1252.
enum class ImportTextEncoding { ByteOrderMark, Utf8, Windows1252 };
ImportTextEncoding importTextEncoding(QByteArrayView bytes);

// True when the bytes are well-formed UTF-8 (plain ASCII is).
bool isUtf8Text(QByteArrayView bytes);

// The text of the bytes, as importTextEncoding tells (a mark is not part of the text).
QString decodeImportText(const QByteArray& bytes);

// The bytes of such a file, read (not mapped: a file cut short on a network share while
// it is read must give an error, not bring the program down). Throws FileError when the
// file cannot be read or is larger than the grid can hold.
QByteArray readImportFileBytes(const QString& path);

// The text of such a file. Throws FileError as above.
QString readImportTextFile(const QString& path);
