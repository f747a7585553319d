#pragma once

#include "data/Dataset.h"
#include "datawidgets/Navigator.h"

#include <QWidget>
#include <memory>

struct AppContext;
class CurrentPoll;
class QLineEdit;

namespace Ui {
class PollAnswersPage;
}

// Sub-tab "2. Risposte e voti ottenuti": the answers of the current poll with their votes,
// their share of the vote total and their votes by school grade; the answer editor; the
// choice of the current poll by title and the previous and next poll.
class PollAnswersPage : public QWidget {
    Q_OBJECT
public:
    // clickedPoll: the hidden edit of the editing sub-tab that keeps the poll last clicked in
    // its grid.
    PollAnswersPage(AppContext& context, CurrentPoll& poll, QLineEdit* clickedPoll,
                    QWidget* parent = nullptr);
    ~PollAnswersPage() override;

    Ui::PollAnswersPage& ui() { return *m_ui; }

    void TabPoll_2Show();
    void bSalvaPOLLRISClick();
    void cbNumRisClick();
    void DBNavigatorPOLLRISClick(Navigator::Action action);
    // direction < 0: bPrevPoll, otherwise bNextPoll.
    void bNavPollClick(int direction);
    void cbSelPollByTitleClick();
    void OnClickSelPollByTitle2Handler(const QString& title);
    void DBGridPOLLRISTitleClick(const QString& field);
    void bAutoSizeDBGridPOLLRISClick();

    void applyProfile(bool administrator);

private:
    void setUpEditor();
    void connectHandlers();
    // Repaints the answers, whose share follows the new total without a new query, and fits
    // the grid.
    void repaintAnswers();
    // The current poll's answers (one query) and vote total.
    void showAnswersOfCurrentPoll();
    // Beside the vote total of a poll that allows several answers: its voters (TOTVOTI),
    // since the total then counts votes, not voters.
    void showVoters();

    std::unique_ptr<Ui::PollAnswersPage> m_ui;
    AppContext& m_context;
    CurrentPoll& m_poll;
    Dataset& m_answers;
    QLineEdit* m_clickedPoll;
};
