/*
 * Drives the backup window through a BackupRig. The rig's fake prompter has each answer queued
 * before the action and records every box shown. The real backup tool runs against either a port
 * where the connection fails or a local server that never replies. Each test sets up files in the
 * data folder, queues answers, and presses download, delete or show. It then checks the status
 * line, the report memo, the prompter's calls and the folder's files. SilentServer and
 * whileToolRuns let a test act from the event loop while the tool is still running, so stopping,
 * closing and the tool's own process can be checked during a download.
 */
#include "BackupRig.h"
#include "backup/GbakCommand.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>

using Kind = FakePrompter::Kind;

namespace {

// Both status parts start with a blank, so tests build expected status lines by joining them. For
// example, kFailed + kCopyKept is the status after a failed refresh that left the earlier copy in
// place.
const QString kFailed = " Errore: i processi di backup e ripristino si sono interrotti.";
const QString kCopyKept = " Il database locale già presente non è stato modificato.";

// Creates or truncates the file and writes content as given; a failed open is recorded as a test
// failure through QVERIFY.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The question that closing the window raises while a download is running; both tests that close
// during a run look for it.
const QString kCloseQuestion =
    "Lo scaricamento del database remoto è in corso: interromperlo e chiudere la finestra?";

// A database server that accepts connections and never answers: the backup tool waits.
class SilentServer {
public:
    // Listens on a free localhost port, and a listen failure aborts the test run. Each accepted
    // socket is kept in m_held and never read or written, so the client keeps waiting for a reply.
    SilentServer() {
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("cannot listen");
        QObject::connect(&m_server, &QTcpServer::newConnection,
                         [this] { m_held << m_server.nextPendingConnection(); });
    }
    int port() const { return m_server.serverPort(); }
    // True once any connection has been accepted; whileToolRuns uses it to know that the tool got
    // as far as the server.
    bool reached() const { return !m_held.isEmpty(); }

private:
    QTcpServer m_server;
    // The sockets come from nextPendingConnection, so they are children of m_server and stay open
    // until the server object goes away.
    QList<QTcpSocket*> m_held;
};

// Runs act once, from the event loop, as soon as the backup tool is running and has reached
// the server (within 30 seconds).
void whileToolRuns(const SilentServer& server, std::function<void(qint64 pid)> act) {
    // Both timers live on the heap because the poll must outlive this call: tests call it before
    // download(), and the callback fires inside download()'s wait.
    auto* watch = new QTimer;
    auto* waited = new QElapsedTimer;
    waited->start();
    // Polls every 50 ms. act runs once both a child tool pid and an accepted connection are seen.
    // After 30000 ms the poll gives up, and act runs only if a pid is still there. server is
    // captured by reference, so it must outlive the poll.
    QObject::connect(watch, &QTimer::timeout, [watch, waited, &server, act] {
        const qint64 pid = runningChildTool();
        if ((pid && server.reached()) || waited->elapsed() > 30000) {
            watch->stop();
            // deleteLater, not delete, because this lambda is running inside watch's own timeout
            // signal.
            watch->deleteLater();
            delete waited;
            if (pid)
                act(pid);
        }
    });
    watch->start(50);
}

} // namespace

// The backup window without a database server: refusals, failures, the folder's files and
// what the tool's process shows of the accounts.
class TestBackupWindow : public QObject {
    Q_OBJECT

private slots:
    // Sets the default locale to Italian, Italy once, before any test builds a window.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void theWindowAsDesigned() {
        BackupRig rig;
        QCOMPARE(rig.form.windowTitle(),
                 QStringLiteral("Zelvano: backup e ripristino del database"));
        QCOMPARE(rig.form.size(), QSize(694, 381));
        QVERIFY(rig.form.ui().ReportMemo->isReadOnly());
    }

    // A refresh asks first; refused, or failed on an unreachable server, it leaves the copy
    // and the backup as they were, and the status says so.
    void aRefreshKeepsTheCopyWhenRefusedOrFailed() {
        BackupRig rig;
        // Points the remote database at a port where the tool's connection is expected to fail, so
        // any run that gets past the question ends in the tool's error.
        rig.remoteAt(closedPort());
        writeFile(rig.localCopy(), "la copia di ieri");
        writeFile(rig.folder() + "/DbBackup_ZELVANO.fbk", "backup di ieri");
        const QStringList before = rig.files();
        const QString question =
            "Nella cartella * GBAK_Data * è già presente un database locale: sostituirlo con il "
            "database remoto?\nIl database locale attuale resta com'è finché il nuovo non è "
            "stato scaricato per intero.";

        // First pass, refused: the tool must never start, the memo stays empty, and the status
        // says the existing copy was kept.
        rig.shell.prompter.answerNo();
        rig.download();
        QVERIFY(rig.shell.prompter.asked(Kind::Question, question));
        QCOMPARE(rig.shell.prompter.last().caption, "Zelva: aggiornamento database locale");
        QVERIFY(rig.output().isEmpty()); // the tool never ran
        QCOMPARE(rig.status(), " Aggiornamento annullato." + kCopyKept);

        // Second pass, accepted: the tool runs and fails. The file list and the copy's bytes must
        // equal those taken before, so the failed run neither replaced nor touched the old copy or
        // backup.
        rig.shell.prompter.answerYes();
        rig.download();
        QVERIFY2(rig.output().contains("gbak: ERROR"), qPrintable(rig.output()));
        QCOMPARE(rig.shell.prompter.last().kind, Kind::Error);
        QCOMPARE(rig.status(), kFailed + kCopyKept);
        QCOMPARE(rig.files(), before);
        QFile copy(rig.localCopy());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("la copia di ieri"));
    }

    void aFolderThatCannotBeMadeIsAClearError() {
        BackupRig rig;
        rig.remoteAt(closedPort());
        // A plain file now sits where the folder should be, so making the folder fails before the
        // tool can start.
        QVERIFY(QDir(rig.folder()).removeRecursively());
        writeFile(rig.folder(), "un file dove andrebbe la cartella");
        rig.download();
        QCOMPARE(rig.shell.prompter.last().kind, Kind::Error);
        QCOMPARE(rig.shell.prompter.last().caption, "Zelva: errore");
        QCOMPARE(rig.shell.prompter.last().text,
                 "Impossibile creare la cartella \"" + rig.folder() +
                     "\": il database remoto non può essere scaricato.");
        QCOMPARE(rig.status(), " Errore: la cartella * GBAK_Data * non può essere creata.");
        QVERIFY(rig.output().isEmpty()); // the tool never ran
    }

    // An empty backup server falls back to the database server and its port. A server that matches
    // the database server apart from case still gets the database port. A different server with no
    // port gets no port part at all. A port that is set is used with either server.
    void theBackupServerHasItsOwnPort_data() {
        QTest::addColumn<QString>("backupServer");
        QTest::addColumn<QString>("backupPort");
        QTest::addColumn<QString>("source");
        QTest::newRow("the database server") << ""
                                             << ""
                                             << "db.zelva.example/3051:/var/db/Z.FDB";
        QTest::newRow("the same server named") << "DB.zelva.example"
                                               << ""
                                               << "DB.zelva.example/3051:/var/db/Z.FDB";
        QTest::newRow("another server") << "bk.zelva.example"
                                        << ""
                                        << "bk.zelva.example:/var/db/Z.FDB";
        QTest::newRow("another server and port") << "bk.zelva.example"
                                                 << "3055"
                                                 << "bk.zelva.example/3055:/var/db/Z.FDB";
        QTest::newRow("another port") << ""
                                      << "3056"
                                      << "db.zelva.example/3056:/var/db/Z.FDB";
    }
    void theBackupServerHasItsOwnPort() {
        QFETCH(QString, backupServer);
        QFETCH(QString, backupPort);
        QFETCH(QString, source);
        BackupRig rig;
        // Writes the five INSTALLAZIONE keys through the rig's settings, then checks the database
        // text built for the backup tool from them.
        IniFile& ini = rig.shell.settings->ini();
        ini.writeString("INSTALLAZIONE", "ServerDatabase", "db.zelva.example");
        ini.writeString("INSTALLAZIONE", "PortaDatabase", "3051");
        ini.writeString("INSTALLAZIONE", "PercorsoDatabase", "/var/db/Z.FDB");
        ini.writeString("INSTALLAZIONE", "ServerBackup", backupServer);
        ini.writeString("INSTALLAZIONE", "PortaBackup", backupPort);
        QCOMPARE(rig.shell.installation->backupSource().databaseText(), source);
    }

    void anUnreachableServerEndsInAnErrorAndLeavesNoCopy() {
        BackupRig rig;
        rig.remoteAt(closedPort());
        // With the folder removed, the test can check afterwards that the download made it, even
        // though the run failed.
        QDir(rig.folder()).removeRecursively(); // the download makes the folder
        rig.download();
        QVERIFY2(rig.output().contains("gbak: ERROR"), qPrintable(rig.output()));
        // Exactly one error box, so the failure is reported once only.
        QCOMPARE(rig.shell.prompter.count(Kind::Error), 1);
        QCOMPARE(rig.shell.prompter.last().caption, QStringLiteral("Zelva: errore"));
        QCOMPARE(rig.shell.prompter.last().text,
                 QStringLiteral("Si è verificato un errore: controllare il nome del database o il "
                                "log dei processi, ed eventualmente, segnalare a "
                                "assistenza@zelvano.example"));
        QCOMPARE(rig.status(), kFailed);
        QVERIFY(QDir(rig.folder()).exists());
        // The download button must be usable again after the failure.
        QCOMPARE(rig.files(), QStringList()); // no local copy, backup or half-written file
        QVERIFY(rig.form.ui().bBackupRestoreRemoto->isEnabled());
    }

    // A server that accepts the connection and never answers keeps the tool running long
    // enough to look at its process; closing the window then asks, and stops it.
    void theAccountStaysOutOfTheCommandLineAndClosingStopsTheTool() {
        BackupRig rig;
        SilentServer silent;
        // The password given here must reach the tool through its environment only, never its
        // command line.
        rig.remoteAt(silent.port(), "Segreta-42");
        rig.form.show();

        QByteArray cmdline;
        QByteArray environ;
        // Runs inside download()'s wait. It takes the tool's command line and environment, then
        // closes the window with Yes queued for the close question.
        whileToolRuns(silent, [&](qint64 pid) {
            cmdline = procFile(pid, "cmdline");
            environ = procFile(pid, "environ");
            rig.shell.prompter.answerYes();
            rig.form.close();
        });
        rig.download();

        QVERIFY2(cmdline.contains("127.0.0.1/"), cmdline.constData()); // it was the backup run
        QVERIFY(!cmdline.contains("Segreta-42"));
        QVERIFY(!cmdline.toUpper().contains("PASSWORD"));
        QVERIFY(!cmdline.contains("SYSDBA"));
        // The environment is a list of NUL-separated entries, so the password must be a whole
        // entry of its own.
        QVERIFY(environ.split('\0').contains("ISC_PASSWORD=Segreta-42"));
        QCOMPARE(runningChildTool(), 0); // stopped with the window
        QVERIFY(!rig.form.isVisible());
        // A stop by closing leaves no output and no files. It also raises exactly one prompt, the
        // close question, with no error box after it.
        QVERIFY(rig.output().isEmpty());
        QCOMPARE(rig.files(), QStringList());
        QVERIFY(rig.shell.prompter.asked(Kind::Question, kCloseQuestion)); // and no error box
        QCOMPARE(rig.shell.prompter.calls().size(), 1);
    }

    // "Interrompi", Escape and the close button ask before they stop a download; "No" lets it
    // go on, "Yes" to "Interrompi" stops it and keeps the window and the earlier copy.
    void stoppingADownloadAsksFirst() {
        BackupRig rig;
        SilentServer silent;
        rig.remoteAt(silent.port());
        writeFile(rig.localCopy(), "la copia di ieri");
        rig.form.show();
        // The stop button stays disabled until a download is running.
        QVERIFY(!rig.form.ui().bInterrompi->isEnabled());

        QList<qint64> runningAfterNo;
        bool stopEnabled = false;
        // Each No must leave both the window and the tool running. runningAfterNo records the
        // running pid only while the form is still visible, and that pid must equal the one seen
        // at the start. The final Yes to the stop button then ends the run.
        whileToolRuns(silent, [&](qint64 pid) {
            stopEnabled = rig.form.ui().bInterrompi->isEnabled();
            rig.shell.prompter.answerNo();
            rig.form.ui().bInterrompi->click();
            rig.shell.prompter.answerNo();
            QTest::keyClick(&rig.form, Qt::Key_Escape);
            rig.shell.prompter.answerNo();
            rig.form.close();
            runningAfterNo << (rig.form.isVisible() ? runningChildTool() : 0);
            QCOMPARE(runningAfterNo.last(), pid);
            rig.shell.prompter.answerYes();
            rig.form.ui().bInterrompi->click();
        });
        rig.shell.prompter.answerYes(); // the refresh question
        rig.download();

        QVERIFY(stopEnabled);
        QCOMPARE(runningAfterNo.size(), 1);
        // Five questions: the refresh, the three refused stops (button, Escape, close) and the
        // accepted stop.
        QCOMPARE(rig.shell.prompter.count(Kind::Question), 5);
        QVERIFY(rig.shell.prompter.asked(Kind::Question,
                                         "Interrompere lo scaricamento del database remoto?"));
        QVERIFY(rig.shell.prompter.asked(Kind::Question, kCloseQuestion));
        QCOMPARE(rig.shell.prompter.last().caption, "Zelva: interruzione scaricamento");
        QCOMPARE(runningChildTool(), 0);
        QVERIFY(rig.form.isVisible());
        QCOMPARE(rig.status(), " Scaricamento interrotto." + kCopyKept);
        // Only the earlier copy is left; nothing from the stopped download remains.
        QCOMPARE(rig.files(), QStringList{"DBLOCALE_ZELVANO.FDB"});
        QVERIFY(!rig.form.ui().bInterrompi->isEnabled());
        QVERIFY(rig.form.ui().bBackupRestoreRemoto->isEnabled());

        // Without a download, Escape closes at once.
        QTest::keyClick(&rig.form, Qt::Key_Escape);
        // With no download running, Escape closes without asking, so the question count stays at
        // five.
        QVERIFY(!rig.form.isVisible());
        QCOMPARE(rig.shell.prompter.count(Kind::Question), 5);
    }

    void deleteAsksFirstAndKeepsSubfolders() {
        BackupRig rig;
        writeFile(rig.localCopy(), "copia");
        writeFile(rig.folder() + "/DbBackup_ZELVANO.fbk", "backup");
        // A subfolder holding a file, to show that deleting removes only the folder's own files.
        QVERIFY(QDir(rig.folder()).mkpath("vecchi"));
        writeFile(rig.folder() + "/vecchi/DBLOCALE_2024.FDB", "archivio");
        // The memo is filled so the test can see that a refused delete keeps it and an accepted
        // one clears it.
        rig.form.ui().ReportMemo->setPlainText("gbak:readied database");
        const QStringList before = rig.files();

        rig.shell.prompter.answerNo();
        rig.form.ui().bEliminaFileRemoto->click();
        QCOMPARE(rig.shell.prompter.last().caption,
                 QStringLiteral("Zelva: conferma eliminazione file"));
        QCOMPARE(rig.shell.prompter.last().text,
                 QStringLiteral("Eliminare tutti i file contenuti nella cartella * GBAK_Data *?"));
        QCOMPARE(rig.files(), before);
        QCOMPARE(rig.output(), QStringLiteral("gbak:readied database"));

        rig.shell.prompter.answerYes();
        rig.form.ui().bEliminaFileRemoto->click();
        // files() lists paths relative to the folder, subfolders included, so only the subfolder's
        // file is left.
        QCOMPARE(rig.files(), QStringList({"vecchi/DBLOCALE_2024.FDB"}));
        QVERIFY(rig.output().isEmpty());
        QCOMPARE(rig.status(),
                 QStringLiteral(
                     " Tutti i file presenti nella cartella * GBAK_Data * sono stati eliminati."));
    }

    void showLooksAtTheFolderOrNamesTheMissingOne() {
        BackupRig rig;
        // Cancel is queued for the file dialog, which must open on the folder itself.
        rig.shell.prompter.answerCancel();
        rig.form.ui().bMostraFileRemoto->click();
        QCOMPARE(rig.shell.prompter.last().kind, Kind::OpenFile);
        QCOMPARE(rig.shell.prompter.last().caption,
                 QStringLiteral("Contenuto della cartella * GBAK_Data *"));
        QCOMPARE(rig.shell.prompter.lastProposal, rig.folder());

        // With the folder gone, a message names the missing path, built from the application path.
        QVERIFY(QDir(rig.folder()).removeRecursively());
        rig.form.ui().bMostraFileRemoto->click();
        QCOMPARE(rig.shell.prompter.last().kind, Kind::Message);
        QCOMPARE(rig.shell.prompter.last().text,
                 "La cartella: *" + rig.shell.appPath + "GBAK_Data* non è stata trovata.");
    }

    void aMissingToolStopsBeforeAnything() {
        BackupRig rig;
        rig.remoteAt(closedPort());
        QDir(rig.folder()).removeRecursively();
        const QByteArray path = qgetenv("PATH");
        // PATH is cut down to the application folder, which has no tool, and is restored right
        // after the download so later tests find the tool. The run must stop before it makes the
        // folder.
        qputenv("PATH", QFile::encodeName(rig.shell.appPath)); // no gbak there
        rig.download();
        qputenv("PATH", path);
        QVERIFY(rig.shell.prompter.asked(
            Kind::Message, "Impossibile proseguire: il file * gbak * non è installato."));
        QVERIFY(!QDir(rig.folder()).exists());
    }

    void aToolBesideTheProgramComesFirst() {
        BackupRig rig;
        const QString beside = rig.shell.appPath + "gbak";
        // While the file beside the program is missing, or present but not executable, the lookup
        // returns the tool found on PATH. It wins only once it has owner execute permission.
        QCOMPARE(Gbak::toolPath(rig.shell.appPath), QStandardPaths::findExecutable("gbak"));
        writeFile(beside, "#!/bin/sh\n");
        QCOMPARE(Gbak::toolPath(rig.shell.appPath), QStandardPaths::findExecutable("gbak"));
        QFile::setPermissions(beside, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(Gbak::toolPath(rig.shell.appPath), beside);
    }

    void opensOnceAtATime() {
        BackupRig rig;
        int windows = -1;
        // Queued with zero delay, so it runs inside the first openOnce, which returns only after
        // its window closes. A second openOnce from there must not add a second visible window.
        // Closing the open one then lets the outer call return.
        QTimer::singleShot(0, [&] {
            BackupWindow* open = BackupWindow::current();
            QVERIFY(open);
            BackupWindow::openOnce(*rig.shell.installation, rig.shell.prompter, nullptr);
            windows = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                windows += w->isVisible() && qobject_cast<BackupWindow*>(w) != nullptr;
            open->close();
        });
        BackupWindow::openOnce(*rig.shell.installation, rig.shell.prompter, nullptr);
        QCOMPARE(windows, 1);
        // After the window closes, no current window is left.
        QVERIFY(BackupWindow::current() == nullptr);
    }
};

QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
