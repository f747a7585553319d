/*
 * Checks how the folder for a program's written files is chosen and laid out.
 * DataFolderChoice::choose takes an optional named folder, the program's folder and a per-user
 * default. DataFolder::forRunningProgram prefers a command-line folder to the environment
 * variable, refusing an empty folder while accepting one holding ZelvaConf.ini. StartOptions::read
 * parses the start flags. Every path lives in a QTemporaryDir, and cleanup unsets the variable
 * after each test so no choice leaks into the next.
 */
#include "appbase/DataFolder.h"
#include "common/AppError.h"
#include "common/DataFolderChoice.h"
#include "common/StartOptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Where a program keeps the files it writes, and the options that name that folder.
class TestDataFolder : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Turns a relative name into an absolute path inside the temporary folder.
    QString at(const QString& relative) const { return dir.filePath(relative); }

private slots:
    void initTestCase() {
        // An installed tree (bin beside share/zelvano) and a build folder.
        QVERIFY(QDir().mkpath(at("usr/bin")));
        QVERIFY(QDir().mkpath(at("usr/share/zelvano")));
        QVERIFY(QDir().mkpath(at("build/src/app")));
    }
    void cleanup() { qunsetenv(DataFolderChoice::kVariable); }

    // Without a name, a program in the build folder keeps its files beside itself, while an
    // installed one uses the per-user default. A named folder wins in both cases. Every chosen
    // path ends in "/", and "ufficio/../ufficio/" comes back normalised to "ufficio/".
    void choosesTheFolder_data() {
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("besideProgram");
        QTest::newRow("build folder") << ""
                                      << "build/src/app"
                                      << "build/src/app/" << true;
        QTest::newRow("installed") << ""
                                   << "usr/bin"
                                   << "home/.local/share/zelvano/" << false;
        QTest::newRow("named, installed") << "ufficio"
                                          << "usr/bin"
                                          << "ufficio/" << false;
        QTest::newRow("named, build folder") << "ufficio/../ufficio/"
                                             << "build/src/app"
                                             << "ufficio/" << false;
    }
    void choosesTheFolder() {
        QFETCH(QString, named);
        QFETCH(QString, program);
        QFETCH(QString, chosen);
        QFETCH(bool, besideProgram);
        // An empty name is passed as a null QString, so choose sees no name at all.
        const DataFolderChoice::Choice choice = DataFolderChoice::choose(
            named.isEmpty() ? QString() : at(named), at(program), at("home/.local/share/zelvano"));
        QCOMPARE(choice.path, at(chosen));
        QCOMPARE(choice.besideProgram, besideProgram);
    }

    // A folder other than the program's own must hold an installation, or the program says
    // how to prepare one instead of starting to a login that can only fail.
    void namedFolderMustHoldAnInstallation() {
        QVERIFY(QDir().mkpath(at("vuota")));
        qputenv(DataFolderChoice::kVariable, at("vuota").toLocal8Bit());
        try {
            // The empty braces pass no command-line folder, so the environment variable set above
            // decides.
            DataFolder::forRunningProgram({});
            QFAIL("an empty folder was accepted");
        } catch (const AppError& e) {
            // The error must tell the user how to prepare the folder by naming the init command.
            QVERIFY2(e.message().contains("zelvano-admin init"), qPrintable(e.message()));
        }

        QVERIFY(QDir().mkpath(at("ufficio")));
        // An empty ZelvaConf.ini is enough for the folder to count as an installation.
        QFile settings(at("ufficio/ZelvaConf.ini"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.close();
        // The command line wins over the environment.
        QCOMPARE(DataFolder::forRunningProgram(at("ufficio")).path(), at("ufficio/"));
        qputenv(DataFolderChoice::kVariable, at("ufficio").toLocal8Bit());
        QCOMPARE(DataFolder::forRunningProgram({}).path(), at("ufficio/"));
    }

    void createsEveryFolder() {
        const DataFolder folder(at("nuova/installazione"));
        folder.createAll();
        // createAll must leave each of the six subfolders in place. The settings file sits
        // directly in the folder itself.
        for (const QString& path : {folder.data(), folder.sentMail(), folder.reports(),
                                    folder.temp(), folder.backup(), folder.attachments()})
            QVERIFY2(QDir(path).exists(), qPrintable(path));
        QCOMPARE(folder.settingsFile(), at("nuova/installazione/ZelvaConf.ini"));
    }

    void createAllNamesTheFolderItCannotMake() {
        // Creating a subfolder under a plain file fails. The FileError message must carry the path
        // that could not be made, here the data folder under the file.
        QFile blocker(at("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        try {
            DataFolder(at("file")).createAll();
            QFAIL("a folder inside a file was created");
        } catch (const FileError& e) {
            QVERIFY2(e.message().contains(at("file/Zelvano_Data")), qPrintable(e.message()));
        }
    }

    void readsStartOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("version");
        QTest::addColumn<bool>("help");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("error");
        QTest::newRow("none") << QStringList{} << false << false << "" << false;
        // Qt's own "-platform offscreen" arguments pass through without setting an error.
        QTest::newRow("Qt's own left alone")
            << QStringList{"-platform", "offscreen"} << false << false << "" << false;
        QTest::newRow("version") << QStringList{"--version"} << true << false << "" << false;
        QTest::newRow("help") << QStringList{"--help"} << false << true << "" << false;
        QTest::newRow("folder") << QStringList{"-platform", "offscreen", "--installazione",
                                               "/srv/z"}
                                << false << false << "/srv/z" << false;
        // --installazione needs a value that is present and not empty.
        QTest::newRow("folder missing")
            << QStringList{"--installazione"} << false << false << "" << true;
        QTest::newRow("folder empty")
            << QStringList{"--installazione", ""} << false << false << "" << true;
    }
    void readsStartOptions() {
        QFETCH(QStringList, args);
        QFETCH(bool, version);
        QFETCH(bool, help);
        QFETCH(QString, folder);
        QFETCH(bool, error);
        const StartOptions options = StartOptions::read(args);
        QCOMPARE(options.version, version);
        QCOMPARE(options.help, help);
        QCOMPARE(options.dataFolder, folder);
        QCOMPARE(!options.error.isEmpty(), error);
        // answer yields an exit code only for version, help or a parse error, and the code is 2
        // for an error.
        QCOMPARE(options.answer("P", "uso").has_value(), version || help || error);
        if (error)
            QCOMPARE(*options.answer("P", "uso"), 2);
    }
};

// No widgets are used, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
