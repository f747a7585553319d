/*
 * Tests for Settings and Installation over an ini file in a temporary folder that lives as long as
 * the test object. init deletes the ini before each test, so every test starts with nothing
 * stored. The tests cover how signature lines are encoded into one value, form positions with
 * their cached fallback, plain keys, credentials scrambled with the installation key, and the
 * database targets Installation derives from the ini.
 */
#include "appbase/Installation.h"
#include "appbase/Settings.h"
#include "common/AppError.h"
#include "common/Scrambler.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

class TestSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString appPath() const { return dir.path() + u'/'; }

private slots:
    // Only the ini is removed, so any other file under the folder stays between tests.
    void init() { QFile::remove(appPath() + "ZelvaConf.ini"); }

    // Whatever the memo holds comes back unchanged after any number of saves and loads.
    void signatureSurvivesEveryRoundTrip_data() {
        // Each row pairs the memo lines with the exact string expected in the ini. Worked example:
        // {"a", "", "b"} is stored as a§§b, the lines joined by §, with the empty line adding
        // nothing between two separators.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("stored");
        QTest::newRow("three lines") << QStringList{"a", "", "b"} << "a§§b";
        // A memo holding one empty line is stored as two quote characters rather than as an empty
        // value.
        QTest::newRow("empty memo") << QStringList{""} << "\"\"";
        QTest::newRow("quotes") << QStringList{"Il \"capo\"", "x"} << "\"Il \"\"capo\"\"\"§x";
        // A line holding §, a quote, or blanks at either end is wrapped in quotes, with inner
        // quotes doubled, so its § is not read as a separator.
        QTest::newRow("section sign") << QStringList{"Art. 3 § 2", "fine"} << "\"Art. 3 § 2\"§fine";
        QTest::newRow("trailing empty line") << QStringList{"a", ""} << "a§";
        QTest::newRow("blanks at either end")
            << QStringList{"  rientrato", "Saluti "} << "\"  rientrato\"§\"Saluti \"";
        // Worked example: the line " becomes four quotes (wrapped and doubled), and "" becomes
        // six.
        QTest::newRow("only quotes") << QStringList{"\"", "\"\""} << "\"\"\"\"§\"\"\"\"\"\"";
    }
    void signatureSurvivesEveryRoundTrip() {
        QFETCH(QStringList, lines);
        QFETCH(QString, stored);
        Settings s(appPath());
        QStringList memo = lines;
        // Three rounds check that split then join gives back the same stored string each time, not
        // only after the first save.
        for (int round = 0; round < 3; ++round) {
            s.writeAccountValue(1, 7, Settings::joinSignature(memo));
            QCOMPARE(s.readAccountValue(1, 7), stored);
            memo = Settings::splitSignature(s.readAccountValue(1, 7));
            QCOMPARE(memo, lines);
        }
    }

    // Values the earlier rule wrote (quoted lines, doubled quotes, "§" inside quotes) read
    // as the lines that were saved; a value edited by hand never breaks the reading.
    void storedSignaturesReadAsTheirLines_data() {
        // Stored values that splitSignature must read, including hand-edited ones. An unclosed
        // quote keeps the rest, § included, as one line. Text after a closing quote is appended to
        // the line. A quote inside unquoted text is kept literally.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("plain") << "Cordiali saluti§La Zelva"
                               << QStringList{"Cordiali saluti", "La Zelva"};
        QTest::newRow("quoted with section sign") << "\"a§b\"§c" << QStringList{"a§b", "c"};
        QTest::newRow("doubled quotes") << "\"dice \"\"ciao\"\"\"" << QStringList{"dice \"ciao\""};
        QTest::newRow("unclosed quote") << "\"aperta§b" << QStringList{"aperta§b"};
        QTest::newRow("text after the closing quote") << "\"a\"b§c" << QStringList{"ab", "c"};
        QTest::newRow("quote inside plain text") << "a\"b§c" << QStringList{"a\"b", "c"};
    }
    void storedSignaturesReadAsTheirLines() {
        QFETCH(QString, stored);
        QFETCH(QStringList, lines);
        QCOMPARE(Settings::splitSignature(stored), lines);
    }

    void formPosRoundTripAndBadIndex() {
        Settings s(appPath());
        QWidget w;
        w.setGeometry(10, 20, 300, 200);
        // An index outside 0–3 returns -1 and leaves the widget's geometry untouched.
        QCOMPARE(s.LoadFormPos(4, &w), -1);
        QCOMPARE(w.geometry(), QRect(10, 20, 300, 200));
        s.SaveFormPos(0, 15);
        s.SaveFormPos(1, 25);
        s.SaveFormPos(2, 640);
        s.SaveFormPos(3, 480);
        Settings fresh(appPath());
        QCOMPARE(fresh.LoadFormPos(2, &w), 0); // the cache of a new object starts at 0
        // The saved indexes map 0 to top and 1 to left, so the geometry is x 25, y 15, then width
        // 640 and height 480.
        QCOMPARE(w.geometry(), QRect(25, 15, 640, 480));
        // The saved height is found through the lowercase section name "setup".
        QCOMPARE(fresh.ini().readString("setup", "height"), QStringLiteral("480"));
    }

    // When the stored Top is not a number, LoadFormPos uses the value this same object cached in
    // SaveFormPos, 33.
    void nonNumericPositionReadsCachedDefault() {
        Settings s(appPath());
        s.SaveFormPos(0, 33);
        s.ini().writeString("SETUP", "Top", "alto");
        QWidget w;
        s.LoadFormPos(0, &w);
        QCOMPARE(w.y(), 33);
    }

    // On an empty file there is no default account and no timer flag. After the saves, each value
    // is read back as the same text, and the account lands under Default/Account.
    void keysAndDefaults() {
        Settings s(appPath());
        QCOMPARE(s.LoadDefaultAccount(), QString());
        QVERIFY(!s.timerActiveStored());
        s.SaveDefaultAccount("1");
        s.SaveTimer("25");
        s.SaveTimerActive("-1");
        s.SaveReportPath("/srv/Zelvano_Report");
        QCOMPARE(s.ini().readString("Default", "Account"), QStringLiteral("1"));
        QCOMPARE(s.LoadTimer(), QStringLiteral("25"));
        QCOMPARE(s.LoadTimerActive(), QStringLiteral("-1"));
        QVERIFY(s.timerActiveStored());
        QCOMPARE(s.LoadReportPath(), QStringLiteral("/srv/Zelvano_Report"));
    }

    // The stored user name is not the plain text, yet a second Settings on the same folder
    // decrypts it with its own scrambleKey. A password stored unscrambled as "XYZ" makes
    // DecryptStr throw ConversionError.
    void savedCredentialsAreScrambledWithTheInstallationKey() {
        Settings s(appPath());
        s.SaveLogin(EncryptStr("mario", s.scrambleKey()), EncryptStr("Pàss§1", s.scrambleKey()));
        Settings again(appPath());
        QVERIFY(again.LoadUsername() != QStringLiteral("mario"));
        QCOMPARE(DecryptStr(again.LoadUsername(), again.scrambleKey()), QStringLiteral("mario"));
        QCOMPARE(DecryptStr(again.LoadPassword(), again.scrambleKey()), QStringLiteral("Pàss§1"));
        again.SaveLogin(again.LoadUsername(), "XYZ");
        QVERIFY_THROWS_EXCEPTION(ConversionError, DecryptStr(again.LoadPassword(), again.scrambleKey()));
    }

    // Installation is built before the writes below but still sees them, so its accessors read the
    // ini when called.
    void installationValues() {
        Settings s(appPath());
        Installation inst(s.ini(), appPath());
        QCOMPARE(inst.databasePath(), QStringLiteral("/var/db/ZELVANO.FDB"));
        QCOMPARE(inst.testDatabasePath(), QString());
        QCOMPARE(inst.productionTarget().databaseText(), QStringLiteral("/var/db/ZELVANO.FDB"));
        s.ini().writeString("INSTALLAZIONE", "ServerDatabase", "db.example.org");
        s.ini().writeString("INSTALLAZIONE", "PortaDatabase", "3051");
        s.ini().writeString("INSTALLAZIONE", "PasswordDatabase", EncryptStr("pw", s.scrambleKey()));
        s.ini().writeString("INSTALLAZIONE", "ProvinciaSede", "mo");
        // A database server and port make the target text host/port:path. The stored password is
        // decrypted, the backup server falls back to the database host when no backup server is
        // written, and the province is upper-cased.
        QCOMPARE(inst.productionTarget().databaseText(),
                 QStringLiteral("db.example.org/3051:/var/db/ZELVANO.FDB"));
        QCOMPARE(inst.productionTarget().password, QStringLiteral("pw"));
        QCOMPARE(inst.backupServer(), QStringLiteral("db.example.org"));
        QCOMPARE(inst.homeProvince(), QStringLiteral("MO"));
        QCOMPARE(inst.localCopyTarget().path, appPath() + "GBAK_Data/DBLOCALE_ZELVANO.FDB");
        s.ini().writeString("INSTALLAZIONE", "ServerDatabase", "");
        s.ini().writeString("INSTALLAZIONE", "PercorsoDatabase", "Zelvano_Data/DEMO.FDB");
        // With the server cleared, a relative database path is resolved against the application
        // folder.
        QCOMPARE(inst.productionTarget().path, appPath() + "Zelvano_Data/DEMO.FDB");
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
