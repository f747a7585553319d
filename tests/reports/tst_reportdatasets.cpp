// The data a report reads: the members as the members table shows them, every other dataset
// whole and its own, whatever a tab shows of it, and the data module's datasets untouched.
#include "data/DataModule.h"
#include "reportengine/ReportDatasets.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/TemplateReader.h"
#include "support/FakePrompter.h"
#include "support/TestDatabase.h"

#include <QTest>

namespace {

// Gathers the non-empty texts of every page in order. Unlike the fixture's page-level helper, it
// spans the whole report and drops empty texts.
QStringList textsOf(const RenderedReport& report) {
    QStringList texts;
    for (const RenderedPage& page : report.pages) {
        for (const Primitive& p : page.items) {
            if (p.kind == Primitive::Kind::Text && !p.text.isEmpty())
                texts << p.text;
        }
    }
    return texts;
}

} // namespace

class TestReportDatasets : public QObject {
    Q_OBJECT
private:
    // Two polls with their answers; the polls tab shows the second poll and its answers.
    struct Rig {
        // Leaves the data module showing the second poll, with only its two answers loaded and the
        // cursor on the last one, "Sera". The tests then check that the report neither reads
        // through this narrowed view nor moves it.
        Rig() : dm(prompter), datasets(dm) {
            dm.Conn.setTarget(db.target());
            dm.Conn.connect();
            const char* const poll =
                "INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND) VALUES (?, ?, ?, "
                "'2026-01-01', '2026-02-01')";
            dm.Conn.execute(poll, {1, "Gita", "Dove andiamo?"});
            dm.Conn.execute(poll, {2, "Orario", "Quando?"});
            const char* const answer =
                "INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, VOTI, NUM) VALUES (?, ?, ?, ?, ?)";
            dm.Conn.execute(answer, {10, 1, "Mare", 30, 1});
            dm.Conn.execute(answer, {11, 1, "Monti", 10, 2});
            dm.Conn.execute(answer, {12, 2, "Mattina", 1, 1});
            dm.Conn.execute(answer, {13, 2, "Sera", 3, 2});
            dm.openBase(dm.POLL);
            dm.POLL.locate({"ID"}, {2});
            // The tab's answer dataset holds only ID_POLL 2, ordered by NUM, so it has 2 rows
            // while the table holds 4.
            dm.POLLRIS.open("SELECT * FROM POLLRIS WHERE ID_POLL = :ID ORDER BY NUM",
                            QVariantMap{{"ID", 2}});
            dm.POLLRIS.last();
        }
        RenderedReport run(const QByteArray& xml) {
            auto report = std::make_shared<const ReportTemplate>(TemplateReader::read(xml));
            // openFor has to run before data() is handed to the engine, since it opens the
            // datasets this template reads.
            datasets.openFor(*report);
            return ReportEngine(report, datasets.data()).run();
        }
        TestDatabase db;
        FakePrompter prompter;
        DataModule dm;
        ReportDatasets datasets;
    };

private slots:
    void thePollResultsCountEveryPollWhateverThePollsTabShows() {
        Rig rig;
        // The demo template is read from the source tree that ZELVANO_SOURCE_DIR names.
        QFile demo(qEnvironmentVariable("ZELVANO_SOURCE_DIR") +
                   "/src/admin/demo-reports/risultati-sondaggi.zrep");
        QVERIFY(demo.open(QIODevice::ReadOnly));
        const QStringList texts = textsOf(rig.run(demo.readAll()));
        // 40 = 30 + 10 votes for the first poll and 4 = 1 + 3 for the second, so both polls are
        // counted even though the tab shows only one. "Mare" has 30 of 40 votes and "Sera" 3 of 4,
        // which gives 75,00 for each.
        QVERIFY2(texts.contains("40 voti") && texts.contains("4 voti"),
                 qPrintable(texts.join('|')));
        QVERIFY(texts.contains("Mare") && texts.contains("75,00"));
        QVERIFY(texts.contains("Sera") && texts.contains("75,00"));
        // The tab still shows what it showed.
        QCOMPARE(rig.dm.POLLRIS.recordCount(), 2);
        QCOMPARE(rig.dm.POLLRIS.text("RIS"), QStringLiteral("Sera"));
        QCOMPARE(rig.dm.POLL.text("TIT"), QStringLiteral("Orario"));
    }

    void outsideDataBandsAFieldReadsTheRowTheTabShows() {
        Rig rig;
        const RenderedReport r = rig.run(
            "<report version='1' units='mm'>"
            "<band type='reportTitle' height='5'><text x='0' y='0' width='90' height='5'>"
            "[POLL.\"TIT\"]: [COUNT(POLLRIS)] risposte in tutto</text></band>"
            "<band type='masterData' dataset='POLLRIS' height='5'><text x='0' y='0' width='90' "
            "height='5'>[POLLRIS.\"RIS\"] [POLLRIS.\"P\"] %</text></band></report>");
        QStringList texts = textsOf(r);
        // The title band lies outside any data band, so its POLL field reads the row the tab shows
        // ("Orario"). COUNT(POLLRIS) still counts all 4 answers, not the tab's 2.
        QCOMPARE(texts.takeFirst(), QStringLiteral("Orario: 4 risposte in tutto"));
        // Sorting removes any dependence on row order. P is an answer's share of its own poll:
        // Monti has 10 of 40 and Mattina 1 of 4, 25,00 each.
        texts.sort();
        QCOMPARE(texts,
                 (QStringList{"Mare 75,00 %", "Mattina 25,00 %", "Monti 25,00 %", "Sera 75,00 %"}));
    }
};

QTEST_MAIN(TestReportDatasets)
#include "tst_reportdatasets.moc"
