#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <memory>

struct AppContext;
class CurrentPoll;
class Dataset;

namespace Ui {
class PollVotesPage;
}

// Sub-tab "3. Risposte e grado scol.": the single votes of one poll, of an aggregation group
// or of all polls, and the aggregated table built from them ("Aggrega"), one row per voter
// and one column per poll, ready for the spreadsheet.
class PollVotesPage : public QWidget {
    Q_OBJECT
public:
    PollVotesPage(AppContext& context, CurrentPoll& poll, QWidget* parent = nullptr);
    ~PollVotesPage() override;

    Ui::PollVotesPage& ui() { return *m_ui; }

    void TabPoll_3Show();
    void cbSelPollByTitle3Click();
    void OnClickSelPollByTitle3Handler(const QString& entry);
    void bSelByIDaggClick();
    void OnClickSelPollByIDaggHandler(const QString& entry);
    void ContaPollVoti();
    void DBGridPOLLVOTITitleClick(const QString& field);
    void bCreaTabellaClick();
    void bStopAggregaClick();
    void bExpToXLSClick();
    // A click on a title of the aggregated table sorts its rows by that column.
    void GridVotiMouseUp(int column);
    void bAutoSizeGridVotiClick();

    // Showing the polls tab: the aggregated table empty (two rows, twelve columns) and the
    // three counters at "0".
    void resetAggregatedTable();
    // Back to the state after login: the table empty, single answers.
    void reset();
    bool isAggregating() const { return m_aggregating; }

private:
    void connectHandlers();
    // The votes after a new choice: opened once, then fitted and counted, also after a
    // failure.
    void showVotes(const std::function<void()>& open);
    void fitAndCount();
    // Called before each vote of the walk: false once "Stop" was pressed. Shows the counter
    // and lets the window work every few milliseconds.
    bool walkStep(int vote);
    void finishAggregation(int walked);

    std::unique_ptr<Ui::PollVotesPage> m_ui;
    AppContext& m_context;
    CurrentPoll& m_poll;
    Dataset& m_votes;
    bool m_stopRequested = false;
    bool m_aggregating = false;
    bool m_aggregated = false; // the table holds the voters of the last "Aggrega"
    QElapsedTimer m_sinceEvents;
};
