/*
 * Drives the member card's list page on the real main window through MemberCardRig. Each test
 * writes its rows, logs in with start(), then clicks named buttons and reads the results back from
 * the database on separate connections. FixedClock supplies the dates and times the saves are
 * expected to write. FakePrompter records every dialog and answers from what the test queued
 * before the click.
 */
#include "MemberCardRig.h"
#include "support/FixedClock.h"

#include <QDate>
#include <QDateTime>

using Kind = FakePrompter::Kind;

// Page "2. Attribuzione liste" of the member card, on the real main window and an embedded
// database.
class TestMailingLists : public QObject {
    Q_OBJECT
    FixedClock clock;

private slots:
    // Italian locale for every test, matching the Italian texts of the dialogs.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // The eL2 box shows the current member's L2 when it has one. Member 2 has no L2, so the box
    // still reads GITA after the move.
    void theBoxFollowsTheMemberAndAssigns() {
        MemberCardRig rig;
        rig.addMember(1, {{"COGN", "A"}, {"L2", "GITA"}});
        rig.addMember(2, {{"COGN", "B"}, {"L3", "CORO"}});
        rig.start();
        auto* box = rig.find<QLineEdit>("eL2");
        QCOMPARE(box->text(), QStringLiteral("GITA"));
        rig.gotoMember(2);
        QCOMPARE(box->text(), QStringLiteral("GITA")); // no label of its own: the box keeps it
        QCOMPARE(rig.find<QLineEdit>("eL3")->text(), QStringLiteral("CORO"));
        // The save writes the box's text to the current member, member 2, and stamps MODDATA2 with
        // the fixed clock's day.
        rig.click("bSaveDesL2");
        QCOMPARE(rig.stored(2, "L2").toString(), QStringLiteral("GITA"));
        QCOMPARE(rig.find<QLineEdit>("L2")->text(), QStringLiteral("GITA"));
        QCOMPARE(rig.stored(2, "MODDATA2").toDate(), clock.today());
    }

    // The box is emptied, but L4 keeps VECCHIA; only MODDATA2 changes.
    void assigningAnEmptyBoxOnlySaves() {
        MemberCardRig rig;
        rig.addMember(1, {{"COGN", "A"}, {"L4", "VECCHIA"}});
        rig.start();
        rig.find<QLineEdit>("eL4")->clear();
        rig.click("bSaveDesL4");
        QCOMPARE(rig.stored(1, "L4").toString(), QStringLiteral("VECCHIA"));
        QCOMPARE(rig.stored(1, "MODDATA2").toDate(), clock.today());
    }

    // Only the current member's L5 is cleared. L6 and member 2's L5 stay, and no dialog is shown.
    void removingOneMember() {
        MemberCardRig rig;
        rig.addMember(1, {{"COGN", "A"}, {"L5", "GITA"}, {"L6", "CORO"}});
        rig.addMember(2, {{"COGN", "B"}, {"L5", "GITA"}});
        rig.start();
        rig.click("bCancL5");
        QVERIFY(rig.stored(1, "L5").isNull());
        QCOMPARE(rig.stored(1, "L6").toString(), QStringLiteral("CORO"));
        QCOMPARE(rig.stored(2, "L5").toString(), QStringLiteral("GITA"));
        QVERIFY(rig.prompter().calls().isEmpty());
    }

    void removingALabelFromEveryone_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void removingALabelFromEveryone() {
        QFETCH(bool, yes);
        MemberCardRig rig;
        rig.addMember(1, {{"COGN", "A"}, {"L1", "GITA"}});
        rig.addMember(2, {{"COGN", "B"}, {"L1", "GITA"}, {"L2", "GITA"}});
        rig.addMember(3, {{"COGN", "C"}, {"L1", "gita"}});
        rig.addMember(4, {{"COGN", "D"}, {"L1", "GITA 2"}});
        rig.addMember(5, {{"COGN", "E"}, {"L1", "O'GITA"}});
        rig.start();
        // The answer is queued before the click, because the confirmation is asked during the
        // click.
        yes ? rig.prompter().answerYes() : rig.prompter().answerNo();
        rig.click("bCancDesAll1");
        QCOMPARE(rig.prompter().last().caption,
                 QStringLiteral("Zelva Next: conferma eliminazione record"));
        QCOMPARE(rig.prompter().last().text,
                 QStringLiteral("Eliminare la descrizione * GITA * da tutti gli iscritti?"));
        // Only exact matches of the current member's L1 label "GITA" are cleared in L1. "gita",
        // "GITA 2" and member 2's L2 stay.
        QCOMPARE(rig.stored(1, "L1").isNull(), yes);
        QCOMPARE(rig.stored(2, "L1").isNull(), yes);
        QCOMPARE(rig.stored(2, "L2").toString(), QStringLiteral("GITA"));
        QCOMPARE(rig.stored(3, "L1").toString(), QStringLiteral("gita"));
        QCOMPARE(rig.stored(4, "L1").toString(), QStringLiteral("GITA 2"));
        QCOMPARE(rig.find<QLineEdit>("L1")->text(), yes ? QString() : QStringLiteral("GITA"));
    }

    void removingFromEveryoneNeedsALabel() {
        MemberCardRig rig;
        rig.addMember(1, {{"COGN", "A"}});
        rig.addMember(2, {{"COGN", "B"}, {"L7", "GITA"}});
        rig.start();
        // Member 1, the current member, has no L7. Only a message is shown, and member 2's GITA
        // survives.
        rig.click("bCancDesAll7");
        QCOMPARE(rig.prompter().calls().size(), 1);
        QCOMPARE(rig.prompter().last().kind, Kind::Message);
        QCOMPARE(rig.prompter().last().text,
                 QStringLiteral("Non è presente alcuna descrizione da cancellare"));
        QCOMPARE(rig.stored(2, "L7").toString(), QStringLiteral("GITA"));
    }

    // With LISTEDES empty, a save inserts one row with all eight names and DATA set to the clock's
    // now(). A later save updates that same row, so the count stays 1.
    void savingNamesOnAnEmptyTableCreatesOneRow() {
        MemberCardRig rig;
        rig.start();
        QTest::keyClicks(rig.find<QLineEdit>("L1DES_edit"), "Direttivo");
        QTest::keyClicks(rig.find<QLineEdit>("L8DES_edit"), "Coro");
        rig.click("bSaveNomeL3"); // any of the eight saves all names
        QCOMPARE(rig.count("SELECT COUNT(*) FROM LISTEDES"), 1);
        QCOMPARE(
            rig.count("SELECT COUNT(*) FROM LISTEDES WHERE L1DES = 'Direttivo' AND L8DES = 'Coro'"),
            1);
        QCOMPARE(rig.count("SELECT COUNT(*) FROM LISTEDES WHERE DATA = ?", {clock.now()}), 1);
        QTest::keyClicks(rig.find<QLineEdit>("L2DES_edit"), "Gite");
        rig.click("bSaveNomeL2");
        QCOMPARE(
            rig.count("SELECT COUNT(*) FROM LISTEDES WHERE L1DES = 'Direttivo' AND L2DES = 'Gite'"),
            1);
        QCOMPARE(rig.count("SELECT COUNT(*) FROM LISTEDES"), 1);
        QVERIFY(rig.prompter().calls().isEmpty());
    }

    // Of two LISTEDES rows, the one with the later DATA is shown and saved into; the older row
    // keeps VECCHIA.
    void theNewerOfTwoRowsIsEdited() {
        MemberCardRig rig;
        rig.exec("INSERT INTO LISTEDES (DATA, L1DES) VALUES ('2023-05-01 10:00', 'NUOVA')");
        rig.exec("INSERT INTO LISTEDES (DATA, L1DES) VALUES ('2020-01-01 10:00', 'VECCHIA')");
        rig.start();
        auto* name = rig.find<QLineEdit>("L1DES_edit");
        QCOMPARE(name->text(), QStringLiteral("NUOVA"));
        name->selectAll();
        QTest::keyClicks(name, "RINNOVATA");
        rig.click("bSaveNomeL1");
        QCOMPARE(rig.count("SELECT COUNT(*) FROM LISTEDES WHERE L1DES = 'RINNOVATA' AND DATA = "
                           "'2023-05-01 10:00'"),
                 1);
        QCOMPARE(rig.count("SELECT COUNT(*) FROM LISTEDES WHERE L1DES = 'VECCHIA'"), 1);
    }
};

QTEST_MAIN(TestMailingLists)
#include "tst_mailinglists.moc"
