/*
 * Reads the package-level parts of an .xlsx zip that the worksheet reader needs before it streams
 * a sheet: relationship files, the workbook part, the shared string table and the styles part's
 * cell formats. readWorkbook follows the root relationships to the workbook part, then that part's
 * relationships to the first worksheet, the shared strings and the styles. readSharedStrings and
 * readCellFormats then read those parts by the names it found. All XML goes through XmlPart, which
 * throws FileError on malformed input. readStringItem and decodeEscapes are also used by the sheet
 * reader for inline strings.
 */
#include "XlsxPackage.h"

#include "SpreadsheetValues.h"
#include "XmlPart.h"
#include "common/AppError.h"

#include <QHash>

namespace XlsxPackage {

namespace {

struct Relationship {
    QString type;
    QString target;
};

// The folder of a part ("xl/" for "xl/workbook.xml").
QString folderOf(const QString& part) {
    // For the root part "", lastIndexOf gives -1, so the folder is "" as well, and
    // readRelationships looks for "_rels/.rels".
    return part.left(part.lastIndexOf(u'/') + 1);
}

// The relationships of a part, by id, with targets resolved to part names.
QHash<QString, Relationship> readRelationships(ZipArchive& zip, const QString& part) {
    const QString folder = folderOf(part);
    // Example: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels".
    const QString relsPart =
        folder + QStringLiteral("_rels/") + part.mid(folder.size()) + QStringLiteral(".rels");
    QHash<QString, Relationship> relationships;
    // A part without a relationships file is no error; the empty map makes every later lookup miss
    // or fall back.
    if (!zip.contains(relsPart))
        return relationships;
    XmlPart xml(zip, relsPart);
    while (!xml.atEnd()) {
        if (xml.next() != XmlPart::Token::StartElement || !xml.isNamed("Relationship"))
            continue;
        QString target = xml.attribute("Target").toString();
        // A leading "/" names a part from the package root. Any other target is joined to the
        // source part's folder as it stands, so "worksheets/sheet1.xml" from xl/workbook.xml
        // becomes "xl/worksheets/sheet1.xml".
        target = target.startsWith(u'/') ? target.mid(1) : folder + target;
        const QString id = xml.attribute("Id").toString();
        // A repeated Id replaces the earlier entry.
        relationships.insert(id, {xml.attribute("Type").toString(), target});
    }
    return relationships;
}

// Matches on the end of the type URI, so any namespace before the last segment is accepted. When
// several relationships match, the one returned follows the hash's iteration order.
QString targetOfType(const QHash<QString, Relationship>& relationships, QStringView typeEnd) {
    for (const Relationship& r : relationships) {
        if (r.type.endsWith(typeEnd))
            return r.target;
    }
    return QString();
}

// The value of one hex digit, or -1 for any other character.
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

void readStringItem(XmlPart& xml, std::string_view itemElement, QString& text) {
    text.resize(0); // keeps the room of the string before
    // The depth of open <rPh> elements; their text is a phonetic reading, not the item's text.
    int phonetic = 0;
    bool inText = false;
    while (!xml.atEnd()) {
        switch (xml.next()) {
        case XmlPart::Token::StartElement:
            if (xml.isNamed("rPh"))
                ++phonetic;
            // Set again on every start tag, so only text whose innermost element is a <t> outside
            // any <rPh> is kept, including <t> inside rich-text runs.
            inText = xml.isNamed("t") && phonetic == 0;
            break;
        case XmlPart::Token::EndElement:
            if (xml.isNamed(itemElement)) {
                // Escapes are decoded once over the whole item, because the parser can split a
                // long text run into several Text tokens and an escape may straddle two of them.
                decodeEscapes(text);
                return;
            }
            if (xml.isNamed("rPh"))
                --phonetic;
            inText = false;
            break;
        case XmlPart::Token::Text:
            if (inText)
                xml.appendText(text);
            break;
        default:
            break;
        }
    }
}

XlsxWorkbook readWorkbook(ZipArchive& zip) {
    // An empty part name reads the package root's relationships; without an officeDocument target,
    // the usual workbook location is assumed.
    QString workbookPart = targetOfType(readRelationships(zip, QString()), u"/officeDocument");
    if (workbookPart.isEmpty())
        workbookPart = QStringLiteral("xl/workbook.xml");
    const QHash<QString, Relationship> relationships = readRelationships(zip, workbookPart);

    XlsxWorkbook workbook;
    workbook.sharedStringsPart = targetOfType(relationships, u"/sharedStrings");
    workbook.stylesPart = targetOfType(relationships, u"/styles");
    XmlPart xml(zip, workbookPart);
    // Reading stops at the first worksheet, so a workbookPr is only seen if it comes before that
    // sheet.
    while (!xml.atEnd() && workbook.firstSheetPart.isEmpty()) {
        if (xml.next() != XmlPart::Token::StartElement)
            continue;
        if (xml.isNamed("workbookPr")) {
            const QStringView v = xml.attribute("date1904");
            workbook.date1904 = v == u"1" || v == u"true";
        } else if (xml.isNamed("sheet")) {
            // Chart sheets are not worksheets: the first worksheet is wanted.
            const Relationship r = relationships.value(xml.attribute("id").toString());
            // The sheet's r:id is matched by its local name "id". A missing or unknown id gives an
            // empty Relationship, whose type never matches.
            if (r.type.endsWith(u"/worksheet"))
                workbook.firstSheetPart = r.target;
        }
    }
    if (workbook.firstSheetPart.isEmpty())
        throw FileError(
            QStringLiteral("La cartella di lavoro non contiene alcun foglio di lavoro."));
    return workbook;
}

std::vector<QString> readSharedStrings(ZipArchive& zip, const QString& part) {
    std::vector<QString> strings;
    // Without a shared strings part the table is empty, and the sheet reader refuses any "s" cell
    // that refers into it.
    if (part.isEmpty() || !zip.contains(part))
        return strings;
    XmlPart xml(zip, part);
    while (!xml.atEnd()) {
        if (xml.next() != XmlPart::Token::StartElement || !xml.isNamed("si"))
            continue;
        QString text;
        readStringItem(xml, "si", text);
        // A string's position in the vector is the index that an "s"-type cell value refers to.
        strings.push_back(std::move(text));
    }
    return strings;
}

std::vector<SpreadsheetValues::CellFormat> readCellFormats(ZipArchive& zip, const QString& part) {
    std::vector<SpreadsheetValues::CellFormat> formats;
    if (part.isEmpty() || !zip.contains(part))
        return formats;
    // Custom number formats by numFmtId, taken from <numFmt>. Built-in ids have no entry, so they
    // get an empty format code.
    QHash<int, QString> customFormats;
    bool inCellFormats = false;
    XmlPart xml(zip, part);
    while (!xml.atEnd()) {
        const XmlPart::Token token = xml.next();
        // This is checked before the start-tag test so the flag clears on </cellXfs>. As a result,
        // <xf> elements in cellStyleXfs or elsewhere are skipped.
        if (token == XmlPart::Token::EndElement && xml.isNamed("cellXfs"))
            inCellFormats = false;
        if (token != XmlPart::Token::StartElement)
            continue;
        if (xml.isNamed("numFmt")) {
            const int id = xml.attribute("numFmtId").toInt();
            customFormats.insert(id, xml.attribute("formatCode").toString());
        } else if (xml.isNamed("cellXfs")) {
            inCellFormats = true;
        } else if (inCellFormats && xml.isNamed("xf")) {
            const int id = xml.attribute("numFmtId").toInt();
            // The n-th <xf> of cellXfs is the format for style index n, the value of a cell's s
            // attribute.
            formats.push_back(SpreadsheetValues::cellFormat(id, customFormats.value(id)));
        }
    }
    return formats;
}

void decodeEscapes(QString& text) {
    // No escape is possible without "_x", so the string is left untouched.
    if (!text.contains(QLatin1String("_x")))
        return;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape needs seven characters, "_xHHHH_". For example, "A_x0041_B" becomes "AAB".
        // "_x00G1_" fails the hex test, so its characters are copied one at a time.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            int code = 0;
            bool hex = true;
            for (int k = 2; k < 6 && hex; ++k) {
                const int digit = hexValue(text[i + k]);
                hex = digit >= 0;
                code = code * 16 + digit;
            }
            if (hex) {
                // Each escape yields one UTF-16 code unit, so a supplementary character takes two
                // escapes that form a surrogate pair.
                out += QChar(char16_t(code));
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    text = std::move(out);
}

} // namespace XlsxPackage
