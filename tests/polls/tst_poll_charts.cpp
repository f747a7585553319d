/*
 * Tests the fourth polls sub-tab: the stacked bar chart with one bar per answer, and the page of
 * up to twelve grade bars with a zoom spin box. Each test seeds polls and answers through
 * PollsRig, starts the shell, switches to sub-tab index 3, and then inspects the chart objects,
 * the answer list the chart keeps, and the G<n> frames and Lab<n> captions by object name. The
 * grade page must be shown and its events processed before its rows have widths, so showGradePage
 * and the explicit processEvents calls come before any width check.
 */
#include "PollsRig.h"
#include "polls/GradeBarsPanel.h"
#include "polls/PollChartsTab.h"
#include "polls/VotesBarChart.h"
#include "ui_PollChartsBar.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QToolButton>
#include <QToolTip>
#include <QValueAxis>

// Sub-tab 4 of the polls: the bar chart of a poll's votes and the grade bars with their zoom.
class TestPollCharts : public QObject {
    Q_OBJECT

    static QFrame* bar(PollsRig& rig, int i) {
        // Frames and captions are numbered from 1 by object name, while requestedLength counts
        // rows from 0, so caption 1 pairs with requestedLength(0).
        return rig.find<QFrame>(QString("G%1").arg(i).toLatin1());
    }
    static QLabel* caption(PollsRig& rig, int i) {
        return rig.find<QLabel>(QString("Lab%1").arg(i).toLatin1());
    }
    static PollChartsTab& charts(PollsRig& rig) { return *rig.module().chartsTab(); }
    static void showGradePage(PollsRig& rig) {
        rig.find<QTabWidget>("PageControlGrafici")->setCurrentIndex(1);
        QCoreApplication::processEvents(); // the page lays out its rows
    }
    // setCurrentIndex alone does not emit activated, which only user interaction sends, so the
    // signal is emitted by hand to run the chooser's handler.
    static void chooseGrade(PollsRig& rig, int index) {
        QComboBox* chooser = charts(rig).ui().cbGraficoPerGrado;
        chooser->setCurrentIndex(index);
        emit chooser->activated(index);
    }

private slots:
    // Sets the Italian locale for the whole run, so numbers and dates format as the captions and
    // labels expect.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // The answers are inserted with numbers 2, 1, 3 and must come back sorted by NUM. The chart
    // stays hidden until sub-tab 3 is shown, and the horizontal axis shows the numbers rather than
    // the texts.
    void theBarChartShowsOneBarPerAnswerInNumberOrder() {
        PollsRig rig;
        rig.addPoll(1, "Alfa");
        rig.addAnswer(12, 1, 2, "Contrario", {3});
        rig.addAnswer(11, 1, 1, "Favorevole", {9});
        rig.addAnswer(13, 1, 3, "Astenuto", {0});
        rig.start();
        VotesBarChart* chart = charts(rig).barChart();
        QVERIFY(chart->isHidden());
        rig.showSubTab(3);
        QVERIFY(!chart->isHidden());
        QCOMPARE(charts(rig).ui().eMostraTitolo->text(), QStringLiteral("Alfa"));
        QVERIFY(charts(rig).ui().cbGraficoPerGrado->isHidden());
        const auto& shown = chart->shownAnswers();
        QCOMPARE(int(shown.size()), 3);
        QCOMPARE(shown[0].text, QStringLiteral("Favorevole"));
        QCOMPARE(shown[0].votes, 9);
        QCOMPARE(shown[2].text, QStringLiteral("Astenuto"));
        QChart* drawn = chart->chart();
        QVERIFY(drawn->title().isEmpty());
        auto* names = qobject_cast<QBarCategoryAxis*>(drawn->axes(Qt::Horizontal).value(0));
        QVERIFY(names);
        QCOMPARE(names->categories(), (QStringList{"1", "2", "3"}));
        auto* values = qobject_cast<QValueAxis*>(drawn->axes(Qt::Vertical).value(0));
        QVERIFY(values && !values->labelsVisible());
    }

    // The axis would merge equal categories: each answer is labelled with its number (a
    // letter added where two share one), whatever its text; the legend and the tooltip carry
    // the text.
    void equalTextsAndNumbersAndLongTextsKeepABarEach() {
        const QString longText = QString("Favorevole alla proposta di modifica dello statuto "
                                         "presentata dalla segreteria provinciale");
        PollsRig rig;
        rig.addPoll(1, "Alfa");
        rig.addAnswer(11, 1, 1, "Sì", {4});
        rig.addAnswer(12, 1, 2, "Sì", {2});
        rig.addAnswer(13, 1, 3, longText, {7});
        rig.addAnswer(14, 1, 3, "Altro", {1});
        rig.start();
        rig.showSubTab(3);
        QChart* drawn = charts(rig).barChart()->chart();
        auto* names = qobject_cast<QBarCategoryAxis*>(drawn->axes(Qt::Horizontal).value(0));
        QVERIFY(names);
        // Two answers share number 3, so they become 3a and 3b. The two "Sì" texts stay separate
        // because the categories are the numbers.
        QCOMPARE(names->categories(), (QStringList{"1", "2", "3a", "3b"}));
        QCOMPARE(drawn->series().size(), 1);
        auto* series = qobject_cast<QStackedBarSeries*>(drawn->series().front());
        QVERIFY(series);
        const QList<QBarSet*> sets = series->barSets();
        QCOMPARE(sets.size(), 4);
        // The chart has one stacked series with one set per answer, and each set is non-zero only
        // in its own column. Four sets over four categories therefore draw four single bars and
        // four legend markers.
        const QList<double> votes{4, 2, 7, 1};
        for (int i = 0; i < 4; ++i) {
            for (int c = 0; c < 4; ++c)
                QCOMPARE(sets[i]->at(c), c == i ? votes[i] : 0.0); // its own bar only
            QVERIFY(sets[i]->label().startsWith(names->categories()[i] + ". "));
        }
        QCOMPARE(sets[1]->label(), QStringLiteral("2. Sì: 2"));
        // In the legend label the long text is cut with an ellipsis (U+2026) before the count,
        // while the tooltip and the grade caption keep it whole.
        QVERIFY(sets[2]->label().endsWith(QChar(0x2026) + QStringLiteral(": 7")));
        QCOMPARE(drawn->legend()->markers(series).size(), 4);
        // Resting on the third bar shows its whole text.
        VotesBarChart* chart = charts(rig).barChart();
        // The hover signal names the set and the column, and then a tooltip event on the viewport
        // makes the chart show that bar's full label. hovered(false) ends the hover afterwards.
        emit sets[2]->hovered(true, 2);
        QHelpEvent rest(QEvent::ToolTip, QPoint(5, 5),
                        chart->viewport()->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(chart->viewport(), &rest);
        QCOMPARE(QToolTip::text(), "3a. " + longText + ": 7");
        emit sets[2]->hovered(false, 2);

        showGradePage(rig);
        // Grade captions start with a space and read "<label>. <text>: voti <n>".
        QCOMPARE(caption(rig, 3)->text(), " 3a. " + longText + ": voti 7");
        QCOMPARE(caption(rig, 4)->text(), QStringLiteral(" 3b. Altro: voti 1"));
    }

    // Each chart shows the poll whose title it carries: a poll without answers leaves no
    // bars of the poll before it, on either page, whichever page was shown at the change.
    void aPollWithoutAnswersLeavesNoBarsOfAnother_data() {
        // Each row leaves a different page current when next is pressed.
        QTest::addColumn<bool>("gradePageAtTheChange");
        QTest::newRow("bar chart shown") << false;
        QTest::newRow("grade bars shown") << true;
    }
    void aPollWithoutAnswersLeavesNoBarsOfAnother() {
        QFETCH(bool, gradePageAtTheChange);
        PollsRig rig;
        rig.addPoll(1, "Alfa");
        rig.addPoll(2, "Beta");
        rig.addPoll(3, "Gamma");
        rig.addAnswer(11, 1, 1, "Sì", {2});
        rig.addAnswer(31, 3, 1, "No", {6});
        rig.start();
        rig.showSubTab(3);
        auto* pages = rig.find<QTabWidget>("PageControlGrafici");
        showGradePage(rig);
        QCOMPARE(caption(rig, 1)->text(), QStringLiteral(" 1. Sì: voti 2"));
        // Puts the chosen page back before next is pressed, so the reset is checked from each
        // page.
        pages->setCurrentIndex(gradePageAtTheChange ? 1 : 0);
        Ui::PollChartsBar& ui = charts(rig).ui();

        ui.bNextGra->click();
        QCOMPARE(ui.eMostraTitolo->text(), QStringLiteral("Beta"));
        QChart* drawn = charts(rig).barChart()->chart();
        // Beta has no answers, so the series, axes, legend markers and answer list must all be
        // empty instead of keeping Alfa's.
        QVERIFY(drawn->series().isEmpty());
        QVERIFY(drawn->axes().isEmpty());
        QVERIFY(drawn->legend()->markers().isEmpty());
        QVERIFY(charts(rig).barChart()->shownAnswers().empty());
        showGradePage(rig);
        // All twelve grade captions must be hidden.
        for (int i = 1; i <= 12; ++i)
            QVERIFY(caption(rig, i)->isHidden());

        pages->setCurrentIndex(gradePageAtTheChange ? 1 : 0);
        ui.bNextGra->click();
        QCOMPARE(ui.eMostraTitolo->text(), QStringLiteral("Gamma"));
        showGradePage(rig);
        // Moving on to Gamma fills the rows again with its single answer only.
        QCOMPARE(caption(rig, 1)->text(), QStringLiteral(" 1. No: voti 6"));
        QVERIFY(caption(rig, 2)->isHidden());
        QCOMPARE(charts(rig).barChart()->shownAnswers().front().text, QStringLiteral("No"));
    }

    void gradeBarsAreCounterTimesZoom() {
        PollsRig rig;
        rig.addPoll(1, "Alfa");
        // The counters are VOTI 12, then the grade counters 1, 2, 3, 4, 5 and a null one.
        rig.addAnswer(11, 1, 1, "Favorevole", {12, 1, 2, 3, 4, 5, QVariant()});
        rig.addAnswer(12, 1, 2, "Contrario", {5});
        rig.addAnswer(13, 1, 3, "Astenuto", {0});
        rig.addAnswer(14, 1, 4, "Altro", {1000});
        rig.start();
        rig.showSubTab(3);
        showGradePage(rig);
        charts(rig).AggiornaGraficiPerGrado();
        QCoreApplication::processEvents(); // the shown rows get their width
        QVERIFY(!charts(rig).ui().cbGraficoPerGrado->isHidden());
        GradeBarsPanel& panel = *charts(rig).gradeBars();
        // The default zoom is 10, and the requested length is the counter times the zoom: 12 →
        // 120, 5 → 50, 0 → 0 and 1000 → 10000.
        QCOMPARE(charts(rig).ui().SpinEdit->value(), 10);
        QCOMPARE(panel.requestedLength(0), 120);
        QCOMPARE(panel.requestedLength(1), 50);
        QCOMPARE(panel.requestedLength(2), 0);
        QCOMPARE(caption(rig, 1)->text(), QStringLiteral(" 1. Favorevole: voti 12"));
        QCOMPARE(caption(rig, 3)->text(), QStringLiteral(" 3. Astenuto: voti 0"));
        // Bar 1 is yellow and bar 2 cyan, while the zero-vote bar 3 takes the panel's own
        // background colour.
        QCOMPARE(bar(rig, 1)->palette().color(QPalette::Window), QColor(255, 255, 0));
        QCOMPARE(bar(rig, 2)->palette().color(QPalette::Window), QColor(0, 255, 255));
        QCOMPARE(bar(rig, 3)->palette().color(QPalette::Window),
                 panel.palette().color(QPalette::Window));
        // With four answers, the fifth row is hidden along with its caption.
        QVERIFY(caption(rig, 5)->isHidden());
        QVERIFY(bar(rig, 5)->parentWidget()->isHidden());
        // 10,000 pixels asked for: the bar stops at the end of its row.
        QCOMPARE(panel.requestedLength(3), 10000);
        // The requested 10000 is clamped to the row's width, which has been laid out above 100
        // pixels.
        QVERIFY(bar(rig, 4)->parentWidget()->width() > 100);
        QCOMPARE(bar(rig, 4)->width(), bar(rig, 4)->parentWidget()->width());

        // The zoom lengthens every bar fivefold; no bar outgrows its row.
        charts(rig).ui().SpinEdit->setValue(50);
        // At zoom 50, 12 → 600 and 5 → 250, and the drawn width is the smaller of 250 and the
        // row's width.
        QCOMPARE(panel.requestedLength(0), 600);
        QCOMPARE(panel.requestedLength(1), 250);
        QCOMPARE(bar(rig, 2)->width(), std::min(250, bar(rig, 2)->parentWidget()->width()));
    }

    void aGradeWithoutCountersDrawsEmptyBars_data() {
        QTest::addColumn<int>("grade");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("length");
        // Chooser index n reads the n-th counter of addAnswer's list {11, 7, 3, 4, 0, 4, null}: 1
        // gives VOTI12 = 7, 5 gives VOTI4 = 4, and 6 gives the null VOTI0, shown as 0. The length
        // is that count times the default zoom of 10.
        QTest::newRow("Infanzia + Elementare") << 1 << " 1. Favorevole: voti 7" << 70;
        QTest::newRow("Superiore") << 5 << " 1. Favorevole: voti 4" << 40;
        QTest::newRow("Senza grado scolastico, null") << 6 << " 1. Favorevole: voti 0" << 0;
    }
    void aGradeWithoutCountersDrawsEmptyBars() {
        QFETCH(int, grade);
        QFETCH(QString, first);
        QFETCH(int, length);
        PollsRig rig;
        rig.addPoll(1, "Alfa");
        rig.addAnswer(11, 1, 1, "Favorevole", {11, 7, 3, 4, 0, 4, QVariant()});
        rig.start();
        rig.showSubTab(3);
        showGradePage(rig);
        chooseGrade(rig, grade);
        // The chosen index is echoed in eItemIndexGra.
        QCOMPARE(charts(rig).ui().eItemIndexGra->text(), QString::number(grade));
        QCOMPARE(caption(rig, 1)->text(), first);
        QCOMPARE(charts(rig).gradeBars()->requestedLength(0), length);
    }

    void fourteenAnswersGiveTwelveBars() {
        PollsRig rig;
        rig.addPoll(1, "Alfa");
        // Fourteen answers numbered 1 to 14, each with votes equal to its number.
        for (int n = 1; n <= 14; ++n)
            rig.addAnswer(100 + n, 1, n, QString("R%1").arg(n), {n});
        rig.start();
        rig.showSubTab(3);
        showGradePage(rig);
        charts(rig).AggiornaGraficiPerGrado();
        // The grade page shows answers 1 to 12 in its twelve rows, while the bar chart keeps all
        // fourteen.
        for (int i = 1; i <= 12; ++i)
            QVERIFY(!caption(rig, i)->isHidden());
        QCOMPARE(caption(rig, 12)->text(), QStringLiteral(" 12. R12: voti 12"));
        // Bar 7 gets the same yellow as bar 1.
        QCOMPARE(bar(rig, 7)->palette().color(QPalette::Window), QColor(255, 255, 0));
        QCOMPARE(int(charts(rig).barChart()->shownAnswers().size()), 14);
    }

    void previousAndNextRedrawTheGradePage() {
        PollsRig rig;
        rig.addPoll(1, "Alfa");
        rig.addPoll(2, "Beta");
        rig.addAnswer(11, 1, 1, "Sì", {2});
        rig.addAnswer(21, 2, 1, "No", {6});
        rig.start();
        rig.showSubTab(3);
        showGradePage(rig);
        Ui::PollChartsBar& ui = charts(rig).ui();
        ui.bNextGra->click();
        QCOMPARE(ui.eMostraTitolo->text(), QStringLiteral("Beta"));
        QCOMPARE(caption(rig, 1)->text(), QStringLiteral(" 1. No: voti 6"));
        // Beta is the last poll, so next is disabled while previous and the grade chooser stay
        // enabled.
        QVERIFY(!ui.bNextGra->isEnabled());
        QVERIFY(ui.bPrevGra->isEnabled());
        QVERIFY(ui.cbGraficoPerGrado->isEnabled());
        rig.shell.prompter.answerText("Alfa");
        // This title menu offers no "TUTTI" entry. Choosing Alfa moves back to poll 1 and redraws
        // both the grade captions and the chart.
        ui.cbSelPollByTitle4->click();
        QVERIFY(!rig.shell.prompter.lastMenuEntries.contains("TUTTI"));
        QCOMPARE(ui.eID_POLL->text(), QStringLiteral("1"));
        QCOMPARE(caption(rig, 1)->text(), QStringLiteral(" 1. Sì: voti 2"));
        QCOMPARE(charts(rig).barChart()->shownAnswers().front().votes, 2);
    }
};

QTEST_MAIN(TestPollCharts)
#include "tst_poll_charts.moc"
