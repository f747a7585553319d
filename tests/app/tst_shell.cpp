/*
 * Tests the main window through ShellRig. Each test builds a fresh rig, adds users directly to the
 * database, starts the window, and acts by setting widgets, clicking buttons and triggering
 * actions. FakePrompter records each dialog and hands out answers queued beforehand; tests compare
 * those records, status panels, tab visibility and dataset states. The helpers at the top turn the
 * work area into a sorted list of text lines, one per named widget and dataset. One test uses them
 * to compare the state after a login with the state after logout and a second login.
 */
#include "ShellRig.h"
#include "app/ConnectionAdmin.h"
#include "backup/BackupWindow.h"
#include "datawidgets/DataGrid.h"
#include "support/FileSizeLimit.h"
#include "widgets/DateField.h"
#include "widgets/DropDownComboBox.h"
#include "widgets/Guard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

using Kind = FakePrompter::Kind;

namespace {

// The part of the work area a widget belongs to: its page of the main window ("Tab3"), or
// the bars above the pages; empty outside the work area.
QString workAreaPart(const QWidget* widget, const Ui::TfMain& ui) {
    // Walks up from the widget and stops at the first ancestor that is a page of PageControl or
    // one of the two bars. A page's grandparent is PageControl because QTabWidget keeps its pages
    // in an inner stack. A widget on a page of PageControlISC inside Tab2 therefore resolves to
    // Tab2.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->parentWidget() && w->parentWidget()->parentWidget() == ui.PageControl)
            return w->objectName();
        if (w == ui.PanelConn || w == ui.PanelSQL)
            return w->objectName();
    }
    return {};
}

// What a widget shows or holds that the operator can change.
QString widgetState(const QWidget* w) {
    // isHidden is used rather than isVisible, so which page is current does not change the lines
    // of widgets on other pages.
    QStringList state{
        QStringLiteral("hidden=%1 enabled=%2").arg(w->isHidden()).arg(w->isEnabled())};
    // A widget matching several of these casts gets one entry for each.
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        state << "text=" + edit->text();
    if (const auto* date = qobject_cast<const DateField*>(w))
        state << "date=" + date->nullableDate().toString(Qt::ISODate);
    if (const auto* box = qobject_cast<const QComboBox*>(w))
        state << QStringLiteral("item=%1 of %2").arg(box->currentIndex()).arg(box->count());
    if (const auto* button = qobject_cast<const QAbstractButton*>(w);
        button && button->isCheckable())
        state << QStringLiteral("checked=%1").arg(button->isChecked());
    if (const auto* label = qobject_cast<const QLabel*>(w))
        state << "text=" + label->text();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(w))
        state << "text=" + text->toPlainText();
    if (const auto* spin = qobject_cast<const QSpinBox*>(w))
        state << QStringLiteral("value=%1").arg(spin->value());
    if (const auto* pages = qobject_cast<const QTabWidget*>(w))
        state << QStringLiteral("page=%1").arg(pages->currentIndex());
    // current is -1 when the view has no current index; the hidden-column list stays empty for
    // views that are not tables.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(w); view && view->model()) {
        QStringList hidden;
        if (const auto* grid = qobject_cast<const QTableView*>(w)) {
            for (int c = 0; c < grid->model()->columnCount(); ++c) {
                if (grid->isColumnHidden(c))
                    hidden << QString::number(c);
            }
        }
        state << QStringLiteral("rows=%1 current=%2 selected=%3 hidden columns=%4")
                     .arg(view->model()->rowCount())
                     .arg(view->currentIndex().row())
                     .arg(view->selectionModel() ? view->selectionModel()->selectedRows().size()
                                                 : 0)
                     .arg(hidden.join(u','));
    }
    return state.join(u' ');
}

// The work area as the operator finds it, one line per named widget (with its part first)
// and per dataset of the data module.
QStringList workAreaState(ShellRig& rig) {
    QStringList lines;
    // Only named widgets inside the work area are listed. Those with the qt_ prefix and the
    // children of tab bars belong to Qt itself and are left out.
    for (const QWidget* w : rig.window->findChildren<QWidget*>()) {
        const QString part = workAreaPart(w, rig.ui());
        const bool qtsOwn =
            w->objectName().startsWith("qt_") || qobject_cast<QTabBar*>(w->parent());
        if (!part.isEmpty() && !w->objectName().isEmpty() && !qtsOwn)
            lines << part + u' ' + w->objectName() + u' ' + widgetState(w);
    }
    DataModule& dm = *rig.dm;
    // Each dataset line starts with the word "dataset", which changedParts reports as a part of
    // its own.
    for (const Dataset* ds : {&dm.ISC, &dm.SCU, &dm.CLA, &dm.UTN, &dm.MSG, &dm.LISTEDES, &dm.POLL,
                              &dm.POLLRIS, &dm.POLLUSER, &dm.POLLLOG, &dm.POLLVOTI, &dm.QUA}) {
        lines << QStringLiteral(
                     "dataset %1 active=%2 sql=%3 filtered=%4 rows=%5 sort=%6 selected=%7")
                     .arg(ds->name())
                     .arg(ds->isActive())
                     .arg(ds->sql())
                     .arg(ds->isFiltered())
                     .arg(ds->recordCount())
                     .arg(ds->sortColumn())
                     .arg(ds->selection().count());
    }
    // Sorting makes the list independent of the order in which findChildren returns widgets.
    lines.sort();
    return lines;
}

QStringList linesMissingFrom(const QStringList& lines, const QStringList& other) {
    QStringList missing;
    // Duplicates are kept. A line that occurs in other at least once is never reported, however
    // often it repeats in lines.
    for (const QString& line : lines) {
        if (!other.contains(line))
            missing << line;
    }
    return missing;
}

// The parts (first words) of the lines that differ.
QStringList changedParts(const QStringList& before, const QStringList& after) {
    QStringList parts;
    // Only lines that are new in after are used; a changed widget or dataset yields a line not
    // present before.
    for (const QString& line : linesMissingFrom(after, before))
        parts << line.section(u' ', 0, 0);
    parts.removeDuplicates();
    parts.sort();
    return parts;
}

template <typename W> W* widget(ShellRig& rig, const char* name) {
    // findChild matches the type as well as the name, so a wrong type also ends the run through
    // qFatal with the name.
    W* w = rig.window->findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("widget %s not found", name);
    return w;
}

void choose(ShellRig& rig, const char* comboBox, int item) {
    auto* box = widget<QComboBox>(rig, comboBox);
    // Emits what opening the list emits, then sets the index and emits activated. setCurrentIndex
    // alone does not send activated, so this lets the handlers run as for an operator's pick.
    if (auto* dropDown = qobject_cast<DropDownComboBox*>(box))
        emit dropDown->aboutToShowPopup();
    box->setCurrentIndex(item);
    emit box->activated(item);
}

} // namespace

// The main window, login and logout, saved credentials and the idle clock, on an embedded
// database.
class TestShell : public QObject {
    Q_OBJECT

private slots:
    // The default locale is set once for all tests, so locale-dependent formatting and collation
    // in the program follow Italy.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void loginAsAdministratorOpensTheWorkArea() {
        ShellRig rig;
        // Users are added before start() so they exist when the login runs.
        rig.addUser("admin", "Segreto1", "A");
        rig.start();
        QVERIFY(rig.ui().PanelLogin->isVisible());
        QVERIFY(!rig.ui().PageControl->isVisible());
        QVERIFY(!rig.ui().cbLocale->isVisible());   // no local copy, no server to copy from
        QVERIFY(!rig.ui().cboxDbTest->isVisible()); // no test database
        rig.login("admin", "Segreto1");
        QVERIFY(!rig.ui().PanelLogin->isVisible());
        QVERIFY(rig.ui().PageControl->isVisible() && rig.ui().PanelConn->isVisible() &&
                rig.ui().PanelSQL->isVisible());
        // Status panel 0 shows the connection and the remote database path; panel 1 shows the
        // logged user's level.
        QCOMPARE(rig.status(0),
                 "Stato della connessione remota: APERTA su " + rig.db.target().path);
        QCOMPARE(rig.status(1), QStringLiteral("A"));
        for (QWidget* tab : {rig.ui().Tab5, rig.ui().Tab6, rig.ui().Tab7, rig.ui().Tab8})
            QVERIFY(rig.tabVisible(tab));
        QVERIFY(rig.ui().ApriEMAILclient1->isEnabled());
        QVERIFY(rig.ui().Scaricaaggiornadatabase1->isEnabled());
        QVERIFY(!rig.ui().Chiudiconnessione1->isEnabled());
        QVERIFY(rig.dm->ISC.isActive() && rig.dm->QUA.isActive() && rig.dm->POLLLOG.isActive());
        QVERIFY(!rig.dm->MSG.isActive() && !rig.dm->POLLVOTI.isActive());
        // A successful login opens no dialog at all.
        QVERIFY(rig.prompter.calls().isEmpty());
    }

    void collaboratorSeesNeitherUsersNorImportNorArchive() {
        ShellRig rig;
        rig.addUser("collab", "pw", "C");
        rig.start();
        rig.login("collab", "pw");
        QCOMPARE(rig.status(1), QStringLiteral("C"));
        // A collaborator keeps Tab6 but not Tab5, Tab7 or Tab8.
        QVERIFY(!rig.tabVisible(rig.ui().Tab5));
        QVERIFY(rig.tabVisible(rig.ui().Tab6));
        QVERIFY(!rig.tabVisible(rig.ui().Tab7));
        QVERIFY(!rig.tabVisible(rig.ui().Tab8));
        QVERIFY(!rig.ui().ApriEMAILclient1->isEnabled());
    }

    // Only "A" grants the administrator's rights, also to the second login of a run; any
    // other level works as a collaborator.
    void profileFollowsTheLevelAfterAnAdministrator_data() {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("administrator");
        QTest::newRow("A") << "A" << true;
        QTest::newRow("C") << "C" << false;
        QTest::newRow("lower-case a") << "a" << false;
        QTest::newRow("unknown X") << "X" << false;
        QTest::newRow("blank") << " " << false;
    }
    // The administrator logs in and out first, so any right that login grants must be taken back
    // for the second user.
    void profileFollowsTheLevelAfterAnAdministrator() {
        QFETCH(QString, level);
        QFETCH(bool, administrator);
        ShellRig rig;
        rig.addUser("admin", "pw", "A");
        rig.addUser("utente", "pw", level);
        rig.start();
        rig.login("admin", "pw");
        rig.ui().bCloseConn->click();
        rig.login("utente", "pw");
        QVERIFY(rig.ui().PageControl->isVisible());
        for (QWidget* tab : {rig.ui().Tab5, rig.ui().Tab7, rig.ui().Tab8})
            QCOMPARE(rig.tabVisible(tab), administrator);
        QCOMPARE(rig.ui().ApriEMAILclient1->isEnabled(), administrator);
        QCOMPARE(rig.ui().Scaricaaggiornadatabase1->isEnabled(), administrator);
        // NavIscAdm is found by name alone; its hidden state follows the profile too.
        QCOMPARE(rig.window->findChild<QWidget*>("NavIscAdm")->isHidden(), !administrator);
    }

    void loginFailingAfterTheConnectionKeepsTheCollaboratorProfile() {
        ShellRig rig;
        rig.addUser("admin", "pw", "A");
        // Value 4 of account 2 holds text that is not hex, so reading the stored mail password
        // fails after the database connection is made.
        rig.settings->writeAccountValue(2, 4, "non esadecimale");
        rig.start();
        rig.login("admin", "pw");
        QCOMPARE(rig.prompter.last().kind, Kind::Error); // the stored mail password
        for (QWidget* tab : {rig.ui().Tab5, rig.ui().Tab7, rig.ui().Tab8})
            QVERIFY(!rig.tabVisible(tab));
        QVERIFY(!rig.ui().ApriEMAILclient1->isEnabled());
    }

    // The second row shows that the password comparison respects case.
    void wrongCredentialsAreRefused_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong") << "altro";
        QTest::newRow("differs only in case") << "segreto1";
    }
    void wrongCredentialsAreRefused() {
        QFETCH(QString, password);
        ShellRig rig;
        rig.addUser("admin", "Segreto1", "A");
        rig.start();
        rig.login("admin", password);
        QCOMPARE(rig.prompter.last().kind, Kind::Warning);
        QCOMPARE(rig.prompter.last().caption, QStringLiteral("Zelva: connessione al database"));
        QCOMPARE(rig.prompter.last().text,
                 QStringLiteral("Impossibile accedere al database: credenziali errate"));
        // A refused login closes the connection, empties both fields and keeps the login box.
        QCOMPARE(rig.status(0), QStringLiteral("Stato della connessione: CHIUSA"));
        QVERIFY(rig.ui().eUSN->text().isEmpty() && rig.ui().ePSW->text().isEmpty());
        QVERIFY(rig.ui().PanelLogin->isVisible());
    }

    void emptyCredentialsWarn() {
        ShellRig rig;
        // No user exists; the warning comes before any connection is made.
        rig.start();
        rig.login("admin", "");
        QVERIFY(
            rig.prompter.asked(Kind::Warning, "Inserisci le tue credenziali in entrambi i campi."));
        QVERIFY(!rig.dm->Conn.isConnected());
    }

    void localCopyGivesTheCollaboratorProfile() {
        ShellRig rig;
        rig.addUser("admin", "pw", "A");
        // A file with this name in GBAK_Data counts as the local copy; its presence makes cbLocale
        // visible at start.
        QVERIFY(QFile::copy(rig.db.target().path, rig.appPath + "GBAK_Data/DBLOCALE_ZELVANO.FDB"));
        rig.start();
        QVERIFY(rig.ui().cbLocale->isVisible());
        rig.ui().cbLocale->click();
        // Choosing the local copy disables the test-database choice.
        QVERIFY(!rig.ui().cboxDbTest->isEnabled());
        rig.login("admin", "pw");
        // Even the administrator account gets level C on the local copy, and the status names the
        // file instead of a full path.
        QCOMPARE(rig.status(1), QStringLiteral("C"));
        QCOMPARE(rig.status(0),
                 QStringLiteral("Stato della connessione locale: APERTA su DBLOCALE_ZELVANO.FDB"));
        QVERIFY(!rig.tabVisible(rig.ui().Tab7));
    }

    void missingLocalCopyAsksAndStops() {
        ShellRig rig;
        // A host name under the reserved .invalid domain: a server is configured, so cbLocale is
        // offered, but the server cannot be reached.
        rig.settings->ini().writeString("INSTALLAZIONE", "ServerDatabase", "db.invalid");
        rig.start();
        QVERIFY(rig.ui().cbLocale->isVisible()); // can be downloaded from the server
        rig.ui().cbLocale->click();
        rig.prompter.answerNo();
        rig.login("admin", "pw");
        QVERIFY(rig.prompter.asked(Kind::Question,
                                   "Il database locale non è ancora stato scaricato, "
                                   "vuoi scaricarlo adesso?"));
        // Answering No ends the login after that single question.
        QCOMPARE(rig.prompter.calls().size(), 1);
        rig.prompter.answerYes();
        bool backupWindowOpened = false; // and closed without a download
        // The zero-delay timer can only fire from an event loop. It therefore finds the backup
        // window while the second login keeps it open, and closes it so the login ends without a
        // download.
        QTimer::singleShot(0, [&] {
            if (BackupWindow* window = BackupWindow::current()) {
                backupWindowOpened = true;
                window->close();
            }
        });
        rig.login("admin", "pw");
        QVERIFY(backupWindowOpened);
        QVERIFY(rig.prompter.asked(Kind::Information, "Il database locale non è stato scaricato."));
    }

    void unreachableServerWarnsWithoutTryingToConnect() {
        ShellRig rig;
        rig.settings->ini().writeString("INSTALLAZIONE", "ServerDatabase", "127.0.0.1");
        // The caption names the internet check rather than the database, so the failure is
        // reported before any connection attempt.
        rig.settings->ini().writeString("INSTALLAZIONE", "PortaDatabase", "1"); // nothing listens
        rig.start();
        rig.login("admin", "pw");
        QCOMPARE(rig.prompter.last().caption,
                 QStringLiteral("Zelva: controllo connessione internet"));
        QCOMPARE(rig.prompter.last().text,
                 QStringLiteral("Impossibile accedere al database remoto: la "
                                "connessione internet non è disponibile."));
    }

    void savedCredentialsAndAutomaticLogin() {
        ShellRig rig;
        // The non-ASCII characters make the scramble round trip visible.
        rig.addUser("admin", "Pàss§1", "A");
        rig.start();
        rig.ui().eUSN->setText("admin");
        rig.ui().bSalvaCredenziali->click();
        // With only the user name filled in, nothing is saved.
        QVERIFY(rig.prompter.asked(Kind::Warning, "Le credenziali sono incomplete."));
        QVERIFY(rig.settings->LoadUsername().isEmpty());
        rig.ui().ePSW->setText("Pàss§1");
        rig.ui().bSalvaCredenziali->click();
        QCOMPARE(rig.prompter.last().caption, QStringLiteral("ZelvaNext: salvataggio credenziali"));
        // The saved password holds no plain text.
        QVERIFY(!rig.settings->LoadPassword().contains("Pàss"));
        rig.ui().bReimposta->click();
        // The saved pair logs in by itself, giving level A.
        rig.ui().bLoginAutomatico->click();
        QCOMPARE(rig.status(1), QStringLiteral("A"));
        rig.ui().bCloseConn->click();
        rig.ui().bCancellaCredenzialSalvate->click();
        QCOMPARE(rig.prompter.last().text, QStringLiteral("Le credenziali sono state cancellate."));
        rig.ui().bLoginAutomatico->click(); // nothing saved: stops at the empty-fields warning
        QCOMPARE(rig.prompter.last().text,
                 QStringLiteral("Inserisci le tue credenziali in entrambi i campi."));
    }

    // A full disk between the two keys must not leave a user name without its password.
    void savedLoginIsWrittenAsOnePair() {
        ShellRig rig;
        rig.start();
        const ScrambleKey key = rig.settings->scrambleKey();
        rig.settings->SaveLogin(EncryptStr("maria", key), EncryptStr("pw", key));
        rig.ui().eUSN->setText("mario");
        rig.ui().ePSW->setText("password");
        {
            // Room for a user name of the same length, none for the longer password.
            const FileSizeLimit diskFull(QFileInfo(rig.settings->ini().path()).size());
            rig.ui().bSalvaCredenziali->click();
        }
        QCOMPARE(rig.prompter.last().kind, Kind::Error);
        QCOMPARE(DecryptStr(rig.settings->LoadUsername(), key), QStringLiteral("maria"));
        QCOMPARE(DecryptStr(rig.settings->LoadPassword(), key), QStringLiteral("pw"));
    }

    void brokenSavedCredentialFailsWithTheConversionError() {
        ShellRig rig;
        rig.start();
        // "ZZ" is not hex, so converting it fails, and the error shown names the hex conversion.
        rig.settings->SaveLogin("ZZ", QString());
        rig.ui().bLoginAutomatico->click();
        QCOMPARE(rig.prompter.last().kind, Kind::Error);
        QVERIFY(rig.prompter.last().text.contains("esadecimale"));
    }

    void logoutEmptiesTempFilesAndTheLoginBox() {
        ShellRig rig;
        rig.addUser("admin", "pw", "A");
        rig.start();
        rig.login("admin", "pw");
        QDir temp(rig.appPath + "ZelvaTempData");
        temp.mkdir("sub");
        // Each file is created empty and closed when f goes out of scope at the end of its
        // iteration.
        for (const char* name : {"a.txt", "b.pdf", "sub/c.txt"}) {
            QFile f(temp.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Text left in the user box must be cleared by logout.
        rig.ui().eUSN->setText("x");
        rig.ui().bCloseConn->click();
        // Only files directly in the temporary folder are removed; the subfolder and its file
        // stay.
        QVERIFY(temp.entryList(QDir::Files).isEmpty());
        QVERIFY(temp.exists("sub/c.txt"));
        QVERIFY(rig.ui().PanelLogin->isVisible());
        QVERIFY(!rig.ui().PageControl->isVisible());
        QVERIFY(rig.ui().eUSN->text().isEmpty());
        QCOMPARE(rig.status(0), QStringLiteral("Stato della connessione: CHIUSA"));
        QVERIFY(!rig.dm->Conn.isConnected());
        QVERIFY(!rig.dm->ISC.isActive());
        QVERIFY(!rig.ui().ApriEMAILclient1->isEnabled());
    }

    // Whatever the last user searched, filtered, chose or opened, the next login finds every
    // tab as a login leaves it.
    void logoutReturnsEveryTabToItsStateAfterLogin() {
        ShellRig rig;
        rig.addUser("admin", "pw", "A");
        {
            // Seeds rows through a separate connection that closes at the end of the block, before
            // the window starts. The rows include a NULL CODMAT and schools of two kinds, so
            // searches and filters have something to hide.
            Connection conn("rows");
            conn.setTarget(rig.db.target());
            conn.connect();
            for (const char* row : {"1, 'ROSSI', 'ANNA', 'ATA'", "2, 'VERDI', 'ADA', 'ATA'",
                                    "3, 'BIANCHI', 'EVA', NULL"})
                conn.execute(QStringLiteral("INSERT INTO ISC (ID, COGN, NOME, CODMAT) VALUES (%1)")
                                 .arg(row));
            for (const char* row : {"1, 'C', 'IC UNO', 'MODENA'", "2, 'C', 'IC DUE', 'CARPI'",
                                    "3, 'S', 'LICEO', 'MODENA'"})
                conn.execute(
                    QStringLiteral("INSERT INTO SCU (ID, COD, NOME, COMUNE) VALUES (%1)").arg(row));
            for (const char* row : {"'A026', 'S', 'MATEMATICA'", "'EEEE', 'E', 'SCUOLA PRIMARIA'"})
                conn.execute(
                    QStringLiteral("INSERT INTO CLA (SIDI, GRA, DEN) VALUES (%1)").arg(row));
            for (const char* row : {"1, 'Ordine del giorno'", "2, 'Assemblea'"})
                conn.execute(QStringLiteral("INSERT INTO MSG (ID, OGG, DATA, MSG, EMAIL) VALUES "
                                            "(%1, CURRENT_TIMESTAMP, 'Testo', 'a@example.org')")
                                 .arg(row));
            conn.execute("INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND) VALUES (1, 'Orari', "
                         "'Quale orario?', CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)");
        }
        // A semicolon-separated file for the import page, handed to the file prompt through
        // answerText.
        const QString file = rig.dir.filePath("iscritti.csv");
        {
            QFile csv(file);
            QVERIFY(csv.open(QIODevice::WriteOnly));
            csv.write("COGNOME;NOME\nNERI;LUCA\nBLU;SARA\n");
        }
        rig.start();
        rig.window->resize(1400, 900);
        rig.login("admin", "pw");
        // Snapshot right after the first login; the second login must reproduce it line for line.
        const QStringList afterLogin = workAreaState(rig);

        Ui::TfMain& ui = rig.ui();
        ui.PageControl->setCurrentWidget(ui.Tab1);
        widget<QAbstractButton>(rig, "Radio3")->click();
        choose(rig, "cbCercaIscritto", 1); // Nome
        QTest::keyClicks(widget<QLineEdit>(rig, "eCercaIscritto"), "A");
        widget<QAbstractButton>(rig, "cb2")->click();
        choose(rig, "cbFiltroColonne", 5); // TUTTE
        emit widget<DataGrid>(rig, "DBGridISC")->titleClicked("NOME");
        widget<QAbstractButton>(rig, "bSelezionaTutti")->click();
        widget<QAbstractButton>(rig, "bToggleGridIsc")->click();
        widget<DateField>(rig, "SelectDataIsc")->setNullableDate(QDate(2020, 1, 1));

        ui.PageControl->setCurrentWidget(ui.Tab2);
        widget<QTabWidget>(rig, "PageControlISC")->setCurrentIndex(2);

        ui.PageControl->setCurrentWidget(ui.Tab3);
        choose(rig, "cbFiltroScuole", 2); // COMPRENSIVI = C
        choose(rig, "cbCercaScuola", 0);  // Comune
        QTest::keyClicks(widget<QLineEdit>(rig, "eCercaScuola"), "M");
        emit widget<DataGrid>(rig, "DBGridSCU")->titleClicked("COMUNE");
        toggleSelectAll(rig.dm->SCU);

        ui.PageControl->setCurrentWidget(ui.Tab4);
        choose(rig, "cbCercaCLA", 2); // Denominazione
        QTest::keyClicks(widget<QLineEdit>(rig, "eCercaCLA"), "S");
        emit widget<DataGrid>(rig, "DBGridCLA")->titleClicked("DEN");

        ui.PageControl->setCurrentWidget(ui.Tab5);
        QTest::keyClicks(widget<QLineEdit>(rig, "eCercaMail"), "O");
        for (const char* box : {"cbMostraMsg", "cbMostraMail", "cbMostraPlainText"})
            widget<QAbstractButton>(rig, box)->click();
        widget<QAbstractButton>(rig, "bSelAllMail")->click();

        ui.PageControl->setCurrentWidget(ui.Tab6);
        widget<QTabWidget>(rig, "PageControlPoll")->setCurrentIndex(2);
        widget<QAbstractButton>(rig, "cboxMulti")->click();
        widget<QTabWidget>(rig, "PageControlPoll")->setCurrentIndex(3);
        widget<QTabWidget>(rig, "PageControlGrafici")->setCurrentIndex(1);

        ui.PageControl->setCurrentWidget(ui.Tab7);
        widget<QLineEdit>(rig, "eMailSMPT")->setText("non salvato.example");

        ui.PageControl->setCurrentWidget(ui.Tab8);
        rig.prompter.answerText(file);
        widget<QAbstractButton>(rig, "bSelezionaFile")->click();

        const QStringList used = workAreaState(rig);
        // Shows that the steps above really changed every part and the datasets; otherwise the
        // final comparison could pass on a test that changed nothing.
        QCOMPARE(changedParts(afterLogin, used),
                 (QStringList{"PanelConn", "PanelSQL", "Tab1", "Tab2", "Tab3", "Tab4", "Tab5",
                              "Tab6", "Tab7", "Tab8", "dataset"}));
        ui.bCloseConn->click();
        rig.login("admin", "pw");
        const QStringList again = workAreaState(rig);
        // These are the lines of the second login not found after the first. On failure both
        // directions are printed to show what was left behind.
        const QStringList left = linesMissingFrom(again, afterLogin);
        if (!left.isEmpty()) {
            qWarning().noquote() << "after the second login:\n" + left.join(u'\n')
                                 << "\nafter the first:\n" +
                                        linesMissingFrom(afterLogin, again).join(u'\n');
        }
        QVERIFY(left.isEmpty());
    }

    void mailAndTimerSettingsAreLoadedAtLogin() {
        ShellRig rig;
        rig.addUser("admin", "pw", "A");
        Settings& s = *rig.settings;
        s.writeAccountValue(1, 1, "smtp.uno.example");
        s.writeAccountValue(2, 1, "smtp.due.example");
        // Stored scrambled, as login reads it; the non-ASCII character checks the round trip.
        s.writeAccountValue(2, 4, EncryptStr("pässword", s.scrambleKey()));
        s.writeAccountValue(2, 7, Settings::joinSignature({"Saluti", "", "La Zelva"}));
        // "-1" is also the value the idle clock test sees saved when the timer is switched on.
        s.SaveTimer("25");
        s.SaveTimerActive("-1");
        rig.start();
        rig.login("admin", "pw");
        QCOMPARE(rig.ui().eMailSMPT->text(),
                 QStringLiteral("smtp.due.example")); // no "Default": account 2
        QCOMPARE(rig.ui().eMailPsw->text(), QStringLiteral("pässword"));
        QCOMPARE(rig.ui().eMailMemoFirma->toPlainText(), QStringLiteral("Saluti\n\nLa Zelva"));
        QCOMPARE(rig.ui().SpinEditTimer->value(), 25);
        QVERIFY(rig.ui().cbAttivaTimer->isChecked());
        // Panel 3 shows idle time, "00" at the start; panel 4 shows "IP" until the keep-alive
        // query runs.
        QCOMPARE(rig.status(3), QStringLiteral("00"));
        QCOMPARE(rig.status(4), QStringLiteral("IP"));
    }

    void firstStartWithoutSettingsFileAndClosingWritesThePosition() {
        // No installation section is written, and the settings file does not exist yet.
        ShellRig rig(std::nullopt, false);
        QVERIFY(!QFile::exists(rig.appPath + "ZelvaConf.ini"));
        rig.start();
        // With no saved geometry, the window opens at the top left at its minimum size, and the
        // sent-mail folder is created.
        QCOMPARE(rig.window->frameGeometry().topLeft(), QPoint(0, 0));
        QCOMPARE(rig.window->size(), rig.window->minimumSize());
        QVERIFY(QDir(rig.appPath + "Zelvano_Mail-Inviate").exists());
        rig.window->setGeometry(30, 40, 900, 700);
        rig.window->close();
        Settings reread(rig.appPath);
        // Top holds the y of 40 and Left the x of 30 given to setGeometry.
        QCOMPARE(reread.ini().readString("SETUP", "Top"), QStringLiteral("40"));
        QCOMPARE(reread.ini().readString("SETUP", "Left"), QStringLiteral("30"));
        QCOMPARE(reread.ini().readString("SETUP", "Width"), QStringLiteral("900"));
        QCOMPARE(reread.ini().readString("SETUP", "Height"), QStringLiteral("700"));
    }

    void loginBoxSitsAFifthOfTheWayDown() {
        ShellRig rig;
        rig.start();
        rig.window->resize(1280, 860);
        // For a 1280 by 860 window: x = 640 - 180 - 8 = 452 and y = 860 / 5 = 172.
        QCOMPARE(rig.ui().FloatPanel->pos(), QPoint(1280 / 2 - 180 - 8, 860 / 5));
    }

    void keypadScalingRespectsItsBounds() {
        ShellRig rig;
        rig.start();
        rig.window->resize(1000, 700);
        // The scaling keys are sent as key releases with Ctrl and the keypad modifier.
        QKeyEvent minus(QEvent::KeyRelease, Qt::Key_Minus,
                        Qt::ControlModifier | Qt::KeypadModifier);
        QApplication::sendEvent(rig.window.get(), &minus);
        QCOMPARE(rig.window->height(), 700); // 800 or less: no smaller
        QKeyEvent plus(QEvent::KeyRelease, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        QApplication::sendEvent(rig.window.get(), &plus);
        // From 700, one step up gives 770, a tenth more.
        QCOMPARE(rig.window->height(), 770);
    }

    void keepAliveRunsAfterTheIntervalAndActivityRestartsTheCount() {
        ShellRig rig;
        rig.addUser("admin", "pw", "A");
        rig.start();
        rig.login("admin", "pw");
        IdleClock& clock = rig.window->idleClock();
        quint32 now = 1000;
        // The clock reads its counter from this lambda, so the test sets time in milliseconds by
        // changing now.
        clock.tickCount = [&now] { return now; };
        clock.switchOff();
        clock.ApplicationEventsIdle(); // idle again: a new period starts now
        QCOMPARE(clock.startOfIdle(), 1000u);
        now += 3723000; // 1 h 2 min 3 s
        clock.TimerTimer();
        // Over an hour, idle time shows as hours, minutes and seconds.
        QCOMPARE(rig.status(3), QStringLiteral("01:02:03"));
        rig.ui().cbAttivaTimer->click();
        QCOMPARE(rig.settings->LoadTimerActive(), QStringLiteral("-1"));
        // Each change to these controls is saved at once.
        rig.ui().SpinEditTimer->setValue(12);
        QCOMPARE(rig.settings->LoadTimer(), QStringLiteral("12"));
        // A fresh period starts at 1000 with a 12-second interval.
        now = 1000;
        clock.switchOff();
        clock.ApplicationEventsIdle();
        now += 11000;
        clock.TimerTimer();
        // 11 s shows as "11" and is still short of the 12-second interval, so the query has not
        // run.
        QCOMPARE(rig.status(3), QStringLiteral("11"));
        QCOMPARE(rig.status(4), QStringLiteral("IP")); // not yet
        QVERIFY(clock.Timer.isActive());
        now += 1000;
        // At exactly 12 s the query runs, and the clock stops until activity starts a new period.
        clock.TimerTimer();
        QVERIFY(rig.status(4) != QStringLiteral("IP")); // the query ran (embedded: no address)
        QVERIFY(!clock.Timer.isActive());
        QTest::mouseMove(rig.ui().bCloseConn);
        clock.ApplicationEventsIdle();
        // Activity seen at idle time restarts the count from the current tick, 13000, and runs the
        // clock again.
        QCOMPARE(clock.startOfIdle(), now);
        QVERIFY(clock.Timer.isActive());
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(rig.ui().eReportPath, &key);
        QVERIFY(!clock.Timer.isActive()); // a key press switches the clock off
    }

    void connectionCommandsWhileLoggedOutOnlyWarn() {
        ShellRig rig;
        rig.start();
        rig.ui().CountOpenConn->trigger();
        rig.ui().CloseAllConn->trigger();
        // Both commands stop at the same warning, giving exactly two dialogs.
        QCOMPARE(rig.prompter.calls().size(), 2);
        for (const auto& call : rig.prompter.calls()) {
            QCOMPARE(call.kind, Kind::Warning);
            QCOMPARE(call.caption, QStringLiteral("Zelva: controllo connessione"));
            QCOMPARE(call.text, QStringLiteral("La connessione al database è ancora chiusa."));
        }
    }

    void countOfAttachmentsIncludesOurOwn() {
        ShellRig rig;
        rig.addUser("admin", "pw", "A");
        rig.start();
        rig.login("admin", "pw");
        rig.ui().CountOpenConn->trigger();
        QCOMPARE(rig.prompter.last().caption,
                 QStringLiteral("Zelva: conteggio connessioni attive"));
        QVERIFY(rig.prompter.last().text.startsWith(
            "N° di connessioni precedenti aperte con il gestionale: "));
        // After the attachment is dropped and reopened, the connection and ISC are open again.
        rig.ui().bApplica->click(); // drop and re-open the attachment
        QVERIFY(rig.dm->Conn.isConnected());
        QVERIFY(rig.dm->ISC.isActive());
    }

    void exploreHelpAndExitCommands() {
        ShellRig rig;
        rig.start();
        rig.ui().EsploraReportCondivisi->trigger();
        QCOMPARE(rig.prompter.last().caption, QStringLiteral("Zelva: esplora cartella"));
        QCOMPARE(rig.prompter.last().text,
                 QStringLiteral("La cartella \"Cartella condivisa dei report non ancora creata\" "
                                "non è stata trovata."));
        // The Cancel answer is queued for the file dialog that follows.
        rig.prompter.answerCancel();
        rig.ui().EsploraCartellaPrincipale->trigger();
        QCOMPARE(rig.prompter.last().kind, Kind::OpenFile);
        QCOMPARE(rig.prompter.last().caption,
                 QStringLiteral("Contenuto della cartella principale"));
        rig.ui().ZelvaModuloWeb->trigger();
        // The second portal link follows the test-database box.
        rig.ui().cboxDbTest->setChecked(true);
        rig.ui().ZelvaModuloWeb->trigger();
        rig.ui().ZelvaCredenziali->trigger();
        QCOMPARE(rig.desktop.opened,
                 (QList<QUrl>{QUrl("https://portale.example/login/login.php"),
                              QUrl("https://test.example/login/login.php"),
                              QUrl("https://portale.example/login/credenziali.php")}));
        rig.ui().Gestioneareariservata1->trigger(); // does nothing
        // Answering No leaves the program running; Yes calls terminate, which the rig turns into a
        // flag.
        rig.prompter.answerNo();
        rig.ui().Forzachiusuraprogramma1->trigger();
        QVERIFY(!rig.terminated);
        QVERIFY(rig.window->isVisible());
        rig.prompter.answerYes();
        rig.ui().Forzachiusuraprogramma1->trigger();
        QVERIFY(rig.terminated);
    }

    void recoveryQuestionShowsTheNormalPointer() {
        ShellRig rig;
        rig.start();
        Connection& conn = rig.dm->Conn;
        Qt::CursorShape during = Qt::WaitCursor;
        // Records the override cursor at the moment the question is asked.
        rig.prompter.onQuestion = [&during] { during = QApplication::overrideCursor()->shape(); };
        rig.prompter.answerNo();
        conn.onBusy(true); // the database is at work when it finds the server gone
        QVERIFY(!conn.onConnectionLost());
        conn.onBusy(false);
        // The question shows the arrow even though the busy state set the wait cursor. After the
        // busy state ends no override remains, so every set is matched by a restore.
        QCOMPARE(during, Qt::ArrowCursor);
        QVERIFY(!QApplication::overrideCursor());
    }

    // The lost connection's own path is driven by a real server in tst_shell_server.
    void uncaughtFailuresAreShown() {
        ShellRig rig;
        rig.start();
        // Guard::run catches the AppError and shows its text in an error dialog.
        Guard::run([] { throw AppError("Qualcosa è andato storto"); });
        QCOMPARE(rig.prompter.last().kind, Kind::Error);
        QCOMPARE(rig.prompter.last().text, QStringLiteral("Qualcosa è andato storto"));
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
