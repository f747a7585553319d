#include "NationalFixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// "zelvano-admin import-grid" and "import-national" run as an administrator runs them.
class TestImportCommands : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    QTemporaryDir m_dir;

    static Run admin(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(ZELVANO_ADMIN_PATH), args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
            return {};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

private slots:
    void importGridPrintsTheGridOneLinePerRow() {
        const Run run = admin({"import-grid", write("g.csv", "a;\"b\tc\"\n\"x\"\"y\";\n1;2;3\n")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, "a\tb\\tc\t\nx\"y\t\t\n1\t2\t3\n");
    }

    void importGridRefusesWhatTheTabDoesNotLoad_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("upper-case ending") << "g.CSV" << QByteArray("a;b") << "non è di un tipo";
        QTest::newRow("broken workbook") << "g.xlsx" << QByteArray("PK broken") << "g.xlsx";
    }
    void importGridRefusesWhatTheTabDoesNotLoad() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const Run run = admin({"import-grid", write(name, bytes)});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    void importNationalTrialWritesNothingAndTheRunWritesWhatItCounted() {
        RegisterFixture reg;
        const int before = reg.count();
        const QString file = write(
            "n.csv", (QStringList{"titoli", nationalRow({{1, "RSSMRA85T10A562S"}, {2, "Rossi"}}),
                                  nationalRow({{1, "BNCLRA70C45F205V"}, {2, "Bianchi"}})})
                         .join('\n')
                         .toUtf8());
        const QString db = reg.db.target().path;
        reg.conn.disconnect(); // the command attaches on its own
        const Run trial = admin({"import-national", db, file, "--prova"});
        QCOMPARE(trial.exitCode, 0);
        QVERIFY2(trial.out.startsWith("Nuovi iscritti da inserire: 2;"), qPrintable(trial.out));
        reg.conn.connect();
        QCOMPARE(reg.count(), before);
        reg.conn.disconnect();

        const Run run = admin({"import-national", db, file});
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.out.endsWith("Rossi \nBianchi \nIscritti inseriti: 2\n"));
        reg.conn.connect();
        QCOMPARE(reg.count(), before + 2);
        reg.conn.disconnect();

        const Run update = admin({"import-national", db, file, "--aggiorna"});
        QCOMPARE(update.exitCode, 0);
        QVERIFY(update.out.startsWith("Iscritti da aggiornare: 2;"));
    }
};

QTEST_GUILESS_MAIN(TestImportCommands)
#include "tst_importcommands.moc"
