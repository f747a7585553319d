/*
 * Tests the editing and answers sub-tabs of the polls. It covers creating and saving a poll
 * through the navigator; choosing closing dates and times and writing them to the selected polls;
 * the publish, visible and aggregation-ID buttons; the title menu and previous/next; deleting a
 * poll with its dependent rows; and the answers' vote shares. Each test seeds a fresh database
 * through PollsRig, logs in, works the widgets or the navigator as a user would, and answers the
 * fake prompter before any expected question. It then checks both the prompts shown and the rows
 * stored, read through the rig's own connection.
 */
#include "PollsRig.h"
#include "datawidgets/Navigator.h"
#include "polls/PollAnswersPage.h"
#include "polls/PollEditPage.h"
#include "support/FixedClock.h"
#include "ui_PollAnswersPage.h"
#include "ui_PollEditPage.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>

// Sub-tabs 1 and 2 of the polls: creating and storing a poll, its dates, flags and
// aggregation identifiers, the title menu, previous/next, the cascade deletion and the
// answers' share of the votes.
class TestPollEditing : public QObject {
    Q_OBJECT

    using Kind = FakePrompter::Kind;

    // Stylesheet colours on the PUB and VIS fields: red for NO or empty, green once published.
    static QString red() { return QStringLiteral("rgb(255, 0, 0)"); }
    static QString green() { return QStringLiteral("rgb(0, 128, 0)"); }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void aNewPollGetsItsDefaultsAndSalvaItsDates() {
        // FixedClock pins now(), so the dates written on save can be compared exactly.
        FixedClock clock;
        PollsRig rig;
        rig.addPoll(1, "Alfa");
        rig.start();
        PollEditPage& page = *rig.module().editPage();
        Ui::PollEditPage& ui = page.ui();
        QCOMPARE(ui.PUB->text(), QStringLiteral("NO"));
        QVERIFY(ui.PUB->styleSheet().contains(red()));

        // Insert adds a row with an ID from the generator (restarted at 1000 by the rig), NUM 1,
        // TOTVOTI 0 and empty flags, both marked red.
        ui.DBNavigatorPOLL->trigger(Navigator::Insert);
        Dataset& polls = rig.dm().POLL;
        QVERIFY(polls.value("ID").toInt() > 1); // from the generator
        QCOMPARE(polls.value("NUM").toInt(), 1);
        QCOMPARE(polls.value("TOTVOTI").toInt(), 0);
        QVERIFY(ui.PUB->text().isEmpty() && ui.VIS->text().isEmpty());
        QVERIFY(ui.PUB->styleSheet().contains(red()));
        QVERIFY(ui.VIS->styleSheet().contains(red()));

        // Without a question "Salva" refuses and drops the new row.
        QTest::keyClicks(ui.TIT, "Nuovo");
        ui.bSaveTitlePOLL->click();
        QCOMPARE(rig.shell.prompter.last().text,
                 QStringLiteral("Il campi obbligatori * Titolo del sondaggio * o * Quesito * non "
                                "sono stati completati."));
        // The refused row is not stored, so only Alfa remains.
        QCOMPARE(rig.count("SELECT COUNT(*) FROM POLL"), 1);

        ui.DBNavigatorPOLL->trigger(Navigator::Insert);
        const QVariantList id{polls.value("ID")};
        QTest::keyClicks(ui.TIT, "Nuovo");
        QTest::keyClicks(ui.QUE, "Che ne pensi?");
        // cbNumPoll index 2 stores NUM 3. activated is emitted by hand because setCurrentIndex
        // alone does not send it.
        ui.cbNumPoll->setCurrentIndex(2);
        emit ui.cbNumPoll->activated(2);
        ui.bSaveTitlePOLL->click();
        // With no dates chosen, save writes the start as the clock's now and the end five days
        // later.
        QCOMPARE(rig.stored("SELECT DATASTART FROM POLL WHERE ID = ?", id).toDateTime(),
                 clock.now());
        QCOMPARE(rig.stored("SELECT DATAEND FROM POLL WHERE ID = ?", id).toDateTime(),
                 clock.now().addDays(5));
        QCOMPARE(rig.stored("SELECT NUM FROM POLL WHERE ID = ?", id).toInt(), 3);
        // Alfa's title and PUB flag are untouched.
        QCOMPARE(rig.stored("SELECT TIT FROM POLL WHERE ID = 1").toString(),
                 QStringLiteral("Alfa"));
        QVERIFY(rig.stored("SELECT PUB FROM POLL WHERE ID = 1").toString() == "NO");
    }

    void salvaDateRefusesWhatIsMissing_data() {
        QTest::addColumn<bool>("anyPoll");
        QTest::addColumn<bool>("chooseDate");
        QTest::addColumn<bool>("changeStartAfter");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("refusal");
        // The rows check each refusal in turn: no poll at all, no closing date chosen, a start
        // moved after the dates were listed, and no poll selected.
        const QString noDate = "Seleziona una data dal menu * Scegli data *.";
        QTest::newRow("no polls") << false << true << false << true
                                  << "Non ci sono sondaggi registrati, per iniziare devi creare "
                                     "un nuovo sondaggio.";
        QTest::newRow("no closing date, polls selected")
            << true << false << false << true << noDate;
        QTest::newRow("start changed after the choice") << true << true << true << true << noDate;
        QTest::newRow("nothing selected")
            << true << true << false << false << "Seleziona almeno un sondaggio";
    }
    void salvaDateRefusesWhatIsMissing() {
        QFETCH(bool, anyPoll);
        QFETCH(bool, chooseDate);
        QFETCH(bool, changeStartAfter);
        QFETCH(bool, select);
        QFETCH(QString, refusal);
        PollsRig rig;
        if (anyPoll)
            rig.addPoll(1, "Alfa");
        rig.start();
        Ui::PollEditPage& ui = rig.module().editPage()->ui();
        if (chooseDate) {
            // The dropdown handler fills the closing-date list, so an index can be chosen.
            rig.module().editPage()->cbDATAENDDropDown();
            ui.cbDATAEND->setCurrentIndex(3);
        }
        if (changeStartAfter)
            ui.DATASTART->setDate(ui.DATASTART->date().addDays(1));
        if (select)
            rig.selectPolls({1});
        ui.bSalvaDatePOLL->click();
        QCOMPARE(rig.shell.prompter.last().text, refusal);
        // Exactly one prompt is shown: the refusal, with no confirmation question.
        QCOMPARE(rig.shell.prompter.calls().size(), 1);
        if (anyPoll) {
            // Alfa keeps its seeded end, the start of 1 March 08:00 plus 14 days.
            QCOMPARE(rig.stored("SELECT DATAEND FROM POLL WHERE ID = 1").toDateTime(),
                     QDateTime(QDate(2026, 3, 15), QTime(8, 0)));
        }
    }

    // A new start refills the closing dates at once (the keys choose from the list without
    // opening it), and "Salva date" refuses an end that is not after the start.
    void theClosingDateIsAfterTheStart() {
        PollsRig rig;
        rig.addPoll(1, "Alfa");
        rig.start();
        Ui::PollEditPage& ui = rig.module().editPage()->ui();
        ui.DATASTART->setDate(QDate(2026, 2, 20));
        rig.module().editPage()->cbDATAENDDropDown();
        ui.cbDATAEND->setCurrentIndex(2);
        ui.DATASTART->setDate(QDate(2026, 3, 10));
        // Changing the start drops the choice and refills 30 dates from the next day, so a 10
        // March start lists from 11 March.
        QCOMPARE(ui.cbDATAEND->currentIndex(), -1);
        QCOMPARE(ui.cbDATAEND->count(), 30);
        QCOMPARE(ui.cbDATAEND->itemData(0).toDate(), QDate(2026, 3, 11));
        QTest::keyClick(ui.cbDATAEND, Qt::Key_Down);
        QCOMPARE(ui.cbDATAEND->currentData().toDate(), QDate(2026, 3, 11));
        // Opening the list again keeps the choice.
        rig.module().editPage()->cbDATAENDDropDown();
        QCOMPARE(ui.cbDATAEND->currentIndex(), 0);
        rig.selectPolls({1});
        // The confirmation question is answered yes in advance.
        rig.shell.prompter.answerYes();
        ui.bSalvaDatePOLL->click();
        QCOMPARE(rig.stored("SELECT DATAEND FROM POLL WHERE ID = 1").toDate(), QDate(2026, 3, 11));

        // A date that is not after the start, however it got into the list, is refused.
        ui.cbDATAEND->addItem(QStringLiteral("10/03/2026"), QDate(2026, 3, 10));
        ui.cbDATAEND->setCurrentIndex(ui.cbDATAEND->count() - 1);
        // The same date and the same 09:00 times make the end equal to the start, which is not
        // after it.
        ui.TIMESTART->setTime(QTime(9, 0));
        ui.TIMEEND->setTime(QTime(9, 0));
        rig.selectPolls({1});
        ui.bSalvaDatePOLL->click();
        QCOMPARE(rig.shell.prompter.last().caption, QStringLiteral("Zelva: verifica date"));
        QCOMPARE(rig.shell.prompter.last().text,
                 QStringLiteral("La data di chiusura deve essere successiva alla data e "
                                "all'orario di avvio."));
        // The refused save leaves the stored end at 11 March.
        QCOMPARE(rig.stored("SELECT DATAEND FROM POLL WHERE ID = 1").toDate(), QDate(2026, 3, 11));
    }

    void salvaDateWritesTheSelectedPollsOnly() {
        PollsRig rig;
        for (int id : {1, 2, 3})
            rig.addPoll(id, QString("Sondaggio %1").arg(id));
        rig.start();
        PollEditPage& page = *rig.module().editPage();
        Ui::PollEditPage& ui = page.ui();
        ui.DATASTART->setDate(QDate(2026, 2, 20));
        page.cbDATAENDDropDown();
        // Thirty dates from the day after the start, across the end of February.
        QCOMPARE(ui.cbDATAEND->count(), 30);
        QCOMPARE(ui.cbDATAEND->itemText(0), QStringLiteral("21/02/2026"));
        QCOMPARE(ui.cbDATAEND->itemText(29), QStringLiteral("22/03/2026"));
        QCOMPARE(ui.cbDATAEND->currentIndex(), -1);
        ui.cbDATAEND->setCurrentIndex(9); // 02/03/2026
        // Start index 7 gives 07:00 and end index 21 gives 21:00, as the stored times below show.
        ui.cbOraAvvio->setCurrentIndex(7);
        emit ui.cbOraAvvio->activated(7);
        ui.cbOraScadenza->setCurrentIndex(21);
        emit ui.cbOraScadenza->activated(21);
        rig.selectPolls({1, 3});
        rig.shell.prompter.answerYes();
        ui.bSalvaDatePOLL->click();
        QCOMPARE(rig.shell.prompter.last().text,
                 QStringLiteral("Salvare le date sui sondaggi selezionati?"));
        // Polls 1 and 3 get 20 February 07:00 to 2 March 21:00. Poll 2 keeps its seeded start, and
        // the selection is cleared after the save.
        for (int id : {1, 3}) {
            QCOMPARE(rig.stored("SELECT DATASTART FROM POLL WHERE ID = ?", {id}).toDateTime(),
                     QDateTime(QDate(2026, 2, 20), QTime(7, 0)));
            QCOMPARE(rig.stored("SELECT DATAEND FROM POLL WHERE ID = ?", {id}).toDateTime(),
                     QDateTime(QDate(2026, 3, 2), QTime(21, 0)));
        }
        QCOMPARE(rig.stored("SELECT DATASTART FROM POLL WHERE ID = 2").toDateTime(),
                 QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
        QVERIFY(rig.dm().POLL.selection().isEmpty());
    }

    void aRightClickOnTheTabSetsTheTimesFromNow() {
        // With now pinned at 14 March 10:30:15, the right click on the polls tab makes today the
        // earliest start date, sets the start time to now and the end one hour later.
        FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 30, 15)));
        PollsRig rig;
        rig.start();
        QTabWidget* pages = rig.shell.ui().PageControl;
        QTabBar* bar = pages->tabBar();
        const QPoint at = bar->tabRect(pages->indexOf(rig.shell.ui().Tab6)).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QCoreApplication::sendEvent(bar, &click);
        Ui::PollEditPage& ui = rig.module().editPage()->ui();
        QCOMPARE(ui.DATASTART->minimumDate(), clock.today());
        QCOMPARE(ui.TIMESTART->time(), QTime(10, 30, 15));
        QCOMPARE(ui.TIMEEND->time(), QTime(11, 30, 15));
    }

    void flagsAndGroupsActOnTheSelectedPolls() {
        PollsRig rig;
        for (int id : {1, 2, 3})
            rig.addPoll(id, QString("Sondaggio %1").arg(id));
        rig.start();
        Ui::PollEditPage& ui = rig.module().editPage()->ui();
        FakePrompter& prompter = rig.shell.prompter;

        // With nothing selected, the flag buttons refuse. Answering no to the question then leaves
        // VIS unchanged.
        ui.bPubblicatoSI->click();
        QCOMPARE(prompter.last().text, QStringLiteral("Seleziona almeno un sondaggio"));
        rig.selectPolls({1, 3});
        prompter.answerNo();
        ui.bVisibileSI->click();
        QCOMPARE(rig.count("SELECT COUNT(*) FROM POLL WHERE VIS = 'SI'"), 0);
        rig.selectPolls({1, 3});
        prompter.answerYes();
        // After yes, only the selected polls 1 and 3 become PUB 'SI', and the selection is
        // cleared. Poll 1, made current, then shows green.
        ui.bPubblicatoSI->click();
        QCOMPARE(
            prompter.last().text,
            QStringLiteral("Mostrare/nascondere i sondaggi selezionati dai sondaggi in corso?"));
        QCOMPARE(rig.count("SELECT COUNT(*) FROM POLL WHERE PUB = 'SI' AND ID IN (1, 3)"), 2);
        QCOMPARE(rig.stored("SELECT PUB FROM POLL WHERE ID = 2").toString(), QStringLiteral("NO"));
        QVERIFY(rig.dm().POLL.selection().isEmpty());
        QVERIFY(rig.dm().POLL.locate({"ID"}, {1}));
        QVERIFY(ui.PUB->styleSheet().contains(green()));

        rig.selectPolls({2});
        // With eID_AGG still empty, the button answers with the verification prompt.
        ui.bAttribuisciID->click();
        QCOMPARE(prompter.last().caption, QStringLiteral("Zelva: verifica ID attribuito"));
        QTest::keyClicks(ui.eID_AGG, "7");
        rig.selectPolls({2, 3});
        prompter.answerYes();
        ui.bAttribuisciID->click();
        // ID_AGG 7 goes to polls 2 and 3. Clearing poll 3 then sets its ID_AGG to NULL.
        QCOMPARE(rig.count("SELECT COUNT(*) FROM POLL WHERE ID_AGG = 7"), 2);
        rig.selectPolls({3});
        prompter.answerYes();
        ui.bCancellaID->click();
        QCOMPARE(rig.count("SELECT COUNT(*) FROM POLL WHERE ID_AGG = 7"), 1);
        QVERIFY(rig.stored("SELECT ID_AGG FROM POLL WHERE ID = 3").isNull());
    }

    void theTitleMenuListsEachTitleOnceWithoutBlanks() {
        PollsRig rig;
        rig.addPoll(1, "Beta");
        rig.addPoll(2, "Alfa");
        rig.addPoll(3, "Alfa");
        rig.addPoll(4, "Gamma ");
        rig.addPoll(5, "");
        rig.start();
        Ui::PollAnswersPage& ui = rig.module().answersPage()->ui();
        FakePrompter& prompter = rig.shell.prompter;
        Dataset& polls = rig.dm().POLL;

        prompter.answerText("Alfa");
        ui.cbSelPollByTitle2->click();
        // From the titles Beta, Alfa, Alfa, "Gamma " and an empty one, the menu lists each title
        // once, sorted, trimmed and without the blank.
        QCOMPARE(prompter.lastMenuEntries, (QStringList{"Alfa", "Beta", "Gamma"}));
        QCOMPARE(prompter.lastMenuPointSize, 12);
        // Choosing a title that two polls share moves to the first of them in the dataset's order.
        int firstAlfa = 0;
        while (polls.valueAt(firstAlfa, polls.fieldIndex("TIT")).toString() != "Alfa")
            ++firstAlfa;
        QCOMPARE(polls.currentPosition(), firstAlfa);
        QCOMPARE(ui.ePollTitolo->text(), QStringLiteral("Alfa"));

        prompter.answerText("Gamma");
        ui.cbSelPollByTitle2->click();
        // The entry "Gamma" still finds the poll stored as "Gamma ".
        QCOMPARE(polls.value("ID").toInt(), 4);
        QCOMPARE(ui.eMostraQuesito2->text(), QStringLiteral("Quesito 4"));
    }

    void previousAndNextFollowTheOrderOfThePolls() {
        PollsRig rig;
        for (int id : {1, 2, 3})
            rig.addPoll(id, QString("Sondaggio %1").arg(id));
        rig.addAnswer(10, 2, 1, "Sì", {4});
        rig.start();
        rig.showSubTab(1);
        Ui::PollAnswersPage& ui = rig.module().answersPage()->ui();
        // From the first poll, next reaches poll 2, and its answers and vote sum load with it.
        rig.dm().POLL.first();
        ui.bNextPoll->click();
        QCOMPARE(rig.dm().POLL.value("ID").toInt(), 2);
        QVERIFY(ui.bPrevPoll->isEnabled() && ui.bNextPoll->isEnabled());
        QCOMPARE(ui.ePollTitolo->text(), QStringLiteral("Sondaggio 2"));
        QCOMPARE(rig.dm().POLLRIS.recordCount(), 1);
        QCOMPARE(ui.eSommaVoti->text(), QStringLiteral("4"));
        ui.bNextPoll->click();
        QVERIFY(ui.bPrevPoll->isEnabled());
        // On the last poll, next is disabled and poll 3's answer list is empty. Two steps back
        // reach the first poll, where previous is disabled.
        QVERIFY(!ui.bNextPoll->isEnabled());
        QCOMPARE(rig.dm().POLLRIS.recordCount(), 0);
        ui.bPrevPoll->click();
        ui.bPrevPoll->click();
        QVERIFY(!ui.bPrevPoll->isEnabled());
        QVERIFY(ui.bNextPoll->isEnabled());
    }

    // Choosing a poll, a group or all of them reads the rows once.
    void eachChoiceRunsItsQueryOnce_data() {
        QTest::addColumn<int>("subTab");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("entry"); // the menu's choice; empty for a button
        QTest::newRow("answers, title") << 1 << "cbSelPollByTitle2"
                                        << "Sondaggio 2";
        QTest::newRow("answers, next") << 1 << "bNextPoll"
                                       << "";
        QTest::newRow("votes, title") << 2 << "cbSelPollByTitle3"
                                      << "Sondaggio 2";
        // "TUTTI" asks for all polls, and "4" names the aggregation group every poll is given
        // below.
        QTest::newRow("votes, all") << 2 << "cbSelPollByTitle3"
                                    << "TUTTI";
        QTest::newRow("votes, group") << 2 << "bSelByIDagg"
                                      << "4";
        QTest::newRow("charts, title") << 3 << "cbSelPollByTitle4"
                                       << "Sondaggio 2";
        QTest::newRow("charts, next") << 3 << "bNextGra"
                                      << "";
        QTest::newRow("voters, title") << 4 << "cbSelPollByTitle5"
                                       << "Sondaggio 2";
        QTest::newRow("archive, all") << 5 << "cbSelPollByTitle6"
                                      << "TUTTI";
    }
    void eachChoiceRunsItsQueryOnce() {
        QFETCH(int, subTab);
        QFETCH(QString, button);
        QFETCH(QString, entry);
        PollsRig rig;
        // Three polls in group 4, each with an answer, a vote, a voter and an access, so each
        // sub-tab has rows to read.
        for (int id : {1, 2, 3}) {
            rig.addPoll(id, QString("Sondaggio %1").arg(id), 4);
            rig.addAnswer(id * 10, id, 1, "Sì", {id});
            rig.addVote(100, id, id * 10);
            rig.addVoter(100, id, "Rossi", "Anna");
            rig.addAccess(id, id, "Rossi");
        }
        rig.start();
        rig.showSubTab(subTab);
        rig.dm().POLL.first();
        if (!entry.isEmpty())
            rig.shell.prompter.answerText(entry);
        // Only the round trips made during the click are counted. The menu choice is answered in
        // advance and must raise no warning.
        const int queries =
            rig.queriesDuring([&] { rig.find<QToolButton>(button.toLatin1())->click(); });
        QCOMPARE(queries, 1);
        QCOMPARE(rig.shell.prompter.count(Kind::Warning), 0);
    }

    void noPollsWarnsBeforeAnyMenu() {
        PollsRig rig;
        rig.start();
        // With no polls, both the title menu and next warn instead of acting, and no menu opens.
        rig.module().answersPage()->ui().cbSelPollByTitle2->click();
        rig.module().answersPage()->ui().bNextPoll->click();
        QCOMPARE(rig.shell.prompter.count(Kind::Warning), 2);
        QCOMPARE(rig.shell.prompter.last().text, QStringLiteral("Non ci sono sondaggi registrati"));
        QCOMPARE(rig.shell.prompter.count(Kind::Menu), 0);
    }

    void deletingAPollDeletesAllItsRows() {
        PollsRig rig;
        for (int id : {1, 2}) {
            rig.addPoll(id, QString("Sondaggio %1").arg(id));
            // Two polls, each with three answers, fifty votes spread over them by voter % 3, two
            // voters and an access. Poll 2 shows that deleting poll 1 touches nothing else.
            for (int n = 1; n <= 3; ++n)
                rig.addAnswer(id * 10 + n, id, n, QString("Risposta %1").arg(n), {0});
            for (int voter = 1; voter <= 50; ++voter)
                rig.addVote(voter, id, id * 10 + 1 + voter % 3);
            rig.addVoter(1, id, "Rossi", "Anna");
            rig.addVoter(2, id, "Verdi", "Luca");
            rig.addAccess(id * 10, id, "Bianchi");
        }
        rig.start();
        Ui::PollEditPage& ui = rig.module().editPage()->ui();
        QVERIFY(rig.dm().POLL.locate({"ID"}, {1}));
        // Answering no keeps every row, including all 50 votes of poll 1.
        rig.shell.prompter.answerNo();
        ui.DBNavigatorPOLL->trigger(Navigator::Delete);
        QCOMPARE(rig.count("SELECT COUNT(*) FROM POLLVOTI WHERE ID_POLL = 1"), 50);

        rig.shell.prompter.answerYes();
        ui.DBNavigatorPOLL->trigger(Navigator::Delete);
        QVERIFY(rig.shell.prompter.last().text.startsWith("Eliminare il sondaggio selezionato?"));
        // Yes removes poll 1's rows from each dependent table and the poll itself, while poll 2
        // keeps all of its rows.
        for (const char* table : {"POLLRIS", "POLLVOTI", "POLLUSER", "POLLLOG"}) {
            QCOMPARE(rig.count(QString("SELECT COUNT(*) FROM %1 WHERE ID_POLL = 1").arg(table)), 0);
            QVERIFY(rig.count(QString("SELECT COUNT(*) FROM %1 WHERE ID_POLL = 2").arg(table)) > 0);
        }
        QCOMPARE(rig.count("SELECT COUNT(*) FROM POLLVOTI WHERE ID_POLL = 2"), 50);
        QCOMPARE(rig.count("SELECT COUNT(*) FROM POLL"), 1);
    }

    void theSharesFollowTheVoteTotal_data() {
        QTest::addColumn<QVariantList>("votes");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("shares");
        // Each share is VOTI / total × 100 with two decimals and a decimal comma: 1 of 3 gives
        // 33,33 and 2 of 3 gives 66,67. A null count adds 0, and a total of 0 leaves the shares
        // empty.
        QTest::newRow("30, 10, 0")
            << QVariantList{30, 10, 0} << "40" << QStringList{"75,00", "25,00", "0,00"};
        QTest::newRow("a third") << QVariantList{1, 2} << "3" << QStringList{"33,33", "66,67"};
        QTest::newRow("null counts 0") << QVariantList{QVariant(QMetaType::fromType<int>()), 5}
                                       << "5" << QStringList{"0,00", "100,00"};
        QTest::newRow("total 0") << QVariantList{0, 0} << "0" << QStringList{"", ""};
    }
    void theSharesFollowTheVoteTotal() {
        QFETCH(QVariantList, votes);
        QFETCH(QString, total);
        QFETCH(QStringList, shares);
        PollsRig rig;
        rig.addPoll(1, "Alfa");
        for (int n = 0; n < votes.size(); ++n)
            rig.addAnswer(10 + n, 1, n + 1, QString("Risposta %1").arg(n + 1), {votes[n]});
        rig.start();
        rig.showSubTab(1);
        Ui::PollAnswersPage& ui = rig.module().answersPage()->ui();
        QCOMPARE(ui.eSommaVoti->text(), total);
        Dataset& answers = rig.dm().POLLRIS;
        QCOMPARE(answers.recordCount(), int(shares.size()));
        // P is the share field of the answers dataset.
        for (int p = 0; p < shares.size(); ++p)
            QCOMPARE(answers.valueAt(p, answers.fieldIndex("P")).toString(), shares[p]);
    }

    // Deleting an answer says how many votes it takes out of the total and that the portal's
    // vote rows stay; the total and the shares follow at once.
    void deletingAnAnswerWithVotesSaysWhatBecomesOfThem_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("votes"); // what the question says; empty: no votes
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("shares");
        // The seeded VOTI are 30, 10, 1 and 0, for a total of 41. Deleting the 10 leaves 31, with
        // shares 96,77 and 3,23; deleting the 1 leaves 40; deleting the zero answer keeps 41. The
        // question says "voto" for one vote and "voti" otherwise.
        QTest::newRow("ten votes") << 11 << "10 voti"
                                   << "31" << QStringList{"96,77", "3,23"};
        QTest::newRow("one vote") << 12 << "1 voto"
                                  << "40" << QStringList{"75,00", "25,00"};
        QTest::newRow("no votes") << 13 << ""
                                  << "41" << QStringList{"73,17", "24,39", "2,44"};
    }
    void deletingAnAnswerWithVotesSaysWhatBecomesOfThem() {
        QFETCH(int, answer);
        QFETCH(QString, votes);
        QFETCH(QString, total);
        QFETCH(QStringList, shares);
        PollsRig rig;
        rig.addPoll(1, "Alfa");
        rig.addAnswer(10, 1, 1, "Sì", {30});
        rig.addAnswer(11, 1, 2, "No", {10});
        rig.addAnswer(12, 1, 3, "Forse", {1});
        rig.addAnswer(13, 1, 4, "Altro", {0});
        // One portal vote row points at the answer to be deleted, to show that it survives.
        rig.addVote(501, 1, answer);
        rig.start();
        rig.showSubTab(1);
        Ui::PollAnswersPage& ui = rig.module().answersPage()->ui();
        QCOMPARE(ui.eSommaVoti->text(), QStringLiteral("41"));
        Dataset& answers = rig.dm().POLLRIS;
        QVERIFY(answers.locate({"ID_RIS"}, {answer}));
        rig.shell.prompter.answerYes();
        ui.DBNavigatorPOLLRIS->trigger(Navigator::Delete);
        const QString question = rig.shell.prompter.last().text;
        QCOMPARE(rig.shell.prompter.last().caption,
                 QStringLiteral("Zelva: conferma cancellazione risposta"));
        if (votes.isEmpty()) {
            QCOMPARE(question, QStringLiteral("Eliminare la risposta selezionata?"));
        } else {
            QCOMPARE(question, "Eliminare la risposta selezionata?\n\nLa risposta ha ricevuto " +
                                   votes +
                                   ". Eliminandola, i suoi voti non saranno più contati nel "
                                   "totale e nelle percentuali del sondaggio; i singoli voti "
                                   "registrati dal portale restano nella tabella dei dati "
                                   "registrati (scheda \"3. Risposte e grado scol.\").");
        }
        QCOMPARE(rig.count("SELECT COUNT(*) FROM POLLRIS WHERE ID_RIS = ?", {answer}), 0);
        // The answer row is gone, but its POLLVOTI row stays.
        QCOMPARE(rig.count("SELECT COUNT(*) FROM POLLVOTI WHERE ID_RIS = ?", {answer}), 1);
        QCOMPARE(ui.eSommaVoti->text(), total);
        QStringList shown;
        // Only answers with votes are compared, which leaves the zero-vote answer's share out.
        for (int p = 0; p < answers.recordCount(); ++p) {
            if (answers.valueAt(p, answers.fieldIndex("VOTI")).toInt() > 0)
                shown << answers.valueAt(p, answers.fieldIndex("P")).toString();
        }
        QCOMPARE(shown, shares);
        // Grid column 3 shows the share, so its first row must match the first expected share.
        const QModelIndex share = ui.DBGridPOLLRIS->model()->index(0, 3);
        QCOMPARE(share.data().toString(), shares.front()); // what the grid shows
    }

    // The vote total counts votes: for a poll that allows several answers the number of its
    // voters stands beside it.
    void aMultipleAnswerPollShowsItsVotersBesideTheVotes() {
        PollsRig rig;
        // Alfa allows one answer and Beta three. TOTVOTI is set directly to the voter counts the
        // labels show.
        rig.addPoll(1, "Alfa");
        rig.addPoll(2, "Beta", {}, 3);
        rig.exec("UPDATE POLL SET TOTVOTI = 7 WHERE ID = 2");
        rig.exec("UPDATE POLL SET TOTVOTI = 5 WHERE ID = 1");
        rig.addAnswer(10, 1, 1, "Sì", {5});
        rig.addAnswer(20, 2, 1, "Rosso", {6});
        rig.addAnswer(21, 2, 2, "Verde", {6});
        rig.start();
        QVERIFY(rig.dm().POLL.locate({"ID"}, {1}));
        rig.showSubTab(1);
        Ui::PollAnswersPage& ui = rig.module().answersPage()->ui();
        // For a single-answer poll, the sum is labelled as voters and the separate voter field is
        // hidden.
        QCOMPARE(ui.LabelSommaVoti->text(), QStringLiteral("Totale votanti"));
        QCOMPARE(ui.eSommaVoti->text(), QStringLiteral("5"));
        QVERIFY(ui.eTotVotanti->isHidden() && ui.LabelTotVotanti->isHidden());
        rig.shell.prompter.answerText("Beta");
        ui.cbSelPollByTitle2->click();
        // For Beta, the label switches to votes, the sum is 6 + 6 = 12, and TOTVOTI 7 appears as
        // the voters. Going back to Alfa hides the voter field again.
        QCOMPARE(ui.LabelSommaVoti->text(), QStringLiteral("Totale voti"));
        QCOMPARE(ui.eSommaVoti->text(), QStringLiteral("12"));
        QVERIFY(!ui.eTotVotanti->isHidden());
        QCOMPARE(ui.LabelTotVotanti->text(), QStringLiteral("Votanti"));
        QCOMPARE(ui.eTotVotanti->text(), QStringLiteral("7"));
        rig.shell.prompter.answerText("Alfa");
        ui.cbSelPollByTitle2->click();
        QVERIFY(ui.eTotVotanti->isHidden());
        QCOMPARE(ui.LabelSommaVoti->text(), QStringLiteral("Totale votanti"));
    }

    void theAnswerEditorStoresAnswersOfTheCurrentPoll() {
        PollsRig rig;
        rig.addPoll(1, "Alfa");
        rig.addPoll(2, "Beta");
        rig.start();
        QVERIFY(rig.dm().POLL.locate({"ID"}, {2}));
        rig.showSubTab(1);
        Ui::PollAnswersPage& ui = rig.module().answersPage()->ui();
        // A new answer without a number is refused and not stored.
        ui.DBNavigatorPOLLRIS->trigger(Navigator::Insert);
        QTest::keyClicks(ui.RIS, "Favorevole");
        ui.bSalvaPOLLRIS->click();
        QCOMPARE(rig.shell.prompter.last().text,
                 QStringLiteral("Il campi obbligatori * Numero d'ordine * o * Risposta * non sono "
                                "stati completati."));
        QCOMPARE(rig.count("SELECT COUNT(*) FROM POLLRIS"), 0);

        ui.DBNavigatorPOLLRIS->trigger(Navigator::Insert);
        QTest::keyClicks(ui.RIS, "Favorevole");
        // cbNumRis index 1 stores NUM 2 on the current poll 2, with VOTI 0.
        ui.cbNumRis->setCurrentIndex(1);
        emit ui.cbNumRis->activated(1);
        ui.bSalvaPOLLRIS->click();
        QCOMPARE(rig.count("SELECT COUNT(*) FROM POLLRIS WHERE ID_POLL = 2 AND NUM = 2 AND "
                           "RIS = 'Favorevole' AND VOTI = 0"),
                 1);
    }

    void aCollaboratorCannotEdit() {
        PollsRig rig;
        rig.addPoll(1, "Alfa");
        // Level C logs in as the collaborator. The navigators and the voter and log delete buttons
        // are hidden and the edit fields disabled, but choosing a poll by title stays available.
        rig.start("C");
        Ui::PollEditPage& edit = rig.module().editPage()->ui();
        QVERIFY(edit.DBNavigatorPOLL->isHidden());
        QVERIFY(!edit.TIT->isEnabled() && !edit.bSalvaDatePOLL->isEnabled());
        QVERIFY(!edit.bSaveTitlePOLL->isEnabled());
        Ui::PollAnswersPage& answers = rig.module().answersPage()->ui();
        QVERIFY(answers.DBNavigatorPOLLRIS->isHidden());
        QVERIFY(!answers.RIS->isEnabled());
        QVERIFY(rig.find<QToolButton>("bCancellaVotantiSel")->isHidden());
        QVERIFY(rig.find<QToolButton>("bCancellaLogSel")->isHidden());
        QVERIFY(answers.cbSelPollByTitle2->isEnabled());
    }
};

QTEST_MAIN(TestPollEditing)
#include "tst_poll_editing.moc"
