/*
 * Unit tests for the shared text helpers: splitting delimited text, stripping menu ampersands,
 * checking short dates, Windows-1252 conversion, decoding text files by their byte order mark,
 * atomic file writes, folder cleaning and bounded random numbers. Each slot calls a helper with
 * fixed input and compares the result, and the data-driven slots take their rows from the matching
 * _data slot.
 */
#include "common/AppError.h"
#include "common/DateText.h"
#include "common/FolderCleaner.h"
#include "common/RandomInt.h"
#include "common/TextFile.h"
#include "common/TextUtils.h"
#include "common/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTextUtils : public QObject {
    Q_OBJECT

private slots:
    // The rows show that splitting keeps empty pieces: an empty text still yields one empty line,
    // "a§§b" yields an empty middle entry, a trailing delimiter adds a final empty entry, and
    // quote characters get no special treatment.
    void parseDelimited_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty gives one empty line") << QString() << QStringList{""};
        QTest::newRow("three lines") << "a§§b" << QStringList{"a", "", "b"};
        QTest::newRow("trailing delimiter") << "a§" << QStringList{"a", ""};
        QTest::newRow("quotes stay") << "\"x\"\"y\"§z" << QStringList{"\"x\"\"y\"", "z"};
    }
    void parseDelimited() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        // Seeded with "old" so the comparison also proves that the output list is replaced rather
        // than appended to.
        QStringList out{"old"};
        ParseDelimited(out, text, QStringLiteral("§"));
        QCOMPARE(out, lines);
    }

    void removeAmpersand() {
        // A doubled ampersand collapses to one literal ampersand, one before a letter is dropped,
        // one followed by a space stays, and text without ampersands is returned unchanged.
        QCOMPARE(RemoveAmpersand(QStringLiteral("&&Stampa")), QStringLiteral("&Stampa"));
        QCOMPARE(RemoveAmpersand(QStringLiteral("Sta&mpa & co")), QStringLiteral("Stampa & co"));
        QCOMPARE(RemoveAmpersand(QStringLiteral("CANCELLA")), QStringLiteral("CANCELLA"));
    }

    // Day/month/year passes with one- or two-digit parts and a two- or four-digit year. A day the
    // calendar lacks fails, 29 February passes in a leap year, and ISO order or words fail.
    void isDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("full") << "05/03/1970" << true;
        QTest::newRow("short parts") << "5/3/1970" << true;
        QTest::newRow("two-digit year") << "05/03/70" << true;
        QTest::newRow("no such day") << "31/02/2020" << false;
        QTest::newRow("leap day") << "29/02/2024" << true;
        QTest::newRow("ISO is not short") << "1970-03-05" << false;
        QTest::newRow("words") << "ieri" << false;
    }
    void isDate() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsDate(text), valid);
    }

    void windows1252RoundTripAndUndefinedBytes() {
        // Covers accented Latin letters and the typographic characters the code page places above
        // ASCII, so the round trip must restore every one of them.
        const QString text = QStringLiteral("àèìòù €‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ ÿ");
        QCOMPARE(decodeWindows1252(encodeWindows1252(text)), text);
        // A character with no Windows-1252 byte is written as a question mark.
        QCOMPARE(encodeWindows1252(QStringLiteral("漢")), QByteArray("?"));
        // Bytes the code page leaves undefined still decode.
        QCOMPARE(decodeWindows1252("\x81\x8D\x8F\x90\x9D").size(), 5);
    }

    void textFilesHonourTheByteOrderMark() {
        const QString text = QStringLiteral("Ufficio è già\r\nSecondo");
        // Every encoding that encodeText writes must be recognised on reading and give back the
        // same text, including the CRLF line break.
        for (const TextEncoding e : {TextEncoding::Windows1252, TextEncoding::Utf8WithBom,
                                     TextEncoding::Utf16LEWithBom})
            QCOMPARE(decodeTextFile(encodeText(text, e)), text);
        // The FE FF mark, which encodeText does not write, is still recognised: the bytes after it
        // decode to è.
        QCOMPARE(decodeTextFile(QByteArray("\xFE\xFF\x00\xE8", 4)), QStringLiteral("è"));
        QCOMPARE(decodeTextFile("\xFF\xFE\x41"), QString()); // a lone odd byte is dropped
    }

    void atomicWriteLeavesNoHalfFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.txt"));
        writeTextFile(path, QStringLiteral("uno"), TextEncoding::Utf8);
        QCOMPARE(readTextFile(path), QStringLiteral("uno"));
        // Writing into a folder that does not exist must throw FileError. The file listing
        // afterwards proves that no temporary or partial file was left next to out.txt.
        QVERIFY_THROWS_EXCEPTION(FileError, writeTextFile(dir.filePath("no/such/dir.txt"),
                                                          "x", TextEncoding::Utf8));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.txt"});
    }

    void delFilesFromDir() {
        QTemporaryDir dir;
        QDir d(dir.path());
        d.mkpath(QStringLiteral("sub/deeper"));
        for (const char* name : {"a.txt", "b.log", "sub/c.txt"}) {
            QFile f(d.filePath(QLatin1String(name)));
            f.open(QIODevice::WriteOnly);
        }
        // Without the recursive flag the pattern matches top-level files only, so b.log survives
        // and sub/c.txt is untouched.
        QVERIFY(DelFilesFromDir(d.path(), QStringLiteral("*.txt"), false));
        QCOMPARE(d.entryList(QDir::Files), QStringList{"b.log"});
        QVERIFY(DelFilesFromDir(d.path(), QStringLiteral("*"), false));
        QVERIFY(d.exists(QStringLiteral("sub/c.txt"))); // subfolders stay
        // With the recursive flag the subfolders and their files go too, leaving the folder empty.
        // A folder that does not exist is reported as success.
        QVERIFY(DelFilesFromDir(d.path(), QStringLiteral("*"), true));
        QVERIFY(d.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(DelFilesFromDir(d.filePath("missing"), QStringLiteral("*"), true));
    }

    void randomIntStaysInRangeAndCoversIt() {
        QSet<int> seen;
        // Over 2000 draws from ten values, missing any value is vanishingly unlikely, so all ten
        // must appear. With a bound of 1 the only possible result is 0.
        for (int i = 0; i < 2000; ++i) {
            const int v = GetRandomInt(10);
            QVERIFY(v >= 0 && v < 10);
            seen.insert(v);
        }
        QCOMPARE(seen.size(), 10);
        QCOMPARE(GetRandomInt(1), 0);
    }
};

QTEST_GUILESS_MAIN(TestTextUtils)
#include "tst_textutils.moc"
