#pragma once

#include "GridTable.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <optional>

// The conversions from a row of the national database file to a member's columns, the
// same in the import and the update unless told otherwise.
namespace NationalValues {

// Whether a fiscal-code cell, without surrounding blanks, has the shape of a code: 16
// letters and digits (a person) or 11 digits (a body).
bool looksLikeFiscalCode(QStringView text);

// A date cell without surrounding blanks: exactly 10 characters give a date, read as
// year-month-day ("YYYY-MM-DD") or as the grid writes spreadsheet dates ("dd/MM/yyyy");
// other lengths give none. Ten characters that make no valid date throw ConversionError
// naming the row and the column.
std::optional<QDate> dateCell(const GridTable& grid, int column, int row);

// "Sì" gives "SI", "No" gives "NO" (without surrounding blanks); anything else none.
std::optional<QString> payingCell(QStringView text);

// Characters 10-11 of the fiscal-code cell (without surrounding blanks) as a number: below 41 "M",
// else "F". Throws ConversionError naming the row when they are no number.
QString sexFromFiscalCode(const GridTable& grid, int row);

// The school grade the update gives a member whose grade is now currentGrade.
QString schoolGrade(const QString& currentGrade, QStringView qualification);

// "surname name" of a row, as the lists of written members show it.
QString memberName(const GridTable& grid, int row);

// The parameters of the import's INSERT for a row (all but ID and MODDATA2).
QVariantMap importParameters(const GridTable& grid, int row);
// The parameters of the update's UPDATE for a row (all but ID and MODDATA2); a null value
// keeps the member's present one.
QVariantMap updateParameters(const GridTable& grid, int row, const QString& currentGrade);

} // namespace NationalValues
