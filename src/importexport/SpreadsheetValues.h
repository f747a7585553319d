#pragma once

#include <QString>
#include <QStringView>

// How spreadsheet values become the grid's text, the same for .xlsx and .xls: numbers as
// the Italian locale writes them without grouping ("2,5", "12345"), dates as "dd/MM/yyyy"
// (a time of day, when there is one, after a blank as "HH:mm:ss"), booleans as the
// spreadsheet shows them in Italian ("VERO", "FALSO").
namespace SpreadsheetValues {

QString numberText(double value);
// A date-time serial number of the workbook's date system (days since 1899-12-30, or
// since 1904-01-01 for the 1904 system) as text; empty when it is no date.
QString serialDateText(double serial, bool date1904);
// Date ("YYYY-MM-DD"), date-time ("YYYY-MM-DD HH:MM:SS") or time ("HH:MM:SS") texts as the
// grid writes them.
QString isoDateTimeText(QStringView iso);
QString booleanText(bool value);

// True when a number format shows a date or a time: the built-in formats 14-22 and 45-47
// (and the East Asian 27-36, 50-58), or a format code with day, month, year, hour or second
// placeholders outside quoted text, escaped characters and colour or condition brackets.
bool isDateFormat(int formatId, QStringView formatCode);

} // namespace SpreadsheetValues
