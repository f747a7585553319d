#include "NationalFixture.h"
#include "importexport/NationalImport.h"

#include <QTest>

// The national import when the Firebird server goes away in the middle of a batch.
class TestNationalRecovery : public QObject {
    Q_OBJECT

    std::optional<TestServers::Firebird> server;

private slots:
    void init() {
        ZELVANO_REQUIRE_SERVER(running, firebird, "Firebird");
        server = running;
    }
    void cleanup() {
        if (server)
            TestServers::firebirdCtl(*server, "start"); // harmless when it is running
    }

    // The batch runs again under the retry rule with the identifiers it drew: each member
    // is written once, with the identifier the batch took for it, and listed once.
    void aLostConnectionRetriesTheBatchWithItsOwnIdentifiers() {
        RegisterFixture reg(*server);
        int asked = 0;
        reg.conn.onConnectionLost = [&] {
            ++asked;
            return TestServers::firebirdCtl(*server, "start");
        };
        reg.conn.execute("SET GENERATOR GEN_ID_ISC TO 100");
        const int before = reg.count();
        QStringList rows;
        for (int i = 0; i < 30; ++i)
            rows << nationalRow({{1, QStringLiteral("RSSMRA85T10A5%1S").arg(i, 2, 10, QChar(u'0'))},
                                 {2, QString::number(i)}});
        NationalImport importer(reg.conn, nationalGrid(rows));
        QStringList listed;
        importer.onWritten = [&](const QStringList& lines) { listed += lines; };
        bool killed = false;
        importer.onRow = [&](int row) {
            if (row == 20 && !killed)
                killed = TestServers::firebirdCtl(*server, "kill");
        };
        const NationalRunResult result = importer.run(importer.plan());
        QVERIFY(killed);
        QCOMPARE(asked, 1);
        QCOMPARE(result.written, 30);
        QCOMPARE(listed.size(), 30);
        QCOMPARE(listed.removeDuplicates(), 0);
        QCOMPARE(reg.count(), before + 30);
        const SqlRow ids = reg.conn
                               .select("SELECT MIN(ID), MAX(ID), GEN_ID(GEN_ID_ISC, 0) FROM ISC "
                                       "WHERE ID > 100")
                               .rows.front();
        QCOMPARE(ids, (SqlRow{101, 130, 130}));
    }
};

QTEST_GUILESS_MAIN(TestNationalRecovery)
#include "tst_nationalrecovery.moc"
