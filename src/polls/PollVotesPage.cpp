/*
 * Lists the votes of the data module's POLLVOTI dataset, filtered by poll title, by aggregation
 * group or not at all, and builds a string grid from them through VoteAggregation and
 * AggregatedGrid. The aggregation runs in the GUI thread. walkStep, called for each vote, repaints
 * and processes events every kEventsEveryMs, so a click on Stop can set m_stopRequested.
 * m_aggregating blocks a second start and the export while a walk runs. m_aggregated, set only
 * when the result has rows, gates the spreadsheet export. finishAggregation restores the buttons
 * and counters once the walk has ended.
 */
#include "PollVotesPage.h"

#include "AggregatedGrid.h"
#include "CurrentPoll.h"
#include "Finally.h"
#include "VoteAggregation.h"
#include "appbase/AppContext.h"
#include "appbase/Settings.h"
#include "common/Prompter.h"
#include "data/DataModule.h"
#include "datawidgets/ListCount.h"
#include "importexport/WorkbookExport.h"
#include "ui_PollVotesPage.h"
#include "widgets/SplitButton.h"
#include "widgets/StringGridTools.h"
#include "widgets/WaitCursor.h"

#include <QCollator>
#include <QHeaderView>

namespace {

// Only these four fields of POLLVOTI appear in the grid, each with its caption.
const QVector<GridColumn> kGridColumns = {{"ID_ISC", "ID votante"},
                                          {"GRADO", "Grado"},
                                          {"ID_POLL", "ID sondaggio"},
                                          {"ID_RIS", "ID risposta"}};

const char* const kVotesOfPoll = "SELECT * FROM POLLVOTI WHERE ID_POLL = :ID ORDER BY ID_POLL";
const char* const kAllVotes = "SELECT * FROM POLLVOTI ORDER BY ID_POLL";
// Joins POLL only to filter on its ID_AGG. Selecting POLLVOTI.* keeps the result's columns the
// same as in the other two queries, so one grid column list fits all three.
const char* const kVotesOfGroup =
    "SELECT POLLVOTI.* FROM POLLVOTI JOIN POLL ON POLL.ID = POLLVOTI.ID_POLL "
    "WHERE POLL.ID_AGG = :G ORDER BY POLLVOTI.ID_POLL";

// How often the walk lets the window repaint the counter and take a click on "Stop".
constexpr int kEventsEveryMs = 40;

} // namespace

PollVotesPage::PollVotesPage(AppContext& context, CurrentPoll& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::PollVotesPage>()), m_context(context),
      m_poll(poll), m_votes(context.dm.POLLVOTI) {
    m_ui->setupUi(this);
    m_ui->DBNavigatorPOLLVOTI->setDataset(&m_votes);
    m_ui->DBNavigatorPOLLVOTI->setVisibleButtons(Navigator::browseActions());
    m_ui->DBGridPOLLVOTI->setDataset(m_votes, kGridColumns);
    makeSplitButton(m_ui->cbSelPollByTitle3);
    makeSplitButton(m_ui->bSelByIDagg);
    // Whole-row selection, no editing and no row numbers suit a read-only result table. Movable
    // columns let the operator set the column order that the export copies.
    QTableWidget* grid = m_ui->GridVoti;
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionsMovable(true);
    grid->verticalHeader()->hide();
    // Gives the table its empty shape before any aggregation has run.
    AggregatedGrid::reset(grid);
    connectHandlers();
}

PollVotesPage::~PollVotesPage() = default;

void PollVotesPage::connectHandlers() {
    Ui::PollVotesPage& ui = *m_ui;
    connect(ui.bAutoSizeDBGridPOLLVOTI, &QToolButton::clicked, this,
            Guard::slot([this] { AutoSizeDBGrid(m_ui->DBGridPOLLVOTI); }));
    connect(ui.cbSelPollByTitle3, &QToolButton::clicked, this,
            Guard::slot([this] { cbSelPollByTitle3Click(); }));
    connect(ui.bSelByIDagg, &QToolButton::clicked, this,
            Guard::slot([this] { bSelByIDaggClick(); }));
    connect(ui.DBGridPOLLVOTI, &DataGrid::titleClicked, this,
            [this](const QString& field) { Guard::run([&] { DBGridPOLLVOTITitleClick(field); }); });
    connect(ui.bCreaTabella, &QToolButton::clicked, this,
            Guard::slot([this] { bCreaTabellaClick(); }));
    // Connected without Guard, since the handler only sets a flag that the running walk reads.
    connect(ui.bStopAggrega, &QToolButton::clicked, this, [this] { bStopAggregaClick(); });
    connect(ui.bExpToXLS, &QToolButton::clicked, this, Guard::slot([this] { bExpToXLSClick(); }));
    connect(ui.GridVoti->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { Guard::run([&] { GridVotiMouseUp(column); }); });
    connect(ui.bAutoSizeGridVoti, &QToolButton::clicked, this,
            Guard::slot([this] { bAutoSizeGridVotiClick(); }));
}

// ---------------------------------------------------------------- the votes

void PollVotesPage::TabPoll_3Show() {
    // The first visit opens the table through the data module; later visits only re-read the open
    // dataset.
    if (m_votes.isActive())
        m_votes.refresh();
    else
        m_context.dm.openBase(m_votes);
    fitAndCount();
}

void PollVotesPage::fitAndCount() {
    AutoSizeDBGrid(m_ui->DBGridPOLLVOTI);
    ContaPollVoti();
}

void PollVotesPage::showVotes(const std::function<void()>& open) {
    runThenFinish(open, [this] { fitAndCount(); });
}

void PollVotesPage::cbSelPollByTitle3Click() {
    if (const auto entry = m_poll.chooseTitle(m_ui->cbSelPollByTitle3, true))
        OnClickSelPollByTitle3Handler(*entry);
}

void PollVotesPage::OnClickSelPollByTitle3Handler(const QString& entry) {
    // The nested runThenFinish makes showOnAnswersPage run right after the open, before the outer
    // step fits and counts the grid.
    showVotes([&] {
        runThenFinish(
            [&] {
                // For all polls the current poll is left untouched, yet the answers page is still
                // told to show it.
                if (entry == CurrentPoll::kAllPolls) {
                    m_votes.open(QString::fromLatin1(kAllVotes));
                    return;
                }
                m_poll.selectByTitle(entry);
                m_votes.open(QString::fromLatin1(kVotesOfPoll),
                             QVariantMap{{QStringLiteral("ID"),
                                          m_poll.polls().value(QStringLiteral("ID"))}});
            },
            [this] { m_poll.showOnAnswersPage(); });
    });
}

void PollVotesPage::bSelByIDaggClick() {
    if (!m_poll.requirePolls())
        return;
    const Dataset& polls = m_poll.polls();
    const int column = polls.fieldIndex(QStringLiteral("ID_AGG"));
    QStringList groups;
    // Collects each non-null ID_AGG once, as text; later polls in the same group add nothing.
    for (int p = 0; p < polls.recordCount(); ++p) {
        const QVariant group = polls.valueAt(p, column);
        if (!group.isNull() && !groups.contains(group.toString()))
            groups << group.toString();
    }
    // A default QCollator compares without numeric mode, so groups 2 and 10 are listed as "10",
    // then "2".
    QCollator collator;
    std::sort(groups.begin(), groups.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    // The all-polls entry is listed first, ahead of the sorted groups.
    const auto entry = m_context.prompter.chooseFromMenu(
        m_ui->bSelByIDagg, QStringList{CurrentPoll::kAllPolls} + groups, 12);
    if (entry)
        OnClickSelPollByIDaggHandler(*entry);
}

void PollVotesPage::OnClickSelPollByIDaggHandler(const QString& entry) {
    showVotes([&] {
        // A group entry is the text of an ID_AGG value and is turned back into a number for :G;
        // the all-polls entry reads every vote.
        if (entry == CurrentPoll::kAllPolls)
            m_votes.open(QString::fromLatin1(kAllVotes));
        else
            m_votes.open(QString::fromLatin1(kVotesOfGroup),
                         QVariantMap{{QStringLiteral("G"), entry.toInt()}});
    });
}

void PollVotesPage::ContaPollVoti() {
    // An inactive or empty dataset shows "0" without calling countListedRows.
    if (!m_votes.isActive() || m_votes.isEmpty()) {
        m_ui->LabelNumPollVoti->setText(QStringLiteral("0"));
        return;
    }
    countListedRows(m_votes, m_ui->LabelNumPollVoti);
}

void PollVotesPage::DBGridPOLLVOTITitleClick(const QString& field) {
    m_ui->DBGridPOLLVOTI->sortByField(field);
    AutoSizeDBGrid(m_ui->DBGridPOLLVOTI);
}

// ---------------------------------------------------------------- the aggregated table

void PollVotesPage::resetAggregatedTable() {
    // Clearing m_aggregated blocks the export until a new aggregation yields rows.
    m_aggregated = false;
    AggregatedGrid::reset(m_ui->GridVoti);
    for (QLabel* counter : {m_ui->LabelCurRis, m_ui->LabelNumPollVoti, m_ui->LabelGridRow})
        counter->setText(QStringLiteral("0"));
}

void PollVotesPage::reset() {
    resetAggregatedTable();
    // Unchecking cboxMulti makes the next aggregation count single answers again.
    m_ui->cboxMulti->setChecked(false);
}

void PollVotesPage::bCreaTabellaClick() {
    // processEvents in walkStep can deliver another click while a walk runs; this flag makes such
    // a click do nothing.
    if (m_aggregating)
        return;
    m_aggregating = true;
    // Cleared at the start, so a run that is stopped or gives no rows leaves the export blocked.
    m_aggregated = false;
    m_stopRequested = false;
    WaitCursor wait;
    const bool multiple = m_ui->cboxMulti->isChecked();
    // Stop is offered only when multiple answers are aggregated.
    m_ui->bStopAggrega->setEnabled(multiple);
    m_ui->bCreaTabella->setEnabled(false);
    AggregatedGrid::empty(m_ui->GridVoti);
    int walked = 0;
    runThenFinish(
        [&] {
            // An inactive dataset gives an empty vote list, so the progress range is 0 to 0 and
            // the walk has nothing to visit.
            const std::vector<VoteAggregation::Vote> votes =
                m_votes.isActive() ? VoteAggregation::copyVotes(m_votes)
                                   : std::vector<VoteAggregation::Vote>();
            m_ui->ProgressAggrega->setRange(0, int(votes.size()));
            m_ui->ProgressAggrega->setValue(0);
            m_ui->ProgressAggrega->show();
            // An invalid timer makes the first walkStep update the counter at once.
            m_sinceEvents.invalidate();
            const auto table =
                VoteAggregation::aggregate(votes,
                                           multiple ? VoteAggregation::Mode::MultipleAnswers
                                                    : VoteAggregation::Mode::SingleAnswer,
                                           [&](int vote) {
                                               if (!walkStep(vote))
                                                   return false;
                                               // walked keeps the last value the callback let
                                               // through. If Stop is pressed before vote 500 comes,
                                               // walked keeps the value accepted before it, and the
                                               // counter shows that value.
                                               walked = vote;
                                               return true;
                                           });
            // Without a table the grid keeps the empty state set above. A table with no rows also
            // leaves m_aggregated false, so the export still refuses.
            if (table) {
                AggregatedGrid::show(m_ui->GridVoti, *table);
                m_aggregated = !table->rows.empty();
            }
        },
        [&] { finishAggregation(walked); });
}

bool PollVotesPage::walkStep(int vote) {
    if (m_stopRequested)
        return false;
    // The update depends on time, not on the vote count. At 40 ms, a walk lasting 3 seconds
    // repaints about 75 times, whether it visits a thousand votes or a million.
    if (!m_sinceEvents.isValid() || m_sinceEvents.elapsed() >= kEventsEveryMs) {
        m_ui->LabelCurRis->setText(QString::number(vote));
        m_ui->ProgressAggrega->setValue(vote);
        QCoreApplication::processEvents();
        m_sinceEvents.start();
    }
    return true;
}

void PollVotesPage::finishAggregation(int walked) {
    QTableWidget* grid = m_ui->GridVoti;
    // Runs as the finishing step, restoring the buttons, the progress bar and the flag whether the
    // walk completed or was stopped.
    m_ui->LabelCurRis->setText(QString::number(walked));
    m_ui->ProgressAggrega->hide();
    m_ui->bStopAggrega->setEnabled(false);
    m_ui->bCreaTabella->setEnabled(true);
    m_ui->LabelGridRow->setText(QString::number(grid->rowCount()));
    AggregatedGrid::finish(grid);
    GridTools::AutoSizeStringGrid(grid);
    m_aggregating = false;
}

void PollVotesPage::bStopAggregaClick() {
    m_stopRequested = true;
}

// The table as the operator sees it (columns in their screen order, rows as sorted) goes to
// the spreadsheet program; before an aggregation has given a row, while one is running, or
// after one that was stopped or found no votes, there is nothing to copy.
void PollVotesPage::bExpToXLSClick() {
    if (m_aggregating || !m_aggregated) {
        m_context.prompter.message(QStringLiteral(
            "Prima di creare il file Excel devi creare la tabella con i dati aggregati."));
        return;
    }
    WaitCursor wait;
    OpenInExcel(AggregatedGrid::cellRows(m_ui->GridVoti), m_context.settings.dataFolder().temp(),
                m_context.desktop);
}

void PollVotesPage::GridVotiMouseUp(int column) {
    GridTools::SortGrid(m_ui->GridVoti, column);
}

void PollVotesPage::bAutoSizeGridVotiClick() {
    GridTools::AutoSizeStringGrid(m_ui->GridVoti);
}
