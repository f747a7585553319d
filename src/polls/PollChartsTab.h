#pragma once

#include <QObject>
#include <memory>
#include <vector>

struct AppContext;
class CurrentPoll;
class GradeBarsPanel;
class QTabWidget;
class QWidget;
class VotesBarChart;

namespace Ui {
class PollChartsBar;
}

// Sub-tab "4. Grafici dei voti ottenuti": the bar chart of the current poll's votes (page
// "1. Tutti i voti") and its grade bars, for all voters or for one school grade, with a zoom
// (page "2. Voti per grado scolastico"). The bar above the two pages chooses the poll.
class PollChartsTab : public QObject {
    Q_OBJECT
public:
    // tab: the sub-tab, whose layout gets the bar on top; pages: its two pages.
    PollChartsTab(AppContext& context, CurrentPoll& poll, QWidget* tab, QTabWidget* pages);
    ~PollChartsTab() override;

    Ui::PollChartsBar& ui() { return *m_ui; }
    VotesBarChart* barChart() const { return m_chart; }
    GradeBarsPanel* gradeBars() const { return m_gradeBars; }

    void TabPoll_4Show();
    // Back to the state after login: the first page, no poll shown, no chart drawn.
    void reset();
    // Page 1 hides the grade chooser and the zoom, page 2 shows them.
    void pageShown(int page);
    void OnClickSelPollByTitle4Handler(const QString& title);
    void cbSelPollByTitle4Click();
    // direction < 0: bPrevGra, otherwise bNextGra.
    void bGraClick(int direction);
    void cbGraficoPerGradoClick();
    void SpinEditChange();
    void AggiornaGraficiPerGrado();

private:
    void connectHandlers();
    // After a poll change, also a failed one: the current poll's title and question, and both
    // charts drawn from its answers (nothing when it has none, or there is no poll).
    void showPoll();
    void showTitleAndQuestion();
    void drawBarChart();
    // The answers of the current poll in the order of their number, each with its label:
    // only rows of that poll, so a chart never shows another poll's bars under this title.
    struct ChartAnswer;
    std::vector<ChartAnswer> answersOfCurrentPoll() const;

    std::unique_ptr<Ui::PollChartsBar> m_ui;
    AppContext& m_context;
    CurrentPoll& m_poll;
    QTabWidget* m_pages;
    VotesBarChart* m_chart = nullptr;
    GradeBarsPanel* m_gradeBars = nullptr;
};
