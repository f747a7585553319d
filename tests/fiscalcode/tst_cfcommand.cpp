/*
 * Runs the built admin program's cf subcommand as a separate process and checks only what it
 * prints and its exit code. Correct requests must print a fixed result on standard output, leave
 * standard error empty and exit 0. Bad arguments must exit 2, print nothing on standard output and
 * write a message starting with "cf: ". Only decodifica with --comuni reads a database, the
 * municipalities copy from TestDatabase.
 */
#include "support/TestDatabase.h"

#include <QProcess>
#include <QTest>

// "zelvano-admin cf" run as the installer runs it.
class TestCfCommand : public QObject {
    Q_OBJECT

    struct Run {
        // Stays -1 when the process times out or does not end normally, so every comparison
        // against 0 or 2 fails.
        int exitCode = -1;
        QString out;
        QString err;
    };

    static Run admin(const QStringList& args) {
        QProcess p;
        // The program path comes from the ZELVANO_ADMIN_PATH macro, which the build must define,
        // and cf is always the first argument.
        p.start(QStringLiteral(ZELVANO_ADMIN_PATH), QStringList{"cf"} + args);
        // Waits up to 60 seconds; a timeout or an abnormal exit yields the default Run with empty
        // outputs.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            return {};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

private slots:
    void printsResults_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("out");
        // calcola takes surname, name, sex, ISO date and place code, in that order, and prints the
        // code followed by a newline.
        QTest::newRow("calcola") << QStringList{"calcola", "ROSSI",      "MARIO",
                                                "M",       "1985-12-10", "A562"}
                                 << "RSSMRA85T10A562S\n";
        QTest::newRow("calcola, accents and apostrophe")
            << QStringList{"calcola", "D'ANGELÒ", "NICOLÒ", "F", "1970-03-05", "f205"}
            << "DNGNCL70C45F205W\n";
        // verifica prints SI although the last character differs from the one calcola gives, so it
        // accepts a code by its shape. Lower case gets NO but still exits 0.
        QTest::newRow("verifica, a code") << QStringList{"verifica", "RSSMRA85T10A562A"} << "SI\n";
        QTest::newRow("verifica, lower case")
            << QStringList{"verifica", "rssmra85t10a562s"} << "NO\n";
        // Without a database, decodifica prints sex, ISO date and place code as KEY=VALUE lines.
        QTest::newRow("decodifica, no database") << QStringList{"decodifica", "BNCLRA70C45F205V"}
                                                 << "SESSO=F\nDATA=1970-03-05\nCODCOM=F205\n";
    }
    void printsResults() {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        const Run run = admin(args);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.out, out);
        QCOMPARE(run.exitCode, 0);
    }

    void decodesWithTheMunicipalitiesDatabase() {
        TestDatabase files;
        const Run run =
            admin({"decodifica", "RSSMRA60A01A744A", "--comuni", files.comuniTarget().path});
        QCOMPARE(run.exitCode, 0);
        // With the database it adds the municipality name and province for the code.
        QCOMPARE(run.out, "SESSO=M\nDATA=1960-01-01\nCODCOM=A744\nCOMUNE=BELLAGIO\nPROV=CO\n");
    }

    void refusesBadArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no operation") << QStringList{};
        QTest::newRow("unknown operation") << QStringList{"inverti", "X"};
        QTest::newRow("too few") << QStringList{"calcola", "ROSSI", "MARIO", "M", "1985-12-10"};
        QTest::newRow("sex") << QStringList{"calcola", "ROSSI", "MARIO", "X", "1985-12-10", "A562"};
        QTest::newRow("date") << QStringList{"calcola", "ROSSI",      "MARIO",
                                             "M",       "10/12/1985", "A562"};
        QTest::newRow("no such day")
            << QStringList{"calcola", "ROSSI", "MARIO", "M", "1985-02-30", "A562"};
        QTest::newRow("place code")
            << QStringList{"calcola", "ROSSI", "MARIO", "M", "1985-12-10", "A56"};
        QTest::newRow("blank surname")
            << QStringList{"calcola", " ", "MARIO", "M", "1985-12-10", "A562"};
        QTest::newRow("verifica without text") << QStringList{"verifica"};
        // Unlike verifica, decodifica treats lower case as an argument error and exits 2.
        QTest::newRow("decodifica, lower case") << QStringList{"decodifica", "rssmra85t10a562s"};
        QTest::newRow("decodifica, no date") << QStringList{"decodifica", "RSSMRA85F10A562S"};
        QTest::newRow("decodifica, missing database")
            << QStringList{"decodifica", "RSSMRA85T10A562S", "--comuni", "/nonexistent/C.FDB"};
        // --comuni as the last argument, with no path after it, is refused rather than ignored.
        QTest::newRow("decodifica, option without value")
            << QStringList{"decodifica", "RSSMRA85T10A562S", "--comuni"};
    }
    void refusesBadArguments() {
        QFETCH(QStringList, args);
        const Run run = admin(args);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.out, QString());
        QVERIFY(run.err.startsWith(QStringLiteral("cf: ")));
    }
};

QTEST_GUILESS_MAIN(TestCfCommand)
#include "tst_cfcommand.moc"
