// The back-ends: PDF (its text read back with pdftotext), XLSX and DOCX (their parts read
// back with libzip), CSV byte for byte, and a failed export that leaves nothing behind.
#include "ReportFixture.h"
#include "SmallPng.h"
#include "common/AppError.h"
#include "reportengine/ReportExport.h"
#include "support/OutsideTools.h"

#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <zip.h>

namespace {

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
         "[TotalPages]</text></band>")
            .constData());
}

// One part of a zip package; empty when it is not there.
QByteArray zipEntry(const QString& path, const char* name) {
    int error = 0;
    zip_t* zip = zip_open(path.toUtf8().constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_stat(zip, name, 0, &stat) == 0) {
        zip_file_t* file = zip_fopen(zip, name, 0);
        bytes.resize(qsizetype(stat.size));
        zip_fread(file, bytes.data(), stat.size);
        zip_fclose(file);
    }
    zip_close(zip);
    return bytes;
}

// The cells of the first worksheet: reference ("B4") to text.
QMap<QString, QString> sheetCells(const QString& path) {
    QStringList shared;
    QXmlStreamReader strings(zipEntry(path, "xl/sharedStrings.xml"));
    while (!strings.atEnd()) {
        if (strings.readNext() == QXmlStreamReader::StartElement &&
            strings.name() == QLatin1String("t"))
            shared << strings.readElementText();
    }
    QMap<QString, QString> cells;
    QXmlStreamReader sheet(zipEntry(path, "xl/worksheets/sheet1.xml"));
    QString cell;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("c"))
            cell = sheet.attributes().value("r").toString();
        else if (sheet.name() == QLatin1String("v"))
            cells[cell] = shared.value(sheet.readElementText().toInt());
    }
    return cells;
}

} // namespace

class TestReportExport : public QObject {
    Q_OBJECT
private slots:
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
        ReportExport::writePdf(m_report, path, [&](int, int) { ++progressCalls; });
        QCOMPARE(progressCalls, 3);
        QString error;
        const QString text = OutsideTools::pdfText(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), 3);
        QVERIFY(pages[0].contains("Elenco iscritti"));
        QVERIFY(pages[0].contains("COGNOME001 NOME001"));
        QVERIFY(pages[0].contains("02/01/1970"));
        QVERIFY(pages[2].contains("COGNOME120 NOME120"));
        QVERIFY(pages[2].contains("Pagina 3 di 3"));
        QVERIFY(!pages[1].contains("COGNOME120"));
    }

    void xlsxPlacesTextsInCellsByPosition() {
        const QString path = m_dir.filePath("elenco.xlsx");
        ReportExport::writeXlsx(m_report, path, {});
        const QMap<QString, QString> cells = sheetCells(path);
        // Columns follow the texts' left edges: line number (10 mm), name (20), heading (30),
        // birth date (80).
        QCOMPARE(cells.value("C1"), QStringLiteral("Elenco iscritti"));
        QCOMPARE(cells.value("A2"), QStringLiteral("1"));
        QCOMPARE(cells.value("B2"), QStringLiteral("COGNOME001 NOME001"));
        QCOMPARE(cells.value("D2"), QStringLiteral("02/01/1970"));
        int names = 0;
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            if (it.value().startsWith("COGNOME")) {
                ++names;
                QVERIFY2(it.key().startsWith('B'), qPrintable(it.key()));
            }
        }
        QCOMPARE(names, 120);
        const QByteArray sheet = zipEntry(path, "xl/worksheets/sheet1.xml");
        QCOMPARE(sheet.count("<brk "), 2); // a page break where pages 2 and 3 start
        QVERIFY(!zipEntry(path, "xl/media/image1.png").isEmpty());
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
        QCOMPARE(tables, 3); // the rows of each page
        QCOMPARE(texts.filter(QRegularExpression("^COGNOME\\d+ NOME\\d+$")).size(), 120);
        QVERIFY(texts.contains("Pagina 2 di 3"));
        QCOMPARE(document.count("w:type=\"page\""), 2);
        QVERIFY(document.contains("<w:pgSz w:w=\"11906\" w:h=\"16838\"/>")); // A4
        QVERIFY(!zipEntry(path, "word/media/image0.png").isEmpty());
        QVERIFY(
            zipEntry(path, "[Content_Types].xml").contains("wordprocessingml.document.main+xml"));
    }

    void csvIsOneLinePerBandInWindows1252() {
        ReportFixture f;
        f.conn.execute(
            "INSERT INTO ISC (ID, COGN, NOME, RCOM) VALUES (1, 'ROSSI', 'MARIO', 'FORLÌ')");
        f.conn.execute("INSERT INTO ISC (ID, COGN, NOME, RCOM) VALUES (2, 'D''ANGELO; & C', "
                       "'ANNA', 'MODENA')");
        f.conn.execute(
            "INSERT INTO ISC (ID, COGN, NOME) VALUES (3, 'VERDI \"IL GRANDE\"', 'LUCA')");
        f.isc.open("SELECT * FROM ISC ORDER BY ID");
        // The texts are declared right to left; the file lists them left to right.
        const RenderedReport r = f.run(ReportFixture::report(
            "<band type='pageHeader' height='6'><text x='0' y='0' width='50' "
            "height='5'>Elenco</text></band>"
            "<band type='masterData' dataset='ISC' height='5'>"
            "<text x='60' y='0' width='30' height='5'>[ISC.\"RCOM\"]</text>"
            "<text x='0' y='0' width='30' height='5'>[ISC.\"COGN\"]</text>"
            "<text x='30' y='0' width='30' height='5'>[ISC.\"NOME\"]</text></band>"
            "<band type='pageFooter' height='5'><text x='0' y='0' width='50' height='5'>Pagina "
            "[Page] di "
            "[TotalPages]</text></band>"));
        const QString path = m_dir.filePath("elenco.csv");
        ReportExport::writeCsv(r, path, {});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Elenco\r\n"
                                            "ROSSI;MARIO;FORL\xCC\r\n"
                                            "\"D'ANGELO; & C\";ANNA;MODENA\r\n"
                                            "\"VERDI \"\"IL GRANDE\"\"\";LUCA;\r\n"
                                            "Pagina 1 di 1\r\n"));
    }

    void aFailedExportLeavesNoFile_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("pdf") << int(ReportExport::Format::Pdf);
        QTest::newRow("xlsx") << int(ReportExport::Format::Xlsx);
        QTest::newRow("docx") << int(ReportExport::Format::Docx);
        QTest::newRow("csv") << int(ReportExport::Format::Csv);
    }

    void aFailedExportLeavesNoFile() {
        QFETCH(int, format);
        const auto f = ReportExport::Format(format);
        const QString path = m_dir.filePath("manca/report." + ReportExport::suffixOf(f));
        QVERIFY_THROWS_EXCEPTION(FileError, ReportExport::write(m_report, f, path));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("manca")));
    }

    void theFormatFollowsTheFileEnding() {
        QCOMPARE(ReportExport::formatOf("/x/Elenco.PDF"), ReportExport::Format::Pdf);
        QCOMPARE(ReportExport::formatOf("a.b.xlsx"), ReportExport::Format::Xlsx);
        QCOMPARE(ReportExport::formatOf("r.docx"), ReportExport::Format::Docx);
        QCOMPARE(ReportExport::formatOf("r.csv"), ReportExport::Format::Csv);
        QVERIFY(!ReportExport::formatOf("r.txt"));
        QVERIFY(!ReportExport::formatOf("pdf"));
    }

private:
    QTemporaryDir m_dir;
    RenderedReport m_report;
};

QTEST_MAIN(TestReportExport)
#include "tst_reportexport.moc"
