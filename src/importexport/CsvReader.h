#pragma once

#include "GridTable.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Semicolon-separated text: each line one grid row (the first line in the header row), cut
// at every ";" outside double quotes; a field that begins with a double quote keeps the text
// up to its closing quote, a doubled quote inside read as one.
GridTable readCsvText(QStringView text);
// The same for the bytes of a file: Windows-1252, or the encoding its byte-order mark names
// (the mark never reaches a cell).
GridTable readCsvBytes(QByteArrayView bytes);
// Reads the file as readCsvBytes does. Throws FileError.
GridTable readCsvFile(const QString& path);
