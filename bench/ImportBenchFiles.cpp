/*
 * Builds the synthetic national files that the import benchmarks read. nationalCell computes each
 * cell from its row and column alone. nationalXlsx and nationalCsv write rows 1..rows of 22 such
 * cells under /tmp, in a file named by the row count. A file already at that path is returned as
 * it stands, so after a change to nationalCell the old files must be deleted. The workbook is a
 * minimal package of five XML parts zipped with libzip; the CSV goes through writeTextFile in
 * Windows-1252.
 */
#include "ImportBenchFiles.h"

#include "common/TextFile.h"

#include <QFile>
#include <zip.h>

namespace {

constexpr int kColumns = 22;

// Row 7 gives "BN000007A17X007Z": six digits of row, 10 + 7 % 60 = 17, and 7 % 1000 padded to 007.
QString fiscalCode(int row) {
    // 16 letters and digits, distinct for every row; characters 10-11 a day of the month.
    return QStringLiteral("BN%1A%2X%3Z")
        .arg(row, 6, 10, QLatin1Char('0'))
        .arg(10 + row % 60, 2, 10, QLatin1Char('0'))
        .arg(row % 1000, 3, 10, QLatin1Char('0'));
}

QByteArray xmlEscaped(const QString& text) {
    // toHtmlEscaped turns &, <, > and " into entities, so texts such as the quoted address stay
    // valid inside <t>.
    return text.toHtmlEscaped().toUtf8();
}

void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source =
            zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE);
    }
    zip_close(archive);
}

} // namespace

QString nationalCell(int row, int column) {
    switch (column) {
    case 0:
        return QStringLiteral("ISCRITTO");
    case 1:
        return fiscalCode(row);
    case 2:
        // Unique per row, with a non-ASCII letter that must survive both UTF-8 and Windows-1252.
        return QStringLiteral("Cognomè%1").arg(row);
    case 3:
        return QStringLiteral("Nome%1").arg(row % 997);
    case 4:
        // Row 123 gives "1973-07-13": 50 + 23, then 1 + 123 % 9 = 7, then 123 % 10 = 3.
        return QStringLiteral("19%1-0%2-1%3").arg(50 + row % 50).arg(1 + row % 9).arg(row % 10);
    case 7:
        return QStringLiteral("2020-09-01");
    case 8:
        return QString::number(100000 + row);
    case 12:
        return QStringLiteral("MIUR");
    case 15:
        return QStringLiteral("MO");
    case 13:
        // Alternates with a non-ASCII "Sì" by row parity.
        return row % 2 ? QStringLiteral("Sì") : QStringLiteral("No");
    case 16:
        // Quotes and a semicolon exercise CSV quoting and the field delimiter.
        return QStringLiteral("Via \"Roma\"; interno %1").arg(row % 50);
    case 18: // a postcode as the register holds it
        // Always five digits, 10000 to 99999.
        return QString::number(10000 + row % 90000);
    case 21:
        return QStringLiteral("iscritto%1@example.it").arg(row);
    default:
        return QStringLiteral("valore %1-%2").arg(column).arg(row % 300);
    }
}

QString nationalXlsx(int rows, qint64* rawTextBytes) {
    const QString path = QStringLiteral("/tmp/zelvano-bench-national-%1.xlsx").arg(rows);
    // Counted even when the file already exists, as UTF-8 bytes: "Sì" counts 3.
    if (rawTextBytes) {
        *rawTextBytes = 0;
        for (int r = 1; r <= rows; ++r) {
            for (int c = 0; c < kColumns; ++c)
                *rawTextBytes += nationalCell(r, c).toUtf8().size();
        }
    }
    if (QFile::exists(path))
        return path;
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\""
                       "http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int r = 1; r <= rows; ++r) {
        sheet += "<row r=\"" + QByteArray::number(r) + "\">";
        for (int c = 0; c < kColumns; ++c) {
            const QString text = nationalCell(r, c);
            // The column letter is 'A' + c, a single letter; the 22 columns run A to V.
            sheet += "<c r=\"" + QByteArray(1, char('A' + c)) + QByteArray::number(r) +
                     "\" t=\"inlineStr\"><is><t>" + xmlEscaped(text) + "</t></is></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
    writeZip(path,
             {{"[Content_Types].xml",
               "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/"
               "2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
               "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
               "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
               "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
               "sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType="
               "\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
               "</Types>"},
              {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"" + pkg +
                                  "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                                  "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
              {"xl/workbook.xml",
               "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/"
               "spreadsheetml/2006/main\" xmlns:r=\"" +
                   rel +
                   "\"><sheets><sheet name=\"Iscritti\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                   "</workbook>"},
              {"xl/_rels/workbook.xml.rels",
               "<?xml version=\"1.0\"?><Relationships xmlns=\"" + pkg +
                   "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                   "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
              {"xl/worksheets/sheet1.xml", sheet}});
    return path;
}

QString nationalCsv(int rows) {
    const QString path = QStringLiteral("/tmp/zelvano-bench-national-%1.csv").arg(rows);
    if (QFile::exists(path))
        return path;
    QString text;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (c > 0)
                text += u';';
            // Embedded quotes are doubled, so "Via "Roma"; interno 3" becomes the field "Via
            // ""Roma""; interno 3"; no header row is written.
            text += u'"' + nationalCell(r, c).replace(u'"', QStringLiteral("\"\"")) + u'"';
        }
        text += QStringLiteral("\r\n");
    }
    writeTextFile(path, text, TextEncoding::Windows1252);
    return path;
}
