/*
 * Tests that FtpSettingsFile saves FTP settings to an ini file in a temporary folder and loads
 * them back, and that FtpSettingsDialog shows and edits the TLS requirement. Every test starts
 * with no ini file. It then writes keys through IniFile or save() and reads them through a fresh
 * load(). The tests cover the defaults, a full round trip with the password not stored in clear,
 * which RichiediTLS values mean "required", and the fallback or error on bad values.
 */
#include "common/AppError.h"
#include "common/IniFile.h"
#include "ftpclient/FtpSettingsDialog.h"
#include "ftpclient/FtpSettingsFile.h"

#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestFtpSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // FtpSettingsFile is handed dir.path(), so this is the same file that load() and save() use
    // there.
    QString iniPath() const { return dir.filePath("ZelvaFtp.ini"); }

private slots:
    // Runs before each test function, so each starts without an ini file while the temporary
    // folder lasts for the whole test object.
    void init() { QFile::remove(iniPath()); }

    void missingFileAsksForEverything() {
        // With no file, load() still returns settings: port 21 and an empty password, but not
        // complete enough to connect.
        const FtpSettings s = FtpSettingsFile(dir.path()).load();
        QVERIFY(!s.isComplete());
        QCOMPARE(s.port, 21);
        QVERIFY(s.password.isEmpty());
    }

    void savedSettingsReadBackWithThePasswordScrambled() {
        // The password mixes non-ASCII letters, a space, '=' and ';', so both the scrambling and
        // the ini quoting are exercised.
        const FtpSettings saved{"ftp.zelva.example", 2121, "riservata", "pàss wörd=;x",
                                "/etc/zelva/ca.pem", true};
        FtpSettingsFile(dir.path()).save(saved);

        const FtpSettings loaded = FtpSettingsFile(dir.path()).load();
        QCOMPARE(loaded.host, saved.host);
        QCOMPARE(loaded.port, saved.port);
        QCOMPARE(loaded.user, saved.user);
        QCOMPARE(loaded.password, saved.password);
        QCOMPARE(loaded.caFile, saved.caFile);
        QVERIFY(loaded.requireTls);
        QVERIFY(loaded.isComplete());

        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The file's raw bytes must not contain the password's UTF-8 form anywhere, yet load()
        // above returned it unchanged.
        QVERIFY(!text.contains(saved.password.toUtf8()));
        const IniFile ini(iniPath());
        // Asking for section "ftp" while the other reads use "FTP" expects IniFile to match
        // section names regardless of case.
        QCOMPARE(ini.readString("ftp", "utente"), saved.user);
        QCOMPARE(ini.readString("FTP", "RichiediTLS"), QStringLiteral("1"));
        // A saved file also holds a non-empty ChiaveCodifica entry next to the scrambled password.
        QVERIFY(!ini.readString("FTP", "ChiaveCodifica").isEmpty());
    }

    // TLS when offered stays the default: only 1 requires it.
    void requiringTls_data() {
        QTest::addColumn<QString>("value"); // empty: no such line
        QTest::addColumn<bool>("required");
        QTest::newRow("missing") << "" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("SI") << "SI" << false;
    }
    // Each row writes only a Server line and, unless the value is empty, a RichiediTLS line. It
    // then checks load(), the dialog's checkbox, and that toggling the box changes what the
    // dialog's settings() return.
    void requiringTls() {
        QFETCH(QString, value);
        QFETCH(bool, required);
        IniFile ini(iniPath());
        ini.writeString("FTP", "Server", "ftp.zelva.example");
        if (!value.isEmpty())
            ini.writeString("FTP", "RichiediTLS", value);
        const FtpSettings loaded = FtpSettingsFile(dir.path()).load();
        QCOMPARE(loaded.requireTls, required);

        FtpSettingsDialog dialog(loaded);
        // The checkbox is found by object name, so renaming it in the dialog breaks this lookup.
        auto* box = dialog.findChild<QCheckBox*>("cbRichiediTLS");
        QVERIFY(box);
        QCOMPARE(box->isChecked(), required);
        box->setChecked(!required);
        QCOMPARE(dialog.settings().requireTls, !required);
    }

    void badValuesFallBackOrFailClearly() {
        IniFile ini(iniPath());
        ini.writeString("FTP", "Server", "ftp.zelva.example");
        // 99999 cannot be a TCP port, so load() falls back to 21 instead of failing.
        ini.writeString("FTP", "Porta", "99999");
        QCOMPARE(FtpSettingsFile(dir.path()).load().port, 21);
        ini.writeString("FTP", "Password", "ZZ");
        // A stored password that cannot be converted back makes load() throw ConversionError
        // rather than return a wrong password.
        QVERIFY_THROWS_EXCEPTION(ConversionError, FtpSettingsFile(dir.path()).load());
    }
};

QTEST_MAIN(TestFtpSettings)
#include "tst_ftpsettings.moc"
