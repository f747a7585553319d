/*
 * Tests for downloading the remote database into a local copy, run against a live Firebird server
 * taken in init. rowsOf and addRows talk to a database directly through QibaseDatabase: one seeds
 * rows, the other reads whole tables as strings that compare across databases. Each test drives a
 * BackupRig, whose download click runs the backup and restore tools. It then checks the status
 * panel, the files left under GBAK_Data, the tools' output, and the rows of the local copy against
 * the server.
 */
#include "BackupRig.h"
#include "data/QibaseDatabase.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

using Kind = FakePrompter::Kind;

namespace {

// Every row of table in key order, each as its values joined.
QStringList rowsOf(const DatabaseTarget& target, const QString& table, const QString& key) {
    // Each row's columns are converted to text and joined with '|'. Ordering by key makes the
    // remote and local lists comparable whatever their storage order, and a key of "1" orders by
    // the first column. The table and key are pasted into the SQL text, so they must be names or
    // positions.
    QibaseDatabase db(target);
    QSqlQuery q(db.handle());
    if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, key)))
        qFatal("cannot read %s", qPrintable(table));
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        rows << values.join(u'|');
    }
    return rows;
}

// Adds one QUALIFICA row and four ISC rows with ids 1 to 4 taken from list position (ROSSI 1,
// NICOLÒ 4). indexOf gives distinct ids only because the surnames are distinct. The apostrophe and
// accented letters check that text survives the backup and restore, and bound values keep the
// apostrophe out of the SQL text.
void addRows(const DatabaseTarget& target) {
    QibaseDatabase db(target);
    QSqlQuery q(db.handle());
    if (!q.exec("INSERT INTO QUALIFICA (DES) VALUES ('DOCENTE DI RUOLO')"))
        qFatal("cannot add a qualification");
    q.prepare("INSERT INTO ISC (ID, COGN, NOME, CF, STATO, NOTE) VALUES (?, ?, ?, ?, ?, ?)");
    const QStringList surnames = {"ROSSI", "BIANCHI", "D'AMICO", "NICOLÒ"};
    for (const QString& surname : surnames) {
        q.addBindValue(surnames.indexOf(surname) + 1);
        q.addBindValue(surname);
        q.addBindValue("MARIA");
        q.addBindValue(surname.left(3) + "MRA80A41F257X");
        q.addBindValue("A");
        q.addBindValue("città: Modena");
        if (!q.exec())
            qFatal("cannot add a member");
    }
}

} // namespace

// The download of the local copy from the real Firebird server, in the window and from the
// login.
class TestBackupServer : public QObject {
    Q_OBJECT

    std::optional<TestServers::Firebird> server;

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void init() { ZELVANO_REQUIRE_SERVER_INTO(server, firebird, "Firebird"); }

    // A successful download leaves exactly the backup file and the local copy, shows the tools'
    // closing lines without the server password, and opens no dialog.
    void downloadMakesALocalCopyWithTheSameRows() {
        BackupRig rig(server);
        rig.shell.addUser("admin", "pw", "A");
        addRows(rig.shell.db.target());
        rig.download();

        QCOMPARE(rig.status(), " Il database è stato salvato in: " + rig.localCopy());
        QCOMPARE(rig.files(), QStringList({"DBLOCALE_ZELVANO.FDB", "DbBackup_ZELVANO.fbk"}));
        QVERIFY(rig.output().contains("gbak:closing file, committing, and finishing"));
        QVERIFY(rig.output().contains("gbak:finishing, closing, and going home"));
        QVERIFY(!rig.output().contains(server->password));
        QCOMPARE(rig.shell.prompter.calls().size(), 0);

        const DatabaseTarget local = rig.shell.installation->localCopyTarget();
        QVERIFY(local.isEmbedded());
        for (const auto& [table, key] :
             {std::pair{"ISC", "ID"}, {"UTN", "USN"}, {"QUALIFICA", "1"}}) {
            const QStringList remote = rowsOf(rig.shell.db.target(), table, key);
            QCOMPARE(rowsOf(local, table, key), remote);
        }
        // Fixed counts guard against the equality above passing with both sides empty.
        QCOMPARE(rowsOf(local, "ISC", "ID").size(), 4);
        QCOMPARE(rowsOf(local, "QUALIFICA", "1").size(), 1);
    }

    // Closed while the restore writes: the backup stays, no local copy and no part of one.
    void closingDuringTheRestoreLeavesNoLocalCopy() {
        BackupRig rig(server);
        rig.form.show();
        bool asked = false;
        // Fires as the tool output grows. On the first text showing the restore has created its
        // database, it queues Yes for the close question and closes the window. The flag stops
        // later output from closing again.
        connect(rig.form.ui().ReportMemo, &QPlainTextEdit::textChanged, [&] {
            if (!asked && rig.output().contains("gbak:created database")) {
                asked = true;
                rig.shell.prompter.answerYes();
                rig.form.close();
            }
        });
        rig.download();
        QCOMPARE(rig.files(), QStringList({"DbBackup_ZELVANO.fbk"}));
        QCOMPARE(rig.status(), QStringLiteral(" Ripristino del database in corso, attendere..."));
        QCOMPARE(rig.shell.prompter.calls().size(), 1); // the question before closing
        QVERIFY(!rig.form.isVisible());
    }

    // The wait for the tool can end while it still runs (the application quitting): a run
    // that has not ended is no success, and what it wrote never becomes the local copy.
    void aRestoreThatHasNotEndedLeavesNoLocalCopy() {
        BackupRig rig(server);
        bool quit = false;
        // Exiting the application loop while the restore is running ends download's wait for the
        // tool before the tool has finished.
        connect(rig.form.ui().ReportMemo, &QPlainTextEdit::textChanged, [&] {
            if (!quit && rig.output().contains("gbak:created database")) {
                quit = true;
                QCoreApplication::exit(0);
            }
        });
        rig.download();
        // Leave the quitting state, as the program's own loop would on its way out.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();

        QVERIFY(quit);
        // No backup tool is left as a child of this process, and only the backup file remains.
        QCOMPARE(runningChildTool(), 0);
        QCOMPARE(rig.files(), QStringList({"DbBackup_ZELVANO.fbk"}));
        QCOMPARE(rig.status(), " Errore: i processi di backup e ripristino si sono interrotti.");
    }

    // A second download replaces the copy only when the operator agrees, and the status tells
    // each outcome, not an earlier one.
    void aSecondDownloadRefreshesTheCopyWhenAsked() {
        BackupRig rig(server);
        addRows(rig.shell.db.target());
        rig.download();
        const QString saved = " Il database è stato salvato in: " + rig.localCopy();
        QCOMPARE(rig.status(), saved);

        // Answering No keeps the existing copy with its four rows, and the status reports the
        // cancellation instead of the earlier success.
        rig.shell.prompter.answerNo();
        rig.download();
        QCOMPARE(rig.status(), " Aggiornamento annullato. Il database locale già presente non "
                               "è stato modificato.");
        const DatabaseTarget local = rig.shell.installation->localCopyTarget();
        QCOMPARE(rowsOf(local, "ISC", "ID").size(), 4);

        QibaseDatabase remote(rig.shell.db.target());
        QSqlQuery q(remote.handle());
        QVERIFY(q.exec("INSERT INTO ISC (ID, COGN, NOME) VALUES (5, 'VERDI', 'ANNA')"));
        // A row added on the server after the first download must appear once the copy is
        // refreshed with Yes, and the status switches back to the saved message. The folder still
        // holds just the two files.
        rig.shell.prompter.answerYes();
        rig.download();
        QCOMPARE(rig.status(), saved);
        QCOMPARE(rowsOf(local, "ISC", "ID"), rowsOf(rig.shell.db.target(), "ISC", "ID"));
        QCOMPARE(rowsOf(local, "ISC", "ID").size(), 5);
        QCOMPARE(rig.files(), QStringList({"DBLOCALE_ZELVANO.FDB", "DbBackup_ZELVANO.fbk"}));
    }

    // The backup tool reaches the database through the backup server's own port.
    void theBackupServerUsesItsOwnPort() {
        BackupRig rig(server);
        IniFile& ini = rig.shell.settings->ini();
        // The database port is one where nothing listens, so the download can only succeed through
        // the backup server and port, which the output shows as localhost/port: in the connection
        // text.
        ini.writeString("INSTALLAZIONE", "PortaDatabase", QString::number(closedPort()));
        ini.writeString("INSTALLAZIONE", "ServerBackup", "localhost");
        ini.writeString("INSTALLAZIONE", "PortaBackup", QString::number(server->port));
        rig.download();
        QVERIFY2(rig.output().contains("localhost/" + QString::number(server->port) + ":"),
                 qPrintable(rig.output()));
        QCOMPARE(rig.status(), " Il database è stato salvato in: " + rig.localCopy());
    }

    void loginToAMissingLocalCopyOpensTheWindowAndThenUsesTheCopy() {
        ShellRig rig(server);
        rig.addUser("admin", "pw", "A");
        rig.start();
        // Choosing the local copy and answering Yes makes login offer the missing download.
        rig.ui().cbLocale->click();
        rig.prompter.answerYes();
        bool windowOpened = false;
        // Queued before login so that it runs once login opens the window and runs the event loop;
        // it downloads and closes the window, and login then opens the new copy.
        QTimer::singleShot(0, [&] {
            BackupWindow* window = BackupWindow::current();
            windowOpened = window != nullptr;
            if (!window)
                return;
            window->ui().bBackupRestoreRemoto->click();
            window->close();
        });
        rig.login("admin", "pw");
        QVERIFY(windowOpened);
        QVERIFY(rig.prompter.asked(Kind::Question,
                                   "Il database locale non è ancora stato scaricato, "
                                   "vuoi scaricarlo adesso?"));
        QCOMPARE(rig.status(0),
                 QStringLiteral("Stato della connessione locale: APERTA su DBLOCALE_ZELVANO.FDB"));
        QCOMPARE(rig.status(1), QStringLiteral("C"));
    }
};

QTEST_MAIN(TestBackupServer)
#include "tst_backupserver.moc"
