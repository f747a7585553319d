/*
 * Table-driven checks of the pure name helpers: splitting a path into extension and bare name,
 * deciding whether a name typed by a user may be sent, and turning raw name-listing bytes into
 * ListedName entries. Each test pairs a _data slot that defines columns and rows with a body that
 * fetches one row and compares the helper's result; no server is involved.
 */
#include "ftpclient/FileNames.h"
#include "ftpclient/FtpListing.h"

#include <QtTest>

class TestFtpNames : public QObject {
    Q_OBJECT

private slots:
    // "bare" is the last path part without its extension; both backslash and slash count as
    // separators.
    void namesAndExtensions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("bare");
        QTest::newRow("simple") << "bando.pdf"
                                << ".pdf"
                                << "bando";
        QTest::newRow("two dots") << "dati.tar.gz"
                                  << ".gz"
                                  << "dati.tar";
        QTest::newRow("no extension") << "LEGGIMI"
                                      << ""
                                      << "LEGGIMI";
        QTest::newRow("spaces and accents") << "verbale riunione è.docx"
                                            << ".docx"
                                            << "verbale riunione è";
        // A dot in a folder part is not an extension, so the result is empty.
        QTest::newRow("dot only in a folder") << "C:\\doc.old\\LEGGIMI"
                                              << ""
                                              << "LEGGIMI";
        QTest::newRow("windows path") << "C:\\doc\\bando.pdf"
                                      << ".pdf"
                                      << "bando";
        QTest::newRow("unix path") << "/home/uff/elenco.csv"
                                   << ".csv"
                                   << "elenco";
        // A colon after the dot ends the extension search, so "c" is the whole bare name and the
        // extension is empty.
        QTest::newRow("drive mark after dot") << "a.b:c"
                                              << ""
                                              << "c";
        // A name that starts with a dot is taken entirely as extension, leaving the bare name
        // empty.
        QTest::newRow("hidden file") << ".htaccess"
                                     << ".htaccess"
                                     << "";
        QTest::newRow("trailing dot") << "nota."
                                      << "."
                                      << "nota";
    }
    void namesAndExtensions() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, bare);
        QCOMPARE(ExtractFileExt(name), extension);
        QCOMPARE(ExtractFileNameEX(name), bare);
    }

    // Rows list what a typed name may contain: blanks, accents and inner dots pass, while the
    // names "." and "..", path separators and control characters are rejected.
    void typedNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "Verbali 2024" << true;
        QTest::newRow("blanks and accents kept") << " bando è .pdf" << true;
        QTest::newRow("dots inside") << "a..b" << true;
        // Only the exact names "." and ".." are refused; three dots form an ordinary name.
        QTest::newRow("three dots") << "..." << true;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("parent path") << "../bando" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        // CR LF would start a second command line on the connection.
        QTest::newRow("line break") << "a\r\nDELE b" << false;
        QTest::newRow("tab") << "a\tb" << false;
        QTest::newRow("DEL") << "a\x7f" << false;
        // A C1 control character outside ASCII is rejected like the ASCII ones.
        QTest::newRow("C1 control") << QString("a") + QChar(0x85) << false;
    }
    void typedNames() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(isAcceptableTypedName(name), accepted);
    }

    void listing_data() {
        QTest::addColumn<QByteArray>("listing");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<bool>>("addressable");
        QTest::newRow("CR LF, blanks kept")
            << QByteArray(" uno .txt\r\ndue\r\n") << QStringList{" uno .txt", "due"}
            << QList<bool>{true, true};
        // "." and ".." are dropped, as are empty lines, and a final line without a newline still
        // counts.
        QTest::newRow("LF, last line open, dots left out")
            << QByteArray(".\n..\nuno\n\ndue") << QStringList{"uno", "due"}
            << QList<bool>{true, true};
        // A path in the listing is reduced to its last part.
        QTest::newRow("paths: the last part")
            << QByteArray("/cartella/uno.txt\r\ncartella/due\r\n") << QStringList{"uno.txt", "due"}
            << QList<bool>{true, true};
        QTest::newRow("UTF-8 and Windows-1252")
            << QByteArray("gi\xc3\xa0\r\nverbale \xe8\x80.txt\r\n")
            << QStringList{"già", "verbale è€.txt"} << QList<bool>{true, true};
        // A lone CR inside a line stays part of the name; names containing control characters are
        // listed but not addressable.
        QTest::newRow("control character")
            << QByteArray("a\rb\r\nc\x01\r\nd\r\n") << QStringList{"a\rb", "c\x01", "d"}
            << QList<bool>{false, false, true};
        // The two distinct byte sequences decode alike, so both are not addressable, while the
        // exact repeat of a line adds no third entry.
        QTest::newRow("two names that read alike, one listed twice")
            << QByteArray("\xc3\xa8\r\n\xe8\r\n\xe8\r\nx\r\n") << QStringList{"è", "è", "x"}
            << QList<bool>{false, false, true};
    }
    void listing() {
        QFETCH(QByteArray, listing);
        QFETCH(QStringList, names);
        QFETCH(QList<bool>, addressable);
        QStringList shown;
        QList<bool> usable;
        for (const ListedName& entry : namesOfListing(listing)) {
            shown << entry.name;
            usable << entry.addressable;
            // Decoding the wire bytes must give back the shown name, so what is displayed matches
            // what would be sent.
            QCOMPARE(decodedName(entry.wire), entry.name);
        }
        QCOMPARE(shown, names);
        QCOMPARE(usable, addressable);
    }
};

QTEST_GUILESS_MAIN(TestFtpNames)
#include "tst_ftpnames.moc"
