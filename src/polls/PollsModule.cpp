/*
 * Builds the six pages of the polls tab, all sharing one CurrentPoll owned here. Five pages go
 * into the frame's placeholders through fillPage; the charts tab receives its own frame and tab
 * widget. Showing the main tab, changing sub-tab and logging out go through Tab6Show, subTabShown
 * and onLogout, which call each page's show or reset hook. An event filter on the main tab bar
 * turns a right click on the polls tab into the edit page's hidden button action.
 */
#include "PollsModule.h"

#include "CurrentPoll.h"
#include "PollAnswersPage.h"
#include "PollChartsTab.h"
#include "PollEditPage.h"
#include "PollLogPage.h"
#include "PollVotesPage.h"
#include "appbase/AppContext.h"
#include "ui_PollEditPage.h"
#include "widgets/Guard.h"

#include <QContextMenuEvent>
#include <QLayout>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The values must follow the order of PageControlPoll's tabs, because subTabShown takes the tab
// widget's index as a SubTab.
enum SubTab { Editing, Answers, Votes, Charts, Voters, ArchiveAccesses };

// Puts a page into the frame's placeholder of that name.
template <typename Page, typename... Args>
Page* fillPage(AppContext& context, const char* placeholder, Args&&... args) {
    // With a null frame, or a frame without a layout, the page is still built but not added to any
    // layout; when a frame exists, it becomes the page's parent.
    QWidget* frame = context.frameWidget(QString::fromLatin1(placeholder));
    auto* page = new Page(context, std::forward<Args>(args)..., frame);
    if (frame && frame->layout())
        frame->layout()->addWidget(page);
    return page;
}

} // namespace

PollsModule::PollsModule(AppContext& context)
    : m_context(context), m_poll(std::make_unique<CurrentPoll>(context)) {
    CurrentPoll& poll = *m_poll;
    m_edit = fillPage<PollEditPage>(context, "TabPoll_1", poll);
    // The answers page receives a widget of the edit page, so m_edit must be built first.
    m_answers = fillPage<PollAnswersPage>(context, "TabPoll_2", poll, m_edit->ui().eCurPoll);
    m_votes = fillPage<PollVotesPage>(context, "TabPoll_3", poll);
    m_charts = new PollChartsTab(
        context, poll, context.frameWidget(QStringLiteral("TabPoll_4")),
        qobject_cast<QTabWidget*>(context.frameWidget(QStringLiteral("PageControlGrafici"))));
    m_voters = fillPage<PollLogPage>(context, "TabPoll_5", poll, PollLogPage::Log::Voters);
    m_archive =
        fillPage<PollLogPage>(context, "TabPoll_6", poll, PollLogPage::Log::ArchiveAccesses);
    watchTabs();
}

PollsModule::~PollsModule() = default;

void PollsModule::watchTabs() {
    auto* pages = qobject_cast<QTabWidget*>(m_context.frameWidget(QStringLiteral("PageControl")));
    QWidget* pollsTab = m_context.frameWidget(QStringLiteral("Tab6"));
    m_subTabs = qobject_cast<QTabWidget*>(m_context.frameWidget(QStringLiteral("PageControlPoll")));
    // If any of the three widgets is missing, no hook is connected and the pages are never shown
    // through the tabs.
    if (!pages || !pollsTab || !m_subTabs)
        return;
    connect(pages, &QTabWidget::currentChanged, this, [this, pages, pollsTab](int index) {
        if (pages->widget(index) == pollsTab)
            Guard::run([this] { Tab6Show(); });
    });
    connect(m_subTabs, &QTabWidget::currentChanged, this,
            [this](int index) { Guard::run([&] { subTabShown(index); }); });
    pages->tabBar()->installEventFilter(this);
}

bool PollsModule::eventFilter(QObject* watched, QEvent* event) {
    auto* bar = qobject_cast<QTabBar*>(watched);
    if (bar && event->type() == QEvent::ContextMenu) {
        auto* pages = qobject_cast<QTabWidget*>(bar->parentWidget());
        const int index = bar->tabAt(static_cast<QContextMenuEvent*>(event)->pos());
        if (pages && index >= 0 && pages->widget(index) == m_context.frameWidget("Tab6")) {
            Guard::run([this] { Tab6ContextPopup(); });
            // Returning true consumes the event, so no other context menu follows.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PollsModule::Tab6Show() {
    // The first sub-tab shows itself also when it was the current one already.
    const QSignalBlocker quiet(m_subTabs);
    m_subTabs->setCurrentIndex(Editing);
    m_votes->resetAggregatedTable();
    // Signals are still blocked here, so this is the only call of the first sub-tab's hook,
    // whether or not the index changed.
    subTabShown(Editing);
}

void PollsModule::onLogout() {
    // Not shown: the sub-tab's own show hook would read the closed datasets.
    const QSignalBlocker quiet(m_subTabs);
    m_subTabs->setCurrentIndex(Editing);
    m_votes->reset();
    m_charts->reset();
}

void PollsModule::Tab6ContextPopup() {
    m_edit->bNowClick();
}

void PollsModule::subTabShown(int index) {
    switch (index) {
    case Editing:
        m_edit->TabPoll_1Show();
        break;
    case Answers:
        m_answers->TabPoll_2Show();
        break;
    case Votes:
        m_votes->TabPoll_3Show();
        break;
    case Charts:
        m_charts->TabPoll_4Show();
        break;
    case Voters:
        m_voters->TabPollShow();
        break;
    case ArchiveAccesses:
        m_archive->TabPollShow();
        break;
    default:
        break;
    }
}

void PollsModule::applyProfile(const QString& level) {
    if (level != QLatin1String("A") && level != QLatin1String("C"))
        return; // neither profile: the tab stays as designed
    // "A" gives administrator true and "C" gives false. The votes and charts pages take no
    // profile.
    const bool administrator = level == QLatin1String("A");
    m_edit->applyProfile(administrator);
    m_answers->applyProfile(administrator);
    m_voters->applyProfile(administrator);
    m_archive->applyProfile(administrator);
}
