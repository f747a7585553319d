// The back-ends: PDF (its text read back with pdftotext), XLSX and DOCX (their parts read
// back with libzip), CSV byte for byte, and a failed export that leaves nothing behind.
#include "ReportFixture.h"
#include "SmallPng.h"
#include "common/AppError.h"
#include "reportengine/DataRows.h"
#include "reportengine/PagePainter.h"
#include "reportengine/ReportExport.h"
#include "reportengine/ReportFonts.h"
#include "reportengine/TextRows.h"
#include "support/FileSizeLimit.h"
#include "support/OutsideTools.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <zip.h>

namespace {

// A members list with an 8×4 dark-blue picture and a title in the page header, then one line per
// member: line number, name, and birth date in day/month/year. A page footer gives the page out of
// the total, and the summary gives the run date and the sum of the IDs as a euro amount. With 120
// members that sum is 120 × 121 / 2 = 7260, printed "€ 7.260,00".
QByteArray membersList() {
    return ReportFixture::report(
        ("<band type='pageHeader' height='12'><image x='0' y='0' width='16' height='8'>" +
         smallPng(8, 4, Qt::darkBlue).toBase64() +
         "</image><text x='20' y='0' width='100' height='8'>Elenco iscritti</text></band>"
         "<band type='masterData' dataset='ISC' height='5'>"
         "<text x='0' y='0' width='10' height='5'>[Line]</text>"
         "<text x='10' y='0' width='60' height='5'>[ISC.\"COGN\"] [ISC.\"NOME\"]</text>"
         "<text x='70' y='0' width='40' height='5' "
         "format='date:dd/MM/yyyy'>[ISC.\"NDATA\"]</text></band>"
         "<band type='pageFooter' height='6'><text x='0' y='0' width='190' height='5'>Pagina "
         "[Page] di "
         "[TotalPages]</text></band>"
         "<band type='reportSummary' height='5'>"
         "<text x='0' y='0' width='60' height='5' format='date:dddd d MMMM yyyy'>[Date]</text>"
         "<text x='70' y='0' width='40' height='5' format='number:€ #.##0,00'>"
         "[SUM(ISC.\"ID\")]</text></band>")
            .constData());
}

// The texts of a report in reading order, a list per line of texts.
QList<QStringList> linesOf(const RenderedReport& report) {
    // textRows groups each page's texts into lines. Every line becomes the list of its texts, in
    // the order textRows gives them.
    QList<QStringList> lines;
    for (const RenderedPage& page : report.pages) {
        for (const TextRow& row : textRows(page)) {
            QStringList line;
            for (const Primitive* text : row.texts)
                line << text->text;
            lines << line;
        }
    }
    return lines;
}

// Rows without their empty cells, and without empty rows.
QList<QStringList> filled(const QList<QStringList>& rows) {
    // Blank cells that the spreadsheet and CSV readers return would otherwise stop their rows from
    // matching the report's lines.
    QList<QStringList> out;
    for (QStringList row : rows) {
        row.removeAll(QString());
        if (!row.isEmpty())
            out << row;
    }
    return out;
}

// One part of a zip package; empty when it is not there.
QByteArray zipEntry(const QString& path, const char* name) {
    // Opens the package read-only. The result is empty when the archive cannot be opened or has no
    // entry of that name.
    int error = 0;
    zip_t* zip = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_stat(zip, name, 0, &stat) == 0) {
        zip_file_t* file = zip_fopen(zip, name, 0);
        // Sized to the uncompressed size that zip_stat reports, then filled with one read.
        bytes.resize(qsizetype(stat.size));
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
    }
    zip_close(zip);
    return bytes;
}

// One worksheet cell, as read back from the package.
struct SheetCell {
    QString text; // a number cell's value as the file holds it
    bool number = false;
    QString format; // the number format's code, for number cells
};

// The number formats of a workbook's cell styles, by style index.
QStringList styleFormats(const QString& path) {
    // Format id 0 is built in as "General". Custom numFmt entries add their codes by id. Each xf
    // inside cellXfs then appends its code, so a list index equals the style index that a cell's s
    // attribute names. This relies on numFmts coming before cellXfs, as the spreadsheet schema
    // orders them. An id with no known code yields an empty string.
    QHash<int, QString> codes{{0, "General"}};
    QStringList styles;
    QXmlStreamReader xml(zipEntry(path, "xl/styles.xml"));
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // The flag resets when cellXfs closes, so xf elements elsewhere in the part are not taken
        // as cell styles.
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("numFmt"))
            codes[xml.attributes().value("numFmtId").toInt()] =
                xml.attributes().value("formatCode").toString();
        else if (xml.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (inCellXfs && xml.name() == QLatin1String("xf"))
            styles << codes.value(xml.attributes().value("numFmtId").toInt());
    }
    return styles;
}

// The cells of the first worksheet by reference ("B4").
QMap<QString, SheetCell> sheetCells(const QString& path) {
    QStringList shared;
    // Shared strings are indexed in the order their t elements appear.
    QXmlStreamReader strings(zipEntry(path, "xl/sharedStrings.xml"));
    while (!strings.atEnd()) {
        if (strings.readNext() == QXmlStreamReader::StartElement &&
            strings.name() == QLatin1String("t"))
            shared << strings.readElementText();
    }
    const QStringList formats = styleFormats(path);
    QMap<QString, SheetCell> cells;
    QXmlStreamReader sheet(zipEntry(path, "xl/worksheets/sheet1.xml"));
    QString at;
    SheetCell cell;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("c")) {
            at = sheet.attributes().value("r").toString();
            cell = SheetCell{};
            // A cell without a t attribute is taken as a number. String cells carry t="s", and
            // their v is an index into the shared strings.
            cell.number = !sheet.attributes().hasAttribute("t");
            // A cell without s reads as style 0.
            cell.format = formats.value(sheet.attributes().value("s").toInt());
        } else if (sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            cell.text = cell.number ? v : shared.value(v.toInt());
            // A cell is recorded only when its v is read, so a cell with no value is absent from
            // the map.
            cells[at] = cell;
        }
    }
    return cells;
}

// Where a picture has ink: the smallest rectangle holding its pixels that are not white.
QRect inkOf(const QImage& image) {
    // A default QRect is empty, and uniting it with each non-white 1×1 rectangle grows it to their
    // bounding box. An all-white picture stays empty.
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

} // namespace

class TestReportExport : public QObject {
    Q_OBJECT
private slots:
    // 120 members at this page layout fill 3 pages. The report is rendered once here and exported
    // by several tests below.
    void initTestCase() {
        ReportFixture f;
        f.addMembers(120);
        m_report = f.run(membersList());
        QCOMPARE(m_report.pageCount(), 3);
    }

    void pdfHoldsEveryRowOnItsPage() {
        ZELVANO_REQUIRE_TOOL(OutsideTools::pdftotext(), "pdftotext (poppler-utils)");
        const QString path = m_dir.filePath("elenco.pdf");
        int progressCalls = 0;
        // The progress callback runs once per page, three times in all.
        ReportExport::writePdf(m_report, path, [&](int, int) { ++progressCalls; });
        QCOMPARE(progressCalls, 3);
        QString error;
        const QString text = OutsideTools::pdfText(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // pdftotext ends each page with a form feed, so splitting on it gives one string per page.
        const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 3);
        QVERIFY(pages[0].contains("Elenco iscritti"));
        QVERIFY(pages[0].contains("COGNOME001 NOME001"));
        // addMembers gives member n a birth date n days after its base date, so member 1 shows the
        // day after it.
        QVERIFY(pages[0].contains("02/01/1970"));
        QVERIFY(pages[2].contains("COGNOME120 NOME120"));
        QVERIFY(pages[2].contains("Pagina 3 di 3"));
        // The last member must appear only on the last page, so rows stay on the page they were
        // laid out on.
        QVERIFY(!pages[1].contains("COGNOME120"));
    }

    // The painter lays texts out itself (and clips only those that leave their box): they
    // fall where QPainter::drawText puts them in their box, which is how the layout measures.
    void textsAreDrawnWhereDrawTextPutsThem_data() {
        // The rows cover every horizontal and vertical alignment, justified text, text too long
        // for its box, and single-line text, each compared against a reference painted by
        // drawText.
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("text");
        const QString lines = "Prima riga\nSeconda riga, molto più lunga, che va a capo nella "
                              "casella più volte: Modena, Carpi, Sassuolo, Pavullo nel Frignano, "
                              "Castelfranco Emilia, Vignola, Fiorano Modenese, Formigine.";
        // Three copies of the text overflow the 30 mm high box, so the rows using it test clipping
        // and the vertical placement of text that does not fit.
        const QString cut = lines.repeated(3);
        QTest::newRow("left, top") << "" << lines;
        QTest::newRow("center, middle") << "align='center' valign='center'" << lines;
        QTest::newRow("right, bottom") << "align='right' valign='bottom'" << lines;
        QTest::newRow("justify") << "align='justify'" << lines;
        QTest::newRow("too long, middle") << "valign='center'" << cut;
        QTest::newRow("too long, bottom") << "valign='bottom'" << cut;
        QTest::newRow("one line, right") << "align='right' wordWrap='false'" << lines;
        QTest::newRow("one line, center") << "align='center' wordWrap='false'"
                                          << "Carpi\n(MO)";
    }

    void textsAreDrawnWhereDrawTextPutsThem() {
        QFETCH(QString, attributes);
        QFETCH(QString, text);
        ReportFixture f;
        // A custom 80×50 mm page with no margins, so a box's millimetres map straight onto image
        // pixels. The box at 5 mm starts near pixel 59 at 300 dpi.
        const RenderedReport r = f.run(ReportFixture::report(
            QString("<band type='reportTitle' height='40'><text x='5' y='5' width='60' "
                    "height='30' %1>%2</text></band>")
                .arg(attributes, text.toHtmlEscaped())
                .toUtf8()
                .constData(),
            "paper='Custom' width='80' height='50' marginLeft='0' marginTop='0' marginRight='0' "
            "marginBottom='0'"));
        // 300 / 25.4 ≈ 11.81 pixels per millimetre, giving a page image of 944 × 590 pixels.
        const double pixelsPerMm = 300 / 25.4;
        QImage painted(int(80 * pixelsPerMm), int(50 * pixelsPerMm), QImage::Format_RGB32);
        // 300 / 0.0254 ≈ 11811 dots per metre, so the image reports 300 dpi. The reference font
        // size below depends on this value.
        painted.setDotsPerMeterX(int(300 / 0.0254));
        painted.setDotsPerMeterY(int(300 / 0.0254));
        painted.fill(Qt::white);
        // Copied before any painting, so both images start white at the same size and resolution.
        QImage expected = painted;
        {
            QPainter painter(&painted);
            PagePainter(r, painter, pixelsPerMm).paint(0);
        }
        {
            const Primitive& item = r.pages[0].items[0];
            QPainter painter(&expected);
            QFont font = ReportFonts::font(*item.source);
            // Scales the template's font size by the paint scale over the image's dpi, here 300
            // over 300. This gives the reference the same glyph size PagePainter uses at
            // pixelsPerMm.
            font.setPointSizeF(item.source->fontSize * pixelsPerMm * 25.4 / expected.logicalDpiY());
            painter.setFont(font);
            const QRectF box(item.rect.topLeft() * pixelsPerMm, item.rect.size() * pixelsPerMm);
            // Clipping the reference to its box matches the painter, which clips texts that leave
            // their box.
            painter.setClipRect(box);
            painter.drawText(box, ReportFonts::textFlags(*item.source), item.text);
        }
        const QRect ink = inkOf(painted);
        const QRect wanted = inkOf(expected);
        // An empty reference would make the comparison below pass on nothing.
        QVERIFY(!wanted.isEmpty());
        // Glyphs may sit a fraction of a pixel apart; lines and alignment may not.
        QVERIFY2(std::abs(ink.left() - wanted.left()) <= 1 &&
                     std::abs(ink.top() - wanted.top()) <= 1 &&
                     std::abs(ink.right() - wanted.right()) <= 1 &&
                     std::abs(ink.bottom() - wanted.bottom()) <= 1,
                 qPrintable(QString("drawn in %1,%2 %3x%4, drawText draws in %5,%6 %7x%8")
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(wanted.x())
                                .arg(wanted.y())
                                .arg(wanted.width())
                                .arg(wanted.height())));
    }

    void xlsxPlacesTextsInCellsByPosition() {
        const QString path = m_dir.filePath("elenco.xlsx");
        // writeXlsx returns notes on anything it had to change; the members list needs none.
        QVERIFY(ReportExport::writeXlsx(m_report, path, {}).isEmpty());
        const QMap<QString, SheetCell> cells = sheetCells(path);
        // Columns follow the texts' left edges: line number (10 mm), name (20), heading (30),
        // birth date (80).
        QCOMPARE(cells.value("C1").text, QStringLiteral("Elenco iscritti"));
        QCOMPARE(cells.value("B2").text, QStringLiteral("COGNOME001 NOME001"));
        int names = 0;
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            if (it.value().text.startsWith("COGNOME")) {
                ++names;
                QVERIFY2(it.key().startsWith('B'), qPrintable(it.key()));
            }
        }
        // All 120 names appear, each in column B.
        QCOMPARE(names, 120);
        const QByteArray sheet = zipEntry(path, "xl/worksheets/sheet1.xml");
        // Three pages, so two page breaks.
        QCOMPARE(sheet.count("<brk "), 2); // a page break where pages 2 and 3 start
        // The page-header picture is embedded in the workbook as a PNG.
        QVERIFY(!zipEntry(path, "xl/media/image1.png").isEmpty());
    }

    void xlsxCellsAreNumbersAndDatesInTheReportsFormat_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("number");
        QTest::addColumn<QString>("value");
        // Each row gives the text's expression, its format attribute, whether the cell must hold a
        // number, the value as stored, and the number-format code its style must carry.
        QTest::addColumn<QString>("code");
        // Member 1: ID 1, born 2 January 1970, CAP "00123", surname "=1+1".
        QTest::newRow("a whole number") << "[ISC.\"ID\"]"
                                        << "" << true << "1"
                                        << "General";
        // A date is stored as a spreadsheet day count, a number, with a day/month/year code when
        // no mask is given.
        QTest::newRow("a date") << "[ISC.\"NDATA\"]"
                                << "" << true << "25570"
                                << "dd/mm/yyyy";
        QTest::newRow("a date with a mask") << "[ISC.\"NDATA\"]"
                                            << "date:dddd d MMMM yyyy" << true << "25570"
                                            << "[$-410]dddd d mmmm yyyy";
        // With one member the sum is 1. The mask's € prefix becomes a quoted literal, and its
        // dot-grouped, comma-decimal pattern becomes "#,##0.00".
        QTest::newRow("a total with a mask") << "[SUM(ISC.\"ID\")]"
                                             << "number:€ #.##0,00" << true << "1"
                                             << "[$-410]\"€ \"#,##0.00";
        // Without a mask an average still gets a two-decimal code, while whole numbers get
        // General.
        QTest::newRow("an average") << "[AVG(ISC.\"ID\")]"
                                    << "" << true << "1"
                                    << "[$-410]#,##0.00";
        QTest::newRow("the line number") << "[Line]"
                                         << "" << true << "1"
                                         << "General";
        // Only whole values convert to numbers. "00123" stays text so its zeros survive, "=1+1"
        // stays text so it is never a formula, and a count followed by words stays text.
        QTest::newRow("digits of a text field stay text") << "[ISC.\"CAP\"]"
                                                          << "" << false << "00123"
                                                          << "General";
        QTest::newRow("a formula stays text") << "[ISC.\"COGN\"]"
                                              << "" << false << "=1+1"
                                              << "General";
        QTest::newRow("a number among words stays text") << "[COUNT(ISC)] iscritti"
                                                         << "" << false << "1 iscritti"
                                                         << "General";
    }

    void xlsxCellsAreNumbersAndDatesInTheReportsFormat() {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(bool, number);
        QFETCH(QString, value);
        QFETCH(QString, code);
        ReportFixture f;
        // One member row supplies every value the rows read.
        f.conn.execute("INSERT INTO ISC (ID, COGN, CAP, NDATA) VALUES (1, '=1+1', '00123', "
                       "'1970-01-02')");
        f.isc.open("SELECT * FROM ISC");
        // An empty format adds no attribute at all.
        const QByteArray mask = format.isEmpty() ? "" : "format='" + format.toUtf8() + "'";
        const RenderedReport r = f.run(ReportFixture::report(
            ("<band type='masterData' dataset='ISC' height='5'><text x='0' y='0' width='60' "
             "height='5' " +
             mask + ">" + text.toUtf8() + "</text></band>")
                .constData()));
        const QString path = m_dir.filePath("tipi.xlsx");
        ReportExport::writeXlsx(r, path, {});
        // The only text of the only data row lands in A1.
        const SheetCell cell = sheetCells(path).value("A1");
        QCOMPARE(cell.number, number);
        QCOMPARE(cell.text, value);
        QCOMPARE(cell.format, code);
    }

    void xlsxCutsATextTooLongForACellAndSaysWhere() {
        ReportFixture f;
        // 22 characters repeated 1500 times is 33000, more than the 32767 a cell can hold.
        const QString recipients = QString("indirizzo@esempio.it; ").repeated(1500);
        f.conn.execute("INSERT INTO MSG (ID, DATA, OGG, MSG, EMAIL) VALUES (1, '2026-03-14', "
                       "'Avviso', 'testo', ?)",
                       {recipients});
        f.msg.open("SELECT * FROM MSG");
        const RenderedReport r = f.run(ReportFixture::report(
            "<band type='masterData' dataset='MSG' height='5'>"
            "<text x='0' y='0' width='30' height='5'>[MSG.\"OGG\"]</text>"
            "<text x='30' y='0' width='160' height='5' wordWrap='false'>[MSG.\"EMAIL\"]</text>"
            "</band>"));
        const QString path = m_dir.filePath("lungo.xlsx");
        const ReportExport::Notes notes = ReportExport::writeXlsx(r, path, {});
        // The note names the cell by position: the addresses start at x 30, so they fall in the
        // second column, B.
        QCOMPARE(notes, QStringList{"Il testo della cella B1 supera i 32767 caratteri che una "
                                    "cella può contenere ed è stato troncato."});
        const QMap<QString, SheetCell> cells = sheetCells(path);
        QCOMPARE(cells.value("A1").text, QStringLiteral("Avviso"));
        // The cell keeps the first 32767 characters.
        QCOMPARE(cells.value("B1").text, recipients.left(32767));
    }

    void docxHasTablesParagraphsAndPageBreaks() {
        const QString path = m_dir.filePath("elenco.docx");
        ReportExport::writeDocx(m_report, path, {});
        const QByteArray document = zipEntry(path, "word/document.xml");
        QVERIFY(!document.isEmpty());
        QXmlStreamReader xml(document);
        QStringList texts;
        int tables = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("t"))
                texts << xml.readElementText();
            else if (xml.name() == QLatin1String("tbl"))
                ++tables;
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // One table per page, holding that page's rows.
        QCOMPARE(tables, 3); // the rows of each page
        QCOMPARE(texts.filter(QRegularExpression("^COGNOME\\d+ NOME\\d+$")).size(), 120);
        QVERIFY(texts.contains("Pagina 2 di 3"));
        // Three pages, so two page breaks.
        QCOMPARE(document.count("w:type=\"page\""), 2);
        QVERIFY(document.contains("<w:pgSz w:w=\"11906\" w:h=\"16838\"/>")); // A4
        QVERIFY(!zipEntry(path, "word/media/image0.png").isEmpty());
        QVERIFY(
            zipEntry(path, "[Content_Types].xml").contains("wordprocessingml.document.main+xml"));
    }

    void csvAsPagesIsOneLinePerBandInWindows1252() {
        const QString path = m_dir.filePath("elenco.csv");
        // In the page form, each printed line becomes one CSV record.
        QVERIFY(ReportExport::writeCsv(membersAndPages(), ReportExport::Format::CsvPages, path, {})
                    .isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Fields holding ";" or quotes are quoted, with inner quotes doubled. The missing RCOM
        // gives an empty last field, and the accented letter of the town is written as its single
        // Windows-1252 byte.
        QCOMPARE(file.readAll(), QByteArray("Elenco\r\n"
                                            "Cognome;Comune\r\n"
                                            "ROSSI;MARIO;FORL\xCC\r\n"
                                            "\"D'ANGELO; & C\";ANNA;MODENA\r\n"
                                            "\"VERDI \"\"IL GRANDE\"\"\";LUCA;\r\n"
                                            "Pagina 1 di 1\r\n"));
    }

    void csvOfDataHasAHeaderAndTheRowsOnly() {
        const QString path = m_dir.filePath("dati.csv");
        // Unlike the page form, the data form has no page-header or footer lines, only one header
        // record and the data rows.
        QVERIFY(ReportExport::write(membersAndPages(), ReportExport::Format::Csv, path).isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Captions from the column header where there is one, field names elsewhere.
        QCOMPARE(file.readAll(), QByteArray("Cognome;NOME;Comune\r\n"
                                            "ROSSI;MARIO;FORL\xCC\r\n"
                                            "\"D'ANGELO; & C\";ANNA;MODENA\r\n"
                                            "\"VERDI \"\"IL GRANDE\"\"\";LUCA;\r\n"));
    }

    // The master's fields are repeated before each of its detail rows. A master without details
    // still gets one record with empty detail cells ("Vuoto;;"). The static texts placed above the
    // detail fields' columns at x 10 and 70 name those columns, TIT has no such text, and the
    // summary is not written.
    void csvOfDataPutsTheMasterBeforeEachDetail() {
        ReportFixture f;
        f.conn.execute("INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND) VALUES (1, 'Gita', "
                       "'Dove?', '2026-01-01', '2026-02-01')");
        f.conn.execute("INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND) VALUES (2, 'Vuoto', "
                       "'?', '2026-01-01', '2026-02-01')");
        f.conn.execute("INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, VOTI, NUM) VALUES (10, 1, "
                       "'Mare', 30, 1)");
        f.conn.execute("INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, VOTI, NUM) VALUES (11, 1, "
                       "'Monti', 10, 2)");
        f.poll.open("SELECT * FROM POLL ORDER BY ID");
        f.pollris.open("SELECT * FROM POLLRIS ORDER BY NUM");
        const RenderedReport r = f.run(ReportFixture::report(
            "<band type='masterData' dataset='POLL' height='10'>"
            "<text x='0' y='0' width='100' height='5'>[POLL.\"TIT\"]</text>"
            "<text x='10' y='5' width='60' height='5'>Risposta</text>"
            "<text x='70' y='5' width='30' height='5'>Voti</text></band>"
            "<band type='detailData' dataset='POLLRIS' masterField='ID' detailField='ID_POLL' "
            "height='5'><text x='10' y='0' width='60' height='5'>[POLLRIS.\"RIS\"]</text>"
            "<text x='70' y='0' width='30' height='5'>[POLLRIS.\"VOTI\"]</text></band>"
            "<band type='reportSummary' height='5'><text x='0' y='0' width='100' height='5'>"
            "[SUM(POLLRIS.\"VOTI\")] voti</text></band>"));
        QCOMPARE(ReportExport::csvBytes(r, ReportExport::Format::Csv),
                 QByteArray("TIT;Risposta;Voti\r\nGita;Mare;30\r\nGita;Monti;10\r\nVuoto;;\r\n"));
    }

    void csvNamesTheLinesThatLostCharacters_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("lines");
        QTest::newRow("data") << int(ReportExport::Format::Csv) << "2, 4";
        QTest::newRow("pages") << int(ReportExport::Format::CsvPages) << "1, 3";
    }

    void csvNamesTheLinesThatLostCharacters() {
        QFETCH(int, format);
        QFETCH(QString, lines);
        ReportFixture f;
        // The database holds Windows-1252 only: names from elsewhere come through a
        // calculated field (as a template's own texts could bring such characters too).
        f.isc.addCalculatedField("ALTROVE", QMetaType::fromType<QString>(),
                                 [](const Dataset& ds, RowId row) {
                                     const char* const names[] = {"ŐRY", "ROSSI", "ŁUKASZ"};
                                     const int id = ds.rowValue(row, ds.fieldIndex("ID")).toInt();
                                     return QVariant(QString::fromUtf8(names[id - 1]));
                                 });
        for (int id = 1; id <= 3; ++id)
            f.conn.execute("INSERT INTO ISC (ID) VALUES (?)", {id});
        f.isc.open("SELECT * FROM ISC ORDER BY ID");
        const RenderedReport r = f.run(
            ReportFixture::report("<band type='masterData' dataset='ISC' height='5'><text x='0' "
                                  "y='0' width='60' height='5'>[ISC.\"ALTROVE\"]</text></band>"));
        ReportExport::Notes notes;
        const QByteArray bytes = ReportExport::csvBytes(r, ReportExport::Format(format), &notes);
        // Letters outside Windows-1252 are written as "?" while the rest of each name is kept.
        QVERIFY(bytes.contains("?RY\r\nROSSI\r\n?UKASZ\r\n"));
        QCOMPARE(notes, QStringList{"Alcuni caratteri non esistono nella codifica Windows-1252 "
                                    "del file CSV e sono stati scritti come \"?\": righe " +
                                    lines + "."});
    }

    void aFailedExportLeavesNoFile_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("diskFull");
        // Every format is tried twice: once writing into a missing folder, once with the disk
        // filling up.
        for (const auto format :
             {ReportExport::Format::Pdf, ReportExport::Format::Xlsx, ReportExport::Format::Docx,
              ReportExport::Format::Csv, ReportExport::Format::CsvPages}) {
            const QString name = ReportExport::captionOf(format);
            QTest::addRow("%s, missing folder", qPrintable(name)) << int(format) << false;
            QTest::addRow("%s, full disk", qPrintable(name)) << int(format) << true;
        }
    }

    void aFailedExportLeavesNoFile() {
        QFETCH(int, format);
        QFETCH(bool, diskFull);
        const auto f = ReportExport::Format(format);
        QTemporaryDir dir;
        // The missing subfolder "manca" makes creating the file fail. The full-disk rows write
        // straight into the temporary folder.
        const QString path =
            dir.filePath(diskFull ? "report." : "manca/report.") + ReportExport::suffixOf(f);
        {
            // The disk fills up after 2 kB, early in every file.
            std::optional<FileSizeLimit> limit;
            if (diskFull)
                limit.emplace(2048);
            // Either failure has to surface as a FileError.
            QVERIFY_THROWS_EXCEPTION(FileError, ReportExport::write(m_report, f, path));
        }
        QVERIFY(!QFileInfo::exists(path));
        // Hidden entries are listed too, so a temporary file left beside the target would also
        // fail the check.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    void exportsReadInLibreOfficeAsTheReportPrintsThem_data() {
        QTest::addColumn<int>("format");
        for (const auto format : {ReportExport::Format::Xlsx, ReportExport::Format::Docx,
                                  ReportExport::Format::Csv, ReportExport::Format::CsvPages})
            QTest::newRow(qPrintable(ReportExport::captionOf(format))) << int(format);
    }

    void exportsReadInLibreOfficeAsTheReportPrintsThem() {
        QFETCH(int, format);
        // This test depends on the office suite that the helper locates.
        ZELVANO_REQUIRE_TOOL(OutsideTools::libreOffice(), "LibreOffice");
        const auto f = ReportExport::Format(format);
        const QString path = m_dir.filePath("letto." + ReportExport::suffixOf(f));
        ReportExport::write(m_report, f, path);
        QString error;
        QList<QStringList> read;
        QList<QStringList> expected;
        switch (f) {
        case ReportExport::Format::Xlsx:
            // Numbers and dates shown in the report's formats.
            read = filled(OutsideTools::spreadsheetRows(path, &error));
            expected = linesOf(m_report);
            // The summary line holds the run date the fixture sets and the sum of IDs 1 to 120.
            QVERIFY(expected.contains(QStringList{"sabato 14 marzo 2026", "€ 7.260,00"}));
            break;
        case ReportExport::Format::Docx: {
            // A paragraph a line, and a line for each cell of a table.
            QStringList paragraphs = OutsideTools::documentText(path, &error).split('\n');
            paragraphs.removeAll(QString());
            QStringList texts;
            for (const QStringList& line : linesOf(m_report))
                texts << line;
            // The whole document is compared as one list of texts, so only the order of texts
            // matters, not how they split into paragraphs and table cells.
            read = {paragraphs};
            expected = {texts};
            break;
        }
        case ReportExport::Format::Csv: {
            // The data form is compared with the header and rows that dataRows derives from the
            // report, not with its printed lines.
            read = OutsideTools::semicolonCsvRows(path, &error);
            const DataTable table = dataRows(m_report);
            expected = QList<QStringList>{table.header} + table.rows;
            break;
        }
        default:
            // The page form, read back without blank cells, must match the printed lines.
            read = filled(OutsideTools::semicolonCsvRows(path, &error));
            expected = linesOf(m_report);
            break;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read, expected);
    }

    void theFormatFollowsTheFileEnding() {
        // The ending is found after the last dot and matched regardless of case.
        QCOMPARE(ReportExport::formatOf("/x/Elenco.PDF"), ReportExport::Format::Pdf);
        QCOMPARE(ReportExport::formatOf("a.b.xlsx"), ReportExport::Format::Xlsx);
        QCOMPARE(ReportExport::formatOf("r.docx"), ReportExport::Format::Docx);
        QCOMPARE(ReportExport::formatOf("r.csv"), ReportExport::Format::Csv); // the data rows
        QVERIFY(!ReportExport::formatOf("r.txt"));
        // A name that has no dot has no ending at all.
        QVERIFY(!ReportExport::formatOf("pdf"));
    }

private:
    // Three members in a list with a column header and a page header and footer; their
    // names hold ";", quotes and a letter of Windows-1252.
    static RenderedReport membersAndPages() {
        // Member 3 has no RCOM, which gives the empty last field in both CSV forms.
        ReportFixture f;
        f.conn.execute(
            "INSERT INTO ISC (ID, COGN, NOME, RCOM) VALUES (1, 'ROSSI', 'MARIO', 'FORLÌ')");
        f.conn.execute("INSERT INTO ISC (ID, COGN, NOME, RCOM) VALUES (2, 'D''ANGELO; & C', "
                       "'ANNA', 'MODENA')");
        f.conn.execute(
            "INSERT INTO ISC (ID, COGN, NOME) VALUES (3, 'VERDI \"IL GRANDE\"', 'LUCA')");
        f.isc.open("SELECT * FROM ISC ORDER BY ID");
        // The texts are declared right to left; the file lists them left to right.
        return f.run(ReportFixture::report(
            "<band type='pageHeader' height='6'><text x='0' y='0' width='50' "
            "height='5'>Elenco</text></band>"
            "<band type='columnHeader' height='5'><text x='0' y='0' width='30' height='5'>Cognome"
            "</text><text x='60' y='0' width='30' height='5'>Comune</text></band>"
            "<band type='masterData' dataset='ISC' height='5'>"
            "<text x='60' y='0' width='30' height='5'>[ISC.\"RCOM\"]</text>"
            "<text x='0' y='0' width='30' height='5'>[ISC.\"COGN\"]</text>"
            "<text x='30' y='0' width='30' height='5'>[ISC.\"NOME\"]</text></band>"
            "<band type='pageFooter' height='5'><text x='0' y='0' width='50' height='5'>Pagina "
            "[Page] di [TotalPages]</text></band>"));
    }

    // m_dir holds every export these tests write. m_report is the 120-member report that
    // initTestCase renders.
    QTemporaryDir m_dir;
    RenderedReport m_report;
};

QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"
