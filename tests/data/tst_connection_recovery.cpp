#include "data/Connection.h"
#include "data/DataModule.h"
#include "support/FakePrompter.h"
#include "support/TestDatabase.h"

#include <QTest>

// A lost connection against the real Firebird server: the server is killed by PID while
// the program holds an attachment, then the operation runs again.
class TestConnectionRecovery : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> tdb;
    std::unique_ptr<FakePrompter> prompter;
    std::unique_ptr<DataModule> dm;
    std::optional<TestServers::Firebird> server;
    int asked = 0;

    void startDataModule(std::function<bool()> onLost) {
        prompter = std::make_unique<FakePrompter>();
        dm = std::make_unique<DataModule>(*prompter);
        dm->Conn.setTarget(tdb->target());
        dm->Conn.connect();
        dm->Conn.onConnectionLost = [this, onLost] {
            ++asked;
            return onLost();
        };
        dm->FQ.execSql("INSERT INTO ISC (ID, COGN, NOME) VALUES (1, 'ROSSI', 'MARIO')");
        dm->FQ.execSql("INSERT INTO ISC (ID, COGN, NOME) VALUES (2, 'VERDI', 'ANNA')");
        dm->openBase(dm->ISC);
    }
    int count(const QString& sql) {
        const SqlResult r = dm->Conn.select(sql);
        return r.rows.front().front().toInt();
    }

private slots:
    void init() {
        ZELVANO_REQUIRE_SERVER(running, firebird, "Firebird");
        server = running;
        tdb = std::make_unique<TestDatabase>(*server);
        asked = 0;
    }
    void cleanup() {
        if (server)
            TestServers::firebirdCtl(*server, "start"); // harmless when it is running
        dm.reset();
        tdb.reset();
    }

    void retryDuringRefreshReconnectsAndCompletes() {
        startDataModule([this] { return TestServers::firebirdCtl(*server, "start"); });
        QVERIFY(TestServers::firebirdCtl(*server, "kill"));
        dm->FQ.execSql("INSERT INTO ISC (ID, COGN) VALUES (3, 'BIANCHI')"); // a new attachment's work
        QCOMPARE(asked, 1);
        dm->ISC.refresh();
        QCOMPARE(dm->ISC.recordCount(), 3);
        QVERIFY(dm->Conn.isConnected());
        QVERIFY(dm->Conn.ping());
    }

    void retryDuringSaveWritesTheChangeOnce() {
        startDataModule([this] { return TestServers::firebirdCtl(*server, "start"); });
        dm->ISC.edit();
        dm->ISC.setValue("NOTE", "dopo il riavvio");
        QVERIFY(TestServers::firebirdCtl(*server, "kill"));
        dm->SaveISC();
        QCOMPARE(asked, 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ISC WHERE NOTE = 'dopo il riavvio'"), 1);
        QCOMPARE(dm->ISC.text("NOTE"), QStringLiteral("dopo il riavvio"));
        QVERIFY(!dm->ISC.cachedUpdates());
    }

    void givingUpKeepsRowsAndWritesNothing() {
        startDataModule([] { return false; });
        dm->ISC.edit();
        dm->ISC.setValue("NOTE", "persa");
        QVERIFY(TestServers::firebirdCtl(*server, "kill"));
        try {
            dm->SaveISC();
            QFAIL("the save succeeded without a server");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains("La connessione al database si è interrotta"),
                     qPrintable(e.message()));
        }
        QCOMPARE(asked, 1);
        QCOMPARE(dm->Conn.state(), Connection::State::Detached);
        QCOMPARE(dm->ISC.recordCount(), 2); // rows kept while detached
        QVERIFY(dm->ISC.isNull("NOTE"));    // the unsaved change is not pretended saved
        QVERIFY(TestServers::firebirdCtl(*server, "start"));
        // The next statement attaches again by itself.
        QCOMPARE(count("SELECT COUNT(*) FROM ISC WHERE NOTE IS NOT NULL"), 0);
        QVERIFY(dm->Conn.isConnected());
    }

    void offlineKeepsRowsAndOnlineContinues() {
        startDataModule([] { return false; });
        dm->Conn.goOffline();
        QCOMPARE(dm->ISC.recordCount(), 2);
        QVERIFY(!dm->Conn.ping());
        dm->Conn.goOnline();
        dm->ISC.refresh();
        QCOMPARE(dm->ISC.recordCount(), 2);
    }
};

QTEST_GUILESS_MAIN(TestConnectionRecovery)
#include "tst_connection_recovery.moc"
