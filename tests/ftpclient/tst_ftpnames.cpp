#include "ftpclient/FileNames.h"

#include <QtTest>

class TestFtpNames : public QObject {
    Q_OBJECT

private slots:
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
        QTest::newRow("dot only in a folder") << "C:\\doc.old\\LEGGIMI"
                                              << ""
                                              << "LEGGIMI";
        QTest::newRow("windows path") << "C:\\doc\\bando.pdf"
                                      << ".pdf"
                                      << "bando";
        QTest::newRow("unix path") << "/home/uff/elenco.csv"
                                   << ".csv"
                                   << "elenco";
        QTest::newRow("drive mark after dot") << "a.b:c"
                                              << ""
                                              << "c";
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

    void saveFilterKeepsTheLabels() {
        QCOMPARE(saveDialogFilter(".pdf"), QStringLiteral(".pdf files (*.pdf);;Tutti i files (*)"));
        QCOMPARE(saveDialogFilter(""), QStringLiteral(" files (*);;Tutti i files (*)"));
    }
};

QTEST_GUILESS_MAIN(TestFtpNames)
#include "tst_ftpnames.moc"
