#include "importexport/CsvReader.h"
#include "importexport/FiscalCodeComparison.h"

#include <QTest>

namespace {

// Column 3 holds the codes, column 2 the names; the first line is the header row.
GridTable file(const QStringList& dataRows) {
    return readCsvText(QStringLiteral("1;2;3;4\n") + dataRows.join(u'\n'));
}

QStringList rowTexts(const ComparisonResult& result, int row) {
    QStringList texts;
    for (int c = 0; c < result.columnCount(); ++c)
        texts << result.cell(c, row);
    return texts;
}

} // namespace

class TestComparison : public QObject {
    Q_OBJECT

private slots:
    void databaseWithFileTrimsBothSidesAndKeepsCase() {
        const std::vector<ListedMember> members{{" RSSMRA85T10A562S  ", "ROSSI MARIO"},
                                                {"bnclra70c45f205v", "BIANCHI LARA"},
                                                {"VRDGPP60A01H501X", "NA"}};
        const ComparisonResult r = compareDatabaseWithFile(
            members, file({";;Rossi; RSSMRA85T10A562S", ";;Bianchi;BNCLRA70C45F205V"}), 3);
        QCOMPARE(r.rowCount(), 3 + 2);
        QCOMPARE(rowTexts(r, 0), (QStringList{"N°", "Cognome e nome nel database",
                                              "C.F. nel database", "C.F. in XLS", "Risultato"}));
        QCOMPARE(rowTexts(r, 1), (QStringList{"1", "ROSSI MARIO", " RSSMRA85T10A562S  ",
                                              "RSSMRA85T10A562S", "TROVATO"}));
        QCOMPARE(rowTexts(r, 2),
                 (QStringList{"2", "BIANCHI LARA", "bnclra70c45f205v", "", "NON TROVATO"}));
        QCOMPARE(rowTexts(r, 3), (QStringList{"3", "NA", "VRDGPP60A01H501X", "", "NON TROVATO"}));
        QCOMPARE(rowTexts(r, 4), QStringList(5)); // the empty last row
        QCOMPARE(r.compared, 3);
        QCOMPARE(r.found, 1);
        QCOMPARE(r.notFound, 2);
    }

    void fileWithDatabaseLooksForTheTrimmedCellExactly() {
        const std::vector<ListedMember> members{{"RSSMRA85T10A562S", "ROSSI MARIO"},
                                                {"BNCLRA70C45F205V ", "BIANCHI LARA"}};
        const ComparisonResult r = compareFileWithDatabase(
            members,
            file({";;Cognome e nome;Codice fiscale", ";;Rossi Mario;  RSSMRA85T10A562S ",
                  ";;Bianchi Lara;BNCLRA70C45F205V", ";;Verdi;rssmra85t10a562s"}),
            3);
        QCOMPARE(rowTexts(r, 0), (QStringList{"N°", "C.F. in XLS", "C.F. nel database",
                                              "Cognome e nome in XLS", "Risultato"}));
        // The title row of the sheet is compared like any other row.
        QCOMPARE(rowTexts(r, 1),
                 (QStringList{"1", "Codice fiscale", "", "Cognome e nome", "NON TROVATO"}));
        QCOMPARE(rowTexts(r, 2), (QStringList{"2", "RSSMRA85T10A562S", "RSSMRA85T10A562S",
                                              "Rossi Mario", "TROVATO"}));
        // The stored code is compared as it is: its trailing blank keeps it from matching.
        QCOMPARE(rowTexts(r, 3),
                 (QStringList{"3", "BNCLRA70C45F205V", "", "Bianchi Lara", "NON TROVATO"}));
        QCOMPARE(rowTexts(r, 4),
                 (QStringList{"4", "rssmra85t10a562s", "", "Verdi", "NON TROVATO"}));
        QCOMPARE(r.compared, 4);
        QCOMPARE(r.found, 1);
        QCOMPARE(r.notFound, 3);
    }

    // A column beyond the file's width reads empty cells.
    void aColumnBeyondTheFileMatchesEmptyCodes() {
        const std::vector<ListedMember> members{{"RSSMRA85T10A562S", "ROSSI MARIO"}, {"", "NA"}};
        const GridTable grid = file({"a;b;c;d", "e;f;g;h"});
        const ComparisonResult one = compareDatabaseWithFile(members, grid, 20);
        QCOMPARE(one.found, 1);
        QCOMPARE(one.cell(4, 2), "TROVATO");
        const ComparisonResult two = compareFileWithDatabase(members, grid, 20);
        QCOMPARE(two.found, 2);
        QCOMPARE(two.cell(3, 2), "g");
    }

    void keepingRowsLeavesTheCounters() {
        const std::vector<ListedMember> members{{"A", "X"}, {"B", "Y"}, {"C", "Z"}};
        ComparisonResult r =
            compareFileWithDatabase(members, file({";;;A", ";;;Q", ";;;B", ";;;R", ";;;C"}), 3);
        r.keepOnly(true);
        QCOMPARE(r.rowCount() - 2, 3);
        QCOMPARE(r.cell(0, 2), "3");
        QCOMPARE(r.found, 3);
        QCOMPARE(r.notFound, 2);
        r.keepOnly(false);
        QCOMPARE(r.rowCount() - 2, 0);
        QCOMPARE(r.cell(0, 1), "");
    }
};

QTEST_MAIN(TestComparison)
#include "tst_comparison.moc"
