/*
 * Drives the import tab inside a full main window that a fresh rig builds for each test, with an
 * administrator already logged in. Files go in through the prompter's queued answers and the
 * select-file button, and the checks then read the grid, the count labels and the ISC table. A
 * menu action behind bGestioneGrid is chosen by queuing its item text, then yes or no for the
 * confirmation that follows. Every queued answer must be used before cleanup destroys the rig.
 */
#include "../app/ShellRig.h"
#include "NationalFixture.h"
#include "importexport/ImportFile.h"
#include "importexport/ImportTab.h"
#include "ui_ImportTab.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QTest>

// The import tab in the real main window, logged in as an administrator.
class TestImportTab : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellRig> rig;
    // Found in init; null before it runs.
    ImportTab* tab = nullptr;

    Ui::ImportTab& ui() { return tab->ui(); }
    // Writes bytes under the rig's directory and returns the full path; the QFile closes when it
    // goes out of scope, so the bytes are on disk before load makes the tab read them.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = rig->dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // The path is queued before the click so that the file prompt the button raises takes it as
    // its answer.
    void load(const QString& path) {
        rig->prompter.answerText(path);
        ui().bSelezionaFile->click();
    }
    int members() {
        // Reads the first cell of the single row COUNT(*) returns, straight from the database and
        // not from the dataset.
        return int(rig->dm->Conn.select("SELECT COUNT(*) FROM ISC").rows.front().front().toInt());
    }

private slots:
    // A new rig per test keeps users, files and table rows from leaking between tests; the user is
    // added before start and logged in after it.
    void init() {
        rig = std::make_unique<ShellRig>();
        rig->addUser("admin", "segreta", "A");
        rig->start();
        rig->login("admin", "segreta");
        tab = rig->window->findChild<ImportTab*>();
        QVERIFY(tab);
    }
    void cleanup() {
        // Fails the test if a queued answer was never asked for, which means an expected prompt
        // did not appear.
        QVERIFY(!rig->prompter.hasPendingAnswers());
        rig.reset();
    }

    void loadsCountsAndClearsTheGridForAnUnknownEnding() {
        QVERIFY(!ui().bGestioneGrid->isEnabled());
        // A header line plus two data lines separated by ';' gives a row count of 2; the header
        // line supplies the column titles.
        load(writeFile("tre.csv", "t1;t2\na;b\nc;d\n"));
        QCOMPARE(ui().LabelRowCount->text(), "2");
        // "..." is what the memo count shows while nothing has been imported.
        QCOMPARE(ui().LabelMemoCount->text(), "...");
        QVERIFY(ui().bGestioneGrid->isEnabled());
        QCOMPARE(ui().Grid->model()->headerData(1, Qt::Horizontal).toString(), "t2");

        // An upper-case extension is accepted, and loading replaces the previous grid rather than
        // adding to it.
        load(writeFile("altro.CSV", "x;y\n1;2\n3;4\n5;6\n"));
        QCOMPARE(tab->grid()->dataRowCount(), 3);
        // cell takes the column first and then the row, and row 0 is the header, so this is the
        // first value of the first data line.
        QCOMPARE(tab->grid()->cell(0, 1), "1");
        QCOMPARE(ui().LabelRowCount->text(), "3");

        // Nothing of the file before may stay to be imported by mistake.
        load(writeFile("altro.ods", "x;y\n1;2\n"));
        // An .ods ending is refused with the error text built by unsupportedFileMessage for the
        // full path.
        QCOMPARE(rig->prompter.last().kind, FakePrompter::Kind::Error);
        QCOMPARE(rig->prompter.last().text, unsupportedFileMessage(rig->dir.filePath("altro.ods")));
        QCOMPARE(tab->grid()->dataRowCount(), 0);
        QCOMPARE(ui().LabelRowCount->text(), "0");
        QCOMPARE(ui().LabelCurRow->text(), "0");
        QCOMPARE(ui().LabelMemoCount->text(), "...");
        // With no data rows the button answers with the select-file message and opens no menu, so
        // no answer is queued for it.
        ui().bGestioneGrid->click();
        QCOMPARE(rig->prompter.last().text, "Seleziona il file XLS o CSV da cui importare i dati.");
    }

    void aFailedReadIsReportedAndEmptiesTheGrid() {
        load(writeFile("tre.csv", "t1;t2\na;b\nc;d\n"));
        // The bytes are not a valid xlsx archive, so reading fails after a good CSV was loaded.
        load(writeFile("rotto.xlsx", "non è un archivio"));
        QCOMPARE(rig->prompter.last().kind, FakePrompter::Kind::Error);
        QVERIFY(rig->prompter.last().text.contains("rotto.xlsx"));
        QCOMPARE(tab->grid()->columnCount(), 1); // a numbered header, one column fewer
        // After the failure the header row holds a column number, and the single data cell is
        // empty.
        QCOMPARE(tab->grid()->cell(0, 0), "1");
        QCOMPARE(tab->grid()->cell(0, 1), "");
        QCOMPARE(ui().LabelRowCount->text(), "2");
        // The grid is shown again and the wait cursor is removed even though the read failed.
        QVERIFY(!ui().Grid->isHidden());
        QVERIFY(!QApplication::overrideCursor());
    }

    void theMenuNeedsTwoDataRows() {
        // One data row enables the button, but the menu still refuses to open and shows the
        // select-file message with the data-check caption.
        load(writeFile("uno.csv", "t1;t2\na;b\n"));
        QVERIFY(ui().bGestioneGrid->isEnabled());
        ui().bGestioneGrid->click();
        QCOMPARE(rig->prompter.last().text, "Seleziona il file XLS o CSV da cui importare i dati.");
        QCOMPARE(rig->prompter.last().caption, "Zelva: verifica dati");
    }

    void headerClickSortsAscending() {
        load(writeFile("nomi.csv", "nome;n\nb;1\nA;2\nc;3\n"));
        // Clicking header section 0 sorts the data rows by the first column; "A" landing before
        // "b" shows that the order ignores case, and the header stays at row 0.
        emit ui().Grid->horizontalHeader()->sectionClicked(0);
        QCOMPARE(tab->grid()->cell(0, 1), "A");
        QCOMPARE(tab->grid()->cell(0, 3), "c");
        QCOMPARE(tab->grid()->cell(0, 0), "nome");
    }

    void importAsksWithTheCountsAndListsTheNewMembers() {
        const int before = members();
        // The row with only field 1 filled holds no member data; it is listed in the memo as "-
        // riga 1" after the names of the members who were inserted.
        load(writeFile(
            "nazionale.csv",
            (QStringList{"1;2;3", nationalRow({{1, "CODICE FISCALE"}}),
                         nationalRow({{1, "RSSMRA85T10A562S"}, {2, "Rossi"}, {3, "Mario"}}),
                         nationalRow({{1, "BNCLRA70C45F205V"}, {2, "Bianchi"}, {3, "Lara"}})})
                .join('\n')
                .toUtf8()));
        rig->prompter.answerText("IMPORTA iscritti dal database nazionale");
        // Answering No to the confirmation leaves the table unchanged.
        rig->prompter.answerNo();
        ui().bGestioneGrid->click();
        QCOMPARE(members(), before);

        rig->prompter.answerText("IMPORTA iscritti dal database nazionale");
        rig->prompter.answerYes();
        ui().bGestioneGrid->click();
        // The confirmation is still the last prompt, so a successful run raises no further
        // message.
        const FakePrompter::Call question = rig->prompter.last();
        QCOMPARE(question.caption, "Zelva: richiesta di conferma");
        QVERIFY(question.text.startsWith("Procedere con l'importazione dei nuovi iscritti?"));
        QVERIFY(question.text.contains("Nuovi iscritti da inserire: 2;"));
        QCOMPARE(members(), before + 2);
        QCOMPARE(ui().PanelAggiornamento->title(), "Iscritti inseriti");
        QCOMPARE(ui().LabelMemoCount->text(), "2");
        // Each inserted member shows as surname, space, name, one per line, followed by the rows
        // that need correcting.
        QVERIFY(ui().MemoAggiorna->toPlainText().startsWith("Rossi Mario\nBianchi Lara\n- riga 1"));
        QVERIFY(rig->dm->ISC.locate({"CF"}, {"BNCLRA70C45F205V"}));
    }

    void rowsThatCannotBeStoredAreListedBeforeTheQuestion() {
        const int before = members();
        load(writeFile(
            "nazionale.csv",
            (QStringList{"1;2;3", nationalRow({{1, "RSSMRA85T10A562S"}, {2, "Rossi"}}),
                         nationalRow({{1, "BNCLRA70C45F205V"}, {2, "Bianchi"}, {15, "Roma"}}),
                         nationalRow({{1, "VRDGPP80A01H501U"}, {2, "Verdi"}, {4, "10-12-1985"}})})
                .join('\n')
                .toUtf8()));
        rig->prompter.answerText("IMPORTA iscritti dal database nazionale");
        rig->prompter.answerNo();
        ui().bGestioneGrid->click();
        const QString question = rig->prompter.last().text;
        QVERIFY2(question.contains("Nuovi iscritti da inserire: 2;") &&
                     question.contains("non può registrare (saltate): 1;") &&
                     question.contains("valori non riconosciuti (il campo resta vuoto): 1."),
                 qPrintable(question));
        // Before the answer, the panel lists only the problem rows; grid row N is file line N+1
        // because the file's first line is the header.
        QCOMPARE(ui().PanelAggiornamento->title(), "Righe da correggere");
        const QStringList listed = ui().MemoAggiorna->toPlainText().split('\n');
        QCOMPARE(listed.size(), 2);
        QVERIFY(
            listed[0].startsWith("- riga 2 (riga 3 del file), Provincia di residenza: \"Roma\""));
        QVERIFY(listed[1].startsWith("- riga 3 (riga 4 del file), Data di nascita:"));
        QCOMPARE(members(), before);

        rig->prompter.answerText("IMPORTA iscritti dal database nazionale");
        rig->prompter.answerYes();
        ui().bGestioneGrid->click();
        QCOMPARE(members(), before + 2);
        QCOMPARE(ui().LabelMemoCount->text(), "2");
        // After Yes, the inserted names come first, each with a trailing space because NOME is
        // empty, and then the same problem lines as before.
        QCOMPARE(ui().MemoAggiorna->toPlainText(),
                 (QStringList{"Rossi ", "Verdi "} + listed).join('\n'));
    }

    void theStopButtonEndsTheRunKeepingWhatWasWritten() {
        const int before = members();
        QStringList rows{"1;2;3"};
        // Field 1 is unique for each i thanks to the 4-digit padding, and field 2 is i+1, so the
        // memo line for written row k reads "k ".
        for (int i = 0; i < 3000; ++i)
            rows << nationalRow({{1, QStringLiteral("RSSMR%1T10A562").arg(i, 4, 10, QChar(u'0'))},
                                 {2, QString::number(i + 1)}});
        load(writeFile("lungo.csv", rows.join('\n').toUtf8()));
        int clickedAt = 0;
        int repaints = 0;
        // On the third progress change the slot clicks the stop button once; clickedAt keeps the
        // progress value at that moment, which later must equal the number of rows written.
        connect(ui().ProgressImportazione, &QProgressBar::valueChanged, this, [&](int done) {
            if (clickedAt || ++repaints < 3) // after a few rows
                return;
            QVERIFY(!ui().bInterrompi->isHidden());
            clickedAt = done;
            QTest::mouseClick(ui().bInterrompi, Qt::LeftButton); // as the operator clicks it
        });
        rig->prompter.answerText("IMPORTA iscritti dal database nazionale");
        rig->prompter.answerYes();
        ui().bGestioneGrid->click();
        QVERIFY(clickedAt > 0 && clickedAt < 3000);
        QCOMPARE(members(), before + clickedAt);
        QCOMPARE(ui().LabelMemoCount->text(), QString::number(clickedAt));
        QCOMPARE(ui().LabelCurRow->text(), QString::number(clickedAt));
        const QStringList listed = ui().MemoAggiorna->toPlainText().split('\n');
        // One memo line per written row, plus the final interruption line.
        QCOMPARE(listed.size(), clickedAt + 1);
        QCOMPARE(listed[clickedAt - 1], QString::number(clickedAt) + " ");
        QVERIFY(listed.last().startsWith("Procedura interrotta dall'operatore"));
        QVERIFY(ui().bInterrompi->isHidden());
    }

    void aRefusedRowLeavesTheCounterOnIt() {
        Connection& conn = rig->dm->Conn;
        // A unique constraint on NUM makes the database refuse the second row, because it repeats
        // the first row's field 8 "A1".
        conn.execute("ALTER TABLE ISC ADD CONSTRAINT UQ_ISC_NUM UNIQUE (NUM)");
        const int before = members();
        load(writeFile(
            "nazionale.csv",
            (QStringList{"1;2;3", nationalRow({{1, "RSSMRA85T10A562S"}, {2, "Rossi"}, {8, "A1"}}),
                         nationalRow({{1, "BNCLRA70C45F205V"}, {2, "Bianchi"}, {8, "A1"}}),
                         nationalRow({{1, "VRDGPP80A01H501U"}, {2, "Verdi"}})})
                .join('\n')
                .toUtf8()));
        rig->prompter.answerText("IMPORTA iscritti dal database nazionale");
        rig->prompter.answerYes();
        ui().bGestioneGrid->click();
        QCOMPARE(rig->prompter.last().kind, FakePrompter::Kind::Error);
        QVERIFY2(rig->prompter.last().text.contains("riga 2 (riga 3 del file), N° iscrizione"),
                 qPrintable(rig->prompter.last().text));
        // The run stops at the refused row: the current-row label stays on 2, one member is
        // written, and the third row is never inserted.
        QCOMPARE(ui().LabelCurRow->text(), "2");
        QCOMPARE(ui().LabelMemoCount->text(), "1");
        QCOMPARE(members(), before + 1);
    }

    void updateWalksTheListedMembers() {
        Connection& conn = rig->dm->Conn;
        // The member is inserted through SQL, and openBase reloads the dataset so the update can
        // find it by CF.
        conn.execute("INSERT INTO ISC (ID, CF, COGN) VALUES (9001, 'RSSMRA85T10A562S', 'ROSSI')");
        rig->dm->openBase(rig->dm->ISC);
        load(writeFile("nazionale.csv",
                       (QStringList{"1;2;3", nationalRow({{1, "RSSMRA85T10A562S"}, {2, "Rossini"}}),
                                    nationalRow({{1, "ALTRO"}})})
                           .join('\n')
                           .toUtf8()));
        rig->prompter.answerText("AGGIORNA iscritti dal database nazionale");
        rig->prompter.answerYes();
        ui().bGestioneGrid->click();
        QVERIFY(rig->prompter.last().text.contains("Iscritti da aggiornare: 1;"));
        QCOMPARE(ui().LabelMemoCount->text(), "1");
        // Updated members are listed with a leading "* ", and the stored surname is upper-cased.
        QCOMPARE(ui().MemoAggiorna->toPlainText(), "* Rossini ");
        QVERIFY(rig->dm->ISC.locate({"ID"}, {9001}));
        QCOMPARE(rig->dm->ISC.text("COGN"), "ROSSINI");
    }

    void logoutResetsTheTab() {
        load(writeFile("tre.csv", "t1;t2\na;b\nc;d\n"));
        ui().MemoAggiorna->setPlainText("x");
        // Logging out through the main window's close-connection button must empty the memo and
        // the counts and disable the menu button.
        rig->ui().bCloseConn->click();
        QVERIFY(!ui().bGestioneGrid->isEnabled());
        QCOMPARE(ui().MemoAggiorna->toPlainText(), "");
        QCOMPARE(ui().LabelRowCount->text(), "0");
        QCOMPARE(ui().LabelMemoCount->text(), "...");
    }
};

// QTEST_MAIN creates the application and runs the private slots, with init and cleanup around each
// test; the moc include is needed because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestImportTab)
#include "tst_importtab.moc"
