/*
 * End-to-end tests of FtpWindow against a live FTP test server whose root folder each test fills
 * directly through FtpTestFolder. The Window helper builds the window with a FakePrompter, shows
 * it and drives it by clicking widgets found by object name. The FakePrompter answers dialogs from
 * a queue and records each call. Tests then compare labels, enabled buttons, the prompter's log
 * and the server's disk. FtpServerControl makes the server cut uploads, refuse commands or close
 * idle sessions, and records the commands sent since a mark, so a test can prove nothing was sent.
 * Answers must be queued before the button press that asks for them.
 */
#include "FtpTestFolder.h"
#include "ftpclient/FtpWindow.h"
#include "support/FakePrompter.h"

#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <ctime>

namespace {

using Kind = FakePrompter::Kind;

// Buttons enabled while the tree shows the root folders. enabledButtons() sorts its result, so
// this list must stay in sorted order.
const QStringList kRootView{"bConnetti", "bCopiaNomeCartella", "bEliminaCartella", "bHome1",
                            "bHome2",    "bNuovaCartella",     "bRinominaCartella"};
// Buttons enabled inside a folder that has files: file commands replace the folder ones.
const QStringList kFolderView{"bCaricaFile", "bConnetti", "bCopiaNomeFile", "bEliminaFile",
                              "bHome1",      "bHome2",    "bRinominaFile",  "bScaricaFile"};
// Inside an empty folder only upload, connection and the two home buttons stay enabled.
const QStringList kEmptyFolderView{"bCaricaFile", "bConnetti", "bHome1", "bHome2"};

// The window with a scripted prompter, shown (mouse clicks need real geometry).
class Window {
public:
    // prompter is declared before window, so it is constructed before window receives it and
    // destroyed after window.
    explicit Window(const FtpSettings& settings) : window(settings, prompter) {
        window.show();
        // qFatal ends the whole run rather than one test, because without real geometry every
        // later mouse click would miss.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("the FTP window was not exposed");
    }

    // Looks a widget up by object name. A missing name aborts the run, so tests never dereference
    // null.
    template <class T> T* get(const char* name) {
        T* widget = window.findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    QString text(const char* label) { return get<QLabel>(label)->text(); }
    QLineEdit* edit(const char* name) { return get<QLineEdit>(name); }
    QTreeWidget* tree() { return get<QTreeWidget>("TVFolder"); }
    QListWidget* list() { return get<QListWidget>("LbFiles"); }

    // The checks that follow each press expect the click handler to have finished its server work
    // and prompts by the time click() returns.
    void press(const char* button) { get<QPushButton>(button)->click(); }
    void connect() { press("bConnetti"); }

    void clickNode(const QString& name) {
        // Clicks at the centre of the item's rectangle, which is in viewport coordinates, so the
        // click goes to the viewport.
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, nodeCenter(name));
    }
    // As an operator does: a click selects the folder, the double click opens it.
    void openFolder(const QString& name) {
        // The single click runs the selection handling first, and the double click then opens the
        // folder, in the order an operator would do it.
        clickNode(name);
        QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, nodeCenter(name));
    }
    void clickEntry(const QString& name) {
        // Only exact matches count. When two entries read the same, the first one found is
        // clicked.
        const QList<QListWidgetItem*> found = list()->findItems(name, Qt::MatchExactly);
        if (found.isEmpty())
            qFatal("no entry %s in the list", qPrintable(name));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualItemRect(found.first()).center());
    }

    // Reads top-level items only: the tree is compared as a flat list of root folders.
    QStringList nodes() {
        QStringList names;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            names << tree()->topLevelItem(i)->text(0);
        return names;
    }
    // Counts every enabled QPushButton child, whether or not it is visible. The result is sorted
    // to compare with the constant lists.
    QStringList enabledButtons() {
        QStringList names;
        for (const QPushButton* b : window.findChildren<QPushButton*>()) {
            if (b->isEnabled())
                names << b->objectName();
        }
        names.sort();
        return names;
    }

    // Public so that tests can queue answers and inspect the window directly.
    FakePrompter prompter;
    FtpWindow window;

private:
    // Gives the point where the named folder is drawn, for clickNode and openFolder.
    QPoint nodeCenter(const QString& name) {
        const QList<QTreeWidgetItem*> found = tree()->findItems(name, Qt::MatchExactly);
        if (found.isEmpty())
            qFatal("no folder %s in the tree", qPrintable(name));
        return tree()->visualItemRect(found.first()).center();
    }
};

// Names and modes of everything under a folder: what the server may have changed.
QStringList snapshot(const QString& root) {
    // Each entry is the path plus its permission bits as an integer, sorted so the iteration order
    // does not matter. Equal snapshots mean no entry was added, removed, renamed or had its mode
    // changed. Contents are not compared.
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries << QStringLiteral("%1 %2").arg(info.filePath()).arg(int(info.permissions()));
    }
    entries.sort();
    return entries;
}

// The look of the window at its first size, for a person to check (not committed).
void saveScreenshot(QWidget& window, const QString& name) {
    // Without this environment variable nothing is written.
    const QString dir = qEnvironmentVariable("ZELVANO_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        window.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The two texts of LabelCifratura: an open TLS session, and one the server dropped while the
// window sat idle.
const QString kEncrypted = QStringLiteral("Connessione cifrata (TLS)");
const QString kLost = QStringLiteral("Connessione interrotta: sarà riaperta al prossimo comando");

// What an operator does with the window around an idle pause: prepare (select, open) before
// it, then one command after it, checked against the server's folder.
struct IdleWindow {
    Window& w;
    const FtpTestFolder& disk;
    // Steps that write local files put them under this folder.
    QString local; // a scratch folder on this side
};
using IdleStep = void (*)(IdleWindow&);

} // namespace

// Registers IdleStep so that QTest::addColumn and QFETCH accept it.
Q_DECLARE_METATYPE(IdleStep)

// The window against the real FTP server (TLS listener), the root of which each test
// fills with its own folders and files.
class TestFtpWindow : public QObject {
    Q_OBJECT

    std::optional<TestServers::Ftp> m_server;
    // Makes a new FtpTestFolder on each call, always over the same server's root.
    FtpTestFolder disk() const { return FtpTestFolder(*m_server); }
    // The true flag asks for TLS settings, the same flag the encryption test varies.
    FtpSettings settings() const { return ftpSettings(*m_server, true); }

    // The state after connecting or after going back home: tree shown and usable, file list
    // hidden, root buttons enabled, no folder chosen.
    void checkRootView(Window& w) {
        QVERIFY(w.tree()->isVisible());
        QVERIFY(w.tree()->isEnabled());
        QVERIFY(!w.list()->isVisible());
        QCOMPARE(w.enabledButtons(), kRootView);
        // The leading space is part of the label text the window sets.
        QCOMPARE(w.text("PanelFilesMsg"), QStringLiteral(" Elenco file"));
        QCOMPARE(w.text("LabelFolder"), QStringLiteral("..."));
    }

private slots:
    void initTestCase() {
        // Dates must show the server's day in UTC, not the local one.
        qputenv("TZ", "Europe/Rome");
        tzset();
    }

    void init() {
        ZELVANO_REQUIRE_SERVER_INTO(m_server, ftp, "FTP");
        // Empties the server's root so that no test sees files left by another.
        disk().clear();
    }

    void connectShowsRootFoldersAndCloseHidesThem() {
        // Names with spaces and a non-ASCII letter check that the listing decodes them intact.
        for (const char* folder : {"Verbali 2024", "Circolari", "Modulistica è"})
            disk().makeFolder(folder);
        for (const char* file : {"a.txt", "b.pdf", "LEGGIMI", "d.doc", "e f.txt"})
            disk().writeFile(file, "x");
        Window w(settings());
        QVERIFY(w.window.windowTitle().startsWith(
            QStringLiteral("ZELVA DEGLI INSEGNANTI DI MORLENGO | FTP Client ")));
        // Before connecting, only the connect button is usable and both views are hidden.
        QCOMPARE(w.enabledButtons(), QStringList{"bConnetti"});
        QVERIFY(!w.tree()->isVisible());
        QVERIFY(!w.list()->isVisible());
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.edit("eNewFolder")->setFocus();
        // A focused line edit gets this green base colour, and it goes back to the default palette
        // once focus leaves.
        QCOMPARE(w.edit("eNewFolder")->palette().color(QPalette::Base), QColor(153, 255, 187));
        w.get<QPushButton>("bConnetti")->setFocus();
        QCOMPARE(w.edit("eNewFolder")->palette().color(QPalette::Base),
                 QPalette().color(QPalette::Base));

        w.connect();
        // Only folders appear in the tree, sorted by name, whatever order the server lists them
        // in.
        QCOMPARE(w.nodes(), QStringList({"Circolari", "Modulistica è", "Verbali 2024"}));
        QCOMPARE(w.text("PanelFolderMsg"), QStringLiteral(" Elenco cartelle. Trovate 3 cartelle."));
        QCOMPARE(w.get<QPushButton>("bConnetti")->text(), QStringLiteral("Chiudi connessione"));
        checkRootView(w);
        // 3 folders plus 5 files make 8 names, held in the list even though it is hidden.
        QCOMPARE(w.list()->count(), 8); // the root's names, kept hidden
        QVERIFY(w.prompter.calls().isEmpty());

        // The same button now closes the session and clears both views and all three labels.
        w.connect();
        QCOMPARE(w.get<QPushButton>("bConnetti")->text(), QStringLiteral("Apri connessione"));
        QCOMPARE(w.text("PanelFolderMsg"), QStringLiteral(" Elenco cartelle"));
        QVERIFY(!w.tree()->isVisible());
        QVERIFY(!w.list()->isVisible());
        QCOMPARE(w.tree()->topLevelItemCount(), 0);
        QCOMPARE(w.list()->count(), 0);
        QCOMPARE(w.enabledButtons(), QStringList{"bConnetti"});
        for (const char* label : {"LabelFolder", "LabelFile", "LabelFileData"})
            QCOMPARE(w.text(label), QStringLiteral("..."));
    }

    void unreachableOrRefusingServerDoesNotAnswer_data() {
        QTest::addColumn<bool>("wrongPassword");
        QTest::newRow("nobody listening") << false;
        QTest::newRow("wrong password") << true;
    }
    void unreachableOrRefusingServerDoesNotAnswer() {
        QFETCH(bool, wrongPassword);
        FtpSettings s = settings();
        if (wrongPassword) {
            // One appended character makes the password wrong. Both rows expect the same single
            // message, whatever the cause.
            s.password += QStringLiteral("x");
        } else {
            s.port = 1; // tcpmux: nobody listens there
        }
        Window w(s);
        w.connect();
        QCOMPARE(w.prompter.calls().size(), 1);
        QCOMPARE(w.prompter.last().kind, Kind::Message);
        QCOMPARE(w.prompter.last().text, QStringLiteral("Il server FTP non risponde"));
        QCOMPARE(w.get<QPushButton>("bConnetti")->text(), QStringLiteral("Apri connessione"));
        QVERIFY(!w.tree()->isVisible());
        QCOMPARE(w.enabledButtons(), QStringList{"bConnetti"});
    }

    void emptyFolderOffersOnlyUploadAndAClickGoesHome() {
        disk().makeFolder("Vuota");
        disk().makeFolder("Altra");
        Window w(settings());
        w.connect();
        w.clickNode("Altra");
        QCOMPARE(w.text("LabelFolder"), QStringLiteral("Altra"));
        // The Down arrow moves the selection from Altra to Vuota, and the label follows keyboard
        // selection as well as clicks.
        QTest::keyClick(w.tree(), Qt::Key_Down);
        QCOMPARE(w.text("LabelFolder"), QStringLiteral("Vuota"));
        w.openFolder("Vuota");
        QVERIFY(w.list()->isVisible());
        QCOMPARE(w.list()->count(), 0);
        // While a folder's files are shown, the tree is disabled until the operator goes back.
        QVERIFY(!w.tree()->isEnabled());
        QCOMPARE(w.text("PanelFilesMsg"),
                 QStringLiteral(" Elenco file. Trovati 0 files. Fai clic sul pulsante [...] o "
                                "qui sotto per riattivare l'elenco cartelle."));
        QCOMPARE(w.enabledButtons(), kEmptyFolderView);

        // The list is empty, so a click at (20, 20) hits no item, and clicking the empty list
        // returns to the root view.
        QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        checkRootView(w);
        QCOMPARE(w.nodes(), QStringList({"Altra", "Vuota"}));
        QVERIFY(w.prompter.calls().isEmpty());
    }

    void folderViewShowsFilesAndTheirFacts() {
        // Making the nested folder also creates Documenti, whose list then holds the subfolder
        // Allegati as an entry.
        disk().makeFolder("Documenti/Allegati");
        disk().writeFile("Documenti/Allegati/scheda.txt", "s");
        // Late in the evening in UTC: already 1 March in Italy.
        disk().writeFile("Documenti/bando.pdf", "12345",
                         QDateTime(QDate(2024, 2, 29), QTime(23, 30), Qt::UTC));
        disk().writeFile("Documenti/LEGGIMI", "leggi");
        Window w(settings());
        w.connect();
        w.openFolder("Documenti");
        QCOMPARE(w.text("PanelFilesMsg"), QStringLiteral(" Elenco file. Trovati 3 files."));
        QCOMPARE(w.enabledButtons(), kFolderView);
        QStringList entries;
        for (int i = 0; i < w.list()->count(); ++i)
            entries << w.list()->item(i)->text();
        // LEGGIMI would come before bando.pdf in case-sensitive order, so this expected order
        // shows the list is not sorted that way.
        QCOMPARE(entries, QStringList({"Allegati", "bando.pdf", "LEGGIMI"}));

        w.clickEntry("bando.pdf");
        QCOMPARE(w.text("LabelFile"), QStringLiteral("bando.pdf"));
        // 23:30 UTC on 29 February is 00:30 on 1 March in Rome, so 29/02/2024 shows the date is
        // taken in UTC. The size is 5 bytes from "12345".
        QCOMPARE(w.text("LabelFileData"), QStringLiteral("Data: 29/02/2024. Dimensioni: 5 byte"));
        // The extension is shown with its leading dot.
        QCOMPARE(w.edit("EXT")->text(), QStringLiteral(".pdf"));
        w.press("bCopiaNomeFile");
        // Copying the file name puts only the base name, without its extension, into eNewFolder.
        QCOMPARE(w.edit("eNewFolder")->text(), QStringLiteral("bando"));
        saveScreenshot(w.window, QStringLiteral("ftpclient-folder-view"));
        // At the first size every caption shows whole.
        for (const QPushButton* b : w.window.findChildren<QPushButton*>()) {
            // Every button must be at least as wide as its size hint, unless a maximum width caps
            // it lower.
            const int wanted = std::min(b->sizeHint().width(), b->maximumWidth());
            QVERIFY2(b->width() >= wanted, qPrintable(b->objectName()));
        }
        for (const QLabel* l : w.window.findChildren<QLabel*>()) {
            // Each label either wraps or is wide enough to show its whole text on one line.
            QVERIFY2(l->wordWrap() || l->width() >= l->fontMetrics().horizontalAdvance(l->text()),
                     qPrintable(l->objectName()));
        }
        for (const char* side : {"PanelFolder", "PanelFiles"}) {
            const int width = w.get<QWidget>(side)->width();
            // Each side panel must stay between 200 and 1200 pixels wide at the first size.
            QVERIFY2(width >= 200 && width <= 1200, side);
        }

        QTest::keyClick(w.list(), Qt::Key_Down);
        QCOMPARE(w.text("LabelFile"), QStringLiteral("LEGGIMI"));
        // A name without a dot leaves EXT empty.
        QCOMPARE(w.edit("EXT")->text(), QString());
        // Cancelling the save dialog downloads nothing. The test only checks what the dialog
        // proposed.
        w.prompter.answerCancel();
        w.press("bScaricaFile");
        QCOMPARE(w.prompter.last().kind, Kind::SaveFile);
        QCOMPARE(w.prompter.lastProposal, QStringLiteral("LEGGIMI"));
        // With an empty extension, the first filter reads " files (*)".
        QCOMPARE(w.prompter.lastFilter, QStringLiteral(" files (*);;Tutti i files (*)"));

        // A folder entry changes nothing when selected; "Scarica file..." enters it.
        w.clickEntry("Allegati");
        // Selecting a folder entry keeps the previous file's facts.
        QCOMPARE(w.text("LabelFile"), QStringLiteral("LEGGIMI"));
        w.press("bScaricaFile");
        // Pressing download on a folder entry enters that folder: the list shows its file and the
        // tree stays empty. The prompter still has only the cancelled save dialog.
        QCOMPARE(w.list()->count(), 1);
        QCOMPARE(w.list()->item(0)->text(), QStringLiteral("scheda.txt"));
        QCOMPARE(w.tree()->topLevelItemCount(), 0);
        QCOMPARE(w.prompter.calls().size(), 1);
    }

    void renamingAFileKeepsItsExtensionAndSetsNoMode() {
        disk().writeFile("Documenti/bando.pdf", "pdf");
        // Mode 0640 set beforehand must survive the rename, which shows that no mode change
        // follows a file rename.
        disk().setMode("Documenti/bando.pdf", 0640);
        Window w(settings());
        w.connect();
        w.openFolder("Documenti");
        w.clickEntry("bando.pdf");
        // The typed name is kept whole, and the old extension is appended to it: "avviso.txt"
        // becomes "avviso.txt.pdf".
        w.edit("eNewFolder")->setText(QStringLiteral("avviso.txt"));
        w.prompter.answerYes();
        w.press("bRinominaFile");

        QCOMPARE(w.prompter.last().kind, Kind::Question);
        QCOMPARE(w.prompter.last().caption, QStringLiteral("Zelvano: richiesta di conferma"));
        QCOMPARE(w.prompter.last().text,
                 QStringLiteral("Rinominare il file selezionato * bando.pdf * con il nome: * "
                                "avviso.txt.pdf * ?"));
        QVERIFY(!disk().exists("Documenti/bando.pdf"));
        QCOMPARE(disk().read("Documenti/avviso.txt.pdf"), QByteArray("pdf"));
        QCOMPARE(disk().mode("Documenti/avviso.txt.pdf"), 0640);
        // After a file rename the window goes back to the root view and clears both edits.
        checkRootView(w);
        QCOMPARE(w.edit("eNewFolder")->text(), QString());
        QCOMPARE(w.edit("EXT")->text(), QString());
    }

    void uploadsNewFoldersAndFolderRenamesGetMode757() {
        disk().makeFolder("Arrivi");
        QTemporaryDir local;
        const QString source = local.filePath("modulo iscrizione è.bin");
        // Content holding every byte value fails unless the transfer is binary. The name adds a
        // space and a non-ASCII letter.
        writeLocal(source, everyByteValue());
        Window w(settings());
        w.connect();

        w.openFolder("Arrivi");
        w.prompter.answerText(source);
        w.press("bCaricaFile");
        QCOMPARE(disk().read("Arrivi/modulo iscrizione è.bin"), everyByteValue());
        // An uploaded file is given mode 0757.
        QCOMPARE(disk().mode("Arrivi/modulo iscrizione è.bin"), 0757);
        QCOMPARE(w.list()->count(), 1);

        // bHome1 leaves the folder view for the root folders, where the new-folder command is
        // enabled.
        w.press("bHome1");
        w.prompter.answerText(QStringLiteral("Nuova è"));
        w.press("bNuovaCartella");
        QCOMPARE(w.prompter.last().kind, Kind::InputText);
        QCOMPARE(w.prompter.last().caption, QStringLiteral("Crea nuova cartella"));
        QCOMPARE(w.prompter.last().text, QStringLiteral("Nome nuova cartella:"));
        // The input dialog proposes "Nuova cartella" as the default name.
        QCOMPARE(w.prompter.lastProposal, QStringLiteral("Nuova cartella"));
        QCOMPARE(disk().mode("Nuova è"), 0757);
        QCOMPARE(w.nodes(), QStringList({"Arrivi", "Nuova è"}));

        w.clickNode("Nuova è");
        w.edit("eNewFolder")->setText(QStringLiteral("Rinominata"));
        w.prompter.answerYes();
        w.press("bRinominaCartella");
        QCOMPARE(w.prompter.last().text,
                 QStringLiteral("Rinominare la cartella selezionata * Nuova è * con il nome: * "
                                "Rinominata * ?"));
        QVERIFY(!disk().exists("Nuova è"));
        // A renamed folder also ends up with mode 0757.
        QCOMPARE(disk().mode("Rinominata"), 0757);
        QCOMPARE(w.nodes(), QStringList({"Arrivi", "Rinominata"}));
        QCOMPARE(w.edit("eNewFolder")->text(), QString());
        // Every queued answer was consumed, so each expected question was actually asked.
        QVERIFY(!w.prompter.hasPendingAnswers());
        QCOMPARE(w.prompter.count(Kind::Error), 0);
    }

    void downloadAsksBeforeReplacingALocalFile() {
        disk().writeFile("Documenti/bando.pdf", everyByteValue());
        QTemporaryDir local;
        const QString target = local.filePath("bando.pdf");
        // A local file already sits at the chosen target, so the download must ask before
        // replacing it.
        writeLocal(target, "vecchio");
        Window w(settings());
        w.connect();
        w.openFolder("Documenti");
        w.clickEntry("bando.pdf");

        w.prompter.answerText(target);
        // Answers are used in order: first the save path, then No to the overwrite question.
        w.prompter.answerNo();
        w.press("bScaricaFile");
        // The filter is built from the selected file's extension.
        QCOMPARE(w.prompter.lastFilter, QStringLiteral(".pdf files (*.pdf);;Tutti i files (*)"));
        QCOMPARE(w.prompter.last().caption, QStringLiteral("Zelvano: richiesta di conferma"));
        QCOMPARE(w.prompter.last().text,
                 QStringLiteral("Sovrascrivere il file con lo stesso nome?"));
        // After No, the local file keeps its old content.
        QCOMPARE(readLocal(target), QByteArray("vecchio"));

        w.prompter.answerText(target);
        w.prompter.answerYes();
        w.press("bScaricaFile");
        QCOMPARE(readLocal(target), everyByteValue());
        // The replacement left no temporary or partial files beside the target.
        QCOMPARE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"bando.pdf"});
        QCOMPARE(w.prompter.count(Kind::Error), 0);
    }

    void deletingTheLastFileReturnsToTheRootView() {
        // Writing the file also creates its folder Ultimo.
        disk().writeFile("Ultimo/solo.txt", "x");
        Window w(settings());
        w.connect();
        w.openFolder("Ultimo");
        w.clickEntry("solo.txt");
        w.prompter.answerYes();
        w.press("bEliminaFile");
        QCOMPARE(w.prompter.last().text,
                 QStringLiteral("Sicuro di voler eliminare il file denominato:\n* solo.txt * ?"));
        QVERIFY(!disk().exists("Ultimo/solo.txt"));
        // Deleting the only file returns to the root view rather than to an empty folder view.
        checkRootView(w);
        QCOMPARE(w.nodes(), QStringList{"Ultimo"});
    }

    void deletingAFolderNeedsItEmpty() {
        disk().writeFile("Piena/dentro.txt", "x");
        disk().makeFolder("Vuota");
        Window w(settings());
        w.connect();

        w.clickNode("Piena");
        w.prompter.answerYes();
        w.press("bEliminaCartella");
        QCOMPARE(w.prompter.last().kind, Kind::Warning);
        QCOMPARE(w.prompter.last().caption, QStringLiteral("Zelvano: verifica contenuto cartella"));
        // A folder that still has files is refused with a warning and stays on the server.
        QCOMPARE(w.prompter.last().text,
                 QStringLiteral("Per eliminare la cartella devi prima eliminare i file che "
                                "contiene."));
        QVERIFY(disk().exists("Piena/dentro.txt"));

        w.clickNode("Vuota");
        w.prompter.answerNo();
        w.press("bEliminaCartella");
        QCOMPARE(w.prompter.last().caption,
                 QStringLiteral("Zelvano: conferma elimazione cartella"));
        QCOMPARE(w.prompter.last().text,
                 QStringLiteral("Sicuro di voler eliminare la cartella denominata:\n* Vuota * ?"));
        // Answering No also clears the folder selection.
        QCOMPARE(w.text("LabelFolder"), QStringLiteral("..."));
        QVERIFY(disk().exists("Vuota"));

        w.clickNode("Vuota");
        w.prompter.answerYes();
        w.press("bEliminaCartella");
        QVERIFY(!disk().exists("Vuota"));
        QCOMPARE(w.nodes(), QStringList{"Piena"});
        QCOMPARE(w.prompter.count(Kind::Error), 0);
    }

    void aRefusalShowsInTheErrorBoxAndStopsThere() {
        disk().makeFolder("Esiste");
        // Mode 0700 on the existing folder would change if a mode command followed the failed
        // creation.
        disk().setMode("Esiste", 0700);
        Window w(settings());
        w.connect();
        w.prompter.answerText(QStringLiteral("Esiste"));
        w.press("bNuovaCartella");
        QCOMPARE(w.prompter.last().kind, Kind::Error);
        QCOMPARE(w.prompter.last().caption, QStringLiteral("Zelvano: errore"));
        // The error quotes the server's reply, here starting with code 550.
        QVERIFY2(w.prompter.last().text.startsWith(
                     QStringLiteral("Impossibile creare la cartella \"Esiste\": il server "
                                    "risponde \"550")),
                 qPrintable(w.prompter.last().text));
        QCOMPARE(disk().mode("Esiste"), 0700); // no CHMOD after the failed MKD
        checkRootView(w);
    }

    // "Carica file..." onto a listed name: No leaves the server as it was; a transfer cut
    // half way leaves the old file whole and nothing else; a complete one replaces it.
    void uploadAsksBeforeReplacingAndNeverLeavesHalfAFile() {
        disk().writeFile("Arrivi/modulo.bin", "vecchio");
        disk().setMode("Arrivi/modulo.bin", 0640);
        QTemporaryDir local;
        const QString source = local.filePath("modulo.bin");
        QByteArray content;
        // Repeated many times so that the upload goes past the point where the server cuts it
        // below.
        for (int i = 0; i < 2000; ++i)
            content += everyByteValue();
        writeLocal(source, content);
        const FtpServerControl control;
        Window w(settings());
        w.connect();
        w.openFolder("Arrivi");
        // The baseline for the three attempts, taken after connecting and opening the folder.
        const QStringList before = snapshot(disk().path(""));

        w.prompter.answerText(source);
        w.prompter.answerNo();
        w.press("bCaricaFile");
        QCOMPARE(w.prompter.last().kind, Kind::Question);
        QCOMPARE(w.prompter.last().caption, QStringLiteral("Zelvano: richiesta di conferma"));
        QCOMPARE(w.prompter.last().text,
                 QStringLiteral("Sovrascrivere il file con lo stesso nome?"));
        // Answering No sends nothing that changes the server.
        QCOMPARE(snapshot(disk().path("")), before);

        // The server cuts the next upload partway, so the transfer fails.
        control.dropNextUploadAfter(100000);
        w.prompter.answerText(source);
        w.prompter.answerYes();
        w.press("bCaricaFile");
        QCOMPARE(w.prompter.last().kind, Kind::Error);
        QVERIFY2(w.prompter.last().text.startsWith(
                     QStringLiteral("Impossibile caricare il file \"modulo.bin\"")),
                 qPrintable(w.prompter.last().text));
        QCOMPARE(disk().read("Arrivi/modulo.bin"), QByteArray("vecchio"));
        // The cut transfer left no partial or temporary file anywhere on the server.
        QCOMPARE(snapshot(disk().path("")), before);

        w.prompter.answerText(source);
        w.prompter.answerYes();
        w.press("bCaricaFile");
        QCOMPARE(disk().read("Arrivi/modulo.bin"), content);
        // The completed replacement gets 0757, not the old file's 0640.
        QCOMPARE(disk().mode("Arrivi/modulo.bin"), 0757);
        // Only modulo.bin remains: nothing temporary is left behind.
        QCOMPARE(disk().entries("Arrivi"), QStringList{"modulo.bin"});
        // The single error is the one from the cut transfer.
        QCOMPARE(w.prompter.count(Kind::Error), 1);
    }

    void renamingOntoAListedNameAsks_data() {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("replace");
        QTest::newRow("file, No") << false << false;
        QTest::newRow("file, Yes") << false << true;
        QTest::newRow("folder, No") << true << false;
    }
    void renamingOntoAListedNameAsks() {
        QFETCH(bool, folder);
        QFETCH(bool, replace);
        disk().writeFile("Documenti/bando.pdf", "nuovo");
        disk().writeFile("Documenti/avviso.pdf", "vecchio");
        disk().writeFile("Vecchia/dentro.txt", "x");
        Window w(settings());
        w.connect();
        if (folder) {
            w.clickNode("Documenti");
            w.edit("eNewFolder")->setText(QStringLiteral("Vecchia"));
        } else {
            w.openFolder("Documenti");
            w.clickEntry("bando.pdf");
            w.edit("eNewFolder")->setText(QStringLiteral("avviso"));
        }
        const QStringList before = snapshot(disk().path(""));
        // Two questions in order: confirming the rename, then replacing the existing name.
        w.prompter.answerYes(); // the rename itself
        // Queues Yes or No to the replace question, depending on the row.
        replace ? w.prompter.answerYes() : w.prompter.answerNo();
        w.press(folder ? "bRinominaCartella" : "bRinominaFile");

        QCOMPARE(w.prompter.count(Kind::Question), 2);
        QCOMPARE(w.prompter.last().text,
                 folder ? QStringLiteral("Sovrascrivere la cartella con lo stesso nome?")
                        : QStringLiteral("Sovrascrivere il file con lo stesso nome?"));
        if (replace) {
            QCOMPARE(disk().read("Documenti/avviso.pdf"), QByteArray("nuovo"));
            // With Yes, avviso.pdf now holds bando.pdf's content and bando.pdf is gone.
            QCOMPARE(disk().entries("Documenti"), QStringList{"avviso.pdf"});
        } else {
            // With No, the server is left exactly as it was, for a file and for a non-empty folder
            // alike.
            QCOMPARE(snapshot(disk().path("")), before);
        }
        QCOMPARE(w.prompter.count(Kind::Error), 0);
    }

    // On a server that refuses to rename onto an existing file, "Carica file..." and
    // "Rinomina file" still replace the file; an old copy the server would not delete is
    // named in a warning.
    void replacingWhereRenameOverIsRefused_data() {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<bool>("oldCopyKept");
        QTest::newRow("upload") << true << false;
        QTest::newRow("upload, old copy kept") << true << true;
        QTest::newRow("rename") << false << false;
        QTest::newRow("rename, old copy kept") << false << true;
    }
    void replacingWhereRenameOverIsRefused() {
        QFETCH(bool, upload);
        QFETCH(bool, oldCopyKept);
        disk().writeFile("Documenti/avviso.pdf", "vecchio");
        disk().writeFile("Documenti/bozza.pdf", "nuovo");
        QTemporaryDir local;
        const QString source = local.filePath("avviso.pdf");
        writeLocal(source, "nuovo");
        const FtpServerControl control;
        // The server refuses to rename onto an existing name, so the window must replace the file
        // some other way.
        control.refuseRenameOver();
        if (oldCopyKept)
            control.refuseNext(QStringLiteral("DELE"), 0, 1, QStringLiteral("550 Negato."));
        Window w(settings());
        w.connect();
        w.openFolder("Documenti");
        if (upload) {
            w.prompter.answerText(source);
        } else {
            w.clickEntry("bozza.pdf");
            w.edit("eNewFolder")->setText(QStringLiteral("avviso"));
            w.prompter.answerYes(); // the rename
        }
        // For an upload this is the only question; for a rename it is the second one.
        w.prompter.answerYes(); // replacing
        w.press(upload ? "bCaricaFile" : "bRinominaFile");

        QCOMPARE(disk().read("Documenti/avviso.pdf"), QByteArray("nuovo"));
        QStringList expected{"avviso.pdf"};
        // An upload leaves bozza.pdf in place, while a rename consumes it.
        if (upload)
            expected << "bozza.pdf";
        QCOMPARE(w.prompter.count(Kind::Error), 0);
        if (oldCopyKept) {
            QCOMPARE(w.prompter.last().kind, Kind::Warning);
            QCOMPARE(w.prompter.last().caption, QStringLiteral("Zelvano: file sostituito"));
            // The old copy stays under a name such as avviso.pdf.<hex>.old. That name is captured
            // and added to the expected listing.
            const QRegularExpressionMatch named =
                QRegularExpression(QStringLiteral("^Il file \"avviso\\.pdf\" è stato sostituito, "
                                                  "ma la copia precedente è rimasta sul server "
                                                  "come \"(avviso\\.pdf\\.[0-9a-f]+\\.old)\" "
                                                  "\\(il server risponde \"550 Negato\\.\"\\): "
                                                  "eliminala\\.$"))
                    .match(w.prompter.last().text);
            QVERIFY2(named.hasMatch(), qPrintable(w.prompter.last().text));
            expected << named.captured(1);
        } else {
            // Without the refused delete, the last prompt is the replace question and no warning
            // follows.
            QCOMPARE(w.prompter.last().kind, Kind::Question);
        }
        expected.sort();
        QCOMPARE(disk().entries("Documenti"), expected);
        if (upload)
            QCOMPARE(disk().mode("Documenti/avviso.pdf"), 0757);
    }

    // A typed name is a name, never a path: refused with a warning before anything is sent.
    void refusedTypedNamesSendNothing_data() {
        // Each name is a path such as "..", "a/b" or "a\b", or it holds a control character. The
        // CR LF row would put a second command on the wire if it were sent unchanged.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("new folder, parent path") << "bNuovaCartella"
                                                 << "../bando";
        QTest::newRow("new folder, slash") << "bNuovaCartella"
                                           << "a/b";
        QTest::newRow("new folder, backslash") << "bNuovaCartella"
                                               << "a\\b";
        QTest::newRow("new folder, dot") << "bNuovaCartella"
                                         << ".";
        QTest::newRow("new folder, dot dot") << "bNuovaCartella"
                                             << "..";
        QTest::newRow("new folder, line break") << "bNuovaCartella"
                                                << "riga\r\nDELE x";
        QTest::newRow("folder rename, parent path") << "bRinominaCartella"
                                                    << "../bando";
        QTest::newRow("file rename, parent path") << "bRinominaFile"
                                                  << "../bando";
        QTest::newRow("file rename, tab") << "bRinominaFile"
                                          << "ban\tdo";
    }
    void refusedTypedNamesSendNothing() {
        QFETCH(QString, button);
        QFETCH(QString, name);
        disk().writeFile("Documenti/bando.pdf", "x");
        Window w(settings());
        w.connect();
        // A new folder needs nothing selected; a folder rename needs a tree selection; a file
        // rename needs an open folder and a chosen file.
        if (button == u"bRinominaFile") {
            w.openFolder("Documenti");
            w.clickEntry("bando.pdf");
        } else if (button == u"bRinominaCartella") {
            w.clickNode("Documenti");
        }
        // The new-folder name comes from the input dialog, while renames read it from eNewFolder.
        if (button == u"bNuovaCartella")
            w.prompter.answerText(name);
        else
            w.edit("eNewFolder")->setText(name);
        FtpServerControl control;
        // Marked after navigating, so only commands caused by the press are counted.
        control.markCommands();
        const QStringList before = snapshot(disk().path(""));

        w.press(qPrintable(button));
        QCOMPARE(w.prompter.last().kind, Kind::Warning);
        QCOMPARE(w.prompter.last().caption, QStringLiteral("Zelvano: verifica nome"));
        QVERIFY2(w.prompter.last().text.endsWith(
                     QStringLiteral("non è ammesso: non può essere \".\" o \"..\" né contenere i "
                                    "caratteri / e \\ o caratteri di controllo. Nulla è stato "
                                    "inviato al server.")),
                 qPrintable(w.prompter.last().text));
        // The name is refused before any confirmation question is asked.
        QCOMPARE(w.prompter.count(Kind::Question), 0);
        // Not a single command reached the server.
        QCOMPARE(control.commandsSinceMark(), QStringList());
        QCOMPARE(snapshot(disk().path("")), before);
    }

    // Names the program cannot send back (a control character, two names that read alike)
    // are listed but never become folders, and every command on them is refused.
    void namesTheProgramCannotSendAreShownAndRefused() {
        disk().makeFolder("Cartella");
        // Raw names are written as the given bytes, bypassing the usual encoding. A file in the
        // root with a control character never appears among the folders.
        disk().writeRawNamedFile("", "riga\x01");
        disk().writeRawNamedFile("Strani", "doppio \xe8.txt");
        disk().writeFile("Strani/doppio è.txt", "x");
        // These raw names give two names that read alike, one name reachable in its own encoding,
        // and a control character.
        disk().writeRawNamedFile("Strani", "verbale \xe8.txt");
        disk().writeRawNamedFile("Strani", "riga\x01.txt");
        Window w(settings());
        w.connect();
        QCOMPARE(w.nodes(), QStringList({"Cartella", "Strani"}));
        // The root lists 3 names: the two folders and the file with the control character.
        QCOMPARE(w.list()->count(), 3);

        w.openFolder("Strani");
        QStringList entries;
        for (int i = 0; i < w.list()->count(); ++i)
            entries << w.list()->item(i)->text();
        entries.sort();
        QCOMPARE(entries,
                 QStringList({"doppio è.txt", "doppio è.txt", "riga\x01.txt", "verbale è.txt"}));
        w.clickEntry("verbale è.txt"); // Windows-1252 on the server, reachable as listed
        QVERIFY(w.text("LabelFileData").endsWith(QStringLiteral("Dimensioni: 1 byte")));
        // Choosing the reachable name raises no prompt.
        QVERIFY(w.prompter.calls().isEmpty());

        w.clickEntry("doppio è.txt");
        QCOMPARE(w.prompter.last().kind, Kind::Warning);
        QCOMPARE(w.prompter.last().caption, QStringLiteral("Zelvano: verifica file selezionato"));
        QCOMPARE(w.prompter.last().text,
                 QStringLiteral("Il nome * doppio è.txt * si legge come un altro nome della "
                                "cartella, scritto sul server in un'altra codifica: rinominalo o "
                                "eliminalo con un altro programma."));
        // The warning leaves LabelFile on the previously chosen file.
        QCOMPARE(w.text("LabelFile"), QStringLiteral("verbale è.txt"));
        // Both presses only add warnings: the four warnings, the four prompts and the four entries
        // left on disk show nothing was downloaded or deleted.
        w.press("bScaricaFile");
        w.press("bEliminaFile");
        w.clickEntry("riga\x01.txt");
        // The control character is shown as '?' in the warning.
        QCOMPARE(w.prompter.last().text,
                 QStringLiteral("Il nome * riga?.txt * contiene caratteri di controllo, che il "
                                "programma non può inviare al server: rinominalo o eliminalo con "
                                "un altro programma."));
        QCOMPARE(w.prompter.count(Kind::Warning), 4);
        QCOMPARE(w.prompter.calls().size(), 4);
        QCOMPARE(disk().entries("Strani").size(), 4);
    }

    // Each command after a pause longer than the reply timeout works, whether the server
    // kept the session or closed it meanwhile; a closed session is shown as lost while idle
    // and as open again once the command has run.
    void everyCommandWorksAfterAnIdlePause_data() {
        QTest::addColumn<IdleStep>("prepare");
        QTest::addColumn<IdleStep>("command");
        QTest::addColumn<bool>("serverCloses");
        // Steps run before the pause. atRoot leaves the window as it was after connecting.
        const IdleStep atRoot = [](IdleWindow&) {};
        const IdleStep inFolder = [](IdleWindow& s) { s.w.openFolder("Documenti"); };
        const IdleStep onFile = [](IdleWindow& s) {
            s.w.openFolder("Documenti");
            s.w.clickEntry("bando.pdf");
        };
        // Each tuple holds a row name, the preparation and the command. The loop below adds every
        // command twice: once with the session kept and once with it closed.
        const QList<std::tuple<const char*, IdleStep, IdleStep>> commands{
            {"new folder", atRoot,
             [](IdleWindow& s) {
                 s.w.prompter.answerText(QStringLiteral("Nuova"));
                 s.w.press("bNuovaCartella");
                 // The new folder gets 0757 and appears in the reloaded tree.
                 QCOMPARE(s.disk.mode("Nuova"), 0757);
                 QCOMPARE(s.w.nodes(), QStringList({"Documenti", "Nuova", "Vuota"}));
             }},
            {"folder rename",
             [](IdleWindow& s) {
                 s.w.clickNode("Vuota");
                 s.w.edit("eNewFolder")->setText(QStringLiteral("Rinominata"));
             },
             [](IdleWindow& s) {
                 s.w.prompter.answerYes();
                 s.w.press("bRinominaCartella");
                 QCOMPARE(s.disk.mode("Rinominata"), 0757);
                 QCOMPARE(s.w.nodes(), QStringList({"Documenti", "Rinominata"}));
             }},
            {"folder delete", [](IdleWindow& s) { s.w.clickNode("Vuota"); },
             [](IdleWindow& s) {
                 s.w.prompter.answerYes();
                 s.w.press("bEliminaCartella");
                 QVERIFY(!s.disk.exists("Vuota"));
                 QCOMPARE(s.w.nodes(), QStringList{"Documenti"});
             }},
            {"folder listing", atRoot,
             [](IdleWindow& s) {
                 s.w.openFolder("Documenti");
                 // Documenti holds only bando.pdf.
                 QCOMPARE(s.w.list()->count(), 1);
                 QVERIFY(s.w.list()->isVisible());
             }},
            {"back to the folders", inFolder,
             [](IdleWindow& s) {
                 s.w.press("bHome2");
                 QCOMPARE(s.w.nodes(), QStringList({"Documenti", "Vuota"}));
                 QVERIFY(s.w.tree()->isEnabled());
             }},
            {"file facts", inFolder,
             [](IdleWindow& s) {
                 s.w.clickEntry("bando.pdf");
                 // 7 bytes is the length of "vecchio", written in the test's setup.
                 QVERIFY(s.w.text("LabelFileData").endsWith(QStringLiteral("Dimensioni: 7 byte")));
             }},
            {"upload", inFolder,
             [](IdleWindow& s) {
                 const QString source = s.local + QStringLiteral("/bando.pdf");
                 writeLocal(source, everyByteValue());
                 s.w.prompter.answerText(source);
                 // bando.pdf already exists, so Yes answers the replace question.
                 s.w.prompter.answerYes(); // replace
                 s.w.press("bCaricaFile");
                 QCOMPARE(s.disk.read("Documenti/bando.pdf"), everyByteValue());
                 QCOMPARE(s.disk.mode("Documenti/bando.pdf"), 0757);
             }},
            {"download", onFile,
             [](IdleWindow& s) {
                 const QString target = s.local + QStringLiteral("/copia.pdf");
                 s.w.prompter.answerText(target);
                 s.w.press("bScaricaFile");
                 // The downloaded copy has the server file's content.
                 QCOMPARE(readLocal(target), QByteArray("vecchio"));
             }},
            {"file rename",
             [](IdleWindow& s) {
                 s.w.openFolder("Documenti");
                 s.w.clickEntry("bando.pdf");
                 s.w.edit("eNewFolder")->setText(QStringLiteral("avviso"));
             },
             [](IdleWindow& s) {
                 s.w.prompter.answerYes();
                 s.w.press("bRinominaFile");
                 // The typed "avviso" gets ".pdf" appended, and bando.pdf is gone.
                 QCOMPARE(s.disk.entries("Documenti"), QStringList{"avviso.pdf"});
             }},
            {"file delete", onFile,
             [](IdleWindow& s) {
                 s.w.prompter.answerYes();
                 s.w.press("bEliminaFile");
                 QCOMPARE(s.disk.entries("Documenti"), QStringList());
             }},
        };
        // Each name prefixes two rows, so the kept and closed cases run the same steps.
        for (const auto& [name, prepare, command] : commands) {
            QTest::addRow("%s, session kept", name) << prepare << command << false;
            QTest::addRow("%s, closed by the server", name) << prepare << command << true;
        }
    }
    void everyCommandWorksAfterAnIdlePause() {
        QFETCH(IdleStep, prepare);
        QFETCH(IdleStep, command);
        QFETCH(bool, serverCloses);
        disk().writeFile("Documenti/bando.pdf", "vecchio");
        disk().makeFolder("Vuota");
        FtpServerControl control;
        if (serverCloses)
            control.closeIdleSessionsAfter(1);
        QTemporaryDir local;
        Window w(settings());
        // Shorter timeouts, so that the two-second pause below is longer than the reply timeout.
        w.window.setTimeouts({5, 1, 5});
        w.connect();
        // The references inside stay valid only while w and local exist, that is, for this test
        // function.
        IdleWindow session{w, disk(), local.path()};
        prepare(session);
        QCOMPARE(w.text("LabelCifratura"), kEncrypted);
        // Marked after preparing, so only commands from the pause onward are counted.
        control.markCommands();

        QTest::qWait(2000);
        if (serverCloses)
            QTRY_COMPARE(w.text("LabelCifratura"), kLost);
        else
            QCOMPARE(w.text("LabelCifratura"), kEncrypted);
        command(session);
        // A failed QCOMPARE inside a step returns only from the lambda, so this check stops the
        // test here.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(w.prompter.count(Kind::Error), 0);
        QVERIFY(!w.prompter.hasPendingAnswers());
        QCOMPARE(w.text("LabelCifratura"), kEncrypted);
        const QStringList sent = control.commandsSinceMark();
        // Counts logins in the command log: one re-login when the server closed the session, none
        // when it was kept.
        const auto logins = std::count_if(sent.begin(), sent.end(), [](const QString& line) {
            return line.contains(QLatin1String(" USER "));
        });
        QCOMPARE(logins, serverCloses ? 1 : 0);
    }

    // A session that cannot be opened again stays shown as lost, the command says why, and
    // the next command brings the session back.
    void aSessionThatCannotBeOpenedAgainStaysLost() {
        disk().makeFolder("Documenti");
        FtpServerControl control;
        control.closeIdleSessionsAfter(1);
        Window w(settings());
        w.window.setTimeouts({5, 1, 5});
        w.connect();
        QCOMPARE(w.text("LabelCifratura"), kEncrypted);
        saveScreenshot(w.window, QStringLiteral("ftpclient-session-open"));
        // Waits up to 5 seconds for the idle session to be shown as lost.
        QTRY_COMPARE_WITH_TIMEOUT(w.text("LabelCifratura"), kLost, 5000);
        saveScreenshot(w.window, QStringLiteral("ftpclient-session-lost"));

        // The next PASS is refused with 530, so reopening the session fails.
        control.refuseNext(QStringLiteral("PASS"), 0, 1, QStringLiteral("530 Login incorrect."));
        w.prompter.answerText(QStringLiteral("Nuova"));
        w.press("bNuovaCartella");
        QCOMPARE(w.prompter.last().kind, Kind::Error);
        // The error names the rejected login rather than quoting the server's reply.
        QCOMPARE(w.prompter.last().text,
                 QStringLiteral("Impossibile creare la cartella \"Nuova\": nome utente o password "
                                "non accettati."));
        // After the failed reopen, the session is still shown as lost and nothing was created.
        QCOMPARE(w.text("LabelCifratura"), kLost);
        QVERIFY(!disk().exists("Nuova"));

        w.prompter.answerText(QStringLiteral("Nuova"));
        w.press("bNuovaCartella");
        // The second attempt logs in again and succeeds, and the error count stays at 1.
        QCOMPARE(w.prompter.count(Kind::Error), 1);
        QCOMPARE(disk().mode("Nuova"), 0757);
        QCOMPARE(w.nodes(), QStringList({"Documenti", "Nuova"}));
        QCOMPARE(w.text("LabelCifratura"), kEncrypted);
        saveScreenshot(w.window, QStringLiteral("ftpclient-session-back"));
    }

    void theWindowShowsWhetherTheSessionIsEncrypted_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("shown");
        QTest::newRow("offered") << true << false << "Connessione cifrata (TLS)";
        QTest::newRow("required and offered") << true << true << "Connessione cifrata (TLS)";
        QTest::newRow("not offered") << false << false << "Connessione NON cifrata";
        // TLS required but not offered: the label stays empty, one warning is shown, and no
        // session is opened.
        QTest::newRow("required, not offered") << false << true << "";
    }
    void theWindowShowsWhetherTheSessionIsEncrypted() {
        QFETCH(bool, tls);
        QFETCH(bool, required);
        QFETCH(QString, shown);
        // The tls flag picks settings for the listener with or without TLS; requireTls is then set
        // on its own.
        FtpSettings s = ftpSettings(*m_server, tls);
        s.requireTls = required;
        Window w(s);
        w.connect();
        QCOMPARE(w.text("LabelCifratura"), shown);
        if (shown.isEmpty()) {
            QCOMPARE(w.prompter.calls().size(), 1);
            QCOMPARE(w.prompter.last().kind, Kind::Warning);
            QCOMPARE(w.prompter.last().caption, QStringLiteral("Zelvano: connessione non cifrata"));
            QCOMPARE(w.prompter.last().text,
                     QStringLiteral("Il server FTP non offre la cifratura TLS, che le impostazioni "
                                    "richiedono (RichiediTLS in ZelvaFtp.ini): la connessione non "
                                    "è stata aperta."));
            QCOMPARE(w.get<QPushButton>("bConnetti")->text(), QStringLiteral("Apri connessione"));
            QCOMPARE(w.enabledButtons(), QStringList{"bConnetti"});
            return;
        }
        QVERIFY(w.prompter.calls().isEmpty());
        // Closing the session empties the encryption label.
        w.connect(); // closes
        QCOMPARE(w.text("LabelCifratura"), QString());
    }

    void missingSelectionsWarnAndSendNothing_data() {
        QTest::addColumn<bool>("inFolder");
        QTest::addColumn<QString>("selectFolder");
        QTest::addColumn<QString>("button");
        // The prompt kind is stored as an int, so the data table needs no metatype for the enum.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        const QString folderCaption = QStringLiteral("Zelvano: verifica cartella selezionata");
        const QString fileCaption = QStringLiteral("Zelvano: verifica file selezionato");
        const int warning = int(Kind::Warning);
        QTest::newRow("rename folder") << false << ""
                                       << "bRinominaCartella" << warning << folderCaption
                                       << "Seleziona la cartella che vuoi rinominare.";
        // With a folder selected but no name typed, the window shows a plain message with an empty
        // caption instead of a warning.
        QTest::newRow("rename folder, no name")
            << false << "Cartella"
            << "bRinominaCartella" << int(Kind::Message) << ""
            << "Inserisci il nome con cui vuoi rinominare la cartella selezionata.";
        QTest::newRow("delete folder") << false << ""
                                       << "bEliminaCartella" << warning << folderCaption
                                       << "Seleziona la cartella che vuoi eliminare.";
        QTest::newRow("copy folder name") << false << ""
                                          << "bCopiaNomeCartella" << warning << folderCaption
                                          << "Seleziona la cartella di cui vuoi copiare il nome.";
        QTest::newRow("download") << true << ""
                                  << "bScaricaFile" << warning << fileCaption
                                  << "Seleziona il file da scaricare.";
        QTest::newRow("rename file") << true << ""
                                     << "bRinominaFile" << warning << fileCaption
                                     << "Seleziona il file che vuoi rinominare.";
        QTest::newRow("delete file")
            << true << ""
            << "bEliminaFile" << warning << fileCaption << "Seleziona il file che vuoi eliminare.";
        QTest::newRow("copy file name") << true << ""
                                        << "bCopiaNomeFile" << warning << fileCaption
                                        << "Seleziona il file di cui vuoi copiare il nome.";
    }
    void missingSelectionsWarnAndSendNothing() {
        QFETCH(bool, inFolder);
        QFETCH(QString, selectFolder);
        QFETCH(QString, button);
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        disk().writeFile("Cartella/file.txt", "x");
        Window w(settings());
        w.connect();
        if (inFolder)
            w.openFolder("Cartella");
        if (!selectFolder.isEmpty())
            w.clickNode(selectFolder);
        // Taken after navigating, so only the press itself could change the server.
        const QStringList before = snapshot(disk().path(""));

        w.press(qPrintable(button));
        // Exactly one prompt appears and the server is unchanged, so the missing selection stopped
        // the command before anything was sent.
        QCOMPARE(w.prompter.calls().size(), 1);
        QCOMPARE(int(w.prompter.last().kind), kind);
        QCOMPARE(w.prompter.last().caption, caption);
        QCOMPARE(w.prompter.last().text, text);
        QCOMPARE(snapshot(disk().path("")), before);
    }
};

QTEST_MAIN(TestFtpWindow)
#include "tst_ftpwindow.moc"
