#pragma once

#include "GridTable.h"

#include <QString>
#include <QStringView>

// Semicolon-separated text: each line one grid row (the first line in the header row), cut
// at every ";" outside double quotes; a field that begins with a double quote keeps the text
// up to its closing quote, a doubled quote inside read as one.
GridTable readCsvText(QStringView text);
// Reads the file (Windows-1252, or the encoding its byte-order mark names). Throws FileError.
GridTable readCsvFile(const QString& path);
