/*
 * Runs the answers sub-tab: a grid and an editor on POLLRIS for the current poll, buttons that
 * step through the polls or pick one by title, and the vote total. Each poll change opens the
 * answers, recomputes the total through CurrentPoll and shows the title and question. It then
 * signals pollChangeFinished, and this page answers by repainting and resizing the grid. The
 * voteTotalShown signal refreshes the voter labels from the current POLL row. Handlers run through
 * Guard, so a failure in one goes to the application-wide handler.
 */
#include "PollAnswersPage.h"

#include "CurrentPoll.h"
#include "Finally.h"
#include "appbase/AppContext.h"
#include "common/Prompter.h"
#include "data/DataModule.h"
#include "datawidgets/FieldLink.h"
#include "ui_PollAnswersPage.h"
#include "widgets/SplitButton.h"

namespace {

constexpr int kAnswerNumbers = 12;
constexpr int kFirstColumnWidth = 70;

// NUM must stay first because the auto-size gives column 0 a fixed width; P is the computed share.
const QVector<GridColumn> kGridColumns = {{"NUM", "N°"},
                                          {"RIS", "Testo della risposta"},
                                          {"VOTI", "Voti"},
                                          {"P", "%"},
                                          {"VOTI12", "Inf.+Elem."},
                                          {"VOTI1", "Infanzia"},
                                          {"VOTI2", "Elementare"},
                                          {"VOTI3", "Media"},
                                          {"VOTI4", "Superiore"},
                                          {"VOTI0", "Senza grado"},
                                          {"ID_POLL", "ID sondaggio"},
                                          {"ID_RIS", "ID risposta"}};

} // namespace

PollAnswersPage::PollAnswersPage(AppContext& context, CurrentPoll& poll, QLineEdit* clickedPoll,
                                 QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::PollAnswersPage>()), m_context(context),
      m_poll(poll), m_answers(context.dm.POLLRIS), m_clickedPoll(clickedPoll) {
    m_ui->setupUi(this);
    // Must come before any SommaVoti, which writes into eSommaVoti only once the edit is
    // registered.
    m_poll.setAnswersPageEdits(m_ui->ePollTitolo, m_ui->eMostraQuesito2, m_ui->eSommaVoti);
    setUpEditor();
    m_ui->DBGridPOLLRIS->setDataset(m_answers, kGridColumns);
    connectHandlers();
    // Every sub-tab's poll change ends in this repaint and re-fit.
    connect(&m_poll, &CurrentPoll::pollChangeFinished, this,
            Guard::slot([this] { repaintAnswers(); }));
    // Runs after each SommaVoti, so the labels follow the poll whose total was just shown.
    connect(&m_poll, &CurrentPoll::voteTotalShown, this, [this] { showVoters(); });
    // Sets the labels once, before any total exists.
    showVoters();
}

PollAnswersPage::~PollAnswersPage() = default;

void PollAnswersPage::setUpEditor() {
    m_ui->DBNavigatorPOLLRIS->setDataset(&m_answers);
    m_ui->DBNavigatorPOLLRIS->setVisibleButtons(
        {Navigator::First, Navigator::Prior, Navigator::Next, Navigator::Last, Navigator::Insert,
         Navigator::Delete, Navigator::Edit, Navigator::Cancel, Navigator::Refresh});
    FieldLink::bind(m_ui->RIS, m_answers, QStringLiteral("RIS"));
    // NUM is read-only in its edit and is changed only through cbNumRis.
    FieldLink::bind(m_ui->NUMPOLLRIS, m_answers, QStringLiteral("NUM"), FieldLink::ReadOnly);
    for (int n = 1; n <= kAnswerNumbers; ++n)
        m_ui->cbNumRis->addItem(QString::number(n));
    // Starts blank, so no number appears to belong to the answer shown.
    m_ui->cbNumRis->setCurrentIndex(-1);
    makeSplitButton(m_ui->cbSelPollByTitle2);
}

void PollAnswersPage::connectHandlers() {
    Ui::PollAnswersPage& ui = *m_ui;
    // The navigator reports every action; the handler acts only on Refresh and Delete.
    ui.DBNavigatorPOLLRIS->afterAction = [this](Navigator::Action action) {
        DBNavigatorPOLLRISClick(action);
    };
    connect(ui.bAutoSizeDBGridPOLLRIS, &QToolButton::clicked, this,
            Guard::slot([this] { bAutoSizeDBGridPOLLRISClick(); }));
    connect(ui.bSalvaPOLLRIS, &QToolButton::clicked, this,
            Guard::slot([this] { bSalvaPOLLRISClick(); }));
    connect(ui.cbNumRis, &QComboBox::activated, this, Guard::slot([this] { cbNumRisClick(); }));
    connect(ui.bPrevPoll, &QToolButton::clicked, this, Guard::slot([this] { bNavPollClick(-1); }));
    connect(ui.bNextPoll, &QToolButton::clicked, this, Guard::slot([this] { bNavPollClick(1); }));
    connect(ui.cbSelPollByTitle2, &QToolButton::clicked, this,
            Guard::slot([this] { cbSelPollByTitleClick(); }));
    // titleClicked passes the field, so Guard::run wraps the call in a lambda that receives it.
    connect(ui.DBGridPOLLRIS, &DataGrid::titleClicked, this,
            [this](const QString& field) { Guard::run([&] { DBGridPOLLRISTitleClick(field); }); });
}

void PollAnswersPage::repaintAnswers() {
    m_ui->DBGridPOLLRIS->viewport()->update();
    // Repaints first, so the computed share column is redrawn, and then fits the widths.
    bAutoSizeDBGridPOLLRISClick();
}

void PollAnswersPage::showAnswersOfCurrentPoll() {
    // The answers open before the total is summed; the edits then show the poll, and the grid is
    // redrawn with the new shares.
    m_poll.openAnswers();
    m_poll.SommaVoti();
    m_poll.showOnAnswersPage();
    repaintAnswers();
}

void PollAnswersPage::showVoters() {
    const Dataset& polls = m_poll.polls();
    // Position -1 means no current poll, and both labels then fall back to the voters wording.
    const bool shown = polls.isActive() && polls.currentPosition() >= 0;
    // With POLL's NUM above 1, the sum is labelled as votes and TOTVOTI is shown beside it; with
    // NUM 1, null or 0, the sum alone is labelled as voters.
    const bool multiple = shown && polls.value(QStringLiteral("NUM")).toInt() > 1;
    m_ui->LabelSommaVoti->setText(multiple ? QStringLiteral("Totale voti")
                                           : QStringLiteral("Totale votanti"));
    m_ui->LabelTotVotanti->setVisible(multiple);
    m_ui->eTotVotanti->setVisible(multiple);
    m_ui->eTotVotanti->setText(multiple ? polls.text(QStringLiteral("TOTVOTI")) : QString());
}

void PollAnswersPage::TabPoll_2Show() {
    if (m_poll.polls().isActive() && !m_poll.polls().isEmpty()) {
        const QString clicked = m_clickedPoll ? m_clickedPoll->text() : QString();
        // The ID arrives as the edit's text; if locate finds nothing, the current poll stays and
        // its answers are still shown.
        if (!clicked.isEmpty())
            m_poll.selectById(clicked); // the poll last clicked in the grid of sub-tab 1
        showAnswersOfCurrentPoll();
        return;
    }
    // With no polls, the answers are reloaded as they stand rather than by poll.
    if (m_answers.isActive())
        m_answers.refresh();
    else
        m_context.dm.openBase(m_answers);
    repaintAnswers();
}

void PollAnswersPage::bSalvaPOLLRISClick() {
    const bool shown =
        m_answers.isActive() && (m_answers.currentPosition() >= 0 || m_answers.isEditing());
    // A null NUM or an empty RIS aborts the save and cancels any pending edit, so the typed
    // changes are discarded.
    if (!shown || m_answers.isNull(QStringLiteral("NUM")) ||
        m_answers.text(QStringLiteral("RIS")).isEmpty()) {
        m_context.prompter.message(QStringLiteral("Il campi obbligatori * Numero d'ordine * o * "
                                                  "Risposta * non sono stati completati."));
        if (m_answers.isEditing())
            m_answers.cancel();
        return;
    }
    m_context.dm.SavePOLLRIS();
    // Rereads the answers after the save.
    m_answers.refresh();
}

void PollAnswersPage::cbNumRisClick() {
    const int chosen = m_ui->cbNumRis->currentIndex();
    // Index -1 is the blank start; with no answer shown, there is nothing to set.
    if (chosen < 0 || !m_answers.isActive() ||
        (m_answers.currentPosition() < 0 && !m_answers.isEditing()))
        return; // no answer shown: nothing to set
    m_answers.edit();
    // Index 0 holds the number 1, since the entries run from 1 to 12.
    m_answers.setValue(QStringLiteral("NUM"), chosen + 1);
}

// After "Aggiorna dati" and after a deletion the total is worked out again, and with it
// every share.
void PollAnswersPage::DBNavigatorPOLLRISClick(Navigator::Action action) {
    if (action != Navigator::Refresh && action != Navigator::Delete)
        return;
    m_poll.SommaVoti();
    repaintAnswers();
}

void PollAnswersPage::bNavPollClick(int direction) {
    // With no polls, step has already warned and the buttons are left as they are.
    if (!m_poll.step(direction))
        return;
    // The finish runs even if opening or summing throws, so the grid repaints and the buttons
    // match the new position.
    runThenFinish(
        [this] {
            m_poll.openAnswers();
            m_poll.showOnAnswersPage();
            m_poll.SommaVoti();
        },
        [this] {
            m_poll.finishPollChange();
            m_ui->bPrevPoll->setEnabled(!m_poll.atFirst());
            m_ui->bNextPoll->setEnabled(!m_poll.atLast());
        });
}

void PollAnswersPage::cbSelPollByTitleClick() {
    // nullopt, when there are no polls or the menu closes without a choice, changes nothing.
    if (const auto title = m_poll.chooseTitle(m_ui->cbSelPollByTitle2, false))
        OnClickSelPollByTitle2Handler(*title);
}

void PollAnswersPage::OnClickSelPollByTitle2Handler(const QString& title) {
    runThenFinish(
        [&] {
            // With no match the cursor stays, and the current poll's answers are reloaded and
            // summed.
            m_poll.selectByTitle(title);
            m_poll.openAnswers();
            m_poll.SommaVoti();
        },
        [this] {
            // Title and question are shown even after a failure in the work above.
            m_poll.showOnAnswersPage();
            m_poll.finishPollChange();
        });
}

void PollAnswersPage::DBGridPOLLRISTitleClick(const QString& field) {
    if (field != QLatin1String("P")) // the share is computed, not stored
        m_ui->DBGridPOLLRIS->sortByField(field);
}

void PollAnswersPage::bAutoSizeDBGridPOLLRISClick() {
    // Fits every column first; the two fixed widths below then override the fit.
    AutoSizeDBGrid(m_ui->DBGridPOLLRIS);
    // On a closed or empty set, only the fitted widths remain.
    if (m_answers.isActive() && !m_answers.isEmpty()) {
        m_ui->DBGridPOLLRIS->setColumnWidth(0, kFirstColumnWidth);
        // The title "%" is narrower than the share it heads.
        const int shareWidth = fontMetrics().horizontalAdvance(QStringLiteral("100,00")) + 10;
        m_ui->DBGridPOLLRIS->setColumnWidthByField(QStringLiteral("P"), shareWidth);
    }
}

void PollAnswersPage::applyProfile(bool administrator) {
    // Non-administrators can neither navigate, insert nor delete, nor save.
    m_ui->DBNavigatorPOLLRIS->setVisible(administrator);
    m_ui->bSalvaPOLLRIS->setEnabled(administrator);
    // Only direct children are disabled; nested controls follow their disabled parent.
    for (QWidget* control : m_ui->PanelPOLLRIS->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        control->setEnabled(administrator);
}
