/*
 * Tests optimistic concurrency against a Firebird test server. Two Office objects, each a
 * DataModule with its own FakePrompter and connection, open the same row, and the test then saves,
 * posts or deletes from one and then the other. init builds a fresh TestDatabase and both offices
 * for each test. cleanup restarts the server and destroys them in reverse order, so a test that
 * kills the server still leaves a running one for the next test. Assertions check what B's
 * prompter was asked and what the table holds, read back through A's connection by stored and
 * members. Some tests kill the server during a unit to check that the retry neither asks again nor
 * writes twice.
 */
#include "common/AppError.h"
#include "data/DataModule.h"
#include "support/FakePrompter.h"
#include "support/FixedClock.h"
#include "support/TestDatabase.h"

#include <QTest>

using Kind = FakePrompter::Kind;

// Two offices on one register: two data modules, each with its own attachment to the
// Firebird test server, read the same rows and save them one after the other.
class TestConcurrentEdits : public QObject {
    Q_OBJECT

    struct Office {
        // Declared before dm because dm is built from it, and members are initialised in
        // declaration order.
        FakePrompter prompter;
        DataModule dm{prompter};
        // Each office connects at construction, so both attachments exist before either one reads
        // a row.
        explicit Office(const DatabaseTarget& target) {
            dm.Conn.setTarget(target);
            dm.Conn.connect();
        }
        Dataset& dataset(const QString& name) {
            // Only these seven datasets are searched. Any other name throws AppError, so a
            // mistyped data row fails the test instead of exercising the wrong dataset.
            for (Dataset* ds :
                 {&dm.ISC, &dm.SCU, &dm.CLA, &dm.UTN, &dm.LISTEDES, &dm.POLL, &dm.POLLRIS}) {
                if (ds->name() == name)
                    return *ds;
            }
            throw AppError(QStringLiteral("no dataset ") + name);
        }
        // Opens the dataset and shows the row whose key column holds key.
        Dataset& show(const QString& name, const QString& keyColumn, const QVariant& key) {
            Dataset& ds = dataset(name);
            dm.openBase(ds);
            // On failure QVERIFY returns from the enclosing function, which cannot compile in a
            // function returning a reference. It is therefore wrapped in a void lambda that runs
            // at once: a failed locate is recorded, but the dataset is still returned.
            [&] { QVERIFY(ds.locate({keyColumn}, {key})); }();
            return ds;
        }
        // Puts the dataset into edit state and sets each given column. Nothing is written to the
        // database here.
        void change(Dataset& ds, const QVariantMap& values) {
            ds.edit();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                ds.setValue(it.key(), it.value());
        }
    };

    // Empty until init fills it; cleanup restarts the server only when it is set.
    std::optional<TestServers::Firebird> server;
    std::unique_ptr<TestDatabase> tdb;
    std::unique_ptr<Office> a;
    std::unique_ptr<Office> b;

    // Reads one column of the row with plain SQL over A's connection, so neither dataset's rows
    // are involved. No matching row gives an invalid QVariant. Only the key is bound; the table
    // and column names are put into the SQL text.
    QVariant stored(const QString& table, const QString& column, const QString& keyColumn,
                    const QVariant& key) {
        const SqlResult r = a->dm.Conn.select(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, keyColumn), {key});
        return r.rows.empty() ? QVariant() : r.rows.front().front();
    }
    int members() {
        // COUNT(*) always returns exactly one row, so taking the first cell is enough.
        return a->dm.Conn.select("SELECT COUNT(*) FROM ISC").rows.front().front().toInt();
    }
    void addMember(int id) {
        // The fixed old MODDATA2 lets a later save's change stamp be told apart from the inserted
        // one.
        a->dm.Conn.execute("INSERT INTO ISC (ID, COGN, NOME, EMAIL, MODDATA2) VALUES "
                           "(?, 'ROSSI', 'MARIO', 'vecchia@zelva.it', '2020-01-01')",
                           {id});
    }
    // Saves the shown row with its save routine, or posts it at once as the navigator does.
    static void write(Office& office, Dataset& ds, bool post) {
        if (post)
            ds.post();
        else
            office.dm.save(ds);
    }

private slots:
    // With the Italian locale, values in the prompt texts follow Italian formatting, such as the
    // list date shown as 05/01/2026 09:15:00.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void init() {
        ZELVANO_REQUIRE_SERVER_INTO(server, firebird, "Firebird");
        tdb = std::make_unique<TestDatabase>(*server);
        a = std::make_unique<Office>(tdb->target());
        b = std::make_unique<Office>(tdb->target());
    }
    void cleanup() {
        if (server)
            TestServers::firebirdCtl(*server, "start"); // harmless when it is running
        // Both offices are released before tdb, so the database outlives both attachments.
        b.reset();
        a.reset();
        tdb.reset();
    }

    // Office A saves first; office B, who read the row before, changes the same column to
    // another value, and mostly one column more. B is asked, and what he chooses is stored.
    void sameColumnChangedByBothAsksWhichToKeep_data() {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("keyColumn");
        QTest::addColumn<QVariant>("key");
        QTest::addColumn<QString>("rowName");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("valueOfA");
        QTest::addColumn<QString>("valueOfB");
        QTest::addColumn<QVariantMap>("alsoChangedByB");
        QTest::addColumn<QString>("answer"); // empty: the box is closed without a choice
        QTest::addColumn<bool>("post");
        // The two button texts in the choice box. Keeping stores what B typed; taking leaves the
        // values A stored.
        const QString keep = QStringLiteral("Mantieni i miei valori");
        const QString take = QStringLiteral("Prendi quelli registrati");
        const QString member = "INSERT INTO ISC (ID, COGN, NOME, EMAIL) VALUES "
                               "(7, 'ROSSI', 'MARIO', 'vecchia@zelva.it')";
        // NOTE is B's extra column, one that A never touches.
        const QVariantMap note{{"NOTE", "nota di B"}};
        QTest::newRow("member, B keeps his")
            << "ISC" << member << "ID" << QVariant(7) << "l'iscritto ROSSI MARIO"
            << "EMAIL"
            << "a@zelva.it"
            << "b@zelva.it" << note << keep << false;
        QTest::newRow("member, B takes the stored one")
            << "ISC" << member << "ID" << QVariant(7) << "l'iscritto ROSSI MARIO"
            << "EMAIL"
            << "a@zelva.it"
            << "b@zelva.it" << note << take << false;
        // The same as keeping his values, but B's row is written with ds.post() instead of the
        // save routine.
        QTest::newRow("member posted at once from the grid")
            << "ISC" << member << "ID" << QVariant(7) << "l'iscritto ROSSI MARIO"
            << "EMAIL"
            << "a@zelva.it"
            << "b@zelva.it" << note << keep << true;
        // An empty answer makes the prompter cancel, so B's save is expected to abort.
        QTest::newRow("member, the box closed without a choice")
            << "ISC" << member << "ID" << QVariant(7) << "l'iscritto ROSSI MARIO"
            << "EMAIL"
            << "a@zelva.it"
            << "b@zelva.it" << note << QString() << false;
        QTest::newRow("school")
            << "SCU"
            << "INSERT INTO SCU (ID, NOME, MAIL) VALUES (3, 'LICEO VOLTA', 'x@s.it')"
            << "ID" << QVariant(3) << "la scuola LICEO VOLTA"
            << "MAIL"
            << "a@s.it"
            << "b@s.it" << QVariantMap{{"TEL", "059 123"}} << take << false;
        QTest::newRow("class")
            << "CLA"
            << "INSERT INTO CLA (SIDI, GRA, DEN) VALUES ('A022', 'M', 'ITALIANO')"
            << "SIDI" << QVariant("A022") << "la classe di concorso A022"
            << "DEN"
            << "ITALIANO I GRADO"
            << "LETTERE" << QVariantMap{{"GRA", "S"}} << keep << false;
        // The user row has no extra column, so B's only change is the conflicting one.
        QTest::newRow("user") << "UTN"
                              << "INSERT INTO UTN (USN, PSW, LEV) VALUES ('mario', 'pw', 'A')"
                              << "USN" << QVariant("mario") << "l'utente mario"
                              << "LEV"
                              << "C"
                              << "B" << QVariantMap{} << keep << false;
        // The key is a timestamp, and the row name must show it formatted with seconds.
        QTest::newRow("list names")
            << "LISTEDES"
            << "INSERT INTO LISTEDES (DATA, L1DES) VALUES ('2026-01-05 09:15', 'SOCI')"
            << "DATA" << QVariant(QDateTime(QDate(2026, 1, 5), QTime(9, 15)))
            << "la descrizione delle liste del 05/01/2026 09:15:00"
            << "L1DES"
            << "SOCI 2026"
            << "ISCRITTI" << QVariantMap{{"L2DES", "RSU"}} << keep << false;
        QTest::newRow("poll")
            << "POLL"
            << "INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND) VALUES "
               "(4, 'ORARI', 'Quale orario?', CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)"
            << "ID" << QVariant(4) << "il sondaggio \"ORARI 2026\"" // named as B shows it
            << "QUE"
            << "Quale orario preferisci?"
            << "Che orario?" << QVariantMap{{"TIT", "ORARI 2026"}} << take << false;
        // NUM is not a string column, so the conflict line is expected without quotes: "NUM:
        // registrato 2, tuo 3".
        QTest::newRow("poll answer")
            << "POLLRIS"
            << "INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, NUM) VALUES (8, 4, 'MATTINA', 1)"
            << "ID_RIS" << QVariant(8) << "la risposta \"DI MATTINA\""
            << "NUM"
            << "2"
            << "3" << QVariantMap{{"RIS", "DI MATTINA"}} << keep << false;
    }
    void sameColumnChangedByBothAsksWhichToKeep() {
        QFETCH(QString, dataset);
        QFETCH(QString, fixture);
        QFETCH(QString, keyColumn);
        QFETCH(QVariant, key);
        QFETCH(QString, rowName);
        QFETCH(QString, column);
        QFETCH(QString, valueOfA);
        QFETCH(QString, valueOfB);
        QFETCH(QVariantMap, alsoChangedByB);
        QFETCH(QString, answer);
        QFETCH(bool, post);
        FixedClock clock;
        // The fixture is inserted before either office opens the dataset, so both read the same
        // stored row.
        a->dm.Conn.execute(fixture);
        Dataset& ofA = a->show(dataset, keyColumn, key);
        Dataset& ofB = b->show(dataset, keyColumn, key);
        const QString table = ofA.table();
        // Records the stored values of B's extra columns before anything changes. They must still
        // be there if B's change is not written.
        QVariantMap storedBefore;
        for (const QString& other : alsoChangedByB.keys())
            storedBefore.insert(other, stored(table, other, keyColumn, key));

        a->change(ofA, {{column, valueOfA}});
        // A saves first with no conflict, while B still holds the row as it was read before.
        a->dm.save(ofA);
        QVariantMap typed = alsoChangedByB;
        typed.insert(column, valueOfB);
        b->change(ofB, typed);
        // For the cancel case the write must throw OperationAborted. Otherwise the prompter is
        // given the button text before B writes.
        if (answer.isEmpty()) {
            b->prompter.answerCancel();
            QVERIFY_THROWS_EXCEPTION(OperationAborted, write(*b, ofB, post));
        } else {
            b->prompter.answerText(answer);
            write(*b, ofB, post);
        }

        // Exactly one question, and it must be a choice.
        QCOMPARE(b->prompter.calls().size(), 1);
        const FakePrompter::Call asked = b->prompter.last();
        QCOMPARE(asked.kind, Kind::Choice);
        QCOMPARE(asked.caption, QStringLiteral("Zelva: dati modificati da un altro utente"));
        QVERIFY2(asked.text.contains(QStringLiteral("Mentre modificavi %1,").arg(rowName)),
                 qPrintable(asked.text));
        // Quotes are expected around string values only, for example DEN: registrato "ITALIANO I
        // GRADO", tuo "LETTERE".
        const QString quoted = ofA.fields()[ofA.fieldIndex(column)].type.id() == QMetaType::QString
                                   ? QStringLiteral("\"%1\"")
                                   : QStringLiteral("%1");
        const QString line = QStringLiteral("%1: registrato %2, tuo %3")
                                 .arg(column, quoted.arg(valueOfA), quoted.arg(valueOfB));
        QVERIFY2(asked.text.contains(line), qPrintable(asked.text));

        // A's value is never overwritten unasked. B's change of the row is written whole, or
        // (his choice, or the box closed) none of it is.
        QVariantMap expected = storedBefore;
        // A's value is the baseline. Only the keep button replaces the whole expectation with what
        // B typed, so taking and cancelling both expect the stored row unchanged.
        expected.insert(column, valueOfA);
        if (answer == QLatin1String("Mantieni i miei valori"))
            expected = typed;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(stored(table, it.key(), keyColumn, key).toString(), it.value().toString());
        if (answer.isEmpty()) {
            // After a cancel, B's dataset is still in edit state with his typed values. cancel()
            // then discards them before the test returns.
            QVERIFY(ofB.isEditing()); // what he typed is still there, unsaved
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                QCOMPARE(ofB.text(it.key()), it.value().toString());
            ofB.cancel();
            return;
        }
        // After a choice, B's dataset is back in browse state and shows what is stored. With the
        // take button, it no longer shows what he typed.
        QCOMPARE(ofB.state(), Dataset::State::Browse);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(ofB.text(it.key()), it.value().toString());
    }

    // Changes that do not meet need no question: columns of their own, or the same value.
    // A saves one day, B (who read the row before) the next: the change stamp is no conflict.
    void changesThatDoNotMeetAreBothKeptWithoutAQuestion_data() {
        QTest::addColumn<QVariantMap>("ofA");
        QTest::addColumn<QVariantMap>("ofB");
        QTest::newRow("different columns")
            << QVariantMap{{"EMAIL", "nuova@zelva.it"}} << QVariantMap{{"NOTE", "nota di B"}};
        QTest::newRow("the same value in the same column")
            << QVariantMap{{"EMAIL", "nuova@zelva.it"}}
            << QVariantMap{{"EMAIL", "nuova@zelva.it"}, {"NOTE", "nota di B"}};
    }
    void changesThatDoNotMeetAreBothKeptWithoutAQuestion() {
        QFETCH(QVariantMap, ofA);
        QFETCH(QVariantMap, ofB);
        addMember(7);
        Dataset& iscA = a->show("ISC", "ID", 7);
        Dataset& iscB = b->show("ISC", "ID", 7);
        {
            // Scoped so that Monday's clock is gone before Tuesday's is created. A's save happens
            // under Monday and B's under Tuesday.
            FixedClock monday(QDateTime(QDate(2026, 3, 16), QTime(9, 0)));
            a->change(iscA, ofA);
            a->dm.SaveISC();
        }
        FixedClock tuesday(QDateTime(QDate(2026, 3, 17), QTime(9, 0)));
        b->change(iscB, ofB);
        // A's save changed the stamp column after B read the row, yet no question may follow.
        b->dm.SaveISC();
        QCOMPARE(b->prompter.calls().size(), 0);
        QVariantMap both = ofA;
        // B's values are laid over A's. In the same-value row both hold the same EMAIL, so the
        // merged map still matches.
        both.insert(ofB);
        for (auto it = both.cbegin(); it != both.cend(); ++it)
            QCOMPARE(stored("ISC", it.key(), "ID", 7).toString(), it.value().toString());
        // The later save's date must be in the stamp, so B's save overwrote the stamp A wrote.
        QCOMPARE(stored("ISC", "MODDATA2", "ID", 7).toDate(), tuesday.today());
        QCOMPARE(iscB.text("NOTE"), QStringLiteral("nota di B"));
    }

    // A deletes the member; B's change of it must not "succeed" on no row, nor bring it back.
    void savingARowDeletedMeanwhileSaysSoAndWritesNothing_data() {
        QTest::addColumn<bool>("post");
        QTest::newRow("save routine") << false;
        QTest::newRow("posted at once") << true;
    }
    void savingARowDeletedMeanwhileSaysSoAndWritesNothing() {
        QFETCH(bool, post);
        addMember(7);
        // A second member stays, so a count of 1 shows that the deleted row is gone and B's write
        // did not bring it back.
        addMember(8);
        Dataset& iscA = a->show("ISC", "ID", 7);
        Dataset& iscB = b->show("ISC", "ID", 7);
        // Confirms the deletion question that A's prompter is expected to raise.
        a->prompter.answerYes();
        QVERIFY(iscA.deleteRow());
        b->change(iscB, {{"EMAIL", "b@zelva.it"}, {"NOTE", "nota di B"}});
        // Both write paths must abort instead of reporting success on no row.
        QVERIFY_THROWS_EXCEPTION(OperationAborted, write(*b, iscB, post));

        QCOMPARE(b->prompter.calls().size(), 1);
        QCOMPARE(b->prompter.last().kind, Kind::Warning);
        QCOMPARE(b->prompter.last().caption,
                 QStringLiteral("Zelva: record eliminato da un altro utente"));
        // The warning names the row and lists each unsaved column, with string values in quotes.
        QCOMPARE(
            b->prompter.last().text,
            QStringLiteral("Un altro utente ha eliminato dal database l'iscritto ROSSI MARIO: "
                           "le tue modifiche non sono state salvate.\n\nI valori non salvati:\n"
                           "EMAIL: \"b@zelva.it\"\nNOTE: \"nota di B\""));
        QCOMPARE(members(), 1);
        QCOMPARE(iscB.recordCount(), 1); // the member is gone from B's list too
        QCOMPARE(iscB.state(), Dataset::State::Browse);
        // B's dataset has dropped the deleted row and is no longer positioned on it.
        QVERIFY(!iscB.locate({"ID"}, {7}));
    }

    // A deletion is conditional on the row still being there, not on its values.
    void deletingARowDeletedOrChangedMeanwhile_data() {
        QTest::addColumn<bool>("deletedByA");
        QTest::newRow("deleted by A first") << true;
        QTest::newRow("changed by A first") << false;
    }
    void deletingARowDeletedOrChangedMeanwhile() {
        QFETCH(bool, deletedByA);
        addMember(7);
        Dataset& iscA = a->show("ISC", "ID", 7);
        Dataset& iscB = b->show("ISC", "ID", 7);
        if (deletedByA) {
            a->prompter.answerYes();
            QVERIFY(iscA.deleteRow());
        } else {
            a->change(iscA, {{"EMAIL", "a@zelva.it"}});
            // A's change of EMAIL must not block B's deletion, since a deletion only requires the
            // row to exist.
            a->dm.SaveISC();
        }
        b->prompter.answerYes();
        QVERIFY(iscB.deleteRow());
        QCOMPARE(members(), 0);
        QCOMPARE(iscB.recordCount(), 0);
        // An information notice appears only when the row was already gone. A change by A gives no
        // message.
        QCOMPARE(b->prompter.count(Kind::Information), deletedByA ? 1 : 0);
        if (deletedByA) {
            QCOMPARE(b->prompter.last().text,
                     QStringLiteral("Un altro utente aveva già eliminato dal database l'iscritto "
                                    "ROSSI MARIO."));
        }
    }

    // The server dies inside B's save (or deletion) and the unit runs again; meanwhile the
    // row came to hold exactly what B's first run wrote, as when a commit reached the
    // database but its answer was lost. The second run takes it for B's own: no question.
    void aRepeatedUnitTakesItsOwnFirstRunForItsOwn_data() {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("save") << false;
        QTest::newRow("deletion") << true;
    }
    void aRepeatedUnitTakesItsOwnFirstRunForItsOwn() {
        QFETCH(bool, deleting);
        FixedClock clock;
        a->dm.Conn.onConnectionLost = [] { return true; }; // A looks after the restart
        addMember(7);
        Dataset& iscB = b->show("ISC", "ID", 7);
        // Restarts the server and, over a separate connection, applies exactly what B's first run
        // would have written: the deletion, or EMAIL with today's stamp. Returns false if the
        // restart fails.
        const auto firstRunLanded = [this, deleting, &clock] {
            if (!TestServers::firebirdCtl(*server, "start"))
                return false;
            Connection other("first-run");
            other.setTarget(tdb->target());
            other.connect();
            if (deleting)
                other.execute("DELETE FROM ISC WHERE ID = 7");
            else
                other.execute("UPDATE ISC SET EMAIL = 'b@zelva.it', MODDATA2 = ? WHERE ID = 7",
                              {QVariant(clock.today())});
            return true;
        };
        int asked = 0;
        // Only the first loss runs firstRunLanded; any later loss returns false, and the test
        // expects just one.
        b->dm.Conn.onConnectionLost = [&] { return ++asked == 1 && firstRunLanded(); };
        // Kills the server at most once. killed stays false if the kill command fails, so the next
        // call tries again.
        auto killOnce = [this, killed = false]() mutable {
            if (!killed)
                killed = TestServers::firebirdCtl(*server, "kill");
        };
        if (deleting) {
            // For a deletion the kill happens in the dependents hook, inside the deletion's
            // transaction.
            iscB.hooks.deleteDependents = killOnce;
            b->prompter.answerYes();
            QVERIFY(iscB.deleteRow());
            QCOMPARE(members(), 0);
        } else {
            // For a save, the hook already installed is kept and called after the kill, so its
            // normal work still runs on the retry.
            auto stamp = iscB.hooks.beforeApplyUpdates;
            iscB.hooks.beforeApplyUpdates = [killOnce, stamp]() mutable {
                killOnce();
                stamp();
            };
            b->change(iscB, {{"EMAIL", "b@zelva.it"}});
            b->dm.SaveISC();
            // After the retry both the stored row and B's dataset hold his value, and no conflict
            // question was raised.
            QCOMPARE(stored("ISC", "EMAIL", "ID", 7).toString(), QStringLiteral("b@zelva.it"));
            QCOMPARE(iscB.text("EMAIL"), QStringLiteral("b@zelva.it"));
        }
        QCOMPARE(asked, 1);
        QCOMPARE(b->prompter.calls().size(), deleting ? 1 : 0); // only the deletion's question
    }

    // The server dies while B is asked: the transaction that writes his choice runs again
    // after the reconnection, without asking again.
    void aLostConnectionAfterTheChoiceWritesItWithoutAskingAgain() {
        FixedClock clock;
        a->dm.Conn.onConnectionLost = [] { return true; }; // A looks after the restart
        addMember(7);
        Dataset& iscA = a->show("ISC", "ID", 7);
        Dataset& iscB = b->show("ISC", "ID", 7);
        // A saves first, so B's save meets a changed column and must ask.
        a->change(iscA, {{"EMAIL", "a@zelva.it"}});
        a->dm.SaveISC();
        int lost = 0;
        // Each loss is counted and the server restarted; the callback's result decides whether to
        // retry.
        b->dm.Conn.onConnectionLost = [&] {
            ++lost;
            return TestServers::firebirdCtl(*server, "start");
        };
        // Kills the server when B's question is raised, so the connection is lost while he is
        // choosing.
        b->prompter.onQuestion = [this] { QVERIFY(TestServers::firebirdCtl(*server, "kill")); };
        b->prompter.answerText(QStringLiteral("Mantieni i miei valori"));
        b->change(iscB, {{"EMAIL", "b@zelva.it"}});
        b->dm.SaveISC();
        // One loss and one question, and B's kept value is stored with today's stamp.
        QCOMPARE(lost, 1);
        QCOMPARE(b->prompter.count(Kind::Choice), 1);
        QCOMPARE(stored("ISC", "EMAIL", "ID", 7).toString(), QStringLiteral("b@zelva.it"));
        QCOMPARE(stored("ISC", "MODDATA2", "ID", 7).toDate(), clock.today());
    }
};

QTEST_GUILESS_MAIN(TestConcurrentEdits)
#include "tst_concurrent_edits.moc"
