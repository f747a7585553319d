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
    void init() { QFile::remove(appPath() + "ZelvaConf.ini"); }

    void signatureJoinsAndSplits_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("readBack");
        QTest::newRow("three lines") << QStringList{"a", "", "b"} << "a§§b"
                                     << QStringList{"a", "", "b"};
        QTest::newRow("one empty line") << QStringList{""} << "\"\"" << QStringList{"\"\""};
        QTest::newRow("quoted line") << QStringList{"Il \"capo\"", "x"} << "\"Il \"\"capo\"\"\"§x"
                                     << QStringList{"\"Il \"\"capo\"\"\"", "x"};
        QTest::newRow("trailing empty") << QStringList{"a", ""} << "a§" << QStringList{"a", ""};
    }
    void signatureJoinsAndSplits() {
        QFETCH(QStringList, lines);
        QFETCH(QString, stored);
        QFETCH(QStringList, readBack);
        Settings s(appPath());
        s.writeAccountValue(1, 7, Settings::joinSignature(lines));
        QCOMPARE(s.readAccountValue(1, 7), stored);
        QCOMPARE(Settings::splitSignature(s.readAccountValue(1, 7)), readBack);
    }

    void formPosRoundTripAndBadIndex() {
        Settings s(appPath());
        QWidget w;
        w.setGeometry(10, 20, 300, 200);
        QCOMPARE(s.LoadFormPos(4, &w), -1);
        QCOMPARE(w.geometry(), QRect(10, 20, 300, 200));
        s.SaveFormPos(0, 15);
        s.SaveFormPos(1, 25);
        s.SaveFormPos(2, 640);
        s.SaveFormPos(3, 480);
        Settings fresh(appPath());
        QCOMPARE(fresh.LoadFormPos(2, &w), 0); // the cache of a new object starts at 0
        QCOMPARE(w.geometry(), QRect(25, 15, 640, 480));
        QCOMPARE(fresh.ini().readString("setup", "height"), QStringLiteral("480"));
    }

    void nonNumericPositionReadsCachedDefault() {
        Settings s(appPath());
        s.SaveFormPos(0, 33);
        s.ini().writeString("SETUP", "Top", "alto");
        QWidget w;
        s.LoadFormPos(0, &w);
        QCOMPARE(w.y(), 33);
    }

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

    void savedCredentialsAreScrambledWithTheInstallationKey() {
        Settings s(appPath());
        s.SaveUsername(EncryptStr("mario", s.scrambleKey()));
        s.SavePassword(EncryptStr("Pàss§1", s.scrambleKey()));
        Settings again(appPath());
        QVERIFY(again.LoadUsername() != QStringLiteral("mario"));
        QCOMPARE(DecryptStr(again.LoadUsername(), again.scrambleKey()), QStringLiteral("mario"));
        QCOMPARE(DecryptStr(again.LoadPassword(), again.scrambleKey()), QStringLiteral("Pàss§1"));
        again.SavePassword("XYZ");
        QVERIFY_THROWS_EXCEPTION(ConversionError, DecryptStr(again.LoadPassword(), again.scrambleKey()));
    }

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
        QCOMPARE(inst.productionTarget().databaseText(),
                 QStringLiteral("db.example.org/3051:/var/db/ZELVANO.FDB"));
        QCOMPARE(inst.productionTarget().password, QStringLiteral("pw"));
        QCOMPARE(inst.backupServer(), QStringLiteral("db.example.org"));
        QCOMPARE(inst.homeProvince(), QStringLiteral("MO"));
        QCOMPARE(inst.localCopyTarget().path, appPath() + "GBAK_Data/DBLOCALE_ZELVANO.FDB");
        s.ini().writeString("INSTALLAZIONE", "ServerDatabase", "");
        s.ini().writeString("INSTALLAZIONE", "PercorsoDatabase", "Zelvano_Data/DEMO.FDB");
        QCOMPARE(inst.productionTarget().path, appPath() + "Zelvano_Data/DEMO.FDB");
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
