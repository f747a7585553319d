#include "AdminShell.h"
#include "WorkbookParts.h"
#include "importexport/ComparisonPanel.h"
#include "importexport/ImportTab.h"
#include "ui_ComparisonPanel.h"
#include "ui_ImportTab.h"

#include <QHeaderView>
#include <QTest>

// The comparison area of the import tab in the real main window, with members in the
// database and a file loaded in the import grid.
class TestComparisonPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellRig> rig;
    ComparisonPanel* panel = nullptr;

    Ui::ComparisonPanel& ui() { return panel->ui(); }
    // Members CF0001.. with surnames in the same order; the list shows them all.
    void addMembers(int count) {
        for (int i = 1; i <= count; ++i)
            rig->dm->Conn.execute("INSERT INTO ISC (ID, CF, COGN, NOME) VALUES (?, ?, ?, 'N')",
                                  {i, QString("CF%1").arg(i, 4, 10, QChar('0')),
                                   QString("COGN%1").arg(i, 4, 10, QChar('0'))});
        rig->dm->openBase(rig->dm->ISC);
    }
    // A semicolon-separated file whose column 1 holds the given codes and column 2 names.
    void loadCodes(const QStringList& codes) {
        QStringList lines{"titolo;cf;nome"};
        for (const QString& code : codes)
            lines << "x;" + code + ";nome " + code;
        const QString path = rig->dir.filePath("codici.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lines.join('\n').toUtf8());
        f.close();
        rig->prompter.answerText(path);
        rig->window->findChild<ImportTab*>()->ui().bSelezionaFile->click();
    }
    void compare(int item, int column = 1) {
        ui().cbColonna->setCurrentIndex(column);
        ui().cbConfrontaCF->setCurrentIndex(item);
        emit ui().cbConfrontaCF->activated(item);
    }
    QStringList counters() {
        return {ui().LabelGridResultCount->text(), ui().LabelFound->text(),
                ui().LabelNotFound->text()};
    }
    QAbstractItemModel* shown() { return ui().GridResult->model(); }

private slots:
    void init() {
        rig = adminShell();
        panel = rig->window->findChild<ComparisonPanel*>();
        QVERIFY(panel);
    }
    void cleanup() {
        QVERIFY(!rig->prompter.hasPendingAnswers());
        rig.reset();
    }

    void startsOnTheThirdColumnAndRefusesWithoutFileOrColumn() {
        QCOMPARE(ui().cbColonna->count(), 21);
        QCOMPARE(ui().cbColonna->currentText(), "3");
        loadCodes({"CF0001"}); // one data row is not enough
        compare(0);
        QCOMPARE(rig->prompter.last().kind, FakePrompter::Kind::Message);
        QCOMPARE(rig->prompter.last().text, "Apri il file excel con cui confrontare i dati.");

        loadCodes({"CF0001", "CF0002"});
        ui().cbColonna->setCurrentIndex(-1);
        ui().cbConfrontaCF->setCurrentIndex(0);
        emit ui().cbConfrontaCF->activated(0);
        QCOMPARE(rig->prompter.last().text,
                 "Seleziona il numero della colonna contenente il codice fiscale.");
        QCOMPARE(counters(), (QStringList{"0", "0", "0"}));
    }

    void databaseWithFileWalksTheFilteredList() {
        addMembers(12);
        Dataset& isc = rig->dm->ISC;
        isc.setFilter([](const Dataset& d, RowId row) {
            return d.rowValue(row, d.fieldIndex("COGN")).toString() <= "COGN0010";
        });
        isc.setFiltered(true);
        isc.last();
        loadCodes({"CF0002", " CF0003 ", "CF0011"});
        compare(0);
        QCOMPARE(counters(), (QStringList{"10", "2", "8"}));
        QCOMPARE(shown()->rowCount(), 10 + 1); // the empty last row
        QCOMPARE(shown()->headerData(1, Qt::Horizontal).toString(), "Cognome e nome nel database");
        QCOMPARE(ui().GridResult->columnWidth(1), 250);
        QCOMPARE(ui().GridResult->verticalHeader()->defaultSectionSize(), 18);
        QCOMPARE(shown()->index(2, 3).data().toString(), "CF0003");
        QCOMPARE(shown()->index(9, 1).data().toString(), "COGN0010 N");
        QCOMPARE(shown()->index(10, 0).data().toString(), "");
        QCOMPARE(isc.recNo(), 1); // the list ends on its first member
        QVERIFY(isc.isFiltered());
        QVERIFY(!QApplication::overrideCursor());
    }

    void fileWithDatabaseThenKeepOnlyFoundOrMissing() {
        addMembers(3);
        QStringList codes;
        for (int i = 1; i <= 25; ++i)
            codes << QString("CF%1").arg(i, 4, 10, QChar('0'));
        loadCodes(codes);
        compare(1);
        QCOMPARE(counters(), (QStringList{"25", "3", "22"}));
        QCOMPARE(shown()->rowCount(), 25 + 1);
        QCOMPARE(shown()->index(24, 0).data().toString(), "25");
        QCOMPARE(shown()->index(0, 3).data().toString(), "nome CF0001");
        QCOMPARE(ui().GridResult->columnWidth(3), 250);

        // Only the "NON TROVATO" cells are red.
        const QVariant red = QBrush(Qt::red);
        for (int row = 0; row < shown()->rowCount(); ++row)
            for (int column = 0; column < 5; ++column) {
                const QModelIndex cell = shown()->index(row, column);
                QCOMPARE(cell.data(Qt::ForegroundRole) == red,
                         cell.data().toString() == "NON TROVATO");
            }

        ui().bTrovati->click();
        QCOMPARE(counters(), (QStringList{"3", "3", "22"}));
        QCOMPARE(shown()->rowCount(), 3 + 1);
        QCOMPARE(shown()->index(2, 2).data().toString(), "CF0003");
        ui().bNonTrovati->click();
        QCOMPARE(counters(), (QStringList{"0", "3", "22"}));
        QCOMPARE(shown()->rowCount(), 1);
    }

    void previewWritesTheTableIntoTheTemporaryFolderAndOpensIt() {
        addMembers(2);
        loadCodes({"CF0002", "00777"});
        compare(1);
        const QString temp = rig->appPath + "ZelvaTempData/";
        QFile old(temp + "vecchio.txt");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        ui().bEsportaTabella->click();
        const QString workbook = temp + "TabellaRisultati1.xlsx";
        QCOMPARE(rig->desktop.opened, QList<QUrl>{QUrl::fromLocalFile(workbook)});
        QCOMPARE(QDir(temp).entryList(QDir::Files), QStringList{"TabellaRisultati1.xlsx"});
        QCOMPARE(sheetNames(workbook), QStringList{"Tabella risultati1"});
        const QMap<QString, WrittenCell> cells = sheetCells(workbook, 1);
        QCOMPARE(cells["D1"].text, "Cognome e nome in XLS");
        QCOMPARE(cells["B3"].text, "00777");
        QCOMPARE(cells["E3"].text, "NON TROVATO");
        QVERIFY(cells.contains("E4")); // the empty last row goes too
    }
};

QTEST_MAIN(TestComparisonPanel)
#include "tst_comparisonpanel.moc"
