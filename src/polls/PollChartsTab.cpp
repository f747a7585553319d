#include "PollChartsTab.h"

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

constexpr int kAllVotesPage = 0;
constexpr int kGradePage = 1;

// Puts widget into page's layout (the pages come from the main window's form).
void place(QWidget* page, QWidget* widget) {
    if (page && page->layout())
        page->layout()->addWidget(widget);
}

} // namespace

PollChartsTab::PollChartsTab(AppContext& context, CurrentPoll& poll, QWidget* tab,
                             QTabWidget* pages)
    : QObject(tab), m_ui(std::make_unique<Ui::PollChartsBar>()), m_context(context), m_poll(poll),
      m_pages(pages) {
    auto* bar = new QWidget(tab);
    m_ui->setupUi(bar);
    if (auto* layout = qobject_cast<QBoxLayout*>(tab ? tab->layout() : nullptr))
        layout->insertWidget(0, bar);
    for (const GradeBars::Grade& grade : GradeBars::grades())
        m_ui->cbGraficoPerGrado->addItem(QString::fromUtf8(grade.entry));
    m_ui->cbGraficoPerGrado->setCurrentIndex(-1);
    m_ui->SpinEdit->setValue(GradeBars::kDefaultZoom);
    makeSplitButton(m_ui->cbSelPollByTitle4);

    m_chart = new VotesBarChart;
    m_chart->setObjectName(QStringLiteral("DBChart1"));
    m_chart->hide(); // until a poll has been shown here
    m_gradeBars = new GradeBarsPanel;
    m_gradeBars->setObjectName(QStringLiteral("PanelGradi"));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_gradeBars);
    if (m_pages) {
        place(m_pages->widget(kAllVotesPage), m_chart);
        place(m_pages->widget(kGradePage), scroll);
    }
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
    connect(&m_poll, &CurrentPoll::pollChangeFinished, this,
            [this] { m_ui->cbGraficoPerGrado->setEnabled(true); });
}

void PollChartsTab::TabPoll_4Show() {
    Dataset& answers = m_poll.answers();
    if (!answers.isActive())
        m_context.dm.openBase(answers);
    answers.refresh();
    if (m_pages)
        m_pages->setCurrentIndex(kAllVotesPage);
    pageShown(kAllVotesPage);
    Dataset& polls = m_poll.polls();
    if (!polls.isActive() || polls.isEmpty())
        return;
    polls.first();
    showTitleAndQuestion();
    m_poll.openAnswers();
    drawBarChart();
}

void PollChartsTab::reset() {
    if (m_pages)
        m_pages->setCurrentIndex(kAllVotesPage);
    pageShown(kAllVotesPage);
    m_ui->eMostraTitolo->clear();
    m_ui->eMostraQuesito->clear();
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

bool PollChartsTab::gradePageShown() const {
    return m_pages && m_pages->currentIndex() == kGradePage;
}

void PollChartsTab::showTitleAndQuestion() {
    m_poll.showTitleAndQuestion(m_ui->eMostraTitolo, m_ui->eMostraQuesito);
}

void PollChartsTab::cbSelPollByTitle4Click() {
    if (const auto title = m_poll.chooseTitle(m_ui->cbSelPollByTitle4, false))
        OnClickSelPollByTitle4Handler(*title);
}

void PollChartsTab::OnClickSelPollByTitle4Handler(const QString& title) {
    runThenFinish(
        [&] {
            m_poll.selectByTitle(title);
            m_poll.openAnswers();
            m_ui->eID_POLL->setText(m_poll.polls().text(QStringLiteral("ID")));
            showTitleAndQuestion();
            m_poll.SommaVoti();
            redraw();
        },
        [this] { m_poll.finishPollChange(); });
}

void PollChartsTab::bGraClick(int direction) {
    if (!m_poll.step(direction))
        return;
    runThenFinish(
        [this] {
            m_poll.openAnswers();
            showTitleAndQuestion();
            redraw();
        },
        [this] {
            m_poll.finishPollChange();
            m_ui->bPrevGra->setEnabled(!m_poll.atFirst());
            m_ui->bNextGra->setEnabled(!m_poll.atLast());
        });
}

void PollChartsTab::redraw() {
    if (gradePageShown())
        AggiornaGraficiPerGrado();
    drawBarChart();
}

void PollChartsTab::drawBarChart() {
    const Dataset& answers = m_poll.answers();
    const int number = answers.fieldIndex(QStringLiteral("NUM"));
    const int text = answers.fieldIndex(QStringLiteral("RIS"));
    const int votes = answers.fieldIndex(QStringLiteral("VOTI"));
    std::vector<VotesBarChart::Answer> shown;
    for (int p = 0; p < answers.recordCount(); ++p) {
        shown.push_back({answers.valueAt(p, number).toInt(), answers.valueAt(p, text).toString(),
                         answers.valueAt(p, votes).toLongLong()});
    }
    m_chart->showAnswers(std::move(shown));
}

void PollChartsTab::cbGraficoPerGradoClick() {
    const int chosen = m_ui->cbGraficoPerGrado->currentIndex();
    m_ui->eItemIndexGra->setText(QString::number(std::max(chosen, 0)));
    AggiornaGraficiPerGrado();
}

void PollChartsTab::SpinEditChange() {
    AggiornaGraficiPerGrado();
}

void PollChartsTab::AggiornaGraficiPerGrado() {
    std::vector<GradeBars::Answer> answers;
    const auto drawBars = qScopeGuard([&] {
        m_gradeBars->showBars(GradeBars::bars(answers, m_ui->SpinEdit->value()));
        m_ui->eItemIndexGra->setText(
            QString::number(std::max(m_ui->cbGraficoPerGrado->currentIndex(), 0)));
    });
    const Dataset& ds = m_poll.answers();
    if (!ds.isActive())
        return;
    const int text = ds.fieldIndex(QStringLiteral("RIS"));
    const int counter = ds.fieldIndex(GradeBars::counterOf(m_ui->eItemIndexGra->text().toInt()));
    for (int p = 0; p < ds.recordCount() && p < GradeBars::kBars; ++p)
        answers.push_back({ds.valueAt(p, text).toString(), ds.valueAt(p, counter)});
}
