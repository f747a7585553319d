/*
 * Builds the create/edit sub-tab around the POLL dataset of the data module: fields bound to the
 * current record, a grid, a navigator and controls that act on the polls selected in the grid. The
 * title, question and number of answers go into the current record through the dataset's edit, and
 * the title save stores it with SavePOLL. Flags, dates and aggregation IDs are instead written by
 * one UPDATE over the selected IDs through RowsById::run, after which the dataset is refreshed and
 * the selection cleared. Closing dates are offered as the 30 days after the start date, and times
 * are cut to whole seconds before use.
 */
#include "PollEditPage.h"

#include "CurrentPoll.h"
#include "Finally.h"
#include "RowsById.h"
#include "appbase/AppContext.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/DataModule.h"
#include "datawidgets/FieldLink.h"
#include "ui_PollEditPage.h"
#include "widgets/Guard.h"
#include "widgets/NumericKeyFilter.h"

#include <QKeyEvent>
#include <QTabBar>

namespace {

const QString kSelectionCaption = QStringLiteral("Zelva: controllo selezione");
const QString kConfirmCaption = QStringLiteral("Zelva: richiesta di conferma");
const QString kRequiredCaption = QStringLiteral("Zelva: verifica campi obbligatori");

// fillClosingDates checks both this count and the first item to tell whether the list already
// belongs to the current start.
constexpr int kClosingDates = 30;
// Days from start to end that bSaveTitlePOLLClick sets when DATAEND is empty.
constexpr int kDefaultDays = 5;

// Field name and header of each grid column, in display order.
const QVector<GridColumn> kGridColumns = {{"TIT", "Titolo del sondaggio"},
                                          {"QUE", "Quesito del sondaggio"},
                                          {"TOTVOTI", "Tot. votanti"},
                                          {"DATASTART", "Data/ora di avvio"},
                                          {"DATAEND", "Data/ora di chiusura"},
                                          {"PUB", "Pubblicato"},
                                          {"VIS", "Visibile"},
                                          {"NUM", "N° risposte"},
                                          {"ID", "ID"},
                                          {"ID_AGG", "ID aggr."}};

QString flagStyle(const QString& text) {
    // Only the exact text "SI" gives green; any other text, empty included, gives red.
    return text == QLatin1String("SI")
               ? QStringLiteral("QLineEdit { background: rgb(0, 128, 0); }")
               : QStringLiteral("QLineEdit { background: rgb(255, 0, 0); }");
}

// A time to the second.
QTime wholeSeconds(const QTime& time) {
    // Drops the milliseconds: 10:15:30.250 becomes 10:15:30.
    return QTime(time.hour(), time.minute(), time.second());
}

} // namespace

PollEditPage::PollEditPage(AppContext& context, CurrentPoll& poll, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::PollEditPage>()), m_context(context), m_poll(poll),
      m_polls(context.dm.POLL) {
    // setupUi must run first, since every set-up step uses the widgets it creates.
    m_ui->setupUi(this);
    setUpBar();
    setUpFields();
    setUpTimes();
    setUpGrid();
    connectHandlers();
    connectFlagsAndIds();
}

PollEditPage::~PollEditPage() = default;

void PollEditPage::setUpBar() {
    // The navigator moves over the same dataset that the fields and the grid show.
    m_ui->DBNavigatorPOLL->setDataset(&m_polls);
    m_ui->DBNavigatorPOLL->setVisibleButtons(
        {Navigator::First, Navigator::Prior, Navigator::Next, Navigator::Last, Navigator::Insert,
         Navigator::Delete, Navigator::Edit, Navigator::Cancel, Navigator::Refresh});
    OnlyNumKeyPress::install(m_ui->eCurPoll, m_context.prompter);
}

void PollEditPage::setUpFields() {
    FieldLink::bind(m_ui->TIT, m_polls, QStringLiteral("TIT"));
    FieldLink::bind(m_ui->QUE, m_polls, QStringLiteral("QUE"));
    // NUM, the flags and the dates are read-only here; they change through cbNumPoll, the flag
    // buttons and the dates save.
    FieldLink::bind(m_ui->NUMPOLL, m_polls, QStringLiteral("NUM"), FieldLink::ReadOnly);
    FieldLink::bind(m_ui->PUB, m_polls, QStringLiteral("PUB"), FieldLink::ReadOnly);
    FieldLink::bind(m_ui->VIS, m_polls, QStringLiteral("VIS"), FieldLink::ReadOnly);
    FieldLink::bind(m_ui->DATASTARTPOLL, m_polls, QStringLiteral("DATASTART"), FieldLink::ReadOnly);
    FieldLink::bind(m_ui->DATAENDPOLL, m_polls, QStringLiteral("DATAEND"), FieldLink::ReadOnly);
    // Index n-1 stands for n answers; cbNumPollClick stores index + 1.
    for (int n = 1; n <= 10; ++n)
        m_ui->cbNumPoll->addItem(QString::number(n));
    m_ui->cbNumPoll->setCurrentIndex(-1);
    OnlyNumKeyPress::install(m_ui->eID_AGG, m_context.prompter);
    PUBChange();
}

void PollEditPage::setUpTimes() {
    for (QComboBox* hours : {m_ui->cbOraAvvio, m_ui->cbOraScadenza}) {
        // Each item's index equals its hour, 0 to 23, which cbOraAvvioScadenzaClick relies on.
        for (int h = 0; h <= 23; ++h)
            hours->addItem(QString::number(h));
        hours->setCurrentIndex(-1);
    }
    fillClosingDates();
}

void PollEditPage::setUpGrid() {
    m_ui->DBGridPOLL->setDataset(m_polls, kGridColumns);
    m_ui->DBGridPOLL->installEventFilter(this);
    // Mouse events reach the grid's viewport while key events reach the grid itself, so both get
    // the filter.
    m_ui->DBGridPOLL->viewport()->installEventFilter(this);
}

void PollEditPage::connectHandlers() {
    Ui::PollEditPage& ui = *m_ui;
    connect(ui.bAutoSizeDBGridPOLL, &QToolButton::clicked, this,
            Guard::slot([this] { AutoSizeDBGrid(m_ui->DBGridPOLL); }));
    connect(ui.bSaveTitlePOLL, &QToolButton::clicked, this,
            Guard::slot([this] { bSaveTitlePOLLClick(); }));
    connect(ui.bNow, &QToolButton::clicked, this, Guard::slot([this] { bNowClick(); }));
    connect(ui.cbNumPoll, &QComboBox::activated, this, Guard::slot([this] { cbNumPollClick(); }));
    // Either flag changing recolours both through PUBChange.
    connect(ui.PUB, &QLineEdit::textChanged, this, [this] { PUBChange(); });
    connect(ui.VIS, &QLineEdit::textChanged, this, [this] { PUBChange(); });
    connect(ui.DATASTART, &QDateEdit::dateChanged, this, [this] { DATASTARTChange(); });
    // The closing list is checked, and refilled if needed, just before its popup opens.
    connect(ui.cbDATAEND, &DropDownComboBox::aboutToShowPopup, this,
            Guard::slot([this] { cbDATAENDDropDown(); }));
    for (QComboBox* hours : {ui.cbOraAvvio, ui.cbOraScadenza}) {
        connect(hours, &QComboBox::activated, this,
                Guard::slot([this, hours] { cbOraAvvioScadenzaClick(hours); }));
    }
    connect(ui.bSalvaDatePOLL, &QToolButton::clicked, this,
            Guard::slot([this] { bSalvaDatePOLLClick(); }));
    connect(ui.DBGridPOLL, &DataGrid::titleClicked, this,
            [this](const QString& field) { Guard::run([&] { DBGridPOLLTitleClick(field); }); });
}

void PollEditPage::connectFlagsAndIds() {
    Ui::PollEditPage& ui = *m_ui;
    connect(ui.bPubblicatoSI, &QToolButton::clicked, this,
            Guard::slot([this] { bPubblicatoClick(true); }));
    connect(ui.bPubblicatoNO, &QToolButton::clicked, this,
            Guard::slot([this] { bPubblicatoClick(false); }));
    connect(ui.bVisibileSI, &QToolButton::clicked, this,
            Guard::slot([this] { bVisibileClick(true); }));
    connect(ui.bVisibileNO, &QToolButton::clicked, this,
            Guard::slot([this] { bVisibileClick(false); }));
    connect(ui.bAttribuisciID, &QToolButton::clicked, this,
            Guard::slot([this] { bAttribuisciIDClick(); }));
    connect(ui.bCancellaID, &QToolButton::clicked, this,
            Guard::slot([this] { bCancellaIDClick(); }));
}

bool PollEditPage::eventFilter(QObject* watched, QEvent* event) {
    const bool grid = watched == m_ui->DBGridPOLL || watched == m_ui->DBGridPOLL->viewport();
    // Only releases are handled, after the grid has dealt with the press.
    if (grid &&
        (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease))
        Guard::run([this] { DBGridPOLLKeyUp(); });
    // The event is passed on, never consumed, so the grid still handles it.
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- showing and storing

void PollEditPage::TabPoll_1Show() {
    if (!m_polls.isActive())
        m_context.dm.openBase(m_polls);
    m_polls.refresh();
    AutoSizeDBGrid(m_ui->DBGridPOLL);
    m_polls.selection().clear();
    // A date different from the current one emits dateChanged, which refills the closing list and
    // drops its choice.
    m_ui->DATASTART->setDate(Clock::today());
    PUBChange();
}

bool PollEditPage::hasTitleAndQuestion() {
    // A poll counts as present with a current record or with a pending insert or edit.
    const bool present = m_polls.currentPosition() >= 0 || m_polls.isEditing();
    if (present && !m_polls.text(QStringLiteral("TIT")).isEmpty() &&
        !m_polls.text(QStringLiteral("QUE")).isEmpty())
        return true;
    m_context.prompter.message(QStringLiteral("Il campi obbligatori * Titolo del sondaggio * o * "
                                              "Quesito * non sono stati completati."));
    if (m_polls.isEditing())
        m_polls.cancel();
    return false;
}

void PollEditPage::bSaveTitlePOLLClick() {
    if (!m_polls.isActive() || !hasTitleAndQuestion())
        return;
    m_polls.edit();
    const QDateTime now = Clock::now();
    // Only empty dates are filled: a poll saved at noon on day D gets a start of D at noon and an
    // end of D+5 at noon.
    if (m_polls.isNull(QStringLiteral("DATASTART")))
        m_polls.setValue(QStringLiteral("DATASTART"), now);
    if (m_polls.isNull(QStringLiteral("DATAEND")))
        m_polls.setValue(QStringLiteral("DATAEND"), now.addDays(kDefaultDays));
    // SavePOLL stores the record, then the refresh shows the stored values.
    m_context.dm.SavePOLL();
    m_polls.refresh();
}

void PollEditPage::cbNumPollClick() {
    const int chosen = m_ui->cbNumPoll->currentIndex();
    // An index of -1 means nothing chosen; with no current record and no pending edit there is no
    // poll to set.
    if (chosen < 0 || !m_polls.isActive() ||
        (m_polls.currentPosition() < 0 && !m_polls.isEditing()))
        return; // no poll shown: nothing to set
    m_polls.edit();
    // Index 0 stores 1, index 9 stores 10; the record stays in edit mode, as this method does not
    // save it.
    m_polls.setValue(QStringLiteral("NUM"), chosen + 1);
}

void PollEditPage::PUBChange() {
    for (QLineEdit* flag : {m_ui->PUB, m_ui->VIS})
        flag->setStyleSheet(flagStyle(flag->text()));
}

// ---------------------------------------------------------------- flags and identifiers

RowsById::Keys PollEditPage::selectedPolls() {
    // The keys come from the ID column of the rows selected in the grid.
    const RowsById::Keys ids = RowsById::selectedKeys(m_polls, {QStringLiteral("ID")});
    if (ids.isEmpty()) {
        m_context.prompter.warning(kSelectionCaption,
                                   QStringLiteral("Seleziona almeno un sondaggio"));
    }
    return ids;
}

void PollEditPage::updatePolls(const QString& update, const QVariantList& values,
                               const RowsById::Keys& ids) {
    runThenFinish(
        [&] {
            // The %1 after WHERE is left for RowsById::run, which receives the selected ids;
            // values go with the ? markers of update.
            RowsById::run(m_context.dm.Conn, update + QStringLiteral(" WHERE %1"), values, ids);
        },
        [this] {
            // Runs in the finishing step, so the grid and selection are reset after the update.
            m_polls.refresh();
            m_polls.selection().clear();
        });
}

void PollEditPage::setFlag(const char* column, bool yes, const QString& question) {
    const RowsById::Keys ids = selectedPolls();
    // No selection, with the warning already shown, or a refused confirmation ends here with no
    // update.
    if (ids.isEmpty() || !m_context.prompter.question(kConfirmCaption, question))
        return;
    // The column name goes into the SQL text; the callers pass only "PUB" and "VIS", and the
    // stored "SI" or "NO" is what flagStyle colours.
    updatePolls(QStringLiteral("UPDATE POLL SET %1 = ?").arg(QLatin1String(column)),
                {yes ? QStringLiteral("SI") : QStringLiteral("NO")}, ids);
}

void PollEditPage::bPubblicatoClick(bool yes) {
    setFlag("PUB", yes,
            QStringLiteral("Mostrare/nascondere i sondaggi selezionati dai sondaggi in corso?"));
}

void PollEditPage::bVisibileClick(bool yes) {
    setFlag("VIS", yes,
            QStringLiteral("Mostrare/nascondere i sondaggi selezionati dall'archivio sondaggi?"));
}

void PollEditPage::bAttribuisciIDClick() {
    bool isNumber = false;
    // "12" passes; an empty text or "1a" fails the conversion and only warns.
    const int group = m_ui->eID_AGG->text().toInt(&isNumber);
    if (!isNumber) {
        m_context.prompter.warning(QStringLiteral("Zelva: verifica ID attribuito"),
                                   QStringLiteral("Inserisci un numero nel campo ID aggregazione"));
        return;
    }
    const RowsById::Keys ids = selectedPolls();
    if (ids.isEmpty() ||
        !m_context.prompter.question(kConfirmCaption,
                                     QStringLiteral("Attribuire un indice di *ID aggregazione* ai "
                                                    "sondaggi selezionati?")))
        return;
    updatePolls(QStringLiteral("UPDATE POLL SET ID_AGG = ?"), {group}, ids);
}

void PollEditPage::bCancellaIDClick() {
    const RowsById::Keys ids = selectedPolls();
    if (ids.isEmpty() ||
        !m_context.prompter.question(kConfirmCaption,
                                     QStringLiteral("Sicuro di voler cancellare l'indice di *ID "
                                                    "aggregazione* dai sondaggi selezionati?")))
        return;
    // No values are bound: the update itself sets the column to NULL.
    updatePolls(QStringLiteral("UPDATE POLL SET ID_AGG = NULL"), {}, ids);
}

// ---------------------------------------------------------------- opening and closing times

// The list is refilled as soon as the start changes: a list left from an earlier start
// would let the keys choose a closing date before the opening one.
void PollEditPage::DATASTARTChange() {
    fillClosingDates();
    // The choice is dropped even when fillClosingDates kept the list, so a new start always needs
    // a new closing date.
    m_ui->cbDATAEND->setCurrentIndex(-1);
}

void PollEditPage::cbDATAENDDropDown() {
    fillClosingDates();
}

void PollEditPage::fillClosingDates() {
    QComboBox* dates = m_ui->cbDATAEND;
    const QDate start = m_ui->DATASTART->date();
    // For a start day D the list holds D+1 to D+30; a list of 30 items whose first item is D+1 is
    // kept with its choice.
    if (dates->count() == kClosingDates && dates->itemData(0).toDate() == start.addDays(1))
        return; // already the dates of this start: the choice stays
    // Blocks the combo's signals while clearing and refilling, so the rebuild emits no index
    // changes.
    const QSignalBlocker quiet(dates);
    dates->clear();
    for (int day = 1; day <= kClosingDates; ++day) {
        const QDate date = start.addDays(day);
        // The text is for display; bSalvaDatePOLLClick reads the QDate stored as item data.
        dates->addItem(QLocale().toString(date, QStringLiteral("dd/MM/yyyy")), date);
    }
    dates->setCurrentIndex(-1);
}

void PollEditPage::cbOraAvvioScadenzaClick(QComboBox* chooser) {
    // The item index is the hour; -1, with no item chosen, changes nothing.
    const int hour = chooser->currentIndex();
    if (hour < 0)
        return;
    QTimeEdit* time = chooser == m_ui->cbOraAvvio ? m_ui->TIMESTART : m_ui->TIMEEND;
    // The chosen hour sets minutes and seconds to zero.
    time->setTime(QTime(hour, 0, 0));
}

void PollEditPage::bNowClick() {
    const QDateTime now = Clock::now();
    // Raising the minimum to today also moves an earlier start date up to today, which emits
    // dateChanged.
    m_ui->DATASTART->setMinimumDate(now.date());
    m_ui->TIMESTART->setTime(wholeSeconds(now.time()));
    // The end is one hour after now on the clock: 14:20:05 gives 15:20:05, and 23:30:00 gives
    // 00:30:00.
    m_ui->TIMEEND->setTime(wholeSeconds(now.time().addSecs(60 * 60)));
}

void PollEditPage::bSalvaDatePOLLClick() {
    if (!m_polls.isActive())
        m_context.dm.openBase(m_polls);
    // With no poll stored there is nothing to date, so only the message is shown.
    if (m_polls.isEmpty()) {
        m_context.prompter.information(kRequiredCaption,
                                       QStringLiteral("Non ci sono sondaggi registrati, per "
                                                      "iniziare devi creare un nuovo sondaggio."));
        return;
    }
    if (!hasTitleAndQuestion())
        return;
    // The start joins the date edit's date with the start time cut to whole seconds.
    const QDateTime start(m_ui->DATASTART->date(), wholeSeconds(m_ui->TIMESTART->time()));
    const QDate endDate = m_ui->cbDATAEND->currentData().toDate();
    // The closing date comes from the chosen item's data; with no choice the message is shown and
    // a pending edit is cancelled.
    if (m_ui->cbDATAEND->currentIndex() < 0 || !endDate.isValid()) {
        m_context.prompter.information(
            kRequiredCaption, QStringLiteral("Seleziona una data dal menu * Scegli data *."));
        if (m_polls.isEditing())
            m_polls.cancel();
        return;
    }
    const QDateTime end(endDate, wholeSeconds(m_ui->TIMEEND->time()));
    // The end must be strictly later; an end equal to the start is refused too.
    if (end <= start) {
        m_context.prompter.information(QStringLiteral("Zelva: verifica date"),
                                       QStringLiteral("La data di chiusura deve essere successiva "
                                                      "alla data e all'orario di avvio."));
        return;
    }
    const RowsById::Keys ids = selectedPolls();
    if (ids.isEmpty() ||
        !m_context.prompter.question(kConfirmCaption,
                                     QStringLiteral("Salvare le date sui sondaggi selezionati?")))
        return;
    // Both dates are written to every selected poll, not only to the current record.
    updatePolls(QStringLiteral("UPDATE POLL SET DATASTART = ?, DATAEND = ?"), {start, end}, ids);
}

// ---------------------------------------------------------------- grid

void PollEditPage::DBGridPOLLKeyUp() {
    // With no current record the edits keep what they held.
    if (!m_polls.isActive() || m_polls.currentPosition() < 0)
        return;
    const QVariant group = m_polls.value(QStringLiteral("ID_AGG"));
    // A NULL ID_AGG leaves the earlier text in eID_AGG.
    if (!group.isNull())
        m_ui->eID_AGG->setText(group.toString());
    m_ui->eCurPoll->setText(m_polls.text(QStringLiteral("ID")));
}

void PollEditPage::DBGridPOLLTitleClick(const QString& field) {
    // A click on a column header sorts the grid by that field.
    m_ui->DBGridPOLL->sortByField(field);
}

void PollEditPage::applyProfile(bool administrator) {
    m_ui->DBNavigatorPOLL->setVisible(administrator);
    m_ui->bSaveTitlePOLL->setEnabled(administrator);
    // Only direct children are switched; their own children follow, since Qt disables every widget
    // whose parent is disabled.
    for (QWidget* panel : {m_ui->PanelPOLL1, m_ui->PanelPOLL2, m_ui->PanelPOLL3}) {
        for (QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            control->setEnabled(administrator);
    }
}
