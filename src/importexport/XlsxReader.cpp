/*
 * Streams the first worksheet of an .xlsx package into a GridTable. readXlsxFile opens the zip and
 * takes the part names and the date system from XlsxPackage::readWorkbook. SheetReader then loads
 * the shared strings and cell formats and walks the sheet part's XML once. Each <row> starts a
 * builder row, and each <c> is read to its end and turned into text by its type and style, while
 * the reader tracks the range of cells seen and any declared <dimension>. finish then shifts
 * columns so the used range starts at grid column 0, adds the numbered header and maps each sheet
 * row to its stored builder row.
 */
#include "XlsxReader.h"

#include "SpreadsheetValues.h"
#include "XlsxPackage.h"
#include "XmlPart.h"
#include "common/AppError.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace {

// The largest row and column counts an .xlsx sheet allows; anything beyond them is refused, which
// bounds the grid's size.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
// Room reserved is only address space until written; beyond this the text grows as read.
constexpr qint64 kMaxReservedText = qint64(256) << 20;

struct CellRange {
    // The bounds start inverted so the first include sets all four; lastRow < 0 marks the range as
    // empty.
    int firstRow = kMaxRows, lastRow = -1, firstColumn = kMaxColumns, lastColumn = -1;
    bool isEmpty() const { return lastRow < 0; }
    void include(int row, int column) {
        firstRow = std::min(firstRow, row);
        lastRow = std::max(lastRow, row);
        firstColumn = std::min(firstColumn, column);
        lastColumn = std::max(lastColumn, column);
    }
};

[[noreturn]] void refuse(const QString& why) {
    throw FileError(QStringLiteral("Il foglio di lavoro non si può leggere: %1.").arg(why));
}

// "B3" -> column 1 (from 0); row (from 0) when the reference has one, else -1.
bool parseReference(QStringView ref, int& column, int& row) {
    qsizetype i = 0;
    column = 0;
    // At most three letters are read, enough for XFD. The column uses bijective base 26: "AA" is
    // 26·1 + 1 = 27, which becomes 26 once it counts from 0.
    while (i < ref.size() && ref[i].isLetter() && i < 3)
        column = column * 26 + (ref[i++].toUpper().unicode() - u'A' + 1);
    // A reference with no letters fails. Column 16,384 (XFD) is still allowed here, before the
    // shift to counting from 0.
    if (i == 0 || column > kMaxColumns)
        return false;
    --column;
    bool ok = true;
    // A letters-only reference gives row -1, and so does a row of 0. A rest that is not a number
    // sets ok to false.
    row = i < ref.size() ? ref.sliced(i).toInt(&ok) - 1 : -1;
    return ok && row < kMaxRows;
}

// The <dimension ref="B3:D10"> of the sheet; an unreadable one is ignored.
void includeDimension(QStringView ref, CellRange& range) {
    // Without a colon, both corners are the whole ref, so "C5" includes one cell; a corner with no
    // row is skipped.
    const qsizetype colon = ref.indexOf(u':');
    int column = 0, row = 0;
    for (QStringView corner :
         {ref.left(colon < 0 ? ref.size() : colon), colon < 0 ? ref : ref.sliced(colon + 1)}) {
        if (parseReference(corner, column, row) && row >= 0)
            range.include(row, column);
    }
}

// Streams the cells of a worksheet into the builder.
class SheetReader {
public:
    // Shared strings and formats are read in full before the sheet, because cells refer to them by
    // index while the sheet streams.
    SheetReader(ZipArchive& zip, const XlsxWorkbook& workbook)
        : m_zip(zip), m_workbook(workbook),
          m_strings(XlsxPackage::readSharedStrings(zip, workbook.sharedStringsPart)),
          m_formats(XlsxPackage::readCellFormats(zip, workbook.stylesPart)) {}

    GridTable read();

private:
    void startRow();
    void startCell();
    void readCellContent();
    QString cellText() const;
    GridTable finish();

    ZipArchive& m_zip;
    const XlsxWorkbook& m_workbook;
    std::vector<QString> m_strings;
    std::vector<SpreadsheetValues::CellFormat> m_formats;
    std::unique_ptr<XmlPart> m_xml;
    GridTable::Builder m_builder;
    CellRange m_cells;
    CellRange m_dimension;
    std::vector<std::pair<int, int>> m_storedRows; // (sheet row, stored row), increasing
    int m_row = -1;
    int m_column = -1;
    bool m_inRow = false;
    QString m_type;
    int m_style = 0;
    QString m_value;
};

GridTable SheetReader::read() {
    // The sheet part is opened only now, once the constructor is done with the zip's other parts.
    m_xml = std::make_unique<XmlPart>(m_zip, m_workbook.firstSheetPart);
    // The cells' text is never longer than the part: one room, no copies as it grows.
    m_builder.reserveText(std::min(m_xml->size(), kMaxReservedText));
    while (!m_xml->atEnd()) {
        const XmlPart::Token token = m_xml->next();
        // </c> never reaches this loop because readCellContent consumes it. A </row> ends the row,
        // so a cell after it is refused.
        if (token == XmlPart::Token::EndElement && m_xml->isNamed("row"))
            m_inRow = false;
        if (token != XmlPart::Token::StartElement)
            continue;
        if (m_xml->isNamed("c"))
            startCell();
        else if (m_xml->isNamed("row"))
            startRow();
        else if (m_xml->isNamed("dimension"))
            includeDimension(m_xml->attribute("ref"), m_dimension);
    }
    return finish();
}

void SheetReader::startRow() {
    const QStringView r = m_xml->attribute("r");
    bool ok = true;
    // A row without r follows the previous one, and the first such row is row 0. For example,
    // r="3" gives row 2.
    const int row = r.isEmpty() ? m_row + 1 : r.toInt(&ok) - 1;
    if (!ok || row < 0 || row >= kMaxRows)
        refuse(QStringLiteral("una riga ha un numero non valido (più di %1 righe?)").arg(kMaxRows));
    // Rows must strictly increase, because finish walks m_storedRows in one forward pass and needs
    // it sorted.
    if (row <= m_row)
        refuse(QStringLiteral("le righe non sono in ordine"));
    m_row = row;
    m_column = -1;
    m_inRow = true;
    // The builder gets the sheet row plus one, since row 0 is the header. What startRow returns is
    // kept so finish can find the row.
    m_storedRows.emplace_back(row, m_builder.startRow(row + 1));
}

void SheetReader::startCell() {
    if (!m_inRow)
        refuse(QStringLiteral("una cella è fuori da ogni riga"));
    const QStringView ref = m_xml->attribute("r");
    // A cell without r takes the next column. Only the column of a reference is used; the row
    // always comes from the enclosing <row>.
    int column = m_column + 1, row = -1;
    if (!ref.isEmpty() && !parseReference(ref, column, row))
        refuse(QStringLiteral("il riferimento di cella \"%1\" non è valido").arg(ref));
    // Needed for cells without r, since m_column + 1 can reach 16,384 after a cell in column XFD.
    if (column >= kMaxColumns)
        refuse(QStringLiteral("una riga ha più di %1 colonne").arg(kMaxColumns));
    m_column = column;
    m_type = m_xml->attribute("t").toString();
    // A missing s attribute gives 0, the first cell format.
    m_style = m_xml->attribute("s").toInt();
    // The cell is included even when its text turns out empty, so an empty styled cell still
    // widens the used range.
    m_cells.include(m_row, column);
    readCellContent();
    const QString text = cellText();
    // Empty cells add nothing to the builder.
    if (!text.isEmpty())
        m_builder.addCell(column, text);
}

// The value of the cell: the text of <v>, or of an inline string's <is>.
void SheetReader::readCellContent() {
    m_value.resize(0); // keeps the room for the next cell
    bool inValue = false;
    while (!m_xml->atEnd()) {
        switch (m_xml->next()) {
        case XmlPart::Token::StartElement:
            // An inline string's text is gathered by readStringItem, which reads up to </is>.
            if (m_xml->isNamed("is")) {
                XlsxPackage::readStringItem(*m_xml, "is", m_value);
                break;
            }
            // Only text inside <v> is the value; formula text in <f> is passed over.
            inValue = m_xml->isNamed("v");
            break;
        case XmlPart::Token::EndElement:
            if (m_xml->isNamed("c"))
                return;
            inValue = false;
            break;
        case XmlPart::Token::Text:
            if (inValue)
                m_xml->appendText(m_value);
            break;
        default:
            break;
        }
    }
}

QString SheetReader::cellText() const {
    // Empty values and text types are returned as read, and an "e" cell keeps its error text.
    if (m_value.isEmpty() || m_type == u"inlineStr" || m_type == u"str" || m_type == u"e")
        return m_value;
    if (m_type == u"s") {
        bool ok = false;
        const qsizetype index = m_value.toLongLong(&ok);
        // An index outside the table refuses the file instead of leaving the cell empty.
        if (!ok || index < 0 || size_t(index) >= m_strings.size())
            refuse(QStringLiteral("una cella rimanda a un testo condiviso che non esiste"));
        return m_strings[size_t(index)];
    }
    // Boolean cells store 1 or 0, and anything but "1" reads as false.
    if (m_type == u"b")
        return SpreadsheetValues::booleanText(m_value.trimmed() == u"1");
    if (m_type == u"d")
        return SpreadsheetValues::isoDateTimeText(m_value.trimmed());
    bool ok = false;
    const double number = m_value.toDouble(&ok);
    // A value that is not a number is kept as text.
    if (!ok)
        return m_value;
    // A style index outside the formats, including any index when there is no styles part, falls
    // back to the default CellFormat.
    const SpreadsheetValues::CellFormat format = m_style >= 0 && size_t(m_style) < m_formats.size()
                                                     ? m_formats[size_t(m_style)]
                                                     : SpreadsheetValues::CellFormat{};
    return SpreadsheetValues::formattedNumberText(number, format, m_workbook.date1904);
}

// The used range: the dimension the sheet declares together with every cell it holds; an
// empty sheet is the single cell A1.
GridTable SheetReader::finish() {
    // The declared dimension can be larger than the cells found, for example with trailing empty
    // rows, so both of its corners are added.
    CellRange range = m_cells;
    if (!m_dimension.isEmpty()) {
        range.include(m_dimension.firstRow, m_dimension.firstColumn);
        range.include(m_dimension.lastRow, m_dimension.lastColumn);
    }
    if (range.isEmpty())
        range.include(0, 0);
    const int columns = range.lastColumn - range.firstColumn + 1;
    // Cells were added under their sheet columns; shifting by the first used column puts that
    // column at grid column 0.
    m_builder.shiftColumns(range.firstColumn);
    const int header = m_builder.startRow(0);
    for (int c = 0; c < columns; ++c)
        m_builder.addCell(c, QString::number(c + 1));
    // Entry 0 is the header, followed by one entry per sheet row in the range.
    std::vector<int> gridRows{header};
    gridRows.reserve(size_t(range.lastRow - range.firstRow) + 2);
    auto stored = m_storedRows.begin();
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        while (stored != m_storedRows.end() && stored->first < row)
            ++stored;
        // Example: stored rows (0, a) and (4, b) with range rows 0 to 4 give {header, a, -1, -1,
        // -1, b}, where -1 marks a sheet row that had no <row> element.
        gridRows.push_back(stored != m_storedRows.end() && stored->first == row ? stored->second
                                                                                : -1);
    }
    return m_builder.finish(columns, gridRows);
}

} // namespace

GridTable readXlsxFile(const QString& path) {
    // This message covers a file that cannot be read as a zip; errors inside parts come from
    // XmlPart and readWorkbook.
    ZipArchive zip(path, QStringLiteral("Il file \"%1\" non è una cartella di lavoro .xlsx "
                                        "valida (non è un archivio zip leggibile).")
                             .arg(path));
    const XlsxWorkbook workbook = XlsxPackage::readWorkbook(zip);
    return SheetReader(zip, workbook).read();
}
