/*
 * Exercises IniFile on files in a temporary folder. It covers reading with defaults, section and
 * key names that match regardless of case, untouched lines kept byte for byte, byte order marks,
 * files in a Windows code page, and the FileError raised for files that cannot be read, written or
 * fully saved. Tests read the file's raw bytes back to see exactly what a write left on disk. Two
 * IniFile objects on one path show that each write reaches the file at once.
 */
#include "common/AppError.h"
#include "common/IniFile.h"
#include "support/FileSizeLimit.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

class TestIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Always the same name in the shared folder, truncated on open, so each call replaces the file
    // an earlier test left.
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
        // Reads alone never create the file; the first write creates it with LF line ends.
        QVERIFY(!QFile::exists(path));
        ini.writeInteger("SETUP", "Top", 12);
        QCOMPARE(read(path), QByteArray("[SETUP]\nTop=12\n"));
    }

    void namesMatchWithoutCaseAndOtherLinesSurvive() {
        // CRLF line ends, the comment, blank lines and the spaces around '=' all survive. A
        // matched key is rewritten with the caller's spelling of its name. A new key goes at the
        // end of its section, before the blank line. A new section is added after a blank line.
        const QString path =
            write("; comment\r\n[Default]\r\nAccount=2\r\n\r\n[Other]\r\nx = 1\r\n");
        IniFile ini(path);
        QCOMPARE(ini.readString("DEFAULT", "account"), QStringLiteral("2"));
        ini.writeString("default", "ACCOUNT", "1");
        ini.writeString("Default", "new", "n");
        ini.writeString("Third", "k", "v");
        QCOMPARE(read(path), QByteArray("; comment\r\n[Default]\r\nACCOUNT=1\r\nnew=n\r\n\r\n"
                                        "[Other]\r\nx = 1\r\n\r\n[Third]\r\nk=v\r\n"));
        QCOMPARE(ini.readString("other", "X"), QStringLiteral("1"));
        QCOMPARE(ini.readSection("default"), (QStringList{"ACCOUNT", "new"}));
    }

    void everyWriteIsSeenByAnotherObjectAtOnce() {
        const QString path = dir.filePath(QStringLiteral("shared.ini"));
        // Two objects on one path: each read sees the other's last write or delete, so nothing is
        // cached between calls.
        IniFile a(path), b(path);
        a.writeString("S", "k", "uno");
        QCOMPARE(b.readString("S", "k"), QStringLiteral("uno"));
        b.writeString("S", "k", "due");
        QCOMPARE(a.readString("S", "k"), QStringLiteral("due"));
        a.deleteKey("s", "K");
        QVERIFY(!b.valueExists("S", "k"));
    }

    void nonNumericValueReadsDefault() {
        // A non-number or an empty value gives the default. Blanks around a number are accepted,
        // so " 640 " reads as 640.
        IniFile ini(write("[SETUP]\nTop=abc\nLeft=\nWidth= 640 \n"));
        QCOMPARE(ini.readInteger("SETUP", "Top", 5), 5);
        QCOMPARE(ini.readInteger("SETUP", "Left", 6), 6);
        QCOMPARE(ini.readInteger("SETUP", "Width", 0), 640);
    }

    void accentedTextAndSectionSignSurvive() {
        IniFile ini(dir.filePath(QStringLiteral("utf8.ini")));
        // The section sign and doubled quotes must come back unchanged.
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
        // However many marks come before the first section, keys still read, and a write leaves
        // exactly one mark in front.
        const QString path = write(marks + "[Account1]\n1=smtp.example\n");
        IniFile ini(path);
        QCOMPARE(ini.readString("ACCOUNT1", "1"), QStringLiteral("smtp.example"));
        ini.writeString("ACCOUNT1", "7", "firma");
        QCOMPARE(ini.readString("ACCOUNT1", "7"), QStringLiteral("firma"));
        // The file keeps one mark, as it came.
        QCOMPARE(read(path), QByteArray("\xef\xbb\xbf[Account1]\n1=smtp.example\n7=firma\n"));
    }

    // Typed in a Windows editor: accented letters read right, and a write changes only its
    // own line, every other byte staying as it was.
    void windowsCodePageFileIsReadAndKeptAsItIs() {
        // Bytes above 127 are read through the code page and compared with the expected text. A
        // write of text the code page can hold adds only its own lines, in that code page and with
        // the file's CRLF ends.
        const QByteArray installation = "[INSTALLAZIONE]\r\nCittaSede=FORL\xCC\r\n"
                                        "Nota=caff\xE8 \x80 5\r\n";
        const QString path = write(installation);
        IniFile ini(path);
        QCOMPARE(ini.readString("INSTALLAZIONE", "CittaSede"), QStringLiteral("FORLÌ"));
        QCOMPARE(ini.readString("INSTALLAZIONE", "Nota"), QStringLiteral("caffè € 5"));
        ini.writeString("ACCOUNT1", "6", "Segreteria Forlì");
        QCOMPARE(read(path), installation + "\r\n[ACCOUNT1]\r\n6=Segreteria Forl\xEC\r\n");
        QCOMPARE(ini.readString("ACCOUNT1", "6"), QStringLiteral("Segreteria Forlì"));
        // A character the code page lacks turns the whole file into UTF-8 rather than lose it.
        ini.writeString("ACCOUNT1", "6", "Zelva ✓");
        QCOMPARE(ini.readString("INSTALLAZIONE", "CittaSede"), QStringLiteral("FORLÌ"));
        QCOMPARE(ini.readString("ACCOUNT1", "6"), QStringLiteral("Zelva ✓"));
        // The untouched earlier line now has different bytes on disk, yet it still reads the same.
        QVERIFY(read(path).contains("FORL\xC3\x8C"));
    }

    // A file that exists but cannot be read is an error, and is never replaced by a write
    // built from nothing. A socket stands for it: it exists and no one can read it.
    void unreadableFileFailsAndIsNotRewritten() {
        const QString path = dir.filePath(QStringLiteral("unreadable.ini"));
        // A bound Unix socket exists at the path but cannot be opened as a file. Read, write and
        // delete must all throw, rather than treat the path as missing.
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
        QCOMPARE(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        IniFile ini(path);
        QVERIFY_THROWS_EXCEPTION(FileError, ini.readString("INSTALLAZIONE", "ChiaveCodifica"));
        QVERIFY_THROWS_EXCEPTION(FileError, ini.writeString("SETUP", "Top", "10"));
        QVERIFY_THROWS_EXCEPTION(FileError, ini.deleteKey("SETUP", "Top"));
        QVERIFY(!QFileInfo(path).isFile()); // still the socket, not a new file
        ::close(socket);
    }

    void writeCutShortByAFullDiskLeavesTheFileWhole() {
        const QByteArray before = "[INSTALLAZIONE]\nChiaveCodifica=1,2,3\n";
        const QString path = write(before);
        IniFile ini(path);
        {
            // The limit is ten bytes above the file's size, less than the file plus the new line.
            // The inner scope lifts the limit before the file is read back.
            const FileSizeLimit diskFull(before.size() + 10);
            QVERIFY_THROWS_EXCEPTION(FileError, ini.writeString("ACCOUNT1", "6", "Segreteria"));
        }
        QCOMPARE(read(path), before);
    }

    void unwritableFolderRaisesFileError() {
        // A path inside a folder that does not exist: the first write must throw FileError.
        IniFile ini(dir.filePath(QStringLiteral("missing-folder/zelvano.ini")));
        QVERIFY_THROWS_EXCEPTION(FileError, ini.writeString("S", "k", "v"));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
