#include "AdminShell.h"
#include "WorkbookParts.h"
#include "importexport/ComparisonPanel.h"
#include "importexport/ImportTab.h"
#include "support/OutsideTools.h"
#include "ui_ComparisonPanel.h"
#include "ui_ImportTab.h"

#include <QHeaderView>
#include <QScopeGuard>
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
    // Compared, found, not found, repeated.
    QStringList counters() {
        return {ui().LabelGridResultCount->text(), ui().LabelFound->text(),
                ui().LabelNotFound->text(), ui().LabelRepeated->text()};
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
        QCOMPARE(counters(), (QStringList{"0", "0", "0", "0"}));
    }

    void databaseWithFileWalksTheFilteredList() {
        addMembers(12);
        Dataset& isc = rig->dm->ISC;
        isc.setFilter([](const Dataset& d, RowId row) {
            return d.rowValue(row, d.fieldIndex("COGN")).toString() <= "COGN0010";
        });
        isc.setFiltered(true);
        isc.last();
        loadCodes({"CF0002", " cf0003 ", "CF0011", "CF0002"});
        compare(0);
        QCOMPARE(counters(), (QStringList{"10", "2", "8", "1"}));
        QCOMPARE(shown()->rowCount(), 10 + 1); // the empty last row
        QCOMPARE(shown()->headerData(1, Qt::Horizontal).toString(), "Cognome e nome nel database");
        QCOMPARE(ui().GridResult->columnWidth(1), 250);
        QCOMPARE(ui().GridResult->verticalHeader()->defaultSectionSize(), 18);
        QCOMPARE(shown()->index(2, 3).data().toString(), "cf0003");
        QCOMPARE(shown()->index(1, 5).data().toString(), "FILE");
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
        QCOMPARE(counters(), (QStringList{"25", "3", "22", "0"}));
        QCOMPARE(shown()->rowCount(), 25 + 1);
        QCOMPARE(shown()->index(24, 0).data().toString(), "25");
        QCOMPARE(shown()->index(0, 3).data().toString(), "nome CF0001");
        QCOMPARE(ui().GridResult->columnWidth(3), 250);

        // Only the "NON TROVATO" cells are red.
        const QVariant red = QBrush(Qt::red);
        for (int row = 0; row < shown()->rowCount(); ++row)
            for (int column = 0; column < shown()->columnCount(); ++column) {
                const QModelIndex cell = shown()->index(row, column);
                QCOMPARE(cell.data(Qt::ForegroundRole) == red,
                         cell.data().toString() == "NON TROVATO");
            }

        ui().bTrovati->click();
        QCOMPARE(counters(), (QStringList{"3", "3", "22", "0"}));
        QCOMPARE(shown()->rowCount(), 3 + 1);
        QCOMPARE(shown()->index(2, 2).data().toString(), "CF0003");
        ui().bNonTrovati->click();
        QCOMPARE(counters(), (QStringList{"0", "3", "22", "0"}));
        QCOMPARE(shown()->rowCount(), 1);
    }

    // Each preview has a name of its own; an earlier one goes only when it is old and nothing
    // holds it open, and nothing else in the folder is touched.
    void previewWritesANewWorkbookAndKeepsWhatIsInUse() {
        addMembers(2);
        loadCodes({"CF0002", "00777", "=1+1"});
        compare(1);
        const QString temp = rig->appPath + "ZelvaTempData/";
        const QDateTime longAgo = QDateTime::currentDateTime().addDays(-1);
        const auto place = [&](const QString& name, bool old = true) {
            QFile f(temp + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (old)
                QVERIFY(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
        };
        place("TabellaRisultati_20200101_100000_1.xlsx"); // goes
        place("TabellaRisultati1.xlsx");                  // goes
        place("TabellaRisultati_20200101_110000_1.xlsx"); // open in LibreOffice
        place(".~lock.TabellaRisultati_20200101_110000_1.xlsx#");
        place("TabellaRisultati_20200101_120000_1.xlsx");        // held open by a process
        place("TabellaRisultati_20200101_130000_1.xlsx", false); // just handed over
        place("Tabella_20200101_100000.xlsx");                   // a poll's workbook
        place("vecchio.txt");
        QFile held(temp + "TabellaRisultati_20200101_120000_1.xlsx");
        QVERIFY(held.open(QIODevice::ReadOnly));

        ui().bEsportaTabella->click();
        QCOMPARE(rig->desktop.opened.size(), 1);
        const QString workbook = rig->desktop.opened[0].toLocalFile();
        QVERIFY2(QFileInfo(workbook).fileName().startsWith("TabellaRisultati_"),
                 qPrintable(workbook));
        QVERIFY(workbook.endsWith("_1.xlsx"));
        QStringList kept{QFileInfo(workbook).fileName(),
                         "TabellaRisultati_20200101_110000_1.xlsx",
                         ".~lock.TabellaRisultati_20200101_110000_1.xlsx#",
                         "TabellaRisultati_20200101_120000_1.xlsx",
                         "TabellaRisultati_20200101_130000_1.xlsx",
                         "Tabella_20200101_100000.xlsx",
                         "vecchio.txt"};
        kept.sort();
        QCOMPARE(QDir(temp).entryList(QDir::Files | QDir::Hidden, QDir::Name), kept);

        QCOMPARE(sheetNames(workbook), QStringList{"Tabella risultati1"});
        const QMap<QString, WrittenCell> cells = sheetCells(workbook, 1);
        QCOMPARE(cells["D1"].text, "Cognome e nome in XLS");
        QCOMPARE(cells["B3"].text, "00777");
        QCOMPARE(cells["E3"].text, "NON TROVATO");
        QCOMPARE(cells["B4"].text, "=1+1");
        QVERIFY(!cells["B4"].number);
        QVERIFY(cells.contains("F5")); // the empty last row goes too

        // The next preview does not reuse the name of the one still shown.
        ui().bEsportaTabella->click();
        QCOMPARE(rig->desktop.opened.size(), 2);
        QVERIFY(rig->desktop.opened[1].toLocalFile() != workbook);
        QVERIFY(QFileInfo::exists(workbook));
    }

    // What LibreOffice shows of the preview: every cell as the table has it, the codes with
    // their leading zeros and a formula-like code as text.
    void libreOfficeOpensThePreview() {
        ZELVANO_REQUIRE_TOOL(OutsideTools::libreOffice(), "LibreOffice");
        addMembers(2);
        loadCodes({"CF0002", "00777", "=1+1", "cf0002"});
        compare(1);
        ui().bEsportaTabella->click();
        QString error;
        const QList<QStringList> rows =
            OutsideTools::spreadsheetRows(rig->desktop.opened.value(0).toLocalFile(), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rows.value(0), (QStringList{"N°", "C.F. in XLS", "C.F. nel database",
                                             "Cognome e nome in XLS", "Risultato", "Ripetuto"}));
        QCOMPARE(rows.value(1),
                 (QStringList{"1", "CF0002", "CF0002", "nome CF0002", "TROVATO", "FILE"}));
        QCOMPARE(rows.value(2), (QStringList{"2", "00777", "", "nome 00777", "NON TROVATO", ""}));
        QCOMPARE(rows.value(3), (QStringList{"3", "=1+1", "", "nome =1+1", "NON TROVATO", ""}));
        QCOMPARE(rows.value(4),
                 (QStringList{"4", "cf0002", "CF0002", "nome cf0002", "TROVATO", "FILE"}));
    }

    // The card left a change in the members list, then the server went away: the comparison
    // asks about the connection, "No" twice (storing the change, then going to the first
    // member) ends in the window's handler, and the change is still held.
    void aLostServerAfterACardChangeEndsInTheHandler() {
        ZELVANO_REQUIRE_SERVER(server, firebird, "Firebird");
        rig = std::make_unique<ShellRig>(server);
        rig->addUser("admin", "segreta", "A");
        rig->start();
        rig->login("admin", "segreta");
        panel = rig->window->findChild<ComparisonPanel*>();
        addMembers(2);
        loadCodes({"CF0001", "CF0002"});
        Dataset& isc = rig->dm->ISC;
        isc.edit();
        isc.setValue("NOTE", "scritto sulla scheda");
        QVERIFY(TestServers::firebirdCtl(*server, "kill"));
        const auto restart = qScopeGuard([&] { TestServers::firebirdCtl(*server, "start"); });

        rig->prompter.answerNo();
        rig->prompter.answerNo();
        compare(1);
        QCOMPARE(rig->prompter.count(FakePrompter::Kind::Question), 2);
        QVERIFY(
            rig->prompter.last().text.endsWith("Esegui nuovamente l'interrogazione al database."));
        QCOMPARE(counters(), (QStringList{"0", "0", "0", "0"}));
        QVERIFY(isc.isEditing());
        QCOMPARE(isc.value("NOTE").toString(), "scritto sulla scheda");
        QVERIFY(!QApplication::overrideCursor());
    }

    void aTemporaryFolderThatCannotBeMadeIsNamed() {
        addMembers(1);
        loadCodes({"CF0001", "CF0002"});
        compare(1);
        const QString temp = rig->appPath + "ZelvaTempData";
        QVERIFY(QDir(temp).removeRecursively());
        QFile blocker(temp); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ui().bEsportaTabella->click();
        QCOMPARE(rig->prompter.last().kind, FakePrompter::Kind::Error);
        QCOMPARE(rig->prompter.last().caption, "Zelva: anteprima tabella risultati");
        QCOMPARE(rig->prompter.last().text, "Impossibile creare la cartella \"" + temp + "\".");
        QVERIFY(rig->desktop.opened.isEmpty());
    }
};

QTEST_MAIN(TestComparisonPanel)
#include "tst_comparisonpanel.moc"
