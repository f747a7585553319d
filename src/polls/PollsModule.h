#pragma once

#include "appbase/ShellModule.h"

#include <QObject>
#include <memory>

struct AppContext;
class CurrentPoll;
class PollAnswersPage;
class PollChartsTab;
class PollEditPage;
class PollLogPage;
class PollVotesPage;
class QTabWidget;

// The polls in the main window: fills the six sub-tabs of "6. Sondaggi", runs their show
// hooks and applies the user's profile to them.
class PollsModule : public QObject, public ShellModule {
    Q_OBJECT
public:
    explicit PollsModule(AppContext& context);
    ~PollsModule() override;

    void applyProfile(const QString& level) override;
    // Back to the state after login: the first sub-tab, the aggregated table and the charts
    // empty.
    void onLogout() override;

    void Tab6Show();
    // A right click on the tab's title: the hidden "Date e orari" button.
    void Tab6ContextPopup();
    void subTabShown(int index);

    CurrentPoll& currentPoll() { return *m_poll; }
    PollEditPage* editPage() const { return m_edit; }
    PollAnswersPage* answersPage() const { return m_answers; }
    PollVotesPage* votesPage() const { return m_votes; }
    PollChartsTab* chartsTab() const { return m_charts; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchTabs();

    AppContext& m_context;
    std::unique_ptr<CurrentPoll> m_poll;
    QTabWidget* m_subTabs = nullptr;
    PollEditPage* m_edit = nullptr;
    PollAnswersPage* m_answers = nullptr;
    PollVotesPage* m_votes = nullptr;
    PollChartsTab* m_charts = nullptr;
    PollLogPage* m_voters = nullptr;
    PollLogPage* m_archive = nullptr;
};
