/*
 * Builds the charts sub-tab: a bar of poll controls is inserted at the top of the tab, a votes bar
 * chart goes on the first page and a scrollable grade-bars panel on the second. Poll changes, by
 * title or by previous/next, run through CurrentPoll inside runThenFinish, whose second step
 * redraws through showPoll. Both charts read their rows from answersOfCurrentPoll, which keeps
 * only the current poll's answers and orders them by number and ID. eItemIndexGra holds the chosen
 * grade index, which AggiornaGraficiPerGrado reads to pick the counter column.
 */
#include "PollChartsTab.h"

#include "AnswerLabels.h"
#include "CurrentPoll.h"
#include "Finally.h"
#include "GradeBars.h"
#include "GradeBarsPanel.h"
#include "VotesBarChart.h"
#include "appbase/AppContext.h"
#include "data/DataModule.h"
#include "ui_PollChartsBar.h"
#include "widgets/SplitButton.h"

#include <QBoxLayout>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTabWidget>

namespace {

// Indexes of the two pages in m_pages; the constructor, pageShown and reset rely on this order.
constexpr int kAllVotesPage = 0;
constexpr int kGradePage = 1;

// Puts widget into page's layout (the pages come from the main window's form).
void place(QWidget* page, QWidget* widget) {
    // Does nothing when the page or its layout is missing, so the widget is then left out of the
    // page.
    if (page && page->layout())
        page->layout()->addWidget(widget);
}

} // namespace

// Pairs a bar label from answerLabels with the answers dataset row it stands for, so each chart
// reads its own columns from that row.
struct PollChartsTab::ChartAnswer {
    QString label;
    RowId row;
};

PollChartsTab::PollChartsTab(AppContext& context, CurrentPoll& poll, QWidget* tab,
                             QTabWidget* pages)
    : QObject(tab), m_ui(std::make_unique<Ui::PollChartsBar>()), m_context(context), m_poll(poll),
      m_pages(pages) {
    auto* bar = new QWidget(tab);
    m_ui->setupUi(bar);
    // The bar is inserted at index 0 only when the tab's layout is a box layout; otherwise it
    // remains a child of the tab with no layout slot.
    if (auto* layout = qobject_cast<QBoxLayout*>(tab ? tab->layout() : nullptr))
        layout->insertWidget(0, bar);
    // One entry per grade, in the order of GradeBars::grades(), so the combo index is the grade
    // index later passed to GradeBars::counterOf.
    for (const GradeBars::Grade& grade : GradeBars::grades())
        m_ui->cbGraficoPerGrado->addItem(QString::fromUtf8(grade.entry));
    // No grade chosen at start; the index -1 is read as grade 0 wherever std::max(…, 0) clamps it.
    m_ui->cbGraficoPerGrado->setCurrentIndex(-1);
    // Set before connectHandlers, so no valueChanged handler runs for this initial zoom.
    m_ui->SpinEdit->setValue(GradeBars::kDefaultZoom);
    makeSplitButton(m_ui->cbSelPollByTitle4);

    m_chart = new VotesBarChart;
    m_chart->setObjectName(QStringLiteral("DBChart1"));
    m_chart->hide(); // until a poll has been shown here
    m_gradeBars = new GradeBarsPanel;
    m_gradeBars->setObjectName(QStringLiteral("PanelGradi"));
    auto* scroll = new QScrollArea;
    // A resizable widget makes the panel take the area's width and scroll once its bars are taller
    // than the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_gradeBars);
    if (m_pages) {
        place(m_pages->widget(kAllVotesPage), m_chart);
        place(m_pages->widget(kGradePage), scroll);
    }
    // Page 0 is current at start, so the grade controls begin hidden.
    pageShown(kAllVotesPage);
    connectHandlers();
}

PollChartsTab::~PollChartsTab() = default;

void PollChartsTab::connectHandlers() {
    Ui::PollChartsBar& ui = *m_ui;
    if (m_pages) {
        connect(m_pages, &QTabWidget::currentChanged, this,
                [this](int page) { Guard::run([&] { pageShown(page); }); });
    }
    connect(ui.cbSelPollByTitle4, &QToolButton::clicked, this,
            Guard::slot([this] { cbSelPollByTitle4Click(); }));
    connect(ui.bPrevGra, &QToolButton::clicked, this, Guard::slot([this] { bGraClick(-1); }));
    connect(ui.bNextGra, &QToolButton::clicked, this, Guard::slot([this] { bGraClick(1); }));
    connect(ui.cbGraficoPerGrado, &QComboBox::activated, this,
            Guard::slot([this] { cbGraficoPerGradoClick(); }));
    connect(ui.SpinEdit, &QSpinBox::valueChanged, this, Guard::slot([this] { SpinEditChange(); }));
    // Re-enables the grade chooser each time CurrentPoll reports a finished poll change.
    connect(&m_poll, &CurrentPoll::pollChangeFinished, this,
            [this] { m_ui->cbGraficoPerGrado->setEnabled(true); });
}

void PollChartsTab::TabPoll_4Show() {
    if (m_pages)
        m_pages->setCurrentIndex(kAllVotesPage);
    // Called directly because QTabWidget emits currentChanged only when the index actually
    // changes, and not at all when m_pages is null.
    pageShown(kAllVotesPage);
    Dataset& polls = m_poll.polls();
    // With active, non-empty polls the first record is made current and its answers opened before
    // drawing; otherwise the charts are drawn from whatever is loaded.
    if (polls.isActive() && !polls.isEmpty()) {
        polls.first();
        runThenFinish([this] { m_poll.openAnswers(); }, [this] { showPoll(); });
    } else {
        showPoll();
    }
}

void PollChartsTab::reset() {
    if (m_pages)
        m_pages->setCurrentIndex(kAllVotesPage);
    // Same reason as in TabPoll_4Show: setCurrentIndex on an index that is already current emits
    // nothing.
    pageShown(kAllVotesPage);
    m_ui->eMostraTitolo->clear();
    m_ui->eMostraQuesito->clear();
    // An empty list leaves the chart with no bars; the grade panel is not cleared here.
    m_chart->showAnswers({});
    m_chart->hide();
}

void PollChartsTab::pageShown(int page) {
    const bool grades = page == kGradePage;
    for (QWidget* control :
         {static_cast<QWidget*>(m_ui->cbGraficoPerGrado), static_cast<QWidget*>(m_ui->LabelZoom),
          static_cast<QWidget*>(m_ui->SpinEdit)})
        control->setVisible(grades);
}

void PollChartsTab::showTitleAndQuestion() {
    // With no current poll record the edits are emptied first, then CurrentPoll writes whatever it
    // shows.
    if (m_poll.polls().currentPosition() < 0) {
        m_ui->eMostraTitolo->clear();
        m_ui->eMostraQuesito->clear();
    }
    m_poll.showTitleAndQuestion(m_ui->eMostraTitolo, m_ui->eMostraQuesito);
}

void PollChartsTab::showPoll() {
    showTitleAndQuestion();
    AggiornaGraficiPerGrado();
    drawBarChart();
}

void PollChartsTab::cbSelPollByTitle4Click() {
    // An empty optional, when no title is chosen, leaves the current poll unchanged.
    if (const auto title = m_poll.chooseTitle(m_ui->cbSelPollByTitle4, false))
        OnClickSelPollByTitle4Handler(*title);
}

void PollChartsTab::OnClickSelPollByTitle4Handler(const QString& title) {
    // The first step captures by reference, which holds because title outlives this call; the
    // second step redraws and closes the poll change.
    runThenFinish(
        [&] {
            m_poll.selectByTitle(title);
            m_poll.openAnswers();
            m_ui->eID_POLL->setText(m_poll.polls().text(QStringLiteral("ID")));
            m_poll.SommaVoti();
        },
        [this] {
            showPoll();
            m_poll.finishPollChange();
        });
}

void PollChartsTab::bGraClick(int direction) {
    // When step reports no move, nothing is reopened or redrawn.
    if (!m_poll.step(direction))
        return;
    runThenFinish([this] { m_poll.openAnswers(); },
                  [this] {
                      showPoll();
                      m_poll.finishPollChange();
                      // The arrows follow the new position, so the first poll disables "previous"
                      // and the last one disables "next".
                      m_ui->bPrevGra->setEnabled(!m_poll.atFirst());
                      m_ui->bNextGra->setEnabled(!m_poll.atLast());
                  });
}

std::vector<PollChartsTab::ChartAnswer> PollChartsTab::answersOfCurrentPoll() const {
    const Dataset& polls = m_poll.polls();
    const Dataset& answers = m_poll.answers();
    // Returns no rows when either dataset is closed or no poll is current, so both charts then
    // draw no bars.
    if (!polls.isActive() || polls.currentPosition() < 0 || !answers.isActive())
        return {};
    const qint64 poll = polls.value(QStringLiteral("ID")).toLongLong();
    const int pollColumn = answers.fieldIndex(QStringLiteral("ID_POLL"));
    const int numberColumn = answers.fieldIndex(QStringLiteral("NUM"));
    const int idColumn = answers.fieldIndex(QStringLiteral("ID_RIS"));
    struct Numbered {
        int number;
        qint64 id;
        RowId row;
    };
    std::vector<Numbered> numbered;
    // Scans every loaded answer row and keeps those whose ID_POLL equals the current poll's ID.
    for (int p = 0; p < answers.recordCount(); ++p) {
        const RowId row = answers.rowIdAt(p);
        if (answers.rowValue(row, pollColumn).toLongLong() == poll)
            numbered.push_back({answers.rowValue(row, numberColumn).toInt(),
                                answers.rowValue(row, idColumn).toLongLong(), row});
    }
    // The answers grid may be sorted by another column: the charts keep the number order,
    // answers sharing a number in the order they were made.
    std::sort(numbered.begin(), numbered.end(), [](const Numbered& a, const Numbered& b) {
        // Pairs compare number first, then ID: (2,7), (1,9), (1,4) sort to (1,4), (1,9), (2,7).
        return std::pair(a.number, a.id) < std::pair(b.number, b.id);
    });
    QList<int> numbers;
    for (const Numbered& answer : numbered)
        numbers << answer.number;
    // The numbers go in sorted order, so labels[i] is the label of numbered[i].
    const QStringList labels = answerLabels(numbers);
    std::vector<ChartAnswer> result;
    for (size_t i = 0; i < numbered.size(); ++i)
        result.push_back({labels[qsizetype(i)], numbered[i].row});
    return result;
}

void PollChartsTab::drawBarChart() {
    const Dataset& answers = m_poll.answers();
    const int text = answers.fieldIndex(QStringLiteral("RIS"));
    const int votes = answers.fieldIndex(QStringLiteral("VOTI"));
    std::vector<VotesBarChart::Answer> shown;
    for (const ChartAnswer& answer : answersOfCurrentPoll()) {
        // Each bar takes its label, the answer text RIS and the VOTI count read as a 64-bit
        // integer.
        shown.push_back({answer.label, answers.rowValue(answer.row, text).toString(),
                         answers.rowValue(answer.row, votes).toLongLong()});
    }
    m_chart->showAnswers(std::move(shown));
}

void PollChartsTab::cbGraficoPerGradoClick() {
    const int chosen = m_ui->cbGraficoPerGrado->currentIndex();
    // The chosen index, -1 clamped to 0, is stored in eItemIndexGra, which AggiornaGraficiPerGrado
    // reads back.
    m_ui->eItemIndexGra->setText(QString::number(std::max(chosen, 0)));
    AggiornaGraficiPerGrado();
}

void PollChartsTab::SpinEditChange() {
    AggiornaGraficiPerGrado();
}

void PollChartsTab::AggiornaGraficiPerGrado() {
    std::vector<GradeBars::Answer> bars;
    // The guard runs on every exit, an exception included, drawing whatever bars were gathered
    // with the current zoom and rewriting the grade index.
    const auto drawBars = qScopeGuard([&] {
        m_gradeBars->showBars(GradeBars::bars(bars, m_ui->SpinEdit->value()));
        m_ui->eItemIndexGra->setText(
            QString::number(std::max(m_ui->cbGraficoPerGrado->currentIndex(), 0)));
    });
    const Dataset& answers = m_poll.answers();
    const int text = answers.fieldIndex(QStringLiteral("RIS"));
    const int counter =
        answers.fieldIndex(GradeBars::counterOf(m_ui->eItemIndexGra->text().toInt()));
    for (const ChartAnswer& answer : answersOfCurrentPoll()) {
        // At most GradeBars::kBars answers get a bar; answers beyond that, in number order, are
        // left out.
        if (int(bars.size()) == GradeBars::kBars)
            break;
        bars.push_back({answer.label, answers.rowValue(answer.row, text).toString(),
                        answers.rowValue(answer.row, counter)});
    }
}
