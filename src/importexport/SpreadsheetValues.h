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

// How many digits a number format pads whole numbers to with leading zeros: "00000" (a
// postcode) gives 5; 0 for any format that is not made of zeros alone.
int zeroPaddedDigits(QStringView formatCode);
// A whole number from 0 up with at least that many digits ("00123"); other numbers as
// numberText writes them.
QString paddedNumberText(double value, int digits);

// How a cell format of a workbook shows numbers.
struct CellFormat {
    bool date = false;
    int paddedDigits = 0;
};
CellFormat cellFormat(int formatId, QStringView formatCode);
// The text of a number cell in that format (a date system of 1904 when date1904).
QString formattedNumberText(double value, const CellFormat& format, bool date1904);

} // namespace SpreadsheetValues
