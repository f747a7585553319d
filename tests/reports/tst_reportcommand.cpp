// zelvano-admin report, run as a scheduled job would run it (no display): the demo
// installation's templates printed to PDF, a list to CSV, and the failures it reports.
#include "admin/DemoInstallation.h"
#include "appbase/Installation.h"
#include "common/IniFile.h"
#include "data/Connection.h"
#include "data/DataModule.h"
#include "reportengine/ReportDatasets.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportFonts.h"
#include "reportengine/TemplateReader.h"
#include "support/FakePrompter.h"
#include "support/OutsideTools.h"
#include "support/TestDatabase.h"

#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What one finished run of the tool yields: its exit code and both output streams decoded as
// UTF-8. A run still going after the wait gets exit code -1 and the error text "timeout", which
// every caller's checks then reject.
struct Outcome {
    int exitCode;
    QString out;
    QString err;
};

// Starts the executable whose path the ZELVANO_ADMIN macro holds, passes these arguments, and
// blocks until the process ends or the wait runs out.
Outcome admin(const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Dropping both display variables and the platform choice makes the child start the way an
    // unattended job does, with nothing to show windows on. Any step of a report run that still
    // needed a display would fail here rather than in production.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZELVANO_ADMIN), args);
    // 120000 ms is two minutes. waitForFinished also returns false when the process never started,
    // so a missing executable lands in this branch too.
    if (!process.waitForFinished(120000))
        return {-1, {}, QStringLiteral("timeout")};
    // The streams are read only after the process has exited, so each one holds everything the
    // tool wrote.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class TestReportCommand : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a demo template's file name with a text its PDF must contain. "Totale
    // iscritti: 40" matches the 40 members that demo() creates.
    void theDemoTemplatesPrintWithoutADisplay_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("members list") << "Elenco iscritti.zrep"
                                      << "Totale iscritti: 40";
        QTest::newRow("address labels") << "Etichette indirizzi.zrep"
                                        << "(MO)";
        QTest::newRow("schools by municipality") << "Registro scuole per comune.zrep"
                                                 << "Totale scuole:";
        QTest::newRow("poll results") << "Risultati sondaggi.zrep"
                                      << "voti";
    }

    // Prints one demo template to PDF through the tool, then reads the PDF back as text so it can
    // check what was printed.
    void theDemoTemplatesPrintWithoutADisplay() {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        // The PDF is read back with pdftotext, so this test depends on that tool being found.
        ZELVANO_REQUIRE_TOOL(OutsideTools::pdftotext(), "pdftotext (poppler-utils)");
        // Only the first row builds the installation; later rows reuse the same folder.
        demo();
        const QString out = m_demo.filePath(file + ".pdf");
        // --install points the tool at the demo folder, and the tool finds its database from
        // there, not from a database path.
        const Outcome run = admin(
            {"report", m_demo.filePath("Zelvano_Report/" + file), out, "--install", m_demo.path()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Warnings from the tool begin with "Avviso", as the CSV test shows. The demo templates
        // must load with none.
        QVERIFY2(!run.err.contains("Avviso"), qPrintable(run.err)); // the template is clean
        // On success the tool's first output line names the file it wrote.
        QVERIFY(run.out.startsWith("Report scritto: " + out));
        QString error;
        const QString text = OutsideTools::pdfText(out, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(text.contains(expected), qPrintable(text.left(2000)));
        // An expression left unfilled would print with its brackets, so no "[" may remain anywhere
        // in the text.
        QVERIFY(!text.contains('[')); // every expression filled in
    }

    // Each line of the demo's address labels fits its label whole: nothing of a town or of
    // its province is cut off.
    void theDemoLabelsHoldEveryLineWhole() {
        // Opens the demo's production database in this process, through the installation's ini
        // file, much as the tool resolves it, so the labels template can be rendered and measured
        // here.
        const QString folder = demo();
        IniFile ini(folder + "/ZelvaConf.ini");
        FakePrompter prompter;
        DataModule dm(prompter);
        dm.Conn.setTarget(Installation(ini, folder).productionTarget());
        dm.Conn.connect();
        // ReportDatasets opens, for the template given to openFor, the datasets it reads through
        // the data module's connection. The engine then reads them through data().
        ReportDatasets datasets(dm);
        const auto labels = std::make_shared<const ReportTemplate>(
            TemplateReader::load(folder + "/Zelvano_Report/Etichette indirizzi.zrep"));
        datasets.openFor(*labels);
        const RenderedReport r = ReportEngine(labels, datasets.data()).run();
        // The 1×1 mono image is only a paint device with 1200 dots per inch across, so font
        // metrics come out in device pixels at that resolution. 1200 / 0.0254 ≈ 47244 dots per
        // metre, and 1200 / 25.4 ≈ 47.24 pixels per millimetre. A text advancing 1417 pixels is
        // therefore about 30 mm wide.
        QImage device(1, 1, QImage::Format_Mono);
        device.setDotsPerMeterX(int(1200 / 0.0254));
        const double pixelsPerMm = 1200 / 25.4;
        int lines = 0;
        for (const RenderedPage& page : r.pages) {
            // Every item on every page is measured in the font its source element selects. Its
            // width in millimetres must not exceed its rectangle's width, which the engine also
            // gives in millimetres.
            for (const Primitive& p : page.items) {
                const QFontMetricsF metrics(ReportFonts::font(*p.source), &device);
                const double width = metrics.horizontalAdvance(p.text) / pixelsPerMm;
                QVERIFY2(
                    width <= p.rect.width(),
                    qPrintable(
                        QString("\"%1\": %2 mm in %3").arg(p.text).arg(width).arg(p.rect.width())));
                ++lines;
            }
        }
        // 40 demo members with three lines on each label. The count covers every item on every
        // page, so none may be missing or extra.
        QCOMPARE(lines, 3 * 40);
        dm.Conn.disconnect(); // the demo's embedded database is the tool's again
    }

    // Without options the CSV holds the data rows under a header of field names. With --csv-pagine
    // it holds the printed lines instead: no header, because the template has no header band, and
    // the summary line "2 iscritti" at the end.
    void aListGoesToCsvFromADatabase_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("csv");
        QTest::newRow("the data rows")
            << QStringList{} << QByteArray("COGN;NOME\r\nBIANCHI;ANNA\r\nROSSI;MARIO\r\n");
        QTest::newRow("the pages") << QStringList{"--csv-pagine"}
                                   << QByteArray("BIANCHI;ANNA\r\nROSSI;MARIO\r\n2 iscritti\r\n");
    }

    void aListGoesToCsvFromADatabase() {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, csv);
        // TestDatabase supplies a fresh database that the tool later opens through --db.
        TestDatabase db;
        {
            // Detached before the tool opens the file: an embedded database has one user.
            Connection conn("command");
            conn.setTarget(db.target());
            conn.connect();
            // The rows go in as ROSSI then BIANCHI, yet both expected files list BIANCHI first.
            // The tool is therefore held to an order other than insertion order.
            conn.execute("INSERT INTO ISC (ID, COGN, NOME) VALUES (1, 'ROSSI', 'MARIO')");
            conn.execute("INSERT INTO ISC (ID, COGN, NOME) VALUES (2, 'BIANCHI', 'ANNA')");
        }
        QTemporaryDir dir;
        const QString report = dir.filePath("elenco.zrep");
        QFile file(report);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The summary band's color attribute is unknown to the reader. The tool must only warn
        // about it, as checked below, and still succeed.
        file.write(
            "<report version='1' units='mm'><band type='masterData' dataset='ISC' height='5'>"
            "<text x='0' y='0' width='50' height='5'>[ISC.\"COGN\"]</text>"
            "<text x='50' y='0' width='50' height='5'>[ISC.\"NOME\"]</text></band>"
            "<band type='reportSummary' height='5' color='red'>"
            "<text x='0' y='0' width='50' height='5'>[COUNT(ISC)] iscritti</text></band></report>");
        file.close();
        // --db names the database file directly instead of an installation folder.
        const Outcome run = admin(
            QStringList{"report", report, dir.filePath("elenco.csv"), "--db", db.target().path} +
            options);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(run.err.contains("Avviso: attributo sconosciuto color alla riga 1, ignorato"));
        // Both rows expect exactly one line on stdout, naming the file and reporting a single
        // page.
        QCOMPARE(run.out, "Report scritto: " + dir.filePath("elenco.csv") + " (1 pagina)\n");
        QFile written(dir.filePath("elenco.csv"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), csv);
    }

    // Rows with exit code 1 fail while running: a template that does not parse, a template file
    // that is not there, and a database file that does not exist. Rows with exit code 2 are
    // refused over the arguments themselves: an unknown output ending, both --install and --db
    // given, or a folder with no ZelvaConf.ini.
    void failuresEndWithAMessage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad template") << QStringList{"report", "BROKEN", "OUT.pdf", "--db", "DB"}
                                      << 1 << "Errore: Modello di report non valido alla riga 1";
        QTest::newRow("missing template")
            << QStringList{"report", "MISSING", "OUT.pdf", "--db", "DB"} << 1
            << "Errore: Impossibile leggere il modello di report";
        QTest::newRow("missing database")
            << QStringList{"report", "GOOD", "OUT.pdf", "--db", "NODB"} << 1 << "Errore:";
        QTest::newRow("unknown ending")
            << QStringList{"report", "GOOD", "OUT.txt", "--db", "DB"} << 2
            << "l'uscita deve finire con .pdf, .xlsx, .docx o .csv";
        QTest::newRow("both targets")
            << QStringList{"report", "GOOD", "OUT.pdf", "--db", "DB", "--install", "."} << 2
            << "indicare --install oppure --db, non entrambi";
        QTest::newRow("no installation")
            << QStringList{"report", "GOOD", "OUT.pdf", "--install", "DIR"} << 2
            << "non contiene il file ZelvaConf.ini";
    }

    void failuresEndWithAMessage() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        TestDatabase db;
        QTemporaryDir dir;
        QFile broken(dir.filePath("broken.zrep"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("<report");
        broken.close();
        QFile good(dir.filePath("good.zrep"));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write("<report version='1' units='mm'/>");
        good.close();
        // Placeholders become real paths. OUT.pdf turns into dir/out.pdf, the file the last check
        // requires to be absent. DB and DIR are compared whole, so only arguments that are exactly
        // those words change.
        for (QString& a : args) {
            a.replace("BROKEN", broken.fileName())
                .replace("MISSING", dir.filePath("missing.zrep"))
                .replace("GOOD", good.fileName())
                .replace("OUT", dir.filePath("out"))
                .replace("NODB", dir.filePath("none.fdb"));
            if (a == "DB")
                a = db.target().path;
            if (a == "DIR")
                a = dir.path();
        }
        const Outcome run = admin(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // Whatever made the run fail, it must not leave a PDF behind.
        QVERIFY(!QFileInfo::exists(dir.filePath("out.pdf")));
    }

private:
    // The demo installation, made on first use.
    QString demo() {
        if (!m_demoCreated) {
            // 40 members, the count that the members-list row and the label count both rely on.
            // m_demo lives as long as the test object, so every test shares this one installation.
            DemoInstallation::create(m_demo.path(), 40);
            m_demoCreated = true;
        }
        return m_demo.path();
    }

    QTemporaryDir m_demo;
    bool m_demoCreated = false;
};

QTEST_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
