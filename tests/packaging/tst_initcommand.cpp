/*
 * Runs the administration program as a separate process through admin() and checks its exit code,
 * its output and what it leaves on disk. admin sets ISC_USER and passes a password only through
 * ISC_PASSWORD, after clearing any inherited value. It waits up to two minutes, and a crash or
 * timeout returns the default Run. Settings written by successful runs are read back through
 * IniFile and Installation, and databases through QibaseDatabase. Refused runs must exit with 2
 * for a bad command line or 1 for an existing installation, leaving the disk as it was.
 */
#include "appbase/Installation.h"
#include "common/IniFile.h"
#include "data/QibaseDatabase.h"
#include "reportengine/TemplateReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// "zelvano-admin init" and the other steps of an office installation, run as the
// administrator runs them.
class TestInitCommand : public QObject {
    Q_OBJECT

    struct Run {
        // A default Run carries -1, so a crashed or timed-out run never compares equal to 0, 1 or
        // 2.
        int exitCode = -1;
        QString out;
        QString err;
    };

    QTemporaryDir dir;

    static Run admin(const QStringList& args, const QString& password = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ISC_USER", "ZELVANO");
        // The inherited variable is removed first, so a password from the test environment never
        // reaches the program when none is given.
        env.remove("ISC_PASSWORD");
        if (!password.isEmpty())
            env.insert("ISC_PASSWORD", password);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZELVANO_ADMIN_PATH), args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
            return {};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    QString folder(const char* name) const { return dir.filePath(QLatin1String(name)); }

private slots:
    void showsTheVersion() {
        const Run run = admin({"--version"});
        QCOMPARE(run.exitCode, 0);
        // Standard output must be exactly the program name, the expected version and one newline.
        QCOMPARE(run.out, QStringLiteral("zelvano-admin " ZELVANO_EXPECTED_VERSION "\n"));
    }

    void writesTheInstallation() {
        const QString path = folder("server");
        // The backup server and port are given separately, and the backup source combines them
        // with the main database path as "server/port:path".
        const QStringList backup{"--server-backup", "bk.zelva.example", "--porta-backup", "3052"};
        const Run run =
            admin(QStringList{"init", path, "--provincia", "mo", "--citta", "Modena", "--server",
                              "db.zelva.example", "--porta", "3051", "--database", "/var/db/Z.FDB",
                              "--portale", "https://portale.zelva.example", "--assistenza",
                              "aiuto@zelva.example"} +
                      backup,
                  "segreta");
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The output must suggest the next step: add-user with the folder written with a trailing
        // slash.
        QVERIFY2(run.out.contains("add-user --install " + path + "/ "), qPrintable(run.out));

        IniFile ini(path + "/ZelvaConf.ini");
        const Installation installation(ini, path);
        // Province and city are stored upper-cased: "mo" becomes "MO" and "Modena" becomes
        // "MODENA".
        QCOMPARE(installation.homeProvince(), "MO");
        QCOMPARE(installation.homeCity(), "MODENA");
        QCOMPARE(installation.databaseServer(), "db.zelva.example");
        QCOMPARE(installation.databasePort(), 3051);
        QCOMPARE(installation.databasePath(), "/var/db/Z.FDB");
        QCOMPARE(installation.backupSource().databaseText(), "bk.zelva.example/3052:/var/db/Z.FDB");
        QCOMPARE(installation.remoteUser(), "ZELVANO");
        // The password given through the environment is read back by Installation, yet its plain
        // text must not appear in the settings file.
        QCOMPARE(installation.remotePassword(), "segreta");
        QCOMPARE(installation.portalHost(), "https://portale.zelva.example");
        QCOMPARE(installation.supportAddress(), "aiuto@zelva.example");
        QFile raw(ini.path());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!raw.readAll().contains("segreta"));
        // No file with the .nuovo suffix may be left beside the settings.
        QVERIFY(!QFile::exists(ini.path() + ".nuovo"));

        for (const char* sub : {"Zelvano_Mail-Inviate", "Zelvano_Report", "ZelvaTempData",
                                "GBAK_Data", "Zelvano_Allegati"})
            QVERIFY2(QDir(path).exists(sub), sub);
        // The separate database of place codes must be filled, holding exactly one COM row for the
        // code queried.
        QibaseDatabase comuni(installation.comuniTarget());
        QSqlQuery count("SELECT COUNT(*) FROM COM WHERE CODCOM = 'F257'", comuni.handle());
        QVERIFY(count.next());
        QCOMPARE(count.value(0).toInt(), 1);
    }

    // The README's steps on a database file the program opens itself: after them the
    // administrator can log in.
    void preparesALocalOffice() {
        const QString path = folder("locale");
        const QString database = folder("ZELVANO.FDB");
        // create-db makes the database file, init points the settings at it with --database, and
        // add-user then writes into it.
        QCOMPARE(admin({"create-db", database}).exitCode, 0);
        const Run init =
            admin({"init", path, "--provincia", "CO", "--citta", "Como", "--database", database});
        QVERIFY2(init.exitCode == 0, qPrintable(init.err));
        const Run user = admin({"add-user", "--install", path, "capo", "Uff2026x", "A"});
        QVERIFY2(user.exitCode == 0, qPrintable(user.err));

        IniFile ini(path + "/ZelvaConf.ini");
        QibaseDatabase db(Installation(ini, path).productionTarget());
        QSqlQuery users("SELECT LEV FROM UTN WHERE USN = 'capo'", db.handle());
        QVERIFY(users.next());
        // The level is trimmed before comparing, so padding in the stored value does not matter.
        QCOMPARE(users.value(0).toString().trimmed(), "A");
    }

    void refusesBadCommandLines_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("password");
        const QStringList place{"--provincia", "MO", "--citta", "Modena"};
        // Each row breaks one rule, and no row supplies a password, so giving a server is refused
        // for lack of ISC_PASSWORD.
        QTest::newRow("no folder") << (QStringList{"init"} + place) << "";
        QTest::newRow("two folders") << (QStringList{"init", "a", "b"} + place) << "";
        QTest::newRow("no province") << QStringList{"init", "x", "--citta", "Modena"} << "";
        QTest::newRow("province of three letters")
            << QStringList{"init", "x", "--provincia", "MOD", "--citta", "Modena"} << "";
        QTest::newRow("no city") << QStringList{"init", "x", "--provincia", "MO"} << "";
        QTest::newRow("port not a number")
            << (QStringList{"init", "x", "--porta", "tremila"} + place) << "";
        // 70000 lies above the largest TCP port, 65535.
        QTest::newRow("port out of range")
            << (QStringList{"init", "x", "--porta", "70000"} + place) << "";
        QTest::newRow("backup port not a number")
            << (QStringList{"init", "x", "--porta-backup", "3050a"} + place) << "";
        QTest::newRow("server without password")
            << (QStringList{"init", "x", "--server", "db.example"} + place) << "";
        QTest::newRow("unknown option")
            << (QStringList{"init", "x", "--colore", "blu"} + place) << "";
    }
    void refusesBadCommandLines() {
        QFETCH(QStringList, args);
        QFETCH(QString, password);
        QTemporaryDir work;
        // The placeholder folders become paths inside a fresh temporary folder, so the test can
        // check that nothing was created there.
        for (QString& arg : args) {
            if (arg == "x" || arg == "a" || arg == "b")
                arg = work.filePath(arg);
        }
        const Run run = admin(args, password);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(!run.err.isEmpty());
        // The work folder must stay empty: a refused command creates no target folder.
        QCOMPARE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }

    // A new office finds the sample reports in its report folder; one of its own of the same
    // name stays as it was.
    void copiesTheSampleReportsWithoutOverwriting() {
        const QString path = folder("modelli");
        // A report with the same name as a sample is written first, to check that existing files
        // are kept.
        QVERIFY(QDir().mkpath(path + "/Zelvano_Report"));
        QFile own(path + "/Zelvano_Report/Elenco iscritti.zrep");
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.write("il nostro elenco");
        own.close();
        const Run run = admin({"init", path, "--provincia", "MO", "--citta", "Modena"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The output counts the three files copied and lists the report it left alone.
        QVERIFY2(run.out.contains(": 3 copiati\n"), qPrintable(run.out));
        QVERIFY2(run.out.contains("Lasciati com'erano (già presenti): Elenco iscritti.zrep"),
                 qPrintable(run.out));
        QVERIFY(own.open(QIODevice::ReadOnly));
        QCOMPARE(own.readAll(), QByteArray("il nostro elenco"));
        // Each copied sample must load without warnings.
        const QStringList samples = {"Etichette indirizzi.zrep", "Registro scuole per comune.zrep",
                                     "Risultati sondaggi.zrep"};
        for (const QString& name : samples) {
            QStringList warnings;
            TemplateReader::load(path + "/Zelvano_Report/" + name, &warnings);
            QVERIFY2(warnings.isEmpty(), qPrintable(name));
        }
    }

    // An existing installation is never overwritten.
    void refusesAnInstalledFolder() {
        const QString path = folder("doppia");
        QCOMPARE(admin({"init", path, "--provincia", "MO", "--citta", "Modena"}).exitCode, 0);
        QFile settings(path + "/ZelvaConf.ini");
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QByteArray before = settings.readAll();
        settings.close();

        const Run again = admin({"init", path, "--provincia", "CO", "--citta", "Como"});
        // A second init on the same folder exits with 1, says the folder already holds an
        // installation, and leaves the settings byte for byte as before.
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains("contiene già"), qPrintable(again.err));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QCOMPARE(settings.readAll(), before);
    }
};

// The tests start processes and read files only, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestInitCommand)
#include "tst_initcommand.moc"
