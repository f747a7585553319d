/*
 * Runs FtpConnection against a live test FTP server, over both its TLS and its plain listener, and
 * checks each effect on the server's own disk through FtpTestFolder instead of relying on what the
 * client reports. Each test first makes a uniquely named folder, connects and changes into it. It
 * then prepares files directly on disk, issues client commands, and compares disk state, return
 * values and the text of any FtpError or AppError thrown. FtpServerControl changes how the server
 * behaves: it can close idle sessions, refuse chosen commands, override replies or cut uploads. It
 * also logs commands after markCommands, so tests can count how many logins a command caused.
 * Data-driven tests fill QTest columns in their _data slots, and IdleCommand function pointers
 * carry the command and its check for each row.
 */
#include "FtpTestFolder.h"
#include "ftpclient/FtpConnection.h"
#include "ftpclient/FtpError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A session that has been idle, and the folder it works in: "vecchio.txt" (7 bytes) and the
// empty folder "Sotto".
struct IdleSession {
    // Held by reference, so each idle command acts on the test's own live connection and disk
    // helper rather than on copies.
    FtpConnection& ftp;
    const FtpTestFolder& disk;
    // Path under the server root without a leading slash; code that needs an absolute server path
    // prepends u'/' itself.
    QString folder;
    QString local; // a scratch folder on this side
};
// One command after the pause, and the check of what it did.
using IdleCommand = void (*)(IdleSession&);

} // namespace

// Registers the function-pointer type so that QTest::addColumn<IdleCommand> and QFETCH can carry
// it through the data table.
Q_DECLARE_METATYPE(IdleCommand)

// FtpConnection against the real test server, on its TLS-capable listener and on its
// plain one.
class TestFtpConnection : public QObject {
    Q_OBJECT

    // Connects and enters a fresh folder of the server (its name has a space and an accent).
    void enterFreshFolder(FtpConnection& ftp, const TestServers::Ftp& server, bool tls,
                          QString* folder) {
        *folder = FtpTestFolder(server).makeUniqueFolder(QStringLiteral("connessione"));
        // The folder already exists on disk before connecting, so the changeDir that follows can
        // succeed; callers then reuse *folder to build disk paths.
        ftp.connectTo(ftpSettings(server, tls));
        ftp.changeDir(u'/' + *folder);
    }

    // Adds a single "tls" column with one row per listener, so every test whose _data slot calls
    // this runs once with TLS and once without.
    static void bothListeners() {
        QTest::addColumn<bool>("tls");
        QTest::newRow("explicit TLS") << true;
        QTest::newRow("plain") << false;
    }

    // Keeps only the names and sorts them, so comparisons do not depend on the order the server
    // lists entries in.
    static QStringList names(FtpConnection& ftp) {
        QStringList shown;
        for (const ListedName& entry : ftp.listNames())
            shown << entry.name;
        shown.sort();
        return shown;
    }

private slots:
    void browsingTellsFoldersFromFiles_data() { bothListeners(); }
    void browsingTellsFoldersFromFiles() {
        QFETCH(bool, tls);
        ZELVANO_REQUIRE_SERVER(server, ftp, "FTP");
        const FtpTestFolder disk(*server);
        FtpConnection ftp;
        QString folder;
        enterFreshFolder(ftp, *server, tls, &folder);
        // Late in the evening in UTC: already the next day in Italy.
        const QDateTime modified(QDate(2024, 2, 29), QTime(23, 30, 5), Qt::UTC);
        disk.makeFolder(folder + "/Sotto cartella");
        disk.writeFile(folder + "/già letto.txt", "12345", modified);
        disk.writeFile(folder + "/vuoto", "");

        // currentDir reports the absolute path, including the leading slash added in
        // enterFreshFolder.
        QCOMPARE(ftp.currentDir(), u'/' + folder);
        QCOMPARE(names(ftp), QStringList({"Sotto cartella", "già letto.txt", "vuoto"}));
        // The three entries are made directly on disk after login, so the listing and sizes must
        // come from fresh server queries.
        QCOMPARE(ftp.size("già letto.txt"), std::optional<qint64>(5));
        QCOMPARE(ftp.size("vuoto"), std::optional<qint64>(0));
        // For a folder, size gives an empty optional instead of throwing.
        QCOMPARE(ftp.size("Sotto cartella"), std::nullopt);
        QCOMPARE(ftp.modificationTime("già letto.txt"), modified);

        ftp.changeDir("Sotto cartella");
        QCOMPARE(ftp.currentDir(), u'/' + folder + "/Sotto cartella");
        QVERIFY(ftp.listNames().isEmpty());
        ftp.changeDir("/");
        QCOMPARE(ftp.currentDir(), QStringLiteral("/"));
        QVERIFY(names(ftp).contains(folder));
        // A failed changeDir throws, and the next check shows that it leaves the current folder
        // where it was.
        QVERIFY_THROWS_EXCEPTION(FtpError, ftp.changeDir("/non esiste"));
        QCOMPARE(ftp.currentDir(), QStringLiteral("/"));
    }

    void changesReachTheServer_data() { bothListeners(); }
    void changesReachTheServer() {
        QFETCH(bool, tls);
        ZELVANO_REQUIRE_SERVER(server, ftp, "FTP");
        const FtpTestFolder disk(*server);
        FtpConnection ftp;
        QString folder;
        enterFreshFolder(ftp, *server, tls, &folder);
        // Written directly on disk, bypassing the client, so only the rename below goes through
        // FTP.
        disk.writeFile(folder + "/vecchio.txt", "x");

        ftp.makeDir("Nuova è");
        QVERIFY(disk.exists(folder + "/Nuova è"));
        // Checks the starting mode first, so the comparison after SITE CHMOD proves the command
        // changed it rather than finding 0757 already set.
        QVERIFY(disk.mode(folder + "/Nuova è") != 0757);
        ftp.site("CHMOD 757", "Nuova è");
        QCOMPARE(disk.mode(folder + "/Nuova è"), 0757);

        ftp.rename("vecchio.txt", "nuovo ù.txt");
        QVERIFY(!disk.exists(folder + "/vecchio.txt"));
        QCOMPARE(disk.read(folder + "/nuovo ù.txt"), QByteArray("x"));
        ftp.deleteFile("nuovo ù.txt");
        QVERIFY(!disk.exists(folder + "/nuovo ù.txt"));

        disk.writeFile(folder + "/Nuova è/dentro.txt", "y");
        // Removing a non-empty folder must end in a server refusal, and the folder must still be
        // on disk afterwards.
        try {
            ftp.removeDir("Nuova è");
            QFAIL("a folder that is not empty was removed");
        } catch (const FtpError& e) {
            QVERIFY(e.refusedByServer());
        }
        QVERIFY(disk.exists(folder + "/Nuova è"));
        // Emptied through the local file system, so the second removeDir below has an empty folder
        // to remove.
        QFile::remove(disk.path(folder + "/Nuova è/dentro.txt"));
        ftp.removeDir("Nuova è");
        QVERIFY(!disk.exists(folder + "/Nuova è"));

        try {
            ftp.deleteFile("mai esistito.txt");
            QFAIL("deleting a missing file succeeded");
        } catch (const FtpError& e) {
            QVERIFY(e.refusedByServer());
            // The refusal message has to name the file it concerns.
            QVERIFY2(e.message().contains("mai esistito.txt"), qPrintable(e.message()));
        }
        // A name carrying CR LF could add a second command line; the client must reject it with an
        // AppError.
        QVERIFY_THROWS_EXCEPTION(AppError, ftp.makeDir("due\r\nDELE x"));
    }

    // Every command after a pause longer than the reply timeout: on a session the server
    // keeps (no new login), and on one the server closed while it was idle (one new login,
    // then the command), whether the client saw it closed before the command or the command
    // found it closed.
    void everyCommandWorksAfterAnIdlePause_data() {
        QTest::addColumn<IdleCommand>("command");
        QTest::addColumn<bool>("serverCloses");
        QTest::addColumn<bool>("seenWhileIdle");
        QTest::addColumn<bool>("tls");
        // Captureless lambdas, so each converts to the plain IdleCommand function pointer the
        // column holds.
        const QList<std::pair<const char*, IdleCommand>> commands{
            {"new folder",
             [](IdleSession& s) {
                 s.ftp.makeDir("Nuova");
                 QVERIFY(s.disk.exists(s.folder + "/Nuova"));
             }},
            {"remove folder",
             [](IdleSession& s) {
                 s.ftp.removeDir("Sotto");
                 QVERIFY(!s.disk.exists(s.folder + "/Sotto"));
             }},
            {"rename",
             [](IdleSession& s) {
                 s.ftp.rename("vecchio.txt", "nuovo.txt");
                 // After the rename the folder must hold only the subfolder and the new name, with
                 // no leftovers.
                 QCOMPARE(s.disk.entries(s.folder), QStringList({"Sotto", "nuovo.txt"}));
             }},
            {"delete",
             [](IdleSession& s) {
                 s.ftp.deleteFile("vecchio.txt");
                 QCOMPARE(s.disk.entries(s.folder), QStringList{"Sotto"});
             }},
            {"permission",
             [](IdleSession& s) {
                 s.ftp.site("CHMOD 757", "vecchio.txt");
                 QCOMPARE(s.disk.mode(s.folder + "/vecchio.txt"), 0757);
             }},
            {"listing",
             [](IdleSession& s) {
                 QCOMPARE(names(s.ftp), QStringList({"Sotto", "vecchio.txt"}));
             }},
            {"size",
             [](IdleSession& s) { QCOMPARE(s.ftp.size("vecchio.txt"), std::optional<qint64>(7)); }},
            {"file facts",
             [](IdleSession& s) { QCOMPARE(s.ftp.fileFacts("vecchio.txt")->size, 7); }},
            {"same folder",
             [](IdleSession& s) {
                 s.ftp.changeDir(u'/' + s.folder);
                 QCOMPARE(s.ftp.currentDir(), u'/' + s.folder);
             }},
            {"other folder",
             [](IdleSession& s) {
                 s.ftp.changeDir("Sotto");
                 QVERIFY(s.ftp.listNames().isEmpty());
             }},
            {"upload",
             [](IdleSession& s) {
                 const QString source = s.local + "/nuovo.bin";
                 writeLocal(source, everyByteValue());
                 // An empty returned string means the upload finished with nothing to report;
                 // replacement warnings would come back as text.
                 QCOMPARE(s.ftp.upload(source, "vecchio.txt"), QString());
                 QCOMPARE(s.disk.read(s.folder + "/vecchio.txt"), everyByteValue());
             }},
            {"download",
             [](IdleSession& s) {
                 // The file holds the 7 bytes "vecchio", which the size and file facts rows also
                 // expect.
                 s.ftp.download("vecchio.txt", s.local + "/copia.txt");
                 QCOMPARE(readLocal(s.local + "/copia.txt"), QByteArray("vecchio"));
             }},
        };
        // Four rows per command: session kept (TLS); server closed it and checkSession saw that
        // (TLS); server closed it and the command found out (TLS); and the same over the plain
        // listener. With 12 commands that makes 48 rows.
        for (const auto& [name, command] : commands) {
            QTest::addRow("%s, session kept", name) << command << false << true << true;
            QTest::addRow("%s, closed, seen", name) << command << true << true << true;
            QTest::addRow("%s, closed, found", name) << command << true << false << true;
            QTest::addRow("%s, closed, found, plain", name) << command << true << false << false;
        }
    }
    void everyCommandWorksAfterAnIdlePause() {
        QFETCH(IdleCommand, command);
        QFETCH(bool, serverCloses);
        QFETCH(bool, seenWhileIdle);
        QFETCH(bool, tls);
        ZELVANO_REQUIRE_SERVER(server, ftp, "FTP");
        const FtpTestFolder disk(*server);
        FtpServerControl control;
        // Only the closing rows make the server drop idle sessions; the kept rows use the server's
        // normal behaviour.
        if (serverCloses)
            control.closeIdleSessionsAfter(1);
        FtpConnection ftp;
        // Short timeouts, so that the two-second pause below outlasts the reply timeout, as the
        // test's premise requires.
        ftp.setTimeouts({5, 1, 5});
        QString folder;
        enterFreshFolder(ftp, *server, tls, &folder);
        disk.writeFile(folder + "/vecchio.txt", "vecchio");
        disk.makeFolder(folder + "/Sotto");
        QTemporaryDir local;
        IdleSession session{ftp, disk, folder, local.path()};
        // Marked after setup, so the login from enterFreshFolder is not counted; only logins
        // caused by the pause and the command show up.
        control.markCommands();

        // qSleep blocks without processing events, so the client can only notice a closed session
        // through checkSession or the command itself.
        QTest::qSleep(2000);
        if (seenWhileIdle) {
            // In the "seen" rows, checkSession must already report whether the server dropped the
            // session, before any command is sent.
            QCOMPARE(ftp.checkSession(),
                     serverCloses ? FtpConnection::Session::Lost : FtpConnection::Session::Open);
        }
        try {
            command(session);
        } catch (const AppError& e) {
            QFAIL(qPrintable(e.message()));
        }
        // A QVERIFY or QFAIL inside the command returns only from that function, so the failure is
        // checked here before the login count.
        if (QTest::currentTestFailed())
            return;
        const QStringList sent = control.commandsSinceMark();
        // Each logged line that carries " USER " counts as one login; a closed session must cost
        // exactly one, a kept one none.
        const auto logins = std::count_if(sent.begin(), sent.end(), [](const QString& line) {
            return line.contains(QLatin1String(" USER "));
        });
        QVERIFY2(logins == (serverCloses ? 1 : 0), qPrintable(sent.join(u'\n')));
        QCOMPARE(ftp.checkSession(), FtpConnection::Session::Open);
        // A reconnect must restore the same encryption the first connection had.
        QCOMPARE(ftp.isEncrypted(), tls);
    }

    // After the server closed the idle session, the client logs in once: a refusal of the
    // command itself is reported as the server gave it, and a refused login leaves the
    // session lost until the next command opens it.
    void onlyRealFailuresAreReportedAfterTheSessionClosed() {
        ZELVANO_REQUIRE_SERVER(server, ftp, "FTP");
        const FtpTestFolder disk(*server);
        FtpServerControl control;
        // The server closes every idle session in this test, so each command after a pause has to
        // log in again first.
        control.closeIdleSessionsAfter(1);
        FtpConnection ftp;
        ftp.setTimeouts({5, 1, 5});
        QString folder;
        enterFreshFolder(ftp, *server, true, &folder);
        disk.makeFolder(folder + "/Esiste");
        // Compares only the second space-separated field of each logged line, taken as the verb,
        // so text elsewhere in the line cannot cause a match.
        const auto countOf = [](const QStringList& sent, const char* command) {
            return std::count_if(sent.begin(), sent.end(), [command](const QString& line) {
                return line.section(u' ', 1, 1) == QLatin1String(command);
            });
        };

        QTest::qSleep(2000);
        // Marked after the pause, so the counts below cover only the reconnect and the command.
        control.markCommands();
        try {
            ftp.makeDir("Esiste");
            QFAIL("a folder was made over an existing one");
        } catch (const FtpError& e) {
            QVERIFY(e.refusedByServer());
            // A refusal of the command itself is reported with the server's own 550 reply quoted.
            QVERIFY2(e.message().contains("il server risponde \"550"), qPrintable(e.message()));
        }
        QCOMPARE(countOf(control.commandsSinceMark(), "USER"), 1);
        // One login and one MKD: the refused command is not retried through another reconnect.
        QCOMPARE(countOf(control.commandsSinceMark(), "MKD"), 1);
        QCOMPARE(ftp.session(), FtpConnection::Session::Open);

        QTest::qSleep(2000);
        // Refuses the next PASS once (skip 0, times 1), so the reconnect's login fails while the
        // server stays up.
        control.refuseNext("PASS", 0, 1, "530 Login incorrect.");
        control.markCommands();
        try {
            ftp.makeDir("Nuova");
            QFAIL("a folder was made without a session");
        } catch (const FtpError& e) {
            // The message names the action and the refused login, without a server reply code.
            QCOMPARE(e.message(), QStringLiteral("Impossibile creare la cartella \"Nuova\": nome "
                                                 "utente o password non accettati."));
        }
        QCOMPARE(countOf(control.commandsSinceMark(), "USER"), 1);
        // MKD is never sent when the login before it fails.
        QCOMPARE(countOf(control.commandsSinceMark(), "MKD"), 0);
        QCOMPARE(ftp.checkSession(), FtpConnection::Session::Lost);
        // A lost session does not report itself as encrypted.
        QVERIFY(!ftp.isEncrypted());

        // With no refusal queued, the next command opens a new session, over TLS again, and
        // succeeds.
        ftp.makeDir("Nuova");
        QVERIFY(disk.exists(folder + "/Nuova"));
        QCOMPARE(ftp.checkSession(), FtpConnection::Session::Open);
        QVERIFY(ftp.isEncrypted());
    }

    // On a server that refuses to rename onto an existing file, a replacement moves the old
    // file aside, the new one into place and deletes the old one; a refused step puts the
    // old file back, and what the server holds is said.
    void replacingWhereRenameOverIsRefused_data() {
        QTest::addColumn<bool>("upload");     // else the rename of another file onto it
        QTest::addColumn<QString>("refused"); // the verb a step is refused on
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("times");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("entries"); // pattern of the folder's names, joined by "|"
        QTest::addColumn<QString>("said");    // pattern of the message's end; empty: none
        // Pattern for the name the old file is moved aside to: "bando.pdf.", hex digits, then
        // ".old".
        const QString old = QStringLiteral("bando\\.pdf\\.[0-9a-f]+\\.old");
        const QString unchanged = QStringLiteral(" Il file sul server è rimasto com'era\\.");
        for (const bool upload : {true, false}) {
            // In rename rows a failed replacement also leaves the source "nuovo.pdf" in the
            // folder.
            const QString other = upload ? QString() : QStringLiteral("\\|nuovo\\.pdf");
            const char* how = upload ? "upload" : "rename";
            // Nothing refused: new content in place, only bando.pdf left, and an empty message.
            QTest::addRow("%s, replaced", how)
                << upload << "" << 0 << 0 << QByteArray("nuovo") << "bando\\.pdf"
                << "";
            QTest::addRow("%s, old file not moved aside", how)
                << upload << "RNTO" << 1 << 1 << QByteArray("vecchio") << "bando\\.pdf" + other
                << "\"550 Negato\\.\"\\." + unchanged;
            QTest::addRow("%s, new file not put in place", how)
                << upload << "RNTO" << 2 << 1 << QByteArray("vecchio") << "bando\\.pdf" + other
                << "\"550 Negato\\.\"\\." + unchanged;
            // Two refusals in a row leave no bando.pdf, so its read is expected to be empty and
            // only the aside copy remains; the message tells the user to rename it back.
            QTest::addRow("%s, old file not put back", how)
                << upload << "RNTO" << 2 << 2 << QByteArray() << old + other
                << " La copia precedente è rimasta sul server come \"" + old +
                       "\": rinominala \"bando\\.pdf\"\\.";
            // Only the final DELE is refused: the replacement holds, and the whole message
            // (anchored with ^) reports the leftover copy to delete.
            QTest::addRow("%s, old copy not deleted", how)
                << upload << "DELE" << 0 << 1 << QByteArray("nuovo") << "bando\\.pdf\\|" + old
                << "^Il file \"bando\\.pdf\" è stato sostituito, ma la copia precedente è "
                   "rimasta sul server come \"" +
                       old + "\" \\(il server risponde \"550 Negato\\.\"\\): eliminala\\.";
        }
    }
    void replacingWhereRenameOverIsRefused() {
        QFETCH(bool, upload);
        QFETCH(QString, refused);
        QFETCH(int, skip);
        QFETCH(int, times);
        QFETCH(QByteArray, content);
        QFETCH(QString, entries);
        QFETCH(QString, said);
        ZELVANO_REQUIRE_SERVER(server, ftp, "FTP");
        const FtpTestFolder disk(*server);
        const FtpServerControl control;
        FtpConnection ftp;
        QString folder;
        enterFreshFolder(ftp, *server, true, &folder);
        disk.writeFile(folder + "/bando.pdf", "vecchio");
        QTemporaryDir local;
        const QString source = local.filePath("nuovo.pdf");
        writeLocal(source, "nuovo");
        if (!upload)
            disk.writeFile(folder + "/nuovo.pdf", "nuovo");
        // Makes the server refuse renames onto an existing name, so the client has to take the
        // move-aside route; refuseNext then adds the failure for this row.
        control.refuseRenameOver();
        if (!refused.isEmpty())
            control.refuseNext(refused, skip, times, "550 Negato.");

        QString message;
        try {
            // A fatal step's FtpError message lands in the same variable as a returned warning, so
            // one check covers both outcomes.
            message =
                upload ? ftp.upload(source, "bando.pdf") : ftp.renameFile("nuovo.pdf", "bando.pdf");
        } catch (const FtpError& e) {
            message = e.message();
        }
        if (said.isEmpty())
            QCOMPARE(message, QString());
        else
            QVERIFY2(QRegularExpression(said + u'$').match(message).hasMatch(),
                     qPrintable(message));
        QCOMPARE(disk.read(folder + "/bando.pdf"), content);
        // Entries are joined by "|", which is why the row patterns escape it as "\\|" and this
        // line anchors them at both ends.
        const QString names = disk.entries(folder).join(u'|');
        QVERIFY2(QRegularExpression(u'^' + entries + u'$').match(names).hasMatch(),
                 qPrintable(names));
    }

    void binaryRoundTrip_data() { bothListeners(); }
    void binaryRoundTrip() {
        QFETCH(bool, tls);
        ZELVANO_REQUIRE_SERVER(server, ftp, "FTP");
        const FtpTestFolder disk(*server);
        FtpConnection ftp;
        QString folder;
        enterFreshFolder(ftp, *server, tls, &folder);
        QTemporaryDir local;
        const QString source = local.filePath("origine.bin");
        writeLocal(source, everyByteValue());

        // A name with spaces and an accent checks that the name survives the trip as well as the
        // bytes.
        QCOMPARE(ftp.upload(source, "tutti i byte à.bin"), QString());
        QCOMPARE(disk.read(folder + "/tutti i byte à.bin"), everyByteValue());
        // everyByteValue() comes back as 512 bytes, so the server must report exactly that size.
        QCOMPARE(ftp.size("tutti i byte à.bin"), std::optional<qint64>(512));
        ftp.site("CHMOD 757", "tutti i byte à.bin");
        QCOMPARE(disk.mode(folder + "/tutti i byte à.bin"), 0757);

        const QString target = local.filePath("copia.bin");
        // The download goes to a new local file and must match the uploaded bytes exactly.
        ftp.download("tutti i byte à.bin", target);
        QCOMPARE(readLocal(target), everyByteValue());
    }

    // Some servers refuse SIZE on a folder with another code than 550.
    void anyRefusedSizeIsAFolder_data() {
        // Each row other than "550" makes the server reject SIZE on a folder with a different
        // reply code.
        QTest::addColumn<QString>("reply"); // empty: the server's own 550
        QTest::newRow("550") << "";
        QTest::newRow("504") << "504 SIZE not allowed for folders.";
        QTest::newRow("501") << "501 Not a plain file.";
        QTest::newRow("500") << "500 Command not understood.";
    }
    void anyRefusedSizeIsAFolder() {
        QFETCH(QString, reply);
        ZELVANO_REQUIRE_SERVER(server, ftp, "FTP");
        const FtpTestFolder disk(*server);
        const FtpServerControl control;
        // The override is installed only when the row gives a reply; otherwise the server's own
        // 550 is used.
        if (!reply.isEmpty())
            control.replyToFolderSize(reply);
        FtpConnection ftp;
        QString folder;
        enterFreshFolder(ftp, *server, true, &folder);
        disk.makeFolder(folder + "/Sotto");
        disk.writeFile(folder + "/file.txt", "12345");
        QCOMPARE(ftp.size("Sotto"), std::nullopt);
        // Any refusal counts as "a folder": size gives nullopt and fileFacts gives an empty
        // result, while a real file below still reports its size.
        QVERIFY(!ftp.fileFacts("Sotto"));
        QCOMPARE(ftp.size("file.txt"), std::optional<qint64>(5));
        QCOMPARE(ftp.fileFacts("file.txt")->size, 5);
    }

    // Names come back as the server listed them: blanks kept, bytes that are not UTF-8 read
    // as Windows-1252 and sent back as they were; names that cannot be sent are marked.
    void listedNamesKeepTheirBytes() {
        ZELVANO_REQUIRE_SERVER(server, ftp, "FTP");
        const FtpTestFolder disk(*server);
        FtpConnection ftp;
        QString folder;
        enterFreshFolder(ftp, *server, true, &folder);
        disk.writeFile(folder + "/ spazi ai lati .txt", "123");
        // Stores the name bytes unchanged on disk, producing names that writeFile would not
        // create.
        disk.writeRawNamedFile(folder, "verbale \xe8.txt");
        disk.writeRawNamedFile(folder, "doppio \xe8.txt");
        // This name and the raw one above it list under the same decoded text, so neither can be
        // addressed unambiguously.
        disk.writeFile(folder + "/doppio è.txt", "x");
        disk.writeRawNamedFile(folder, "riga\x01.txt");

        QMap<QString, bool> addressable;
        for (const ListedName& entry : ftp.listNames())
            addressable.insert(entry.name, entry.addressable);
        // Five files on disk but four keys: the two names that read alike collapse into one map
        // entry, marked not addressable.
        const QMap<QString, bool> expected{{" spazi ai lati .txt", true},
                                           {"verbale è.txt", true},
                                           {"doppio è.txt", false},
                                           {"riga\x01.txt", false}};
        QCOMPARE(addressable, expected);
        QCOMPARE(ftp.size(" spazi ai lati .txt"), std::optional<qint64>(3));
        QCOMPARE(ftp.size("verbale è.txt"), std::optional<qint64>(1));
        ftp.rename("verbale è.txt", "verbale letto.txt");
        QVERIFY(disk.exists(folder + "/verbale letto.txt"));
        // Names that are not addressable are rejected by the client with an AppError.
        QVERIFY_THROWS_EXCEPTION(AppError, ftp.size("doppio è.txt"));
        QVERIFY_THROWS_EXCEPTION(AppError, ftp.deleteFile("riga\x01.txt"));
        // Five entries remain: the rejected commands removed nothing, and the rename only changed
        // a name.
        QCOMPARE(disk.entries(folder).size(), 5);
    }

    // A cut upload: the old file stays whole and no partial file is left; the next upload
    // replaces it.
    void interruptedUploadLeavesTheOldFile_data() { bothListeners(); }
    void interruptedUploadLeavesTheOldFile() {
        QFETCH(bool, tls);
        ZELVANO_REQUIRE_SERVER(server, ftp, "FTP");
        const FtpTestFolder disk(*server);
        const FtpServerControl control;
        FtpConnection ftp;
        QString folder;
        enterFreshFolder(ftp, *server, tls, &folder);
        disk.writeFile(folder + "/bando.pdf", "vecchio");
        QTemporaryDir local;
        const QString source = local.filePath("bando.pdf");
        QByteArray content;
        // 2000 copies of the 512-byte block make 1,024,000 bytes, well past the 100000 given to
        // dropNextUploadAfter below.
        for (int i = 0; i < 2000; ++i)
            content += everyByteValue();
        writeLocal(source, content);

        control.dropNextUploadAfter(100000);
        try {
            (void)ftp.upload(source, "bando.pdf");
            QFAIL("an upload cut half way succeeded");
        } catch (const FtpError& e) {
            // The failure is reported as an upload failure for the target name.
            QVERIFY2(e.message().startsWith("Impossibile caricare il file \"bando.pdf\""),
                     qPrintable(e.message()));
        }
        QCOMPARE(disk.read(folder + "/bando.pdf"), QByteArray("vecchio"));
        // Only bando.pdf remains: no partial or temporary file is left beside it.
        QCOMPARE(disk.entries(folder), QStringList{"bando.pdf"});

        // The same connection and source succeed right after the cut one, replacing the old
        // content fully.
        QCOMPARE(ftp.upload(source, "bando.pdf"), QString());
        QCOMPARE(disk.read(folder + "/bando.pdf"), content);
        QCOMPARE(disk.entries(folder), QStringList{"bando.pdf"});
    }

    void failedDownloadLeavesLocalFilesAlone_data() { bothListeners(); }
    void failedDownloadLeavesLocalFilesAlone() {
        QFETCH(bool, tls);
        ZELVANO_REQUIRE_SERVER(server, ftp, "FTP");
        FtpConnection ftp;
        QString folder;
        enterFreshFolder(ftp, *server, tls, &folder);
        QTemporaryDir local;
        const QString existing = local.filePath("esistente.txt");
        // A local file with known content, to prove a failed download does not overwrite or
        // truncate it.
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("da conservare");
        file.close();

        QVERIFY_THROWS_EXCEPTION(FtpError, ftp.download("manca.txt", existing));
        // A missing remote file must fail both with an existing local target and with a new one.
        QVERIFY_THROWS_EXCEPTION(FtpError, ftp.download("manca.txt", local.filePath("nuovo.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("da conservare"));
        // Including hidden files, only the original remains: the failed downloads left no partial
        // or temporary files.
        QCOMPARE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"esistente.txt"});
    }

    // Verification on and TLS really in use: the test certificate is not in the system's
    // store, so only the TLS listener refuses a client that does not trust it.
    void tlsIsUsedWhenOfferedAndVerified() {
        ZELVANO_REQUIRE_SERVER(server, ftp, "FTP");
        FtpSettings untrusting = ftpSettings(*server, true);
        // Without the test CA the client cannot verify the test certificate, which is not in the
        // system store.
        untrusting.caFile.clear();
        FtpConnection ftp;
        try {
            ftp.connectTo(untrusting);
            QFAIL("the TLS listener accepted a client that does not trust its certificate");
        } catch (const FtpError& e) {
            QVERIFY2(e.message().contains("certificato"), qPrintable(e.message()));
        }
        // A failed TLS verification leaves no connection open.
        QVERIFY(!ftp.isConnected());
        ftp.connectTo(ftpSettings(*server, true));
        QVERIFY(ftp.isConnected());
        // The same FtpConnection reconnects across calls; on the plain listener no TLS is offered,
        // so no CA is needed.
        ftp.connectTo(ftpSettings(*server, false)); // no TLS offered: plain, no CA needed
        QVERIFY(ftp.isConnected());
    }

    void requiredTlsRefusesAServerWithoutIt() {
        ZELVANO_REQUIRE_SERVER(server, ftp, "FTP");
        FtpServerControl control;
        FtpSettings plain = ftpSettings(*server, false);
        // Requiring TLS on the plain listener must fail.
        plain.requireTls = true;
        FtpConnection ftp;
        // Marked before connecting, so every line the client sends can be checked below.
        control.markCommands();
        try {
            ftp.connectTo(plain);
            QFAIL("TLS was required and the plain listener was accepted");
        } catch (const FtpError& e) {
            QVERIFY(e.tlsMissing());
        }
        QVERIFY(!ftp.isConnected());
        // Neither USER nor PASS may reach the server, so credentials are never sent in the clear
        // when TLS is missing.
        for (const QString& command : control.commandsSinceMark())
            QVERIFY2(!command.contains(" USER ") && !command.contains(" PASS "),
                     qPrintable(command));

        FtpSettings tls = ftpSettings(*server, true);
        tls.requireTls = true;
        ftp.connectTo(tls);
        QVERIFY(ftp.isEncrypted());
        // Without requireTls, TLS is still used when the listener offers it.
        ftp.connectTo(ftpSettings(*server, true)); // when offered
        QVERIFY(ftp.isEncrypted());
        ftp.connectTo(ftpSettings(*server, false));
        QVERIFY(ftp.isConnected());
        QVERIFY(!ftp.isEncrypted());
        // Disconnecting clears the encrypted state.
        ftp.disconnect();
        QVERIFY(!ftp.isEncrypted());
    }

    void wrongPasswordIsRefusedWithoutShowingIt() {
        ZELVANO_REQUIRE_SERVER(server, ftp, "FTP");
        FtpSettings wrong = ftpSettings(*server, true);
        wrong.password = QStringLiteral("Sbagliata-9271");
        FtpConnection ftp;
        try {
            ftp.connectTo(wrong);
            QFAIL("a wrong password was accepted");
        } catch (const FtpError& e) {
            QVERIFY2(e.message().contains("password non accettati"), qPrintable(e.message()));
            // The message must contain neither the password that was tried nor the server's real
            // one.
            QVERIFY(!e.message().contains(wrong.password));
            QVERIFY(!e.message().contains(server->password));
        }
        QVERIFY(!ftp.isConnected());
    }

    void deadServersFailQuickly() {
        ZELVANO_REQUIRE_SERVER(server, ftp, "FTP");
        FtpConnection ftp;
        ftp.setTimeouts({2, 2, 2});
        FtpSettings settings = ftpSettings(*server, false);

        // Listening and then closing yields a local port with nothing behind it, so the connection
        // is refused at once.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        settings.port = closed.serverPort();
        closed.close();
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(FtpError, ftp.connectTo(settings));
        // A refused connection must fail well within 2000 ms.
        QVERIFY(clock.elapsed() < 2000);

        // Accepts the connection (the kernel does) but never greets.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        settings.port = silent.serverPort();
        clock.restart();
        try {
            ftp.connectTo(settings);
            QFAIL("a server that never answers was accepted");
        } catch (const FtpError& e) {
            QVERIFY2(e.message().contains("non ha risposto in tempo"), qPrintable(e.message()));
        }
        // The greeting wait runs out under the short timeouts, so the whole attempt must end
        // within 6000 ms.
        QVERIFY(clock.elapsed() < 6000);
    }
};

// Generates main with a non-GUI application object, so these tests need no display.
QTEST_GUILESS_MAIN(TestFtpConnection)
#include "tst_ftpconnection.moc"
