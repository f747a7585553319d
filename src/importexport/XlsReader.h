#pragma once

#include "GridTable.h"

#include <QString>

// Reads the first worksheet of an .xls (BIFF) file with FreeXL into the grid's layout, with
// the conversions of the .xlsx reader. FreeXL gives no first row or column of the used
// range, so leading empty rows and columns are left out. Throws FileError.
GridTable readXlsFile(const QString& path);
