/*
 * Tests the polls votes page through a PollsRig: each test adds polls and votes, starts the rig
 * and shows the votes sub-tab. It reaches widgets through the page's generated UI or by object
 * name. Picking a poll, a group or TUTTI filters the POLLVOTI dataset and its counter. Crea
 * tabella walks those votes into GridVoti, one row per voter and one column per poll, and Stop can
 * end that walk. Header clicks re-sort the grid, and Crea XLS writes it to a workbook that is read
 * back by cell and through LibreOffice.
 */
#include "../importexport/WorkbookParts.h"
#include "PollsRig.h"
#include "polls/PollVotesPage.h"
#include "support/OutsideTools.h"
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
            // A column without a header item reads as an empty string, so the lists still compare
            // position by position.
            const QTableWidgetItem* item = grid->horizontalHeaderItem(c);
            texts << (item ? item->text() : QString());
        }
        return texts;
    }
    static QStringList row(const QTableWidget* grid, int r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c) {
            // Cells never set read as empty strings, which is how a voter with no answer in a poll
            // appears.
            const QTableWidgetItem* item = grid->item(r, c);
            cells << (item ? item->text() : QString());
        }
        return cells;
    }

    // Voters 101..103 in polls 7 and 12; voter 103 did not vote in poll 12; voter 101 gave two
    // answers in poll 7.
    static void fillTwoPolls(PollsRig& rig) {
        // Polls 7 and 12 share 5 as third argument and show up together under group 5. Poll 20 has
        // no third argument, so voter 104's vote counts only under TUTTI. The last vote argument
        // appears as the grade: 101 has 3, 102 has 1 and 103 has 4.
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
        // Sette holds four votes, group 5 holds six (polls 7 and 12), and TUTTI holds all seven
        // from either menu.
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
        // Both menus list TUTTI first; the group menu has only 5 after it.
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
        // The mode is set after the group is chosen and before the walk; only voter 101's poll-7
        // cell depends on it.
        ui.cboxMulti->setChecked(multiple);
        ui.bCreaTabella->click();
        const QTableWidget* grid = ui.GridVoti;
        // Poll columns in numeric order of their ID.
        QCOMPARE(titles(grid), (QStringList{"ID votante", "Grado", "7", "12"}));
        // Voter 104 voted only in poll 20, outside group 5, so three rows remain.
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(row(grid, 0).mid(0, 2), (QStringList{"101", "3"}));
        QCOMPARE(row(grid, 0).at(3), QStringLiteral("121"));
        // Voter 101 gave answers 71 and 72 in poll 7, in no particular order.
        QStringList both = row(grid, 0).at(2).split(',');
        // In multiple mode both answers are joined with a comma; in single mode only one of the
        // two is kept.
        if (multiple) {
            both.sort();
            QCOMPARE(both, (QStringList{"71", "72"}));
        } else {
            QCOMPARE(both.size(), 1);
            QVERIFY(both.front() == "71" || both.front() == "72");
        }
        QCOMPARE(row(grid, 1), (QStringList{"102", "1", "72", "122"}));
        // Voter 103 has no vote in poll 12, so that cell is empty.
        QCOMPARE(row(grid, 2), (QStringList{"103", "4", "73", ""}));
        QCOMPARE(ui.LabelGridRow->text(), QStringLiteral("3"));
        // LabelCurRis ends at 6, the votes in group 5, while LabelGridRow counts the three voters.
        QCOMPARE(ui.LabelCurRis->text(), QStringLiteral("6"));
        QVERIFY(!ui.bStopAggrega->isEnabled());
        QVERIFY(ui.bCreaTabella->isEnabled());
    }

    // Fourteen polls, whose IDs in text order would be 1, 10, 11, ..., 2, 3: every column is
    // filled, in numeric order. A voter without a grade has an empty grade cell.
    void everyPollColumnIsFilledInNumericOrder() {
        PollsRig rig;
        for (int poll = 1; poll <= 14; ++poll) {
            // Titles are zero-padded, from Sondaggio 01 to Sondaggio 14. In each poll, voter 500
            // answers 1000 plus the poll ID.
            rig.addPoll(poll, QString("Sondaggio %1").arg(poll, 2, 10, QChar('0')));
            rig.addVote(500, poll, 1000 + poll);
        }
        // Voter 501 answers only poll 14, with a null grade.
        rig.addVote(501, 14, 1014, QVariant());
        rig.start();
        rig.showSubTab(2);
        Ui::PollVotesPage& ui = votesUi(rig);
        ui.bCreaTabella->click();
        const QTableWidget* grid = ui.GridVoti;
        QStringList polls;
        // Voter 500's votes pass no grade argument, yet his row shows grade 2.
        QStringList answers{"500", "2"};
        for (int poll = 1; poll <= 14; ++poll) {
            polls << QString::number(poll);
            answers << QString::number(1000 + poll);
        }
        QCOMPARE(titles(grid), QStringList({"ID votante", "Grado"}) + polls);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(row(grid, 0), answers);
        // The row has sixteen cells: the ID, an empty grade, thirteen empty poll cells and answer
        // 1014 in the last column.
        QCOMPARE(row(grid, 1),
                 QStringList({"501", ""}) + QStringList(13, QString()) + QStringList{"1014"});
    }

    // A title click sorts the rows by that column as text; rows with equal texts keep their
    // order.
    void aTitleClickSortsTheRowsStably() {
        PollsRig rig;
        rig.addPoll(7, "Sette");
        rig.addPoll(8, "Otto");
        // Voters 101 and 102 share grade 2, and 101 and 103 share answer 71 in poll 7; 102 has no
        // vote in poll 8.
        rig.addVote(101, 7, 71, 2);
        rig.addVote(102, 7, 72, 2);
        rig.addVote(103, 7, 71, 1);
        rig.addVote(101, 8, 81, 2);
        rig.addVote(103, 8, 82, 1);
        rig.start();
        rig.showSubTab(2);
        Ui::PollVotesPage& ui = votesUi(rig);
        ui.bCreaTabella->click();
        const auto column = [&](int c) {
            QStringList cells;
            for (int r = 0; r < ui.GridVoti->rowCount(); ++r)
                cells << row(ui.GridVoti, r).at(c);
            return cells;
        };
        QCOMPARE(column(0), (QStringList{"101", "102", "103"}));
        // Sorting by grade puts 103 (grade 1) first and keeps 101 before 102, since their grades
        // tie.
        ui.GridVoti->horizontalHeader()->sectionClicked(1);
        QCOMPARE(column(0), (QStringList{"103", "101", "102"}));
        QCOMPARE(column(1), (QStringList{"1", "2", "2"}));
        ui.GridVoti->horizontalHeader()->sectionClicked(2); // poll 7: 71, 71, 72
        // 103 and 101 tie on 71 and keep the order left by the grade sort.
        QCOMPARE(column(0), (QStringList{"103", "101", "102"}));
        ui.GridVoti->horizontalHeader()->sectionClicked(3); // poll 8: an empty cell first
        // 102's empty poll-8 cell sorts before 81 and 82.
        QCOMPARE(column(0), (QStringList{"102", "101", "103"}));
        QCOMPARE(row(ui.GridVoti, 0), (QStringList{"102", "2", "72", ""}));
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
        // A stopped walk leaves the headers and one blank row; the row counter reads 0 and Stop is
        // disabled again.
        QCOMPARE(ui.GridVoti->rowCount(), 1);
        QCOMPARE(row(ui.GridVoti, 0).join(""), QString());
        QCOMPARE(ui.LabelGridRow->text(), QStringLiteral("0"));
        QVERIFY(!ui.bStopAggrega->isEnabled());

        // The next run is not stopped by the earlier press.
        ui.bCreaTabella->click();
        // With no group chosen, the table holds four rows, one each for voters 101 to 104.
        QCOMPARE(ui.GridVoti->rowCount(), 4);
    }

    // "Crea XLS" copies the table as the operator sees it: columns in their screen order,
    // rows as sorted, identifiers and grades as numbers a spreadsheet can sum, several answers
    // as text; LibreOffice reads it back.
    void createXlsCopiesTheTableAsShown() {
        PollsRig rig;
        fillTwoPolls(rig);
        rig.start();
        rig.showSubTab(2);
        Ui::PollVotesPage& ui = votesUi(rig);
        rig.shell.prompter.answerText("5");
        ui.bSelByIDagg->click();
        ui.cboxMulti->setChecked(true);
        ui.bCreaTabella->click();
        QHeaderView* header = ui.GridVoti->horizontalHeader();
        // moveSection changes only the visual order, so poll 12's column becomes column A only if
        // the export follows the screen order.
        header->moveSection(3, 0);      // poll 12 dragged to the front
        emit header->sectionClicked(1); // sorted by grade: 102, 101, 103
        ui.bExpToXLS->click();
        // Exactly one file is opened through the shell's desktop, inside the ZelvaTempData folder
        // under the application path.
        QCOMPARE(rig.shell.desktop.opened.size(), 1);
        const QString workbook = rig.shell.desktop.opened.front().toLocalFile();
        QCOMPARE(QFileInfo(workbook).absolutePath(),
                 QFileInfo(rig.shell.appPath + "ZelvaTempData").absoluteFilePath());
        const QMap<QString, WrittenCell> cells = sheetCells(workbook, 1);
        // Row 1 holds the titles in screen order: 12, ID votante, Grado, 7.
        QCOMPARE(cells["A1"].text, "12");
        QCOMPARE(cells["B1"].text, "ID votante");
        QCOMPARE(cells["D1"].text, "7");
        QVERIFY(!cells["A1"].number); // titles are text
        // After the sort, row 2 is voter 102 with every cell numeric; B4 and C4 are voter 103's ID
        // and grade.
        for (const char* number : {"A2", "B2", "C2", "D2", "B4", "C4"})
            QVERIFY2(cells[number].number, number);
        QCOMPARE(cells["B2"].text, "102");
        QVERIFY(!cells["D3"].number); // "71,72"
        // Voter 103 has no poll-12 answer, so A4 is never written, and there is no fifth row.
        QVERIFY(!cells.contains("A4"));
        QVERIFY(!cells.contains("A5"));

        ZELVANO_REQUIRE_TOOL(OutsideTools::libreOffice(), "LibreOffice");
        QString error;
        // LibreOffice reads the unwritten A4 back as an empty string.
        const QList<QStringList> rows = OutsideTools::spreadsheetRows(workbook, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], (QStringList{"12", "ID votante", "Grado", "7"}));
        QCOMPARE(rows[1], (QStringList{"122", "102", "1", "72"}));
        QCOMPARE(rows[2].mid(0, 3), (QStringList{"121", "101", "3"}));
        QVERIFY(rows[2][3] == "71,72" || rows[2][3] == "72,71");
        QCOMPARE(rows[3], (QStringList{"", "103", "4", "73"}));
    }

    // Nothing aggregated yet, an aggregation under way, stopped or without votes: a message,
    // no workbook.
    void createXlsWithNothingAggregatedSaysSo_data() {
        QTest::addColumn<QString>("state");
        QTest::newRow("before any aggregation") << "before";
        QTest::newRow("while aggregating") << "running";
        QTest::newRow("after a stop") << "stopped";
        QTest::newRow("no votes") << "empty";
    }
    void createXlsWithNothingAggregatedSaysSo() {
        QFETCH(QString, state);
        PollsRig rig;
        if (state == "empty")
            rig.addPoll(1, "Alfa");
        else
            fillTwoPolls(rig);
        rig.start();
        rig.showSubTab(2);
        Ui::PollVotesPage& ui = votesUi(rig);
        // For running and stopped, the timer fires inside the walk and presses Crea XLS or Stop
        // there. In the stopped case a later Crea XLS click follows; in the running case none
        // does.
        if (state == "running" || state == "stopped") {
            ui.cboxMulti->setChecked(true);
            QTimer::singleShot(0, ui.bExpToXLS, [&] {
                (state == "running" ? ui.bExpToXLS : ui.bStopAggrega)->click();
            });
        }
        if (state != "before")
            ui.bCreaTabella->click();
        if (state != "running")
            ui.bExpToXLS->click();
        // Each state raises exactly one prompt, always this message, and opens no file.
        QCOMPARE(rig.shell.prompter.calls().size(), 1);
        QVERIFY(rig.shell.prompter.asked(
            FakePrompter::Kind::Message,
            "Prima di creare il file Excel devi creare la tabella con i dati aggregati."));
        QVERIFY(rig.shell.desktop.opened.isEmpty());
    }

    void noVotesGiveOneEmptyRow() {
        PollsRig rig;
        rig.addPoll(1, "Alfa");
        rig.start();
        rig.showSubTab(2);
        Ui::PollVotesPage& ui = votesUi(rig);
        ui.cboxMulti->setChecked(true);
        ui.bCreaTabella->click();
        // With no votes the grid still has one blank row under its headers, and both counters read
        // 0.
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
        // Leaving for page 0 and coming back to Tab6 empties the table that was just built.
        rig.shell.ui().PageControl->setCurrentIndex(0);
        rig.shell.ui().PageControl->setCurrentWidget(rig.shell.ui().Tab6);
        QCOMPARE(ui.GridVoti->rowCount(), 1);
        // The blank grid keeps twelve columns, and all three counters return to 0.
        QCOMPARE(ui.GridVoti->columnCount(), 12);
        QCOMPARE(row(ui.GridVoti, 0).join(""), QString());
        for (QLabel* counter : {ui.LabelCurRis, ui.LabelNumPollVoti, ui.LabelGridRow})
            QCOMPARE(counter->text(), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestPollVotes)
#include "tst_poll_votes.moc"
