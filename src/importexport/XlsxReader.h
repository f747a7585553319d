#pragma once

#include "GridTable.h"

#include <QString>

// Reads the first worksheet (in workbook order, not the active one) of an .xlsx file into
// the grid's layout: the used range's first column in grid column 0, its first row in data
// row 1, the header numbered "1", "2"... Values become text as SpreadsheetValues tells.
// Hostile files are refused with FileError, in bounded time and memory: caps on each part's
// uncompressed size and compression ratio, on the rows (1,048,576) and columns (16,384) of a
// sheet, on XML nesting, and no document type declaration.
GridTable readXlsxFile(const QString& path);
