#include "BackupRig.h"
#include "backup/GbakCommand.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>

using Kind = FakePrompter::Kind;

namespace {

const QString kFailed = " Errore: i processi di backup e ripristino si sono interrotti.";

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// The backup window without a database server: refusals, failures, the folder's files and
// what the tool's process shows of the accounts.
class TestBackupWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void theWindowAsDesigned() {
        BackupRig rig;
        QCOMPARE(rig.form.windowTitle(),
                 QStringLiteral("Zelvano: backup e ripristino del database"));
        QCOMPARE(rig.form.size(), QSize(694, 381));
        QVERIFY(rig.form.ui().ReportMemo->isReadOnly());
    }

    void anExistingLocalCopyIsNeverTouched() {
        BackupRig rig;
        rig.remoteAt(closedPort());
        writeFile(rig.localCopy(), "la copia di ieri");
        writeFile(rig.folder() + "/DbBackup_ZELVANO.fbk", "backup di ieri");
        const QStringList before = rig.files();
        rig.download();
        QVERIFY(rig.shell.prompter.asked(
            Kind::Message,
            "Attenzione, un database con lo stesso nome è già presente nella cartella * GBAK_Data "
            "*.\n\rPer proseguire rinomina il database o cancella tutti i file della cartella * "
            "GBAK_Data * tramite il pulsante * Elimina *."));
        QCOMPARE(rig.files(), before);
        QFile copy(rig.localCopy());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("la copia di ieri"));
        QVERIFY(rig.output().isEmpty()); // the tool never ran
    }

    void anUnreachableServerEndsInAnErrorAndLeavesNoCopy() {
        BackupRig rig;
        rig.remoteAt(closedPort());
        QDir(rig.folder()).removeRecursively(); // the download makes the folder
        rig.download();
        QVERIFY2(rig.output().contains("gbak: ERROR"), qPrintable(rig.output()));
        QCOMPARE(rig.shell.prompter.count(Kind::Error), 1);
        QCOMPARE(rig.shell.prompter.last().caption, QStringLiteral("Zelva: errore"));
        QCOMPARE(rig.shell.prompter.last().text,
                 QStringLiteral("Si è verificato un errore: controllare il nome del database o il "
                                "log dei processi, ed eventualmente, segnalare a "
                                "assistenza@zelvano.example"));
        QCOMPARE(rig.status(), kFailed);
        QVERIFY(QDir(rig.folder()).exists());
        QCOMPARE(rig.files(), QStringList()); // no local copy, backup or half-written file
        QVERIFY(rig.form.ui().bBackupRestoreRemoto->isEnabled());
    }

    // A server that accepts the connection and never answers keeps the tool running long
    // enough to look at its process; closing the window then stops it.
    void theAccountStaysOutOfTheCommandLineAndClosingStopsTheTool() {
        BackupRig rig;
        QTcpServer silent;
        QList<QTcpSocket*> held;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        connect(&silent, &QTcpServer::newConnection,
                [&] { held << silent.nextPendingConnection(); });
        rig.remoteAt(silent.serverPort(), "Segreta-42");
        rig.form.show();

        QByteArray cmdline;
        QByteArray environ;
        QTimer watch;
        QElapsedTimer waited;
        waited.start();
        connect(&watch, &QTimer::timeout, [&] {
            const qint64 pid = runningChildTool();
            if (pid && !held.isEmpty()) {
                cmdline = procFile(pid, "cmdline");
                environ = procFile(pid, "environ");
            }
            if (!cmdline.isEmpty() || waited.elapsed() > 30000) {
                watch.stop();
                rig.form.close();
            }
        });
        watch.start(50);
        rig.download();

        QVERIFY2(cmdline.contains("127.0.0.1/"), cmdline.constData()); // it was the backup run
        QVERIFY(!cmdline.contains("Segreta-42"));
        QVERIFY(!cmdline.toUpper().contains("PASSWORD"));
        QVERIFY(!cmdline.contains("SYSDBA"));
        QVERIFY(environ.split('\0').contains("ISC_PASSWORD=Segreta-42"));
        QCOMPARE(runningChildTool(), 0); // stopped with the window
        QVERIFY(rig.output().isEmpty());
        QCOMPARE(rig.files(), QStringList());
        QCOMPARE(rig.shell.prompter.calls().size(), 0); // a stop is no error to report
    }

    void deleteAsksFirstAndKeepsSubfolders() {
        BackupRig rig;
        writeFile(rig.localCopy(), "copia");
        writeFile(rig.folder() + "/DbBackup_ZELVANO.fbk", "backup");
        QVERIFY(QDir(rig.folder()).mkpath("vecchi"));
        writeFile(rig.folder() + "/vecchi/DBLOCALE_2024.FDB", "archivio");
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
        QCOMPARE(rig.files(), QStringList({"vecchi/DBLOCALE_2024.FDB"}));
        QVERIFY(rig.output().isEmpty());
        QCOMPARE(rig.status(),
                 QStringLiteral(
                     " Tutti i file presenti nella cartella * GBAK_Data * sono stati eliminati."));
    }

    void showLooksAtTheFolderOrNamesTheMissingOne() {
        BackupRig rig;
        rig.shell.prompter.answerCancel();
        rig.form.ui().bMostraFileRemoto->click();
        QCOMPARE(rig.shell.prompter.last().kind, Kind::OpenFile);
        QCOMPARE(rig.shell.prompter.last().caption,
                 QStringLiteral("Contenuto della cartella * GBAK_Data *"));
        QCOMPARE(rig.shell.prompter.lastProposal, rig.folder());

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
        QCOMPARE(Gbak::toolPath(rig.shell.appPath), QStandardPaths::findExecutable("gbak"));
        writeFile(beside, "#!/bin/sh\n");
        QCOMPARE(Gbak::toolPath(rig.shell.appPath), QStandardPaths::findExecutable("gbak"));
        QFile::setPermissions(beside, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(Gbak::toolPath(rig.shell.appPath), beside);
    }

    void opensOnceAtATime() {
        BackupRig rig;
        int windows = -1;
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
        QVERIFY(BackupWindow::current() == nullptr);
    }
};

QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
