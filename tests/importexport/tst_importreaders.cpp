/*
 * Tests the import readers directly: choosing the file kind from the name, CSV splitting from text
 * and from bytes, the send-report format, xlsx workbooks built with libxlsxwriter or as hand-made
 * zip parts, xls fixtures, and the refusal of broken or oversized workbooks. All tests write into
 * the one temporary folder m_dir, so a later data row overwrites an earlier row's file of the same
 * name. A GridTable keeps its header in row 0, and cell takes the column first and the row second;
 * headerRow and dataRows flatten the table into string lists for comparison. Reads of damaged
 * input are timed and must end within five seconds.
 */
#include "ZipFixture.h"
#include "common/AppError.h"
#include "importexport/CsvReader.h"
#include "importexport/ImportFile.h"
#include "importexport/ImportTextFile.h"
#include "importexport/SendReportReader.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <atomic>
#include <thread>
#include <xlsxwriter.h>

using Rows = QList<QStringList>;
// Registered so that ImportFileKind can be used as a QTest data column.
Q_DECLARE_METATYPE(ImportFileKind)

namespace {

// The fixture folder's path comes from a macro set by the build.
const QString kFixtures = QStringLiteral(ZELVANO_IMPORT_FIXTURES);

// The data rows of a table (row 1 to the last), each as wide as the table.
Rows dataRows(const GridTable& table) {
    Rows rows;
    // Starts at 1 because row 0 is the header; each row is read across the full column count, so
    // shorter source lines show up as empty strings.
    for (int r = 1; r < table.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < table.columnCount(); ++c)
            row << table.cell(c, r);
        rows << row;
    }
    return rows;
}

QStringList headerRow(const GridTable& table) {
    QStringList row;
    for (int c = 0; c < table.columnCount(); ++c)
        row << table.cell(c, 0);
    return row;
}

// A failing QVERIFY returns only from this helper; the test that called it goes on and fails later
// on the missing file.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// The import grid's readers on files the tests write themselves.
class TestImportReaders : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Only the text after the last dot counts, in any case; "axlsx" has no dot, so its kind is
    // None.
    void kindComesFromTheEndingWithoutCase_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<ImportFileKind>("kind");
        QTest::newRow("xls") << "a.xls" << ImportFileKind::Spreadsheet;
        QTest::newRow("xlsx") << "a.xlsx" << ImportFileKind::Spreadsheet;
        QTest::newRow("csv") << "a.csv" << ImportFileKind::Csv;
        QTest::newRow("txt") << "a.txt" << ImportFileKind::SendReport;
        QTest::newRow("upper-case csv") << "NAZIONALE.CSV" << ImportFileKind::Csv;
        QTest::newRow("upper-case xlsx") << "a.XLSX" << ImportFileKind::Spreadsheet;
        QTest::newRow("mixed-case xls") << "a.Xls" << ImportFileKind::Spreadsheet;
        QTest::newRow("xlsx without a dot") << "axlsx" << ImportFileKind::None;
        QTest::newRow("other") << "a.ods" << ImportFileKind::None;
    }
    void kindComesFromTheEndingWithoutCase() {
        QFETCH(QString, name);
        QFETCH(ImportFileKind, kind);
        QCOMPARE(importFileKind(name), kind);
    }

    void csvSplitsAndUnquotes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rows>("rows"); // header row first
        // The widest line has four fields, so the header "h" is padded to four, and the doubled
        // quote in "d""e" reads as d"e.
        QTest::newRow("quoted separator, doubled quote")
            << "h\na;\"b;c\";\"d\"\"e\";f" << Rows{{"h", "", "", ""}, {"a", "b;c", "d\"e", "f"}};
        // Once a quote closes, the text up to the next separator is dropped, so "ab"cd gives ab.
        QTest::newRow("text after a closing quote dropped")
            << "h\n\"ab\"cd;x" << Rows{{"h", ""}, {"ab", "x"}};
        // A quote left open takes the rest of the line, separator included, as one field.
        QTest::newRow("unterminated quote keeps the rest")
            << "h\n\"abc;def" << Rows{{"h"}, {"abc;def"}};
        QTest::newRow("empty line is one empty field")
            << "a;b\n\nc" << Rows{{"a", "b"}, {"", ""}, {"c", ""}};
        // The trailing separator in "b;c;d;" adds a fourth, empty field, and that width applies to
        // every row.
        QTest::newRow("widest line decides, trailing separator counts")
            << "a\nb;c;d;\ne" << Rows{{"a", "", "", ""}, {"b", "c", "d", ""}, {"e", "", "", ""}};
        // Quotes count only at the start of a field; after a blank they are ordinary text, and
        // blanks are never trimmed.
        QTest::newRow("blanks kept, quote after a blank is text")
            << "h\n a ; \"b\" " << Rows{{"h", ""}, {" a ", " \"b\" "}};
        QTest::newRow("CR, LF and CR LF end lines") << "a\r\nb\rc\n" << Rows{{"a"}, {"b"}, {"c"}};
        // Within a closed quoted field, CR LF and LF stay in the cell, and doubled quotes still
        // become single ones.
        QTest::newRow("line ends inside a quoted field stay in it")
            << "h\n\"Via Roma 3\r\nScala B\";x\n\"a\n\"\"b\"\"\";y\nz"
            << Rows{{"h", ""}, {"Via Roma 3\r\nScala B", "x"}, {"a\n\"b\"", "y"}, {"z", ""}};
        // Unlike the case above, the quote never closes anywhere in the text, so the line end
        // still ends the record and "abc" stays alone in its row.
        QTest::newRow("a quote that never closes leaves the lines apart")
            << "h\n\"abc\nd;e" << Rows{{"h", ""}, {"abc", ""}, {"d", "e"}};
        // A quote in the middle of a field is plain text and does not open a field that runs
        // across lines.
        QTest::newRow("a quote inside a field does not join lines")
            << "h\nPollice 12\";x\ny;\"z\"" << Rows{{"h", ""}, {"Pollice 12\";x", ""}, {"y", "z"}};
    }
    void csvSplitsAndUnquotes() {
        QFETCH(QString, text);
        QFETCH(Rows, rows);
        // The same splitting for decoded text and for Windows-1252 bytes split as they are.
        for (const GridTable& table : {readCsvText(text), readCsvBytes(text.toLatin1())})
            QCOMPARE(Rows{headerRow(table)} + dataRows(table), rows);
    }

    void csvThreeLinesGiveTwoDataRows() {
        // A final newline does not add an empty row: three lines make three rows, one of them the
        // header.
        const GridTable table = readCsvText(u"t1;t2\na;b\nc;d\n");
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(table.dataRowCount(), 2);
    }

    // The operator finds a row in the file by its line, also after records of two lines.
    void rowsRememberTheirLineInTheFile() {
        // Line numbers start at 1: header 1, the two-line record at 2, "c;2" at 4, the empty line
        // at 5, the three-line record at 6, and "g;4" at 9. The empty line counts as a data row,
        // which makes five.
        GridTable table = readCsvText(u"h\n\"a\nb\";1\nc;2\n\n\"d\r\ne\r\nf\";3\ng;4");
        QCOMPARE(table.dataRowCount(), 5);
        const std::vector<int> lines{1, 2, 4, 5, 6, 9};
        for (int row = 0; row < table.rowCount(); ++row)
            QCOMPARE(table.sourceLine(row), lines[size_t(row)]);
        table.sortDataRows(1);
        QCOMPARE(table.cell(1, 1), "");
        QCOMPARE(table.sourceLine(1), 5);
        QCOMPARE(table.sourceLine(2), 2);
    }

    void textFilesHonourTheByteOrderMark_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Every row must give the same header: "Perchè" in the first cell and a second cell
        // starting with "€".
        QTest::newRow("Windows-1252") << QByteArray("Perch\xE8;\x80");
        QTest::newRow("Windows-1252 that looks like UTF-8 at first")
            << QByteArray("Perch\xE8;\x80\xC3\xA8");
        QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBFPerch\xC3\xA8;\xE2\x82\xAC");
        QTest::newRow("UTF-8 without a mark") << QByteArray("Perch\xC3\xA8;\xE2\x82\xAC");
        // The length is given because the bytes contain zeros, which would otherwise end the
        // literal early.
        QTest::newRow("UTF-16 LE mark")
            << QByteArray("\xFF\xFEP\0e\0r\0c\0h\0\xE8\0;\0\xAC\x20", 18);
        QTest::newRow("UTF-16 BE mark")
            << QByteArray("\xFE\xFF\0P\0e\0r\0c\0h\0\xE8\0;\x20\xAC", 18);
    }
    void textFilesHonourTheByteOrderMark() {
        QFETCH(QByteArray, bytes);
        writeBytes(path("bom.csv"), bytes);
        const GridTable table = readImportFile(path("bom.csv"), ImportFileKind::Csv);
        QCOMPARE(headerRow(table).first(), "Perchè");
        QVERIFY(headerRow(table).at(1).startsWith("€"));
        // readImportTextFile must decode the same bytes to the same text as the CSV reader.
        QCOMPARE(readImportTextFile(path("bom.csv")).left(6), "Perchè");
    }

    void sendReportCutsAtEveryEqualsSign() {
        // Each line is cut at every '='. The header is fixed, so the file's first line becomes a
        // data row. Missing pieces are filled with "0", "a=b=c=d" keeps only its first three
        // pieces, and "x==y" leaves the middle piece empty.
        const GridTable table =
            readSendReportText(u"Resoconto invio\nROSSI MARIO=rossi@example.it\na=b=c=d\nx==y\n");
        QCOMPARE(headerRow(table), (QStringList{"N° invio", "E-mail", "Iscritto"}));
        QCOMPARE(dataRows(table), (Rows{{"Resoconto invio", "0", "0"},
                                        {"ROSSI MARIO", "rossi@example.it", "0"},
                                        {"a", "b", "c"},
                                        {"x", "", "y"}}));
    }

    void xlsxUsedRangeValuesAndFirstSheet() {
        const QString file = path("book.xlsx");
        lxw_workbook* book = workbook_new(file.toUtf8().constData());
        lxw_worksheet* first = workbook_add_worksheet(book, "Iscritti");
        lxw_worksheet* second = workbook_add_worksheet(book, "Attivo");
        lxw_format* custom = workbook_add_format(book);
        format_set_num_format(custom, "dd/mm/yyyy");
        lxw_format* builtIn = workbook_add_format(book);
        // A built-in format index, which must read as the same date as the custom pattern above.
        format_set_num_format_index(builtIn, 14);
        lxw_format* withTime = workbook_add_format(book);
        format_set_num_format(withTime, "[$-410]d mmmm yyyy hh:mm");
        lxw_format* money = workbook_add_format(book);
        // The currency pattern is not applied; the cell must read as plain 12345.
        format_set_num_format(money, "#,##0.00 \"€\";[Red]-#,##0.00");
        lxw_datetime birth = {1985, 12, 10, 0, 0, 0};
        lxw_datetime stamp = {2023, 3, 1, 8, 30, 0};
        worksheet_write_string(first, 2, 1, "CODICE FISCALE", nullptr); // B3
        worksheet_write_number(first, 2, 2, 2.5, nullptr);
        worksheet_write_number(first, 2, 3, 12345, money);
        worksheet_write_datetime(first, 3, 1, &birth, custom);
        worksheet_write_datetime(first, 3, 2, &birth, builtIn);
        worksheet_write_datetime(first, 3, 3, &stamp, withTime);
        worksheet_write_boolean(first, 4, 1, 1, nullptr);
        worksheet_write_string(first, 4, 2, " due\nrighe ", nullptr);
        // Expected as "0,3", not as the full binary expansion of the sum; decimals use a comma.
        worksheet_write_number(first, 4, 3, 0.1 + 0.2, nullptr);
        worksheet_write_string(second, 0, 0, "foglio attivo", nullptr);
        // The second sheet is made active, but the reader must still take the first one.
        worksheet_activate(second);
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);

        const GridTable table = readImportFile(file, ImportFileKind::Spreadsheet);
        // Spreadsheet headers are column numbers counted from the first used column, and the used
        // range starts at B3, so the empty rows and columns before it are left out.
        QCOMPARE(headerRow(table), (QStringList{"1", "2", "3"}));
        QCOMPARE(dataRows(table), (Rows{{"CODICE FISCALE", "2,5", "12345"},
                                        {"10/12/1985", "10/12/1985", "01/03/2023 08:30:00"},
                                        {"VERO", " due\nrighe ", "0,3"}}));
    }

    void xlsxWithoutDimensionFindsTheRangeFromItsCells() {
        // With no dimension element, the range comes from the cells' r attributes (C2 to D4). The
        // cell without r follows D4 and lands in E4, so the table is three wide; "_x000D_" becomes
        // CR, and rich-text runs are joined.
        writeZip(path("inline.xlsx"),
                 minimalXlsx("<sheetData>"
                             "<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>Riga_x000D_\nuno</t>"
                             "</is></c></row>"
                             "<row r=\"4\"><c r=\"D4\"><v>1.5</v></c><c t=\"inlineStr\"><is><r>"
                             "<t>a</t></r><r><t xml:space=\"preserve\"> b</t></r></is></c></row>"
                             "</sheetData>"));
        const GridTable table = readImportFile(path("inline.xlsx"), ImportFileKind::Spreadsheet);
        QCOMPARE(headerRow(table), (QStringList{"1", "2", "3"}));
        QCOMPARE(dataRows(table),
                 (Rows{{"Riga\r\nuno", "", ""}, {"", "", ""}, {"", "1,5", "a b"}}));
    }

    // The worksheet's text as XML defines it: entities, references, CDATA, comments, line
    // ends, and the same text when the part is read in several pieces.
    void xlsxCellTextFollowsXml_data() {
        QTest::addColumn<QByteArray>("content"); // of <c t="inlineStr"><is> in A1
        QTest::addColumn<QString>("text");
        QTest::newRow("entities and references")
            << QByteArray("<t>&lt;a&gt; &amp; &quot;b&apos; &#233;&#x20AC;&#x1F600;</t>")
            << QString("<a> & \"b' é€😀");
        QTest::newRow("CDATA and comments")
            << QByteArray("<t>a<!-- no --><![CDATA[<&b>]]>c</t>") << "a<&b>c";
        // Raw CR LF and CR are read as LF, as XML requires, but a CR written as a character
        // reference stays.
        QTest::newRow("line ends read as LF, CR by reference kept")
            << QByteArray("<t>a\r\nb\rc&#13;</t>") << "a\nb\nc\r";
        QTest::newRow("phonetic run left out")
            << QByteArray("<r><t>Per</t></r><rPh><t>x</t></rPh><r><t>ché</t></r>") << "Perché";
        // The escaped text is longer than the line, and its CR LF endings must come back as the LF
        // of line.
        const QString line = QString::fromUtf8("è€😀 &<\n").repeated(35000); // below the ratio cap
        QByteArray escaped = line.toUtf8();
        escaped.replace("&", "&amp;").replace("<", "&lt;").replace("\n", "\r\n");
        QTest::newRow("long text over several reads") << "<t>" + escaped + "</t>" << line;
    }
    void xlsxCellTextFollowsXml() {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        writeZip(path("text.xlsx"), minimalXlsx("<sheetData><row><c t=\"inlineStr\"><is>" +
                                                content + "</is></c></row></sheetData>"));
        const GridTable table = readImportFile(path("text.xlsx"), ImportFileKind::Spreadsheet);
        QCOMPARE(table.cell(0, 1), text);
    }

    void refusesHostileWorkbooks_data() {
        QTest::addColumn<ZipEntries>("entries");
        QTest::addColumn<QString>("reason");
        // Expanded, &c; would give only 10 × 8 × 8 = 640 characters, so the refusal must come from
        // the DTD itself, not from the size.
        const QByteArray laughs =
            "<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>";
        ZipEntries entityAttack = minimalXlsx("<sheetData><row><c t=\"inlineStr\"><is><t>&c;</t>"
                                              "</is></c></row></sheetData>");
        // The DOCTYPE goes just before the worksheet's root element, in the last zip entry.
        entityAttack.back().second.insert(entityAttack.back().second.indexOf("<worksheet"), laughs);
        QTest::newRow("entity expansion") << entityAttack << "DTD";
        ZipEntries external = minimalXlsx("<sheetData/>");
        external.back().second.insert(external.back().second.indexOf("<worksheet"),
                                      "<!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>");
        QTest::newRow("external entity") << external << "DTD";
        // 150 nested elements must be refused with a message about nesting.
        QTest::newRow("deep nesting")
            << minimalXlsx(QByteArray("<a>").repeated(150) + QByteArray("</a>").repeated(150))
            << "annidati";
        ZipEntries bomb = minimalXlsx("<sheetData/>");
        // 2 << 20 is 2,097,152 blanks after the root; the message must name a zip bomb instead of
        // the part being read.
        bomb.back().second += QByteArray(2 << 20, ' ');
        QTest::newRow("zip bomb") << bomb << "bomba";
        // One row past the format's last row, 1048576, which the message must name.
        QTest::newRow("row beyond the format's last")
            << minimalXlsx("<sheetData><row r=\"1048577\"><c><v>1</v></c></row></sheetData>")
            << "1048576";
        QTest::newRow("rows out of order")
            << minimalXlsx("<sheetData><row r=\"3\"/><row r=\"2\"/></sheetData>") << "ordine";
        // XFE is the column just after XFD, the format's last.
        QTest::newRow("column beyond XFD")
            << minimalXlsx("<sheetData><row><c r=\"XFE1\"><v>1</v></c></row></sheetData>")
            << "XFE1";
        QTest::newRow("badly formed XML")
            << minimalXlsx("<sheetData><row><c><v>1</c></row></sheetData>") << "XML";
        QTest::newRow("undeclared entity")
            << minimalXlsx("<sheetData><row><c t=\"inlineStr\"><is><t>&x;</t></is></c></row>"
                           "</sheetData>")
            << "entità";
        ZipEntries trailing = minimalXlsx("<sheetData/>");
        trailing.back().second += "x";
        QTest::newRow("text after the root") << trailing << "XML";
        // Dropping the last entry removes the worksheet part.
        ZipEntries noSheet = minimalXlsx("<sheetData/>");
        noSheet.pop_back();
        QTest::newRow("missing worksheet") << noSheet << "manca";
    }
    void refusesHostileWorkbooks() {
        QFETCH(ZipEntries, entries);
        QFETCH(QString, reason);
        writeZip(path("hostile.xlsx"), entries);
        QElapsedTimer timer;
        timer.start();
        try {
            readImportFile(path("hostile.xlsx"), ImportFileKind::Spreadsheet);
            // Reached only if the read throws nothing.
            QFAIL("the file was read");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
        // Each refusal must come within five seconds, whatever the reason.
        QVERIFY(timer.elapsed() < 5000);
    }

    void refusesFilesThatAreNoWorkbook_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("xlsx of text") << "text.xlsx" << QByteArray("not a zip at all");
        QTest::newRow("truncated zip")
            << "cut.xlsx" << QByteArray("PK\x03\x04\x14\0\0\0\x08\0", 10);
        QTest::newRow("xls of text") << "text.xls" << QByteArray("not a workbook");
    }
    void refusesFilesThatAreNoWorkbook() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        writeBytes(path(name), bytes);
        // These must throw FileError, not just any AppError.
        QVERIFY_THROWS_EXCEPTION(FileError,
                                 readImportFile(path(name), ImportFileKind::Spreadsheet));
    }

    void xlsReadsTheFirstSheetFromItsUsedRange() {
        const QString fixture = kFixtures + "/sample.xls";
        const GridTable table = readImportFile(fixture, ImportFileKind::Spreadsheet);
        QCOMPARE(headerRow(table), (QStringList{"1", "2", "3"}));
        QCOMPARE(dataRows(table), (Rows{{"CODICE FISCALE", "Numero", "Data"},
                                        {"RSSMRA85T10A562S", "2,5", "10/12/1985"},
                                        {"Perché", "12345", ""}}));
    }

    // What FreeXL leaves out: formula cells give the results the workbook was saved with, and
    // a number format of zeros keeps a postcode's leading zeros.
    void xlsGivesFormulaResultsAndZeroPaddedNumbers() {
        const GridTable table =
            readImportFile(kFixtures + "/formulas.xls", ImportFileKind::Spreadsheet);
        // Formula cells give the values stored in the file, a zero-padded format keeps "02010", a
        // boolean reads as VERO, and an error value keeps its text.
        QCOMPARE(dataRows(table),
                 (Rows{{"Codice", "CAP", "Nome", "Totale", "Nascita"},
                       {"rssmra85t10a562s", "02010", "NICOLÒ", "4020", "10/12/1985"},
                       {"RSSMRA85T10A562S", "02015", "VERO", "#DIV/0!", "12345"}}));
    }

    void damagedCompoundFilesEndInTime_data() {
        // The index of the allocation-table entry to overwrite, and the sector number written
        // there.
        QTest::addColumn<int>("fatEntry"); // the entry of the allocation table made to loop
        QTest::addColumn<quint32>("value");
        QTest::newRow("directory chain pointing at itself") << 1 << quint32(1);
        QTest::newRow("workbook chain back to its start") << 12 << quint32(2);
        QTest::newRow("sector beyond the file") << 2 << quint32(9999);
    }
    void damagedCompoundFilesEndInTime() {
        QFETCH(int, fatEntry);
        QFETCH(quint32, value);
        QFile fixture(kFixtures + "/formulas.xls");
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QByteArray bytes = fixture.readAll();
        // A little-endian 32-bit value; with entry 1 set to 1, the directory's chain points back
        // at itself.
        qToLittleEndian(value, bytes.data() + 512 + 4 * fatEntry); // the table's first sector
        writeBytes(path("damaged.xls"), bytes);
        QElapsedTimer timer;
        timer.start();
        // Either an error or a table is accepted; only the time is checked.
        try {
            readImportFile(path("damaged.xls"), ImportFileKind::Spreadsheet);
        } catch (const FileError&) {
        }
        QVERIFY(timer.elapsed() < 5000);
    }

    void xlsxKeepsTheZerosOfItsNumberFormat() {
        const QString file = path("zeros.xlsx");
        lxw_workbook* book = workbook_new(file.toUtf8().constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        lxw_format* five = workbook_add_format(book);
        // With "00000", 2010 gives "02010", the longer 123456 keeps all its digits, and 2.5 keeps
        // its decimal as "2,5".
        format_set_num_format(five, "00000");
        lxw_format* whole = workbook_add_format(book);
        format_set_num_format(whole, "0");
        worksheet_write_number(sheet, 0, 0, 2010, five);
        worksheet_write_number(sheet, 0, 1, 123456, five);
        worksheet_write_number(sheet, 0, 2, 2.5, five);
        worksheet_write_number(sheet, 0, 3, 7, whole);
        worksheet_write_number(sheet, 0, 4, 2010, nullptr);
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);
        const GridTable table = readImportFile(file, ImportFileKind::Spreadsheet);
        QCOMPARE(dataRows(table), (Rows{{"02010", "123456", "2,5", "7", "2010"}}));
    }

    // An ".xls" that is really .xlsx (and the other way round) is read by what it holds.
    void theContentChoosesTheReader_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("source"); // "xlsx" written here, or a fixture
        QTest::newRow(".xlsx content named .xls") << "pacchetto.xls"
                                                  << "xlsx";
        QTest::newRow(".xlsx content named .CSV") << "pacchetto.CSV"
                                                  << "xlsx";
        QTest::newRow(".xls content named .xlsx") << "vecchio.xlsx"
                                                  << "/formulas.xls";
    }
    void theContentChoosesTheReader() {
        QFETCH(QString, name);
        QFETCH(QString, source);
        if (source == "xlsx") {
            writeZip(path(name), minimalXlsx("<sheetData><row><c t=\"inlineStr\"><is><t>Codice</t>"
                                             "</is></c></row></sheetData>"));
        } else {
            // QFile::copy does not overwrite an existing file, so an earlier copy is removed
            // first.
            QFile::remove(path(name));
            QVERIFY(QFile::copy(kFixtures + source, path(name)));
        }
        // The kind still comes from the name, for example Csv for "pacchetto.CSV", but the content
        // must decide which reader runs.
        const GridTable table = readImportFile(path(name), importFileKind(path(name)));
        QCOMPARE(table.cell(0, 1), "Codice");
    }

    // A file cut short on a network share while it is read gives its text or an error, and
    // never brings the program down (a mapped file that shrinks faults on the next read).
    void aFileCutShortWhileReadIsNoCrash() {
        const QString file = path("tagliato.csv");
        // 42 bytes × 100,000 = 4,200,000 bytes; the cutter shrinks the file to 1,400,000 and then
        // rewrites it in full.
        const QByteArray content =
            QByteArray("RSSMRA85T10A562S;Rossi;Mario;\"Via Roma 3\"\n").repeated(100000);
        writeBytes(file, content);
        std::atomic<bool> done = false;
        // Loops until done: shrinks the file, waits 1 ms, empties it, and writes it again, so
        // reads keep meeting a file that changes size.
        std::thread cutter([&] {
            while (!done) {
                QFile f(file);
                if (f.open(QIODevice::ReadWrite)) {
                    f.resize(content.size() / 3);
                    f.flush();
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    f.resize(0);
                    f.write(content);
                    f.flush();
                }
            }
        });
        QElapsedTimer timer;
        timer.start();
        int reads = 0;
        // Reads for 1.5 seconds and accepts FileError; the test passes if the process survives and
        // makes at least one read.
        while (timer.elapsed() < 1500) {
            try {
                readImportFile(file, ImportFileKind::Csv);
            } catch (const FileError&) {
            }
            ++reads;
        }
        // The flag stops the cutter's loop; join waits for it before the file and the content are
        // destroyed.
        done = true;
        cutter.join();
        QVERIFY(reads > 0);
    }

    void failedReadLeavesTheGridAsItWas_data() {
        QTest::addColumn<ImportFileKind>("kind");
        QTest::addColumn<QStringList>("header");
        QTest::newRow("spreadsheet") << ImportFileKind::Spreadsheet << QStringList{"1", "2", "3"};
        // After a failed read, the CSV header is four blanks, as wide as the previous table; the
        // other kinds show their own fixed headers.
        QTest::newRow("csv") << ImportFileKind::Csv << QStringList{"", "", "", ""};
        QTest::newRow("send report")
            << ImportFileKind::SendReport << QStringList{"N° invio", "E-mail", "Iscritto"};
    }
    void failedReadLeavesTheGridAsItWas() {
        QFETCH(ImportFileKind, kind);
        QFETCH(QStringList, header);
        const GridTable previous = readCsvText(u"a;b;c;d\n1;2;3;4\n5;6;7;8");
        // The row count of the previous table is kept (three rows), but its cells are emptied.
        const GridTable after = gridAfterFailedRead(previous, kind);
        QCOMPARE(headerRow(after), header);
        QCOMPARE(after.rowCount(), 3);
        QCOMPARE(after.cell(0, 1), QString());
    }

    void sortsDataRowsAscendingStableWithoutCase() {
        // The sort ignores case and is stable: "A"(2) stays before "a"(4), and "b"(1) before
        // "B"(5), as in the file; the header row stays in place.
        GridTable table = readCsvText(u"titolo;n\nb;1\nA;2\nc;3\na;4\nB;5");
        table.sortDataRows(0);
        QCOMPARE(headerRow(table), (QStringList{"titolo", "n"}));
        QCOMPARE(dataRows(table),
                 (Rows{{"A", "2"}, {"a", "4"}, {"b", "1"}, {"B", "5"}, {"c", "3"}}));
        // A second sort on the same column is still ascending; it does not reverse the order.
        table.sortDataRows(0);
        QCOMPARE(table.cell(1, 1), QString("2")); // the same click again changes nothing
    }
};

QTEST_GUILESS_MAIN(TestImportReaders)
#include "tst_importreaders.moc"
