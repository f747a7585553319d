#include "FtpTestFolder.h"
#include "ftpclient/FtpConnection.h"
#include "ftpclient/FtpError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

// FtpConnection against the real test server, on its TLS-capable listener and on its
// plain one.
class TestFtpConnection : public QObject {
    Q_OBJECT

    // Connects and enters a fresh folder of the server (its name has a space and an accent).
    void enterFreshFolder(FtpConnection& ftp, const TestServers::Ftp& server, bool tls,
                          QString* folder) {
        *folder = FtpTestFolder(server).makeUniqueFolder(QStringLiteral("connessione"));
        ftp.connectTo(ftpSettings(server, tls));
        ftp.changeDir(u'/' + *folder);
    }

    static void bothListeners() {
        QTest::addColumn<bool>("tls");
        QTest::newRow("explicit TLS") << true;
        QTest::newRow("plain") << false;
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

        QCOMPARE(ftp.currentDir(), u'/' + folder);
        QStringList names = ftp.listNames();
        names.sort();
        QCOMPARE(names, QStringList({"Sotto cartella", "già letto.txt", "vuoto"}));
        QCOMPARE(ftp.size("già letto.txt"), std::optional<qint64>(5));
        QCOMPARE(ftp.size("vuoto"), std::optional<qint64>(0));
        QCOMPARE(ftp.size("Sotto cartella"), std::nullopt);
        QCOMPARE(ftp.modificationTime("già letto.txt"), modified);

        ftp.changeDir("Sotto cartella");
        QCOMPARE(ftp.currentDir(), u'/' + folder + "/Sotto cartella");
        QVERIFY(ftp.listNames().isEmpty());
        ftp.changeDir("/");
        QCOMPARE(ftp.currentDir(), QStringLiteral("/"));
        QVERIFY(ftp.listNames().contains(folder));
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
        disk.writeFile(folder + "/vecchio.txt", "x");

        ftp.makeDir("Nuova è");
        QVERIFY(disk.exists(folder + "/Nuova è"));
        QVERIFY(disk.mode(folder + "/Nuova è") != 0757);
        ftp.site("CHMOD 757 Nuova è");
        QCOMPARE(disk.mode(folder + "/Nuova è"), 0757);

        ftp.rename("vecchio.txt", "nuovo ù.txt");
        QVERIFY(!disk.exists(folder + "/vecchio.txt"));
        QCOMPARE(disk.read(folder + "/nuovo ù.txt"), QByteArray("x"));
        ftp.deleteFile("nuovo ù.txt");
        QVERIFY(!disk.exists(folder + "/nuovo ù.txt"));

        disk.writeFile(folder + "/Nuova è/dentro.txt", "y");
        try {
            ftp.removeDir("Nuova è");
            QFAIL("a folder that is not empty was removed");
        } catch (const FtpError& e) {
            QVERIFY(e.refusedByServer());
        }
        QVERIFY(disk.exists(folder + "/Nuova è"));
        QFile::remove(disk.path(folder + "/Nuova è/dentro.txt"));
        ftp.removeDir("Nuova è");
        QVERIFY(!disk.exists(folder + "/Nuova è"));

        try {
            ftp.deleteFile("mai esistito.txt");
            QFAIL("deleting a missing file succeeded");
        } catch (const FtpError& e) {
            QVERIFY(e.refusedByServer());
            QVERIFY2(e.message().contains("mai esistito.txt"), qPrintable(e.message()));
        }
        QVERIFY_THROWS_EXCEPTION(AppError, ftp.makeDir("due\r\nDELE x"));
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
        QFile out(source);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(everyByteValue());
        out.close();

        ftp.upload(source, "tutti i byte à.bin");
        QCOMPARE(disk.read(folder + "/tutti i byte à.bin"), everyByteValue());
        QCOMPARE(ftp.size("tutti i byte à.bin"), std::optional<qint64>(512));
        ftp.site("CHMOD 757 tutti i byte à.bin");
        QCOMPARE(disk.mode(folder + "/tutti i byte à.bin"), 0757);

        const QString target = local.filePath("copia.bin");
        ftp.download("tutti i byte à.bin", target);
        QFile in(target);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), everyByteValue());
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
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("da conservare");
        file.close();

        QVERIFY_THROWS_EXCEPTION(FtpError, ftp.download("manca.txt", existing));
        QVERIFY_THROWS_EXCEPTION(FtpError, ftp.download("manca.txt", local.filePath("nuovo.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("da conservare"));
        QCOMPARE(QDir(local.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"esistente.txt"});
    }

    // Verification on and TLS really in use: the test certificate is not in the system's
    // store, so only the TLS listener refuses a client that does not trust it.
    void tlsIsUsedWhenOfferedAndVerified() {
        ZELVANO_REQUIRE_SERVER(server, ftp, "FTP");
        FtpSettings untrusting = ftpSettings(*server, true);
        untrusting.caFile.clear();
        FtpConnection ftp;
        try {
            ftp.connectTo(untrusting);
            QFAIL("the TLS listener accepted a client that does not trust its certificate");
        } catch (const FtpError& e) {
            QVERIFY2(e.message().contains("certificato"), qPrintable(e.message()));
        }
        QVERIFY(!ftp.isConnected());
        ftp.connectTo(ftpSettings(*server, true));
        QVERIFY(ftp.isConnected());
        ftp.connectTo(ftpSettings(*server, false)); // no TLS offered: plain, no CA needed
        QVERIFY(ftp.isConnected());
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

        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        settings.port = closed.serverPort();
        closed.close();
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(FtpError, ftp.connectTo(settings));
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
        QVERIFY(clock.elapsed() < 6000);
    }
};

QTEST_GUILESS_MAIN(TestFtpConnection)
#include "tst_ftpconnection.moc"
