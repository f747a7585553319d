#include "common/AppError.h"
#include "common/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString write(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("test.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }
    QByteArray read(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void missingFileReadsDefaultsAndIsCreatedByFirstWrite() {
        const QString path = dir.filePath(QStringLiteral("new.ini"));
        IniFile ini(path);
        QCOMPARE(ini.readString("SETUP", "Top", "d"), QStringLiteral("d"));
        QCOMPARE(ini.readInteger("SETUP", "Top", 7), 7);
        QVERIFY(!QFile::exists(path));
        ini.writeInteger("SETUP", "Top", 12);
        QCOMPARE(read(path), QByteArray("[SETUP]\nTop=12\n"));
    }

    void namesMatchWithoutCaseAndOtherLinesSurvive() {
        const QString path =
            write("; comment\r\n[Default]\r\nAccount=2\r\n\r\n[Other]\r\nx = 1\r\n");
        IniFile ini(path);
        QCOMPARE(ini.readString("DEFAULT", "account"), QStringLiteral("2"));
        ini.writeString("default", "ACCOUNT", "1");
        ini.writeString("Default", "new", "n");
        ini.writeString("Third", "k", "v");
        QCOMPARE(read(path), QByteArray("; comment\n[Default]\nACCOUNT=1\nnew=n\n\n[Other]\n"
                                        "x = 1\n\n[Third]\nk=v\n"));
        QCOMPARE(ini.readString("other", "X"), QStringLiteral("1"));
        QCOMPARE(ini.readSection("default"), (QStringList{"ACCOUNT", "new"}));
    }

    void everyWriteIsSeenByAnotherObjectAtOnce() {
        const QString path = dir.filePath(QStringLiteral("shared.ini"));
        IniFile a(path), b(path);
        a.writeString("S", "k", "uno");
        QCOMPARE(b.readString("S", "k"), QStringLiteral("uno"));
        b.writeString("S", "k", "due");
        QCOMPARE(a.readString("S", "k"), QStringLiteral("due"));
        a.deleteKey("s", "K");
        QVERIFY(!b.valueExists("S", "k"));
    }

    void nonNumericValueReadsDefault() {
        IniFile ini(write("[SETUP]\nTop=abc\nLeft=\nWidth= 640 \n"));
        QCOMPARE(ini.readInteger("SETUP", "Top", 5), 5);
        QCOMPARE(ini.readInteger("SETUP", "Left", 6), 6);
        QCOMPARE(ini.readInteger("SETUP", "Width", 0), 640);
    }

    void accentedTextAndSectionSignSurvive() {
        IniFile ini(dir.filePath(QStringLiteral("utf8.ini")));
        const QString text = QStringLiteral("Cordiali saluti§Zelva è qui§\"\"");
        ini.writeString("ACCOUNT1", "7", text);
        QCOMPARE(ini.readString("ACCOUNT1", "7"), text);
    }

    void byteOrderMarksBeforeTheFirstSection_data() {
        QTest::addColumn<QByteArray>("marks");
        QTest::newRow("one") << QByteArray("\xef\xbb\xbf");
        QTest::newRow("three, one per editor that saved it")
            << QByteArray("\xef\xbb\xbf").repeated(3);
    }
    void byteOrderMarksBeforeTheFirstSection() {
        QFETCH(QByteArray, marks);
        const QString path = write(marks + "[Account1]\n1=smtp.example\n");
        IniFile ini(path);
        QCOMPARE(ini.readString("ACCOUNT1", "1"), QStringLiteral("smtp.example"));
        ini.writeString("ACCOUNT1", "7", "firma");
        QCOMPARE(ini.readString("ACCOUNT1", "7"), QStringLiteral("firma"));
        QCOMPARE(read(path), QByteArray("[Account1]\n1=smtp.example\n7=firma\n"));
    }

    void unwritableFolderRaisesFileError() {
        IniFile ini(dir.filePath(QStringLiteral("missing-folder/zelvano.ini")));
        QVERIFY_THROWS_EXCEPTION(FileError, ini.writeString("S", "k", "v"));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
