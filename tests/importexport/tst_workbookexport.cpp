/*
 * Tests the table export to .xlsx workbooks through StringGridToExcelSheet and OpenInExcel, with a
 * fake desktop recording each workbook it is asked to open. StringGridToExcelSheet puts a number
 * before the extension of the given path and in the sheet name, writes every cell as text, spreads
 * columns past 256 over more sheets and rows past 65536 over more workbooks, and opens the files
 * only when asked. OpenInExcel writes one unformatted sheet into a folder, keeps numbers numeric
 * and throws when the desktop refuses to open the file. Each result is checked by reading back the
 * written cells, formats and sheet names, and by LibreOffice when it is present.
 */
#include "WorkbookParts.h"
#include "common/AppError.h"
#include "importexport/WorkbookExport.h"
#include "importexport/XlsxReader.h"
#include "support/FakeDesktop.h"
#include "support/FileSizeLimit.h"
#include "support/OutsideTools.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A table of columns x rows whose cells name their place ("c2r5"), with a header row.
class PlaceTable : public TextTable {
public:
    PlaceTable(int columns, int rows) : m_columns(columns), m_rows(rows) {}
    int columnCount() const override { return m_columns; }
    int rowCount() const override { return m_rows; }
    // Column and row both count from 0, so cell(255, 2) is "c255r2", which the wide-table test
    // expects to find at IV3.
    QString cell(int column, int row) const override {
        return QStringLiteral("c%1r%2").arg(column).arg(row);
    }

private:
    int m_columns;
    int m_rows;
};

// The same table as rows of text cells.
CellRows placeRows(int columns, int rows) {
    // Row 0 holds the header texts such as "c0r0", in the same place-naming scheme as PlaceTable.
    const PlaceTable table(columns, rows);
    CellRows cells;
    for (int row = 0; row < rows; ++row) {
        QVariantList line;
        for (int column = 0; column < columns; ++column)
            line << table.cell(column, row);
        cells << line;
    }
    return cells;
}

// Its openUrl always returns false, which makes OpenInExcel throw AppError.
class RefusingDesktop : public Desktop {
public:
    bool openUrl(const QUrl&) override { return false; }
};

// A result table as the comparison shows it: header, codes with leading zeros and a date.
TextRows smallTable() {
    // The leading zeros in "00123", the two date spellings and the empty code in the last row
    // check that text is never turned into numbers and that an empty cell is still written.
    return TextRows({{"N°", "Codice", "Data", "Nome", "Risultato"},
                     {"1", "00123", "2024-01-05", "Rossi Mario", "TROVATO"},
                     {"2", "", "05/01/2024", "Bianchi, Lara", "NON TROVATO"}});
}

} // namespace

class TestWorkbookExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void refToCell_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("ref");
        // Row comes first and column second; column 27 becomes AA, 52 becomes AZ, 53 becomes BA
        // and 256 becomes IV.
        QTest::newRow("first") << 1 << 1 << "A1";
        QTest::newRow("Z") << 7 << 26 << "Z7";
        QTest::newRow("AA") << 27 << 27 << "AA27";
        QTest::newRow("AZ") << 3 << 52 << "AZ3";
        QTest::newRow("BA") << 3 << 53 << "BA3";
        QTest::newRow("IV") << 65536 << 256 << "IV65536";
    }
    void refToCell() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, ref);
        QCOMPARE(RefToCell(row, column), ref);
    }

    void workbookNumberGoesBeforeTheExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("numbered");
        QTest::newRow("xlsx") << "/t/TabellaRisultati.xlsx" << 1 << "/t/TabellaRisultati1.xlsx";
        QTest::newRow("last dot") << "/t/a.b.xlsx" << 12 << "/t/a.b12.xlsx";
        // A dot that only appears in a folder name is not an extension, so the number is appended
        // to the end of the path: "/t.d/tabella" with 2 gives "/t.d/tabella2".
        QTest::newRow("dot only in the folder") << "/t.d/tabella" << 2 << "/t.d/tabella2";
    }
    void workbookNumberGoesBeforeTheExtension() {
        QFETCH(QString, path);
        QFETCH(int, number);
        QFETCH(QString, numbered);
        QCOMPARE(numberedWorkbookPath(path, number), numbered);
    }

    // Only the numbered path is written and opened, and the sheet name gets the same number.
    void smallTableIsOneSheetOfTextCells() {
        FakeDesktop desktop;
        const QString path = dir.filePath("TabellaRisultati.xlsx");
        QVERIFY(StringGridToExcelSheet(smallTable(), "Tabella risultati", path, true, desktop));
        const QString written = dir.filePath("TabellaRisultati1.xlsx");
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(written)});
        QCOMPARE(sheetNames(written), QStringList{"Tabella risultati1"});

        const QMap<QString, WrittenCell> cells = sheetCells(written, 1);
        // Three rows of five columns give 15 cells, including the empty B3.
        QCOMPARE(cells.size(), 15); // A1:E3, the empty cell included
        QCOMPARE(cells["B2"].text, "00123");
        QCOMPARE(cells["C2"].text, "2024-01-05");
        QCOMPARE(cells["D3"].text, "Bianchi, Lara");
        QCOMPARE(cells["B3"].text, "");
        const QList<int> formats = cellFormats(written);
        for (const WrittenCell& c : cells)
            QCOMPARE(formats.value(c.style), 49); // "@", text

        // What the import tab reads back is what was written.
        const GridTable read = readXlsxFile(written);
        QCOMPARE(read.dataRowCount(), 3);
        // Column is counted from 0 and row from 1, so cell(1, 2) is B2 and cell(4, 3) is E3.
        QCOMPARE(read.cell(1, 2), "00123");
        QCOMPARE(read.cell(4, 3), "NON TROVATO");
        QCOMPARE(read.cell(1, 3), "");
    }

    // 300 columns split at 256: the first sheet holds 256 × 3 cells ending at IV3, and the second
    // holds the remaining 44, from c256r0 at A1 to c299r2 at AR3. Since open is false, nothing is
    // opened.
    void wideTablesSpreadOverSheets() {
        FakeDesktop desktop;
        const QString path = dir.filePath("larga.xlsx");
        QVERIFY(StringGridToExcelSheet(PlaceTable(300, 3), "Foglio", path, false, desktop));
        QVERIFY(desktop.opened.isEmpty());
        const QString written = dir.filePath("larga1.xlsx");
        QCOMPARE(sheetNames(written), (QStringList{"Foglio1", "Foglio2"}));
        const QMap<QString, WrittenCell> first = sheetCells(written, 1);
        QCOMPARE(first.size(), 256 * 3);
        QCOMPARE(first["IV3"].text, "c255r2");
        const QMap<QString, WrittenCell> second = sheetCells(written, 2);
        QCOMPARE(second.size(), 44 * 3);
        QCOMPARE(second["A1"].text, "c256r0");
        QCOMPARE(second["AR3"].text, "c299r2");
    }

    // 65539 rows split at 65536: lunga1 ends with c1r65535 at B65536, and lunga2 holds the last
    // three rows starting at A1. Each workbook is opened, which gives two opens.
    void tallTablesSpreadOverWorkbooks() {
        FakeDesktop desktop;
        const QString path = dir.filePath("lunga.xlsx");
        QVERIFY(StringGridToExcelSheet(PlaceTable(2, 65536 + 3), "Foglio", path, true, desktop));
        QCOMPARE(desktop.opened.size(), 2);
        QCOMPARE(sheetCells(dir.filePath("lunga1.xlsx"), 1)["B65536"].text, "c1r65535");
        const QMap<QString, WrittenCell> second = sheetCells(dir.filePath("lunga2.xlsx"), 1);
        QCOMPARE(second.size(), 2 * 3);
        QCOMPARE(second["A1"].text, "c0r65536");
        QCOMPARE(second["B3"].text, "c1r65538");
    }

    // Saving into the missing folder "manca" fails. The message names the numbered file, the
    // folder is not created and nothing is opened. A sheet name with brackets is refused before
    // any file is written.
    void aWorkbookThatCannotBeSavedIsReportedAndLeavesNoFile() {
        FakeDesktop desktop;
        const QString path = dir.filePath("manca/tabella.xlsx");
        QString failure;
        QVERIFY(!StringGridToExcelSheet(smallTable(), "Tabella", path, true, desktop, &failure));
        QVERIFY2(failure.startsWith("Impossibile salvare la cartella di lavoro"),
                 qPrintable(failure));
        QVERIFY(failure.contains("tabella1.xlsx"));
        QVERIFY(desktop.opened.isEmpty());
        QVERIFY(!QFileInfo::exists(dir.filePath("manca")));

        QVERIFY(!StringGridToExcelSheet(smallTable(), "Nome [non valido]", dir.filePath("x.xlsx"),
                                        false, desktop, &failure));
        QVERIFY(failure.contains("non è valido"));
        QVERIFY(!QFileInfo::exists(dir.filePath("x1.xlsx")));
    }

    // Both exports report a disk that fills up and leave no workbook, not even a cut one.
    void aFullDiskLeavesNoWorkbook() {
        FakeDesktop desktop;
        QTemporaryDir out;
        QString failure;
        bool saved = true;
        {
            // The file-size limit applies only inside this block, so both exports run under it and
            // the checks after the block run without it.
            const FileSizeLimit diskFull(3000);
            saved = StringGridToExcelSheet(PlaceTable(20, 200), "Tabella",
                                           out.filePath("piena.xlsx"), true, desktop, &failure);
            QVERIFY_THROWS_EXCEPTION(FileError,
                                     OpenInExcel(placeRows(20, 200), out.path(), desktop));
        }
        QVERIFY(!saved);
        QVERIFY2(failure.startsWith("Impossibile salvare la cartella di lavoro"),
                 qPrintable(failure));
        // Hidden files are listed as well, so a leftover temporary file also makes this check
        // fail.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(desktop.opened.isEmpty());
    }

    void openInExcelWritesEveryCellWithoutFormat() {
        FakeDesktop desktop;
        const QString folder = dir.filePath("ZelvaTempData");
        // Two calls into the same folder must return different paths, and each is opened in turn.
        const QString first = OpenInExcel(placeRows(300, 4), folder, desktop);
        const QString second = OpenInExcel(placeRows(2, 2), folder, desktop);
        QVERIFY(first != second);
        QCOMPARE(desktop.opened,
                 (QList<QUrl>{QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
        const QMap<QString, WrittenCell> cells = sheetCells(first, 1);
        // KN is column 300, so KN4 holds c299r3 on the single sheet, and style 0 means no format
        // was applied.
        QCOMPARE(cells.size(), 300 * 4); // one sheet, no split
        QCOMPARE(cells["KN4"].text, "c299r3");
        QCOMPARE(cells["KN4"].style, 0);

        RefusingDesktop refusing;
        QVERIFY_THROWS_EXCEPTION(AppError, OpenInExcel(placeRows(2, 2), folder, refusing));
    }

    // Ints, doubles, qlonglong and unsigned values become numeric cells. Strings stay text even
    // when they look like a formula, a sign or a number. A null QVariant, or a row shorter than
    // the others, writes no cell at all.
    void typedCellsKeepTheirKind() {
        FakeDesktop desktop;
        const CellRows rows{{"Votante", "Voti", "%", "Nota"},
                            {"=SOMMA(1;2)", 12, 33.25, "+39 333"},
                            {"-5", qlonglong(7), QVariant(), "@casa"},
                            {"Totale", 19u}};
        const QString path = OpenInExcel(rows, dir.filePath("Tipi"), desktop);
        QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        const QMap<QString, WrittenCell> cells = sheetCells(path, 1);
        const QStringList numbers{"B2", "C2", "B3", "B4"};
        for (auto c = cells.begin(); c != cells.end(); ++c)
            QVERIFY2(c->number == numbers.contains(c.key()), qPrintable(c.key()));
        QCOMPARE(cells["B2"].text, "12");
        QCOMPARE(cells["C2"].text.toDouble(), 33.25);
        QCOMPARE(cells["B4"].text, "19");
        QCOMPARE(cells["A2"].text, "=SOMMA(1;2)");
        QCOMPARE(cells["D3"].text, "@casa");
        QVERIFY(!cells.contains("C3")); // the null value
        QVERIFY(!cells.contains("C4") && !cells.contains("D4"));

        // What follows compares against LibreOffice's own reading, so it needs that program.
        ZELVANO_REQUIRE_TOOL(OutsideTools::libreOffice(), "LibreOffice");
        QString error;
        const QList<QStringList> read = OutsideTools::spreadsheetRows(path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList second = read.value(1);
        second[2].replace(u',', u'.'); // the decimal sign of LibreOffice's locale
        QCOMPARE(second, (QStringList{"=SOMMA(1;2)", "12", "33.25", "+39 333"}));
        QCOMPARE(read.value(2), (QStringList{"-5", "7", "", "@casa"}));
    }

    // The spreadsheet program opens what we write.
    void libreOfficeOpensTheWorkbook() {
        // Needs LibreOffice, which must read the header and the first data row back unchanged,
        // leading zeros and date text included.
        ZELVANO_REQUIRE_TOOL(OutsideTools::libreOffice(), "LibreOffice");
        FakeDesktop desktop;
        QVERIFY(StringGridToExcelSheet(smallTable(), "Tabella risultati",
                                       dir.filePath("Anteprima.xlsx"), false, desktop));
        QString error;
        const QList<QStringList> rows =
            OutsideTools::spreadsheetRows(dir.filePath("Anteprima1.xlsx"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rows.value(1),
                 (QStringList{"1", "00123", "2024-01-05", "Rossi Mario", "TROVATO"}));
    }
};

QTEST_MAIN(TestWorkbookExport)
#include "tst_workbookexport.moc"
