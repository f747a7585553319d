/*
 * Checks the two fiscal-code comparisons. compareDatabaseWithFile walks the member list and looks
 * each code up in one column of a sheet, while compareFileWithDatabase walks the sheet's rows and
 * looks each one up in the list. Both return a ComparisonResult read through cell(column, row):
 * row 0 holds titles, each compared item gets a numbered row with its outcome and repeat mark, and
 * compared, found, notFound and repeated count them. keepOnly narrows the rows without touching
 * those counters.
 */
#include "importexport/CsvReader.h"
#include "importexport/FiscalCodeComparison.h"

#include <QTest>

namespace {

// Column 3 holds the codes, column 2 the names; the first line is the header row.
GridTable file(const QStringList& dataRows) {
    // Result rows are read from grid row 1, so this header line is never compared; a row such as
    // ";;Rossi Mario;X" puts the name at index 2 and the code at index 3.
    return readCsvText(QStringLiteral("1;2;3;4\n") + dataRows.join(u'\n'));
}

// cell takes the column first and the row second, so this walks across one result row.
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
    // The same rule both ways: blanks at both ends and letter case do not count, and an
    // empty code matches nothing.
    void codesMatchTrimmedAndWithoutRegardToCase_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("found");
        QTest::newRow("same") << "RSSMRA85T10A562S"
                              << "RSSMRA85T10A562S" << true;
        QTest::newRow("blanks stored") << " RSSMRA85T10A562S  "
                                       << "RSSMRA85T10A562S" << true;
        QTest::newRow("blanks in file") << "RSSMRA85T10A562S"
                                        << "  RSSMRA85T10A562S " << true;
        QTest::newRow("lower case in file") << "RSSMRA85T10A562S"
                                            << "rssmra85t10a562s" << true;
        QTest::newRow("lower case stored") << "rssmra85T10a562s "
                                           << "RSSMRA85T10A562S" << true;
        QTest::newRow("other code") << "RSSMRA85T10A562S"
                                    << "RSSMRA85T10A562X" << false;
        QTest::newRow("both empty") << ""
                                    << "" << false;
        QTest::newRow("blank and empty") << "   "
                                         << "" << false;
        QTest::newRow("empty and blank") << ""
                                         << "  " << false;
    }
    void codesMatchTrimmedAndWithoutRegardToCase() {
        QFETCH(QString, stored);
        QFETCH(QString, cell);
        QFETCH(bool, found);
        const std::vector<ListedMember> members{{stored, "ROSSI MARIO"}};
        const GridTable grid = file({";;Rossi Mario;" + cell});
        const QString outcome = found ? "TROVATO" : "NON TROVATO";

        const ComparisonResult one = compareDatabaseWithFile(members, grid, 3);
        // Seen from the list, the stored code is shown as given, blanks and case kept, and the
        // matched sheet code trimmed, or nothing when not found; the bool sets found or notFound
        // to 1.
        QCOMPARE(rowTexts(one, 1), (QStringList{"1", "ROSSI MARIO", stored,
                                                found ? cell.trimmed() : "", outcome, ""}));
        QCOMPARE((QList<int>{one.compared, one.found, one.notFound}),
                 (QList<int>{1, found, !found}));

        const ComparisonResult two = compareFileWithDatabase(members, grid, 3);
        // Seen from the sheet, both codes are shown trimmed, and the name column shows the sheet's
        // name as written, not the member's.
        QCOMPARE(rowTexts(two, 1), (QStringList{"1", cell.trimmed(), found ? stored.trimmed() : "",
                                                "Rossi Mario", outcome, ""}));
        QCOMPARE((QList<int>{two.compared, two.found, two.notFound}),
                 (QList<int>{1, found, !found}));
    }

    void databaseWithFileListsEveryMemberOnce() {
        const std::vector<ListedMember> members{
            {"RSSMRA85T10A562S", "ROSSI MARIO"}, {"BNCLRA70C45F205V", "BIANCHI LARA"}, {"", "NA"}};
        const ComparisonResult r = compareDatabaseWithFile(
            members, file({";;Bianchi; bnclra70c45f205v", ";;Vuota;", ";;Verdi;VRDGPP60A01H501X"}),
            3);
        QCOMPARE(r.rowCount(), 3 + 2);
        QCOMPARE(rowTexts(r, 0),
                 (QStringList{"N°", "Cognome e nome nel database", "C.F. nel database",
                              "C.F. in XLS", "Risultato", "Ripetuto"}));
        QCOMPARE(rowTexts(r, 1),
                 (QStringList{"1", "ROSSI MARIO", "RSSMRA85T10A562S", "", "NON TROVATO", ""}));
        // The match ignores the leading blank and the case of the sheet's code, which is shown
        // trimmed but still in lower case.
        QCOMPARE(rowTexts(r, 2), (QStringList{"2", "BIANCHI LARA", "BNCLRA70C45F205V",
                                              "bnclra70c45f205v", "TROVATO", ""}));
        // A member without a code is not found at the file's blank row.
        QCOMPARE(rowTexts(r, 3), (QStringList{"3", "NA", "", "", "NON TROVATO", ""}));
        QCOMPARE(rowTexts(r, 4), QStringList(6)); // the empty last row
        // Only Bianchi is found: Rossi is absent from the sheet and the empty code of NA matches
        // nothing, so 1 is found and 2 are not.
        QCOMPARE((QList<int>{r.compared, r.found, r.notFound, r.repeated}),
                 (QList<int>{3, 1, 2, 0}));
    }

    void fileWithDatabaseComparesEveryRow() {
        const std::vector<ListedMember> members{{"RSSMRA85T10A562S", "ROSSI MARIO"}, {"", "NA"}};
        const ComparisonResult r = compareFileWithDatabase(
            members,
            file({";;Cognome e nome;Codice fiscale", ";;Rossi Mario;  RSSMRA85T10A562S ", ";;;"}),
            3);
        QCOMPARE(rowTexts(r, 0), (QStringList{"N°", "C.F. in XLS", "C.F. nel database",
                                              "Cognome e nome in XLS", "Risultato", "Ripetuto"}));
        // The title row of the sheet is compared like any other row.
        QCOMPARE(rowTexts(r, 1),
                 (QStringList{"1", "Codice fiscale", "", "Cognome e nome", "NON TROVATO", ""}));
        QCOMPARE(rowTexts(r, 2), (QStringList{"2", "RSSMRA85T10A562S", "RSSMRA85T10A562S",
                                              "Rossi Mario", "TROVATO", ""}));
        // A blank row of the sheet does not find the member without a code.
        QCOMPARE(rowTexts(r, 3), (QStringList{"3", "", "", "", "NON TROVATO", ""}));
        // The title row counts as compared and not found, so three rows give 1 found and 2 not
        // found.
        QCOMPARE((QList<int>{r.compared, r.found, r.notFound, r.repeated}),
                 (QList<int>{3, 1, 2, 0}));
    }

    // A column beyond the file's width reads empty cells, which find nothing.
    void aColumnBeyondTheFileFindsNothing() {
        const std::vector<ListedMember> members{{"RSSMRA85T10A562S", "ROSSI MARIO"}, {"", "NA"}};
        const GridTable grid = file({"a;b;c;d", "e;f;g;h"});
        const ComparisonResult one = compareDatabaseWithFile(members, grid, 20);
        QCOMPARE((QList<int>{one.compared, one.found, one.notFound}), (QList<int>{2, 0, 2}));
        const ComparisonResult two = compareFileWithDatabase(members, grid, 20);
        QCOMPARE((QList<int>{two.compared, two.found, two.notFound}), (QList<int>{2, 0, 2}));
        // The name still comes from the sheet's third field: grid row 2 is "e;f;g;h", so it reads
        // "g" even with the code column at 20.
        QCOMPARE(two.cell(3, 2), "g");
    }

    // A code twice in the list, twice in the file (once in other case), or both.
    void repeatedCodesAreMarkedAndCounted() {
        const std::vector<ListedMember> members{
            {"AAA", "UNO"},    {"BBB", "DUE"}, {" aaa", "TRE"}, {"CCC", "QUATTRO"},
            {"DDD", "CINQUE"}, {"", "SEI"},    {"", "SETTE"}};
        const GridTable grid = file({";;x;BBB", ";;y;bbb ", ";;z;AAA", ";;w;DDD", ";;v;EEE",
                                     ";;u;EEE", ";;t;aaa", ";;s;", ";;r;"});

        const ComparisonResult one = compareDatabaseWithFile(members, grid, 3);
        QStringList marks;
        for (int row = 1; row <= one.compared; ++row)
            marks << one.cell(kRepeatedColumn, row);
        // AAA and " aaa" repeat in the list and AAA and aaa in the sheet, so UNO and TRE get both
        // marks; BBB is once in the list but twice in the sheet; two members sharing an empty code
        // are not marked.
        QCOMPARE(marks,
                 (QStringList{"DATABASE E FILE", "FILE", "DATABASE E FILE", "", "", "", ""}));
        // Found are UNO, DUE, TRE and CINQUE; not found are QUATTRO and the two empty codes; the
        // three marked members are counted as repeated.
        QCOMPARE((QList<int>{one.compared, one.found, one.notFound, one.repeated}),
                 (QList<int>{7, 4, 3, 3}));
        // UNO's sheet code comes from the first matching row, AAA at row 3, not aaa at row 7.
        QCOMPARE(one.cell(3, 1), "AAA"); // the first matching row

        const ComparisonResult two = compareFileWithDatabase(members, grid, 3);
        marks.clear();
        for (int row = 1; row <= two.compared; ++row)
            marks << two.cell(kRepeatedColumn, row);
        // Both EEE rows get FILE although the list lacks EEE, so a repeat is marked even when
        // nothing is found; the two blank rows get no mark.
        QCOMPARE(marks, (QStringList{"FILE", "FILE", "DATABASE E FILE", "", "FILE", "FILE",
                                     "DATABASE E FILE", "", ""}));
        QCOMPARE((QList<int>{two.compared, two.found, two.notFound, two.repeated}),
                 (QList<int>{9, 5, 4, 6}));
        // Sheet row 7 (aaa) shows the first matching member's code trimmed, AAA of UNO, not " aaa"
        // of TRE.
        QCOMPARE(two.cell(2, 7), "AAA"); // the first matching member

        // Only the list repeats it.
        const ComparisonResult listOnly =
            compareFileWithDatabase({{"FFF", "A"}, {"fff ", "B"}}, file({";;a;FFF"}), 3);
        // FFF and "fff " are one code twice in the list but once in the sheet, which gives the
        // DATABASE mark alone.
        QCOMPARE(listOnly.cell(kRepeatedColumn, 1), "DATABASE");
        QCOMPARE(listOnly.repeated, 1);
    }

    void keepingRowsLeavesTheCounters() {
        const std::vector<ListedMember> members{{"A", "X"}, {"B", "Y"}, {"C", "Z"}};
        ComparisonResult r = compareFileWithDatabase(
            members, file({";;;A", ";;;Q", ";;;B", ";;;R", ";;;C", ";;;C"}), 3);
        // Of the rows A, Q, B, R, C, C, the four found stay, and the second kept row keeps its
        // original number 3 (B).
        r.keepOnly(true);
        // The title row and the empty final row are taken off the row count.
        QCOMPARE(r.rowCount() - 2, 4);
        QCOMPARE(r.cell(0, 2), "3");
        QCOMPARE((QList<int>{r.found, r.notFound, r.repeated}), (QList<int>{4, 2, 2}));
        // Applied to the rows left by the first call, which were all found, this leaves no data
        // row, so row 1 is the empty final row.
        r.keepOnly(false);
        QCOMPARE(r.rowCount() - 2, 0);
        QCOMPARE(r.cell(0, 1), "");
        // The counters still describe the whole comparison: 4 found, 2 not found and the two C
        // rows repeated.
        QCOMPARE((QList<int>{r.found, r.notFound, r.repeated}), (QList<int>{4, 2, 2}));
    }
};

QTEST_MAIN(TestComparison)
#include "tst_comparison.moc"
