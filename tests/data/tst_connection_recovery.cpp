/*
 * Tests recovery after the Firebird server is killed under a live attachment. Each test builds a
 * DataModule with a FakePrompter through startDataModule. Its onConnectionLost callback counts
 * calls in asked and returns the test's answer: true to retry, usually after restarting the
 * server, or false to give up. killInsideTheNextSave puts the kill inside the save's transaction
 * through the beforeApplyUpdates hook, while other tests kill the server before the save starts.
 * Assertions check how often the callback ran, SQL counts over ISC, and the dataset's state
 * afterwards.
 */
#include "data/Connection.h"
#include "data/DataModule.h"
#include "support/FakePrompter.h"
#include "support/FixedClock.h"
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
    // How many times the connection-lost callback ran in the current test; init resets it.
    int asked = 0;

    // The callback is installed before the two seed members are inserted, and ISC is opened last,
    // so it holds exactly those two rows.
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
        dm->FQ.execSql("SET GENERATOR GEN_ID_ISC TO 10"); // new members after these
        dm->openBase(dm->ISC);
    }
    int count(const QString& sql) {
        const SqlResult r = dm->Conn.select(sql);
        // The query must return at least one row, because the first cell is read without a check.
        return r.rows.front().front().toInt();
    }
    // The server dies inside the save's transaction, once: from the rule that runs before
    // the held change is written.
    void killInsideTheNextSave() {
        auto stamp = dm->ISC.hooks.beforeApplyUpdates;
        // The hook already installed is kept and called after the kill. killed stays false if the
        // kill fails, so a later save tries again.
        dm->ISC.hooks.beforeApplyUpdates = [this, stamp, killed = false]() mutable {
            if (!killed)
                killed = TestServers::firebirdCtl(*server, "kill");
            stamp();
        };
    }
    // "Sì" while the server is still down, then "Sì" again once it is back.
    bool restartOnSecondQuestion() {
        // asked is raised before this runs. The first question (asked 1) answers yes without a
        // restart, so that retry fails too; the second starts the server and returns whether it
        // came back.
        return asked < 2 || TestServers::firebirdCtl(*server, "start");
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
        // The insert after the kill must raise one question, restart the server and then succeed,
        // so refresh sees three rows.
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
        // The save runs after the kill and must be retried once, writing the note exactly once and
        // leaving the dataset out of cached-update mode.
        dm->SaveISC();
        QCOMPARE(asked, 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ISC WHERE NOTE = 'dopo il riavvio'"), 1);
        QCOMPARE(dm->ISC.text("NOTE"), QStringLiteral("dopo il riavvio"));
        QVERIFY(!dm->ISC.cachedUpdates());
    }

    // The lost connection must not reach the members' error rule (which would revert the
    // row and empty the held change): the retry writes exactly what was pending, once.
    void lossInsideTheSaveTransactionRetriesTheHeldChange_data() {
        QTest::addColumn<bool>("newMember");
        QTest::addColumn<bool>("serverBackAtFirstAnswer");
        QTest::newRow("changed member") << false << true;
        QTest::newRow("new member") << true << true;
        // Answering yes first while the server is still down gives two questions instead of one.
        QTest::newRow("first Sì while the server is down") << false << false;
    }
    void lossInsideTheSaveTransactionRetriesTheHeldChange() {
        QFETCH(bool, newMember);
        QFETCH(bool, serverBackAtFirstAnswer);
        FixedClock clock;
        startDataModule([this, serverBackAtFirstAnswer] {
            return serverBackAtFirstAnswer ? TestServers::firebirdCtl(*server, "start")
                                           : restartOnSecondQuestion();
        });
        if (newMember) {
            dm->ISC.insert();
            dm->ISC.setValue("COGN", "NUOVI");
        } else {
            QVERIFY(dm->ISC.locate({"ID"}, {2}));
            dm->ISC.edit();
        }
        dm->ISC.setValue("NOTE", "dopo il riavvio");
        killInsideTheNextSave();
        dm->SaveISC();
        QCOMPARE(asked, serverBackAtFirstAnswer ? 1 : 2);
        // A new member adds a third row; a changed member keeps the count at two.
        QCOMPARE(count("SELECT COUNT(*) FROM ISC"), newMember ? 3 : 2);
        QCOMPARE(count("SELECT COUNT(*) FROM ISC WHERE NOTE = 'dopo il riavvio'"), 1);
        // Only the saved member carries the stamp of the day.
        const SqlResult stamped =
            dm->Conn.select("SELECT COGN, MODDATA2 FROM ISC WHERE MODDATA2 IS NOT NULL");
        // The seed members are inserted without MODDATA2, so exactly one stamped row shows that
        // the retry stamped only the saved member.
        QCOMPARE(int(stamped.rows.size()), 1);
        QCOMPARE(stamped.rows.front()[0].toString(), newMember ? "NUOVI" : "VERDI");
        QCOMPARE(stamped.rows.front()[1].toDate(), clock.today());
        QCOMPARE(dm->ISC.text("NOTE"), QStringLiteral("dopo il riavvio"));
        QCOMPARE(dm->ISC.state(), Dataset::State::Browse);
    }

    void givingUpInsideTheSaveShowsTheStoredRowAndSaysSo() {
        startDataModule([] { return false; });
        QVERIFY(dm->ISC.locate({"ID"}, {2}));
        dm->ISC.edit();
        dm->ISC.setValue("NOTE", "persa");
        killInsideTheNextSave();
        // When the user gives up inside the transaction, the error carries both a message and a
        // consequence saying that nothing was saved.
        try {
            dm->SaveISC();
            QFAIL("the save succeeded without a server");
        } catch (const ConnectionAbandonedError& e) {
            QVERIFY(e.message().startsWith("La connessione al database si è interrotta"));
            QVERIFY2(e.consequence().contains("non sono state salvate"),
                     qPrintable(e.consequence()));
        }
        QCOMPARE(asked, 1);
        QCOMPARE(dm->ISC.state(), Dataset::State::Browse);
        // The dataset shows the stored row again, with no note and no stamp, in browse state.
        QVERIFY(dm->ISC.isNull("NOTE"));
        QVERIFY(dm->ISC.isNull("MODDATA2"));
        QCOMPARE(dm->ISC.text("COGN"), QStringLiteral("VERDI"));
        QVERIFY(TestServers::firebirdCtl(*server, "start"));
        // After the restart the database shows that nothing from the abandoned save was written.
        QCOMPARE(count("SELECT COUNT(*) FROM ISC WHERE NOTE IS NOT NULL OR MODDATA2 IS NOT NULL"),
                 0);
    }

    void givingUpKeepsRowsAndWritesNothing() {
        startDataModule([] { return false; });
        dm->ISC.edit();
        dm->ISC.setValue("NOTE", "persa");
        // The kill happens before the save starts, and giving up leaves the connection detached
        // rather than closed.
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
        // Offline, the loaded rows stay readable while ping fails. After going online a refresh
        // reads the same two rows.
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
