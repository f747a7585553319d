#pragma once

#include "GridTable.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Semicolon-separated text: each record one grid row (the first in the header row), cut at
// every ";" outside double quotes; a field that begins with a double quote keeps the text
// up to its closing quote, a doubled quote inside read as one, line ends inside it
// included. A record is a line, or more lines when such a field holds line ends; each row
// remembers the line its record began on.
GridTable readCsvText(QStringView text);
// The same for the bytes of a file, decoded as importTextEncoding tells (a byte-order mark
// never reaches a cell).
GridTable readCsvBytes(QByteArrayView bytes);
// Reads the file as readCsvBytes does. Throws FileError.
GridTable readCsvFile(const QString& path);
