#include "../importexport/WorkbookParts.h"
#include "PollsRig.h"
#include "polls/PollVotesPage.h"
#include "ui_PollVotesPage.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

// Sub-tab 3 of the polls: the votes of a poll, of an aggregation group or of all polls, and
// the aggregated table in single- and multiple-answer mode.
class TestPollVotes : public QObject {
    Q_OBJECT

    static QStringList titles(const QTableWidget* grid) {
        QStringList texts;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* item = grid->horizontalHeaderItem(c);
            texts << (item ? item->text() : QString());
        }
        return texts;
    }
    static QStringList row(const QTableWidget* grid, int r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            cells << (item ? item->text() : QString());
        }
        return cells;
    }

    // Voters 101..103 in polls 7 and 12; voter 103 did not vote in poll 12; voter 101 gave two
    // answers in poll 7.
    static void fillTwoPolls(PollsRig& rig) {
        rig.addPoll(7, "Sette", 5, 2);
        rig.addPoll(12, "Dodici", 5);
        rig.addPoll(20, "Venti");
        rig.addVote(101, 7, 71, 3);
        rig.addVote(101, 7, 72, 3);
        rig.addVote(102, 7, 72, 1);
        rig.addVote(103, 7, 73, 4);
        rig.addVote(101, 12, 121, 3);
        rig.addVote(102, 12, 122, 1);
        rig.addVote(104, 20, 201, 0);
    }

    static Ui::PollVotesPage& votesUi(PollsRig& rig) { return rig.module().votesPage()->ui(); }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void theVotesOfAPollAGroupOrAll_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("count");
        QTest::newRow("title") << "cbSelPollByTitle3"
                               << "Sette" << 4;
        QTest::newRow("all by title menu") << "cbSelPollByTitle3"
                                           << "TUTTI" << 7;
        QTest::newRow("group") << "bSelByIDagg"
                               << "5" << 6;
        QTest::newRow("all by group menu") << "bSelByIDagg"
                                           << "TUTTI" << 7;
    }
    void theVotesOfAPollAGroupOrAll() {
        QFETCH(QString, button);
        QFETCH(QString, entry);
        QFETCH(int, count);
        PollsRig rig;
        fillTwoPolls(rig);
        rig.start();
        rig.showSubTab(2);
        QCOMPARE(votesUi(rig).LabelNumPollVoti->text(), QStringLiteral("7"));
        rig.shell.prompter.answerText(entry);
        rig.find<QToolButton>(button.toLatin1())->click();
        QCOMPARE(rig.shell.prompter.lastMenuEntries.first(), QStringLiteral("TUTTI"));
        if (button == "bSelByIDagg")
            QCOMPARE(rig.shell.prompter.lastMenuEntries, (QStringList{"TUTTI", "5"}));
        QCOMPARE(rig.dm().POLLVOTI.recordCount(), count);
        QCOMPARE(votesUi(rig).LabelNumPollVoti->text(), QString::number(count));
        if (entry == "Sette")
            QCOMPARE(rig.dm().POLL.value("ID").toInt(), 7);
    }

    void aggregationPutsOneVoterOnEachRow_data() {
        QTest::addColumn<bool>("multiple");
        QTest::newRow("single answer") << false;
        QTest::newRow("multiple answers") << true;
    }
    void aggregationPutsOneVoterOnEachRow() {
        QFETCH(bool, multiple);
        PollsRig rig;
        fillTwoPolls(rig);
        rig.start();
        rig.showSubTab(2);
        Ui::PollVotesPage& ui = votesUi(rig);
        rig.shell.prompter.answerText("5");
        ui.bSelByIDagg->click();
        ui.cboxMulti->setChecked(multiple);
        ui.bCreaTabella->click();
        const QTableWidget* grid = ui.GridVoti;
        // Poll columns in text order: "12" before "7".
        QCOMPARE(titles(grid), (QStringList{"ID votante", "Grado", "12", "7"}));
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(row(grid, 0).mid(0, 3), (QStringList{"101", "3", "121"}));
        // Voter 101 gave answers 71 and 72 in poll 7, in no particular order.
        QStringList both = row(grid, 0).at(3).split(',');
        if (multiple) {
            both.sort();
            QCOMPARE(both, (QStringList{"71", "72"}));
        } else {
            QCOMPARE(both.size(), 1);
            QVERIFY(both.front() == "71" || both.front() == "72");
        }
        QCOMPARE(row(grid, 1), (QStringList{"102", "1", "122", "72"}));
        QCOMPARE(row(grid, 2), (QStringList{"103", "4", "", "73"}));
        QCOMPARE(ui.LabelGridRow->text(), QStringLiteral("3"));
        QCOMPARE(ui.LabelCurRis->text(), QStringLiteral("6"));
        QVERIFY(!ui.bStopAggrega->isEnabled());
        QVERIFY(ui.bCreaTabella->isEnabled());

        // A title click sorts the rows by that column, as text.
        ui.GridVoti->horizontalHeader()->sectionClicked(3);
        QCOMPARE(row(grid, 2), (QStringList{"103", "4", "", "73"}));
    }

    void onlyTwelvePollColumnsAreFilled() {
        PollsRig rig;
        for (int poll = 1; poll <= 14; ++poll) {
            rig.addPoll(poll, QString("Sondaggio %1").arg(poll, 2, 10, QChar('0')));
            rig.addVote(500, poll, 1000 + poll);
        }
        rig.start();
        rig.showSubTab(2);
        Ui::PollVotesPage& ui = votesUi(rig);
        ui.bCreaTabella->click();
        const QTableWidget* grid = ui.GridVoti;
        QCOMPARE(grid->columnCount(), 16);
        QCOMPARE(grid->rowCount(), 1);
        const QStringList cells = row(grid, 0);
        // Text order of the poll IDs: 1, 10, 11, 12, 13, 14, 2, 3, ...
        QCOMPARE(titles(grid).mid(2, 3), (QStringList{"1", "10", "11"}));
        QCOMPARE(cells.at(2), QStringLiteral("1001"));
        QCOMPARE(cells.at(13), QStringLiteral("1007"));
        QCOMPARE(cells.at(14), QString());
        QCOMPARE(cells.at(15), QString());
        QCOMPARE(titles(grid).at(15), QStringLiteral("9"));
    }

    void stopLeavesTheHeaderOnly() {
        PollsRig rig;
        fillTwoPolls(rig);
        rig.start();
        rig.showSubTab(2);
        Ui::PollVotesPage& ui = votesUi(rig);
        ui.cboxMulti->setChecked(true);
        bool stopEnabled = false;
        // The walk lets the window work before its first vote: "Stop" is pressed then.
        QTimer::singleShot(0, ui.bStopAggrega, [&] {
            stopEnabled = ui.bStopAggrega->isEnabled();
            ui.bStopAggrega->click();
        });
        ui.bCreaTabella->click();
        QVERIFY(stopEnabled);
        QCOMPARE(titles(ui.GridVoti).mid(0, 2), (QStringList{"ID votante", "Grado"}));
        QCOMPARE(ui.GridVoti->rowCount(), 1);
        QCOMPARE(row(ui.GridVoti, 0).join(""), QString());
        QCOMPARE(ui.LabelGridRow->text(), QStringLiteral("0"));
        QVERIFY(!ui.bStopAggrega->isEnabled());

        // The next run is not stopped by the earlier press.
        ui.bCreaTabella->click();
        QCOMPARE(ui.GridVoti->rowCount(), 4);
    }

    void createXlsShowsTheTableAsItStands() {
        PollsRig rig;
        fillTwoPolls(rig);
        rig.start();
        rig.showSubTab(2);
        Ui::PollVotesPage& ui = votesUi(rig);
        rig.shell.prompter.answerText("5");
        ui.bSelByIDagg->click();
        ui.bCreaTabella->click();
        ui.bExpToXLS->click();
        QCOMPARE(rig.shell.desktop.opened.size(), 1);
        const QString workbook = rig.shell.desktop.opened.front().toLocalFile();
        QCOMPARE(QFileInfo(workbook).absolutePath(),
                 QFileInfo(rig.shell.appPath + "ZelvaTempData").absoluteFilePath());
        const QMap<QString, WrittenCell> cells = sheetCells(workbook, 1);
        QCOMPARE(cells["A1"].text, "ID votante");
        QCOMPARE(cells["C1"].text, "12");
        QCOMPARE(cells["A4"].text, "103");
        QCOMPARE(cells["D4"].text, "73");
        QVERIFY(!cells.contains("A5"));

        // While an aggregation fills the table there is nothing to copy yet.
        ui.cboxMulti->setChecked(true);
        QTimer::singleShot(0, ui.bExpToXLS, [&] { ui.bExpToXLS->click(); });
        ui.bCreaTabella->click();
        QVERIFY(rig.shell.prompter.asked(
            FakePrompter::Kind::Message,
            "Prima di creare il file Excel devi creare la tabella con i dati aggregati."));
        QCOMPARE(rig.shell.desktop.opened.size(), 1);
    }

    void noVotesGiveOneEmptyRow() {
        PollsRig rig;
        rig.addPoll(1, "Alfa");
        rig.start();
        rig.showSubTab(2);
        Ui::PollVotesPage& ui = votesUi(rig);
        ui.cboxMulti->setChecked(true);
        ui.bCreaTabella->click();
        QCOMPARE(ui.GridVoti->rowCount(), 1);
        QCOMPARE(titles(ui.GridVoti).mid(0, 2), (QStringList{"ID votante", "Grado"}));
        QCOMPARE(row(ui.GridVoti, 0).join(""), QString());
        QCOMPARE(ui.LabelGridRow->text(), QStringLiteral("0"));
        QCOMPARE(ui.LabelNumPollVoti->text(), QStringLiteral("0"));
    }

    void showingTheTabEmptiesTheTable() {
        PollsRig rig;
        fillTwoPolls(rig);
        rig.start();
        rig.showSubTab(2);
        Ui::PollVotesPage& ui = votesUi(rig);
        ui.bCreaTabella->click();
        QCOMPARE(ui.GridVoti->rowCount(), 4);
        rig.shell.ui().PageControl->setCurrentIndex(0);
        rig.shell.ui().PageControl->setCurrentWidget(rig.shell.ui().Tab6);
        QCOMPARE(ui.GridVoti->rowCount(), 1);
        QCOMPARE(ui.GridVoti->columnCount(), 12);
        QCOMPARE(row(ui.GridVoti, 0).join(""), QString());
        for (QLabel* counter : {ui.LabelCurRis, ui.LabelNumPollVoti, ui.LabelGridRow})
            QCOMPARE(counter->text(), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestPollVotes)
#include "tst_poll_votes.moc"
