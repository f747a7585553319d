/*
 * Checks the data module's save, delete and default-value rules on a fresh test database for each
 * test, with a fake prompter that records each question and answers as it is told. init builds the
 * database, the prompter and a DataModule bound to that prompter, sets the home province to MO and
 * connects, and cleanup destroys them in reverse order. Rows are seeded with raw SQL through FQ
 * and read back through Conn, so each check sees what the database holds, not what a dataset
 * caches. Messages and numbers compare in Italian form because initTestCase sets the Italian
 * locale first.
 */
#include "data/DataModule.h"
#include "data/DatabaseError.h"
#include "support/FakePrompter.h"
#include "support/FixedClock.h"
#include "support/TestDatabase.h"

#include <QTest>

using Kind = FakePrompter::Kind;

// The rules of the data module, through the real datasets on a real database.
class TestDataModule : public QObject {
    Q_OBJECT
    FixedClock clock;

    // Rebuilt by init for each test, so no test sees another test's rows.
    std::unique_ptr<TestDatabase> tdb;
    std::unique_ptr<FakePrompter> prompter;
    // Built on a reference to *prompter, which is why cleanup resets it before the prompter.
    std::unique_ptr<DataModule> dm;

    // Inserts an ISC row directly, bypassing the dataset; USN and PSW default to NULL so several
    // rows can be added without clashing on credentials.
    void addMember(int id, const QString& cogn, const QString& nome, const QVariant& usn = {},
                   const QVariant& psw = {}) {
        dm->FQ.execSql("INSERT INTO ISC (ID, COGN, NOME, USN, PSW) VALUES (?, ?, ?, ?, ?)",
                       {id, cogn, nome, usn, psw});
    }
    // Poll 1 with one answer, vote, voter and log.
    void addPollWithDependents() {
        dm->FQ.execSql("INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND) VALUES "
                       "(1, 'T', 'Q', CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)");
        dm->FQ.execSql(
            "INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, NUM, VOTI) VALUES (1, 1, 'Sì', 1, 3)");
        dm->FQ.execSql("INSERT INTO POLLVOTI (ID_ISC, ID_POLL, ID_RIS) VALUES (9, 1, 1)");
        dm->FQ.execSql("INSERT INTO POLLUSER (ID_USER, ID_POLL) VALUES (9, 1)");
        dm->FQ.execSql("INSERT INTO POLLLOG (ID_LOG, ID_POLL) VALUES (1, 1)");
    }
    // First column of the first row, or a null QVariant when the query returns nothing.
    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        const SqlResult r = dm->Conn.select(sql, params);
        return r.rows.empty() ? QVariant() : r.rows.front().front();
    }

private slots:
    // Sets the Italian locale so formatted numbers use a comma, as in the 33,33 checked below.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void init() {
        tdb = std::make_unique<TestDatabase>();
        prompter = std::make_unique<FakePrompter>();
        dm = std::make_unique<DataModule>(*prompter);
        dm->setHomeProvince("MO");
        dm->Conn.setTarget(tdb->target());
        dm->Conn.connect();
    }
    // Order matters: dm refers to the prompter and holds a connection to the database that tdb
    // owns.
    void cleanup() {
        dm.reset();
        prompter.reset();
        tdb.reset();
    }

    void newMemberGetsNextIdAndHomeProvinceBeforeTyping() {
        // Restarting at 41 makes 42 the next value, so an ID of 42 shows that it came from the
        // generator.
        dm->FQ.execSql("ALTER SEQUENCE GEN_ID_ISC RESTART WITH 41");
        dm->openBase(dm->ISC);
        dm->ISC.insert();
        QCOMPARE(dm->ISC.value("ID").toInt(), 42);
        // PROV comes from setHomeProvince in init as soon as the row is inserted, before any field
        // is typed.
        QCOMPARE(dm->ISC.text("PROV"), QStringLiteral("MO"));
        dm->ISC.cancel();
    }

    void provisionalMemberBlocksTheGenerator() {
        addMember(5, "COGNOME", "NOME");
        dm->openBase(dm->ISC);
        // A step of 0 reads the generator without advancing it; an equal value after insert shows
        // the provisional row used no number, and cancel leaves only row 5.
        const QVariant before = scalar("SELECT GEN_ID(GEN_ID_ISC, 0) FROM RDB$DATABASE");
        dm->ISC.insert();
        QCOMPARE(scalar("SELECT GEN_ID(GEN_ID_ISC, 0) FROM RDB$DATABASE"), before);
        dm->ISC.cancel();
        QCOMPARE(dm->ISC.recordCount(), 1);
    }

    void everySaveStampsTheDayOfChange() {
        addMember(1, "ROSSI", "MARIO");
        dm->openBase(dm->ISC);
        dm->ISC.edit();
        dm->ISC.setValue("NOTE", "nota");
        dm->SaveISC();
        // MODDATA2 must equal the fixed clock's day, and SaveISC must leave the dataset out of
        // cached mode and back in Browse.
        QCOMPARE(scalar("SELECT MODDATA2 FROM ISC WHERE ID = 1").toDate(), clock.today());
        QCOMPARE(scalar("SELECT NOTE FROM ISC WHERE ID = 1").toString(), QStringLiteral("nota"));
        QVERIFY(!dm->ISC.cachedUpdates());
        QCOMPARE(dm->ISC.state(), Dataset::State::Browse);
    }

    void duplicateCredentialsAreRefusedAndTheRowRestored() {
        addMember(1, "ROSSI", "MARIO", "1001", "11111111");
        addMember(2, "VERDI", "ANNA", "1002", "22222222");
        dm->openBase(dm->ISC);
        QVERIFY(dm->ISC.locate({"ID"}, {2}));
        dm->ISC.edit();
        // 1001 is already the USN of row 1, so the save must fail on uniqueness.
        dm->ISC.setValue("USN", "1001");
        dm->ISC.setValue("NOTE", "cambiata");
        try {
            dm->SaveISC();
            QFAIL("the duplicate was accepted");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Attenzione: i campi Nome utente e Password devono essere univoci."));
        }
        // After the refused save the row shows its stored values again: USN is back to 1002, the
        // typed note and the save stamp are gone, no transaction is left open and nothing is
        // written.
        QCOMPARE(dm->ISC.text("USN"), QStringLiteral("1002"));
        QVERIFY(dm->ISC.isNull("NOTE"));
        QVERIFY(dm->ISC.isNull("MODDATA2"));
        QVERIFY(!dm->Conn.inTransaction());
        QVERIFY(scalar("SELECT MODDATA2 FROM ISC WHERE ID = 2").isNull());
    }

    void deletionQuestionNoKeepsRowSelectionAndEdit() {
        addMember(1, "ROSSI", "MARIO");
        addMember(2, "VERDI", "ANNA");
        dm->openBase(dm->ISC);
        dm->ISC.selection().select(dm->ISC.rowIdAt(1));
        dm->ISC.edit();
        dm->ISC.setValue("NOTE", "scritta prima della domanda");
        // A No answer must decline the delete without disturbing anything the operator had in
        // progress.
        prompter->answerNo();
        QVERIFY(!dm->ISC.deleteRow());
        QVERIFY(prompter->asked(Kind::Question, "Eliminare l'iscritto selezionato?"));
        QCOMPARE(prompter->last().caption, QStringLiteral("Zelva: conferma eliminazione iscritto"));
        QCOMPARE(dm->ISC.recordCount(), 2);
        QCOMPARE(dm->ISC.selection().count(), 1);
        // The pending edit survives the question: the dataset is still in Edit with the typed
        // note.
        QCOMPARE(dm->ISC.state(), Dataset::State::Edit);
        QCOMPARE(dm->ISC.text("NOTE"), QStringLiteral("scritta prima della domanda"));
        prompter->answerYes();
        // With Yes the row is deleted and the selection is emptied.
        QVERIFY(dm->ISC.deleteRow());
        QCOMPARE(scalar("SELECT COUNT(*) FROM ISC").toInt(), 1);
        QVERIFY(dm->ISC.selection().isEmpty());
    }

    void userRoleWithoutPasswordLeavesNoRow() {
        dm->openBase(dm->UTN);
        dm->UTN.append();
        dm->UTN.setValue("USN", "mario");
        dm->UTN.setValue("LEV", "A"); // the role chooser saves at once
        // Only USN and LEV are set, so SaveUTN shows the required-fields error, aborts, and leaves
        // neither a dataset row nor a table row.
        QVERIFY_THROWS_EXCEPTION(OperationAborted, dm->SaveUTN());
        QVERIFY(prompter->asked(Kind::Error, "Per poter salvare devi prima completare tutti i "
                                             "tre campi obbligatori."));
        QCOMPARE(prompter->last().caption, QStringLiteral("Zelva: verifica campi obbligatori"));
        QCOMPARE(dm->UTN.recordCount(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM UTN").toInt(), 0);
    }

    void duplicateUserKeepsWhatWasTypedWithItsOwnMessage() {
        dm->FQ.execSql("INSERT INTO UTN (USN, PSW, LEV) VALUES ('mario', 'pw', 'C')");
        dm->openBase(dm->UTN);
        dm->UTN.append();
        dm->UTN.setValue("USN", "mario");
        dm->UTN.setValue("PSW", "pw");
        dm->UTN.setValue("LEV", "A");
        try {
            dm->SaveUTN();
            QFAIL("the duplicate user was accepted");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), QStringLiteral("Attenzione: esiste già un utente con questo nome "
                                                 "utente e questa password."));
        }
        QVERIFY(prompter->calls().isEmpty()); // not the required-fields message
        // The message comes from the database error, and the typed row stays in Insert so only the
        // password needs changing before the retry succeeds.
        QCOMPARE(dm->UTN.state(), Dataset::State::Insert);
        QCOMPARE(dm->UTN.text("USN"), QStringLiteral("mario"));
        QCOMPARE(dm->UTN.text("LEV"), QStringLiteral("A"));
        QVERIFY(!dm->UTN.cachedUpdates());
        dm->UTN.setValue("PSW", "altra");
        dm->SaveUTN();
        QCOMPARE(scalar("SELECT LEV FROM UTN WHERE PSW = 'altra'").toString(), QStringLiteral("A"));
        // Two rows: the seeded mario with PSW pw and the new one with PSW altra.
        QCOMPARE(dm->UTN.recordCount(), 2);
    }

    void savingWithoutAShownRowDoesNothing() {
        dm->openBase(dm->ISC);
        // Both datasets are open but empty; saving must not invent a row.
        dm->SaveISC();
        dm->openBase(dm->SCU);
        dm->SaveSCU();
        QCOMPARE(scalar("SELECT COUNT(*) FROM ISC").toInt(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM SCU").toInt(), 0);
    }

    void listDescriptionsAreStampedAndPostedAtInsert() {
        dm->openBase(dm->LISTEDES);
        dm->LISTEDES.append();
        // append posts the new row at once, stamped with DATA, and returns to Browse.
        QCOMPARE(dm->LISTEDES.state(), Dataset::State::Browse);
        QVERIFY(!dm->LISTEDES.isNull("DATA"));
        dm->LISTEDES.edit();
        dm->LISTEDES.setValue("L1DES", "Direttivo");
        // The later edit updates that same row, so the table still holds exactly one.
        dm->SaveLISTEDES();
        QCOMPARE(scalar("SELECT L1DES FROM LISTEDES").toString(), QStringLiteral("Direttivo"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM LISTEDES").toInt(), 1);
    }

    void deletingAPollRemovesItsAnswersVotesAndLogs() {
        addPollWithDependents();
        // POLLVOTI is never opened as a dataset, yet the delete must still clear it.
        for (Dataset* ds : {&dm->POLL, &dm->POLLRIS, &dm->POLLUSER, &dm->POLLLOG})
            dm->openBase(*ds);
        prompter->answerYes();
        QVERIFY(dm->POLL.deleteRow());
        for (const char* table : {"POLL", "POLLRIS", "POLLVOTI", "POLLUSER", "POLLLOG"})
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0);
        QCOMPARE(dm->POLLRIS.recordCount(), 0);
    }

    // A poll deleted meanwhile: its own DELETE matches no row, so the answers, votes and logs
    // deleted before it in the same transaction come back; the poll leaves the list.
    void pollDeletionIsAllOrNothing() {
        addPollWithDependents();
        for (Dataset* ds : {&dm->POLL, &dm->POLLRIS, &dm->POLLUSER, &dm->POLLLOG})
            dm->openBase(*ds);
        // Deletes the poll behind the dataset's back, so its row is stale when deleteRow runs.
        dm->FQ.execSql("DELETE FROM POLL WHERE ID = 1");
        prompter->answerYes();
        QVERIFY(dm->POLL.deleteRow());
        // The operator gets one information message; each of the four dependent tables keeps its
        // single row, and the stale poll leaves the dataset.
        QCOMPARE(prompter->count(Kind::Information), 1);
        for (const char* table : {"POLLRIS", "POLLVOTI", "POLLUSER", "POLLLOG"})
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 1);
        QCOMPARE(dm->POLL.recordCount(), 0);
        QVERIFY(!dm->Conn.inTransaction());
    }

    void answerShareFollowsTheVoteTotal() {
        dm->FQ.execSql("INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, NUM, VOTI) VALUES (1, 1, 'A', 1, 1)");
        dm->FQ.execSql("INSERT INTO POLLRIS (ID_RIS, ID_POLL, RIS, NUM) VALUES (2, 1, 'B', 2)");
        QString total = "3";
        // The share reads the total through this callback each time it is shown, so changing total
        // changes the next text.
        dm->pollVotesTotalText = [&total] { return total; };
        dm->openBase(dm->POLLRIS);
        // Worked value: 1 vote out of 3 is 33.33 percent, shown with the Italian comma.
        QCOMPARE(dm->POLLRIS.text("P"), QStringLiteral("33,33"));
        dm->POLLRIS.next();
        QCOMPARE(dm->POLLRIS.text("P"), QStringLiteral("0,00")); // a NULL vote counts as 0
        total = "0";
        // A total of 0 gives empty text rather than a division by zero.
        QCOMPARE(dm->POLLRIS.text("P"), QString());
    }

    void newAnswerBelongsToTheCurrentPollAndRefreshWaitsForTheEdit() {
        dm->FQ.execSql("INSERT INTO POLL (ID, TIT, QUE, DATASTART, DATAEND) VALUES "
                       "(7, 'T', 'Q', CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)");
        dm->openBase(dm->POLL);
        dm->openBase(dm->POLLRIS);
        dm->POLLRIS.append();
        // ID_POLL comes from the current POLL row, 7, and VOTI starts at 0.
        QCOMPARE(dm->POLLRIS.value("ID_POLL").toInt(), 7);
        QCOMPARE(dm->POLLRIS.value("VOTI").toInt(), 0);
        dm->POLLRIS.refresh(); // skipped while inserting
        QCOMPARE(dm->POLLRIS.state(), Dataset::State::Insert);
        dm->POLLRIS.setValue("RIS", "Sì");
        dm->POLLRIS.setValue("NUM", 1);
        dm->SavePOLLRIS();
        QCOMPARE(scalar("SELECT RIS FROM POLLRIS WHERE ID_POLL = 7").toString(), QStringLiteral("Sì"));
    }

    void injectionTextIsStoredLiterallyByTheSaveRoutine() {
        addMember(1, "ROSSI", "MARIO");
        dm->openBase(dm->ISC);
        // Quotes and a statement separator that must reach the column verbatim.
        const QString evil = QStringLiteral("O'Brien'); DELETE FROM ISC; --");
        dm->ISC.edit();
        dm->ISC.setValue("COGN", evil);
        dm->SaveISC();
        QCOMPARE(scalar("SELECT COGN FROM ISC WHERE ID = 1").toString(), evil);
        // Bound as a parameter, the same text finds exactly the saved row.
        dm->FQ.open("SELECT * FROM ISC WHERE COGN = ?", {evil});
        QCOMPARE(dm->FQ.recordCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
