#pragma once

#include "SpreadsheetValues.h"
#include "ZipArchive.h"

#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

class XmlPart;

// What the package of an .xlsx file says about its first worksheet: where the sheet,
// the shared strings and the styles are, and which date system the workbook uses.
struct XlsxWorkbook {
    QString firstSheetPart;
    QString sharedStringsPart; // empty when the workbook has none
    QString stylesPart;        // empty when the workbook has none
    bool date1904 = false;
};

namespace XlsxPackage {

XlsxWorkbook readWorkbook(ZipArchive& zip);
// The shared strings in order.
std::vector<QString> readSharedStrings(ZipArchive& zip, const QString& part);
// For every cell format (the cells' "s" attribute), how it shows numbers.
std::vector<SpreadsheetValues::CellFormat> readCellFormats(ZipArchive& zip, const QString& part);
// Sets text to the text of the <t> elements of a string item (<si> or <is>, the current
// element), leaving out phonetic runs; reads up to the item's end.
void readStringItem(XmlPart& xml, std::string_view itemElement, QString& text);
// Replaces the "_xHHHH_" escapes of OOXML strings by their characters.
void decodeEscapes(QString& text);

} // namespace XlsxPackage
