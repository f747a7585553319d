/*
 * Runs the administrator's command-line tool as a separate process on files written into a
 * temporary folder, and checks its exit code, standard output and standard error. admin starts the
 * executable and waits for it; write drops bytes into m_dir and returns the path to pass as an
 * argument. The national-import test first builds the plan in this process with NationalImport. It
 * then closes its own connection before each command so the tool can attach to the same database
 * file, and reopens it only to count members between runs.
 */
#include "NationalFixture.h"
#include "importexport/NationalImport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// "zelvano-admin import-grid" and "import-national" run as an administrator runs them.
class TestImportCommands : public QObject {
    Q_OBJECT

    struct Run {
        // Keeps -1 when the tool hangs or crashes; the tests expect 0 or 1, so such a run fails
        // every exit-code comparison.
        int exitCode = -1;
        QString out;
        QString err;
    };

    QTemporaryDir m_dir;

    static Run admin(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(ZELVANO_ADMIN_PATH), args);
        // Allows up to two minutes; on a timeout or an abnormal exit the default Run is returned,
        // without any partial output.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
            return {};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // The bytes reach the disk when f is destroyed on return, before the caller starts the tool on
    // the path.
    QString write(const QString& name, const QByteArray& bytes) {
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

private slots:
    void importGridPrintsTheGridOneLinePerRow() {
        // Traced: the quoted "b<TAB>c" is printed with the tab escaped as backslash-t, cells are
        // joined by real tabs, and each row is padded to the widest row's three cells, so rows 1
        // and 2 end with tabs for their empty cells.
        const Run run = admin({"import-grid", write("g.csv", "a;\"b\tc\"\n\"x\"\"y\";\n1;2;3\n")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, "a\tb\\tc\t\nx\"y\t\t\n1\t2\t3\n");
    }

    void importGridRefusesWhatTheTabDoesNotLoad_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Each row gives a fragment that the error text must contain; for the broken workbook, the
        // fragment is the file's own name.
        QTest::newRow("unknown ending") << "g.ods" << QByteArray("a;b") << "non è di un tipo";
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

    void importGridReadsUpperCaseEndings() {
        // The ending is matched without regard to case, so ".CSV" is read like ".csv".
        const Run run = admin({"import-grid", write("NAZIONALE.CSV", "a;b\n")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, "a\tb\n");
    }

    // The trial prints the counts and the rows that cannot be stored as the tab's question
    // and list show them (the same plan); the run writes exactly what they announced.
    void importNationalTrialShowsThePlanAndTheRunWritesIt() {
        RegisterFixture reg;
        const int before = reg.count();
        const QStringList rows{
            "titoli", nationalRow({{1, "RSSMRA85T10A562S"}, {2, "Rossi"}}),
            nationalRow({{1, "BNCLRA70C45F205V"}, {2, "Bianchi"}, {15, "Roma"}}),
            nationalRow({{1, "VRDGPP80A01H501U"}, {2, "Verdi"}, {7, "31/02/2020"}})};
        const QString file = write("n.csv", rows.join('\n').toUtf8());
        NationalImport tab(
            reg.conn, std::make_shared<const GridTable>(readImportFile(file, ImportFileKind::Csv)));
        const NationalImportPlan plan = tab.plan();
        // The expected text is the summary, then one line per problem, each ending in a newline,
        // as the tool prints them.
        const QString planned =
            QStringList(QStringList{plan.summary()} + plan.problemLines()).join('\n') + '\n';
        QCOMPARE(plan.problemLines().size(), 2);
        const QString db = reg.db.target().path;
        reg.conn.disconnect(); // the command attaches on its own

        // With "--prova" the tool prints the plan but stores nothing, so the count stays at its
        // starting value.
        const Run trial = admin({"import-national", db, file, "--prova"});
        QCOMPARE(trial.exitCode, 0);
        QCOMPARE(trial.out, planned);
        reg.conn.connect();
        QCOMPARE(reg.count(), before);
        reg.conn.disconnect();

        const Run run = admin({"import-national", db, file});
        QCOMPARE(run.exitCode, 0);
        // The real run prints the same plan, then one line per inserted member, then the total.
        QCOMPARE(run.out, planned + "Rossi \nVerdi \nIscritti inseriti: 2\n");
        reg.conn.connect();
        QCOMPARE(reg.count(), before + 2);
        reg.conn.disconnect();

        // With "--aggiorna", the two members the previous run inserted are now counted as members
        // to update.
        const Run update = admin({"import-national", db, file, "--aggiorna", "--prova"});
        QCOMPARE(update.exitCode, 0);
        QVERIFY2(update.out.startsWith("Iscritti da aggiornare: 2; iscritti con un codice fiscale "
                                       "assente dal file: 0; iscritti con valori che il database "
                                       "non può registrare (saltati): 0;"),
                 qPrintable(update.out));
    }
};

QTEST_GUILESS_MAIN(TestImportCommands)
#include "tst_importcommands.moc"
