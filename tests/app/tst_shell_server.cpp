#include "ShellRig.h"
#include "app/ConnectionWatch.h"
#include "data/Connection.h"
#include "data/QibaseDatabase.h"
#include "widgets/Guard.h"

#include <QSqlQuery>

using Kind = FakePrompter::Kind;

// The shell against the real Firebird server: remote login, the attachment commands and
// the recovery question when the server goes away.
class TestShellServer : public QObject {
    Q_OBJECT

    std::optional<TestServers::Firebird> server;

    std::unique_ptr<ShellRig> loggedIn() {
        auto rig = std::make_unique<ShellRig>(server);
        rig->addUser("admin", "pw", "A");
        rig->start();
        rig->login("admin", "pw");
        return rig;
    }

private slots:
    void init() {
        ZELVANO_REQUIRE_SERVER(running, firebird, "Firebird");
        server = running;
    }
    void cleanup() {
        if (server)
            TestServers::firebirdCtl(*server, "start"); // harmless when it is running
    }

    void remoteLoginShowsThePathOnTheServer() {
        auto rig = loggedIn();
        QCOMPARE(rig->status(0),
                 "Stato della connessione remota: APERTA su " + rig->db.target().path);
        QCOMPARE(rig->status(1), QStringLiteral("A"));
    }

    void countsAndClosesTheOtherAttachments() {
        auto rig = loggedIn();
        QibaseDatabase other(rig->db.target());
        rig->ui().CountOpenConn->trigger();
        const QString text = rig->prompter.last().text;
        const int count = text.section(": ", 1).section('\n', 0, 0).toInt();
        QVERIFY2(count >= 2, qPrintable(text));
        QVERIFY(text.endsWith(
            "Nel conteggio sono escluse eventuali connessioni avvenute dopo questa."));
        rig->ui().CloseAllConn->trigger();
        QCOMPARE(rig->prompter.last().caption, QStringLiteral("Zelva: chiusura connessioni"));
        QSqlQuery q(other.handle());
        QVERIFY(!q.exec("SELECT COUNT(*) FROM ISC")); // the other attachment is gone
        QVERIFY(rig->dm->Conn.ping());                // ours is not
    }

    void lostServerAsksAndYesReconnects() {
        auto rig = loggedIn();
        QVERIFY(TestServers::firebirdCtl(*server, "kill"));
        QVERIFY(TestServers::firebirdCtl(*server, "start"));
        rig->prompter.answerYes();
        rig->dm->ISC.refresh();
        QVERIFY(rig->prompter.asked(Kind::Question, "La connessione al database si è interrotta. "
                                                    "Vuoi connetterti nuovamente?"));
        QCOMPARE(rig->prompter.last().caption, QStringLiteral("Zelva: ripristino connessione"));
        QCOMPARE(rig->status(0), QStringLiteral("Stato della connessione remota: APERTA"));
        QVERIFY(rig->dm->ISC.isActive());
        QVERIFY(rig->dm->Conn.isConnected());
    }

    // One question for one failure; the status then tells the connection's real state, also
    // when a later statement attaches again by itself.
    void lostServerAnsweredNoAsksOnceAndShowsTheRealState() {
        auto rig = loggedIn();
        const int members = rig->dm->ISC.recordCount();
        QVERIFY(TestServers::firebirdCtl(*server, "kill"));
        rig->prompter.answerNo();
        Guard::run([&] { rig->dm->ISC.refresh(); }); // any database work finds the server gone
        QCOMPARE(rig->prompter.count(Kind::Question), 1);
        QCOMPARE(rig->status(0), QStringLiteral("Stato della connessione: CHIUSA"));
        QCOMPARE(rig->dm->ISC.recordCount(), members);
        // The failure reached the window's handler, which asks to repeat the query.
        QVERIFY(
            rig->prompter.asked(Kind::Message, "Esegui nuovamente l'interrogazione al database."));
        QVERIFY(TestServers::firebirdCtl(*server, "start"));
        rig->dm->ISC.refresh();
        QCOMPARE(rig->prompter.count(Kind::Question), 1);
        QCOMPARE(rig->status(0), QStringLiteral("Stato della connessione remota: APERTA"));
    }

    // A save given up on a lost connection: the window tells what became of the change
    // before it asks to repeat the query.
    void aSaveGivenUpTellsWhatBecameOfTheChange() {
        auto rig = std::make_unique<ShellRig>(server);
        rig->addUser("admin", "pw", "A");
        {
            Connection conn("member");
            conn.setTarget(rig->db.target());
            conn.connect();
            conn.execute("INSERT INTO ISC (ID, COGN) VALUES (1, 'ROSSI')");
        }
        rig->start();
        rig->login("admin", "pw");
        rig->dm->ISC.edit();
        rig->dm->ISC.setValue("NOTE", "persa");
        QVERIFY(TestServers::firebirdCtl(*server, "kill"));
        rig->prompter.answerNo();
        Guard::run([&] { rig->dm->SaveISC(); });
        QCOMPARE(rig->prompter.last().kind, Kind::Message);
        QCOMPARE(rig->prompter.last().text,
                 QStringLiteral("Le modifiche non sono state salvate: il record mostra di nuovo "
                                "i dati del database.\nEsegui nuovamente l'interrogazione al "
                                "database."));
    }

    // The status bar tells the connection's state as it is, also while nobody works: the
    // server gone shows the connection closed, its return open again, without a question.
    void statusFollowsTheServerWhileIdle() {
        auto rig = loggedIn();
        rig->window->connectionWatch().timer().setInterval(100);
        const int members = rig->dm->ISC.recordCount();
        QVERIFY(TestServers::firebirdCtl(*server, "kill"));
        QTRY_COMPARE_WITH_TIMEOUT(rig->status(0), QStringLiteral("Stato della connessione: CHIUSA"),
                                  15000);
        QCOMPARE(rig->dm->ISC.recordCount(), members);
        QVERIFY(TestServers::firebirdCtl(*server, "start"));
        QTRY_COMPARE_WITH_TIMEOUT(rig->status(0),
                                  QStringLiteral("Stato della connessione remota: APERTA"), 15000);
        QVERIFY(rig->dm->Conn.isConnected());
        rig->dm->ISC.refresh();
        QCOMPARE(rig->dm->ISC.recordCount(), members);
        QVERIFY(rig->prompter.calls().isEmpty());
    }
};

QTEST_MAIN(TestShellServer)
#include "tst_shell_server.moc"
