/*
 * Shows one of two poll logs in a form that both pages share, with the kind fixed at construction.
 * The chosen PollLogKind supplies the table name, the control names and texts, the grid columns
 * and the key columns. m_log refers to the data module's dataset for that table. TabPollShow opens
 * or re-reads the whole table, and the title button narrows the log to one poll or widens it to
 * all; both paths end in fitAndCount. Deleting the selected rows goes through RowsById by the
 * kind's key columns, then the page re-reads the log and recounts.
 */
#include "PollLogPage.h"

#include "CurrentPoll.h"
#include "Finally.h"
#include "RowsById.h"
#include "appbase/AppContext.h"
#include "common/Prompter.h"
#include "data/DataModule.h"
#include "datawidgets/ListCount.h"
#include "ui_PollLogPage.h"
#include "widgets/SplitButton.h"

// What tells the two logs apart.
struct PollLogKind {
    // The table is both the SQL table name and the suffix that name() appends to the shared form's
    // control names, so the two pages end up with distinct object names.
    const char* table;
    const char* counter; // the counter's name and hint
    const char* counterHint;
    const char* titleButton;  // cbSelPollByTitle5, cbSelPollByTitle6
    const char* deleteButton; // bCancellaVotantiSel, bCancellaLogSel
    const char* deleteHint;
    const char* caption;
    QStringList keys; // the columns that name a row for the deletion
    const char* noSelection;
    const char* question;
    QVector<GridColumn> columns;
};

namespace {

// With two key columns, RowsById builds one "(ID_USER = ? AND ID_POLL = ?)" group per selected row
// and joins the groups with OR.
const PollLogKind kVoters{"POLLUSER",
                          "LabelNumPollUser",
                          "Numero votanti visualizzati in tabella",
                          "cbSelPollByTitle5",
                          "bCancellaVotantiSel",
                          "Elimina gli iscritti selezionati dall'elenco dei votanti",
                          " 6.4.1 Elenco degli iscritti che hanno votato nel sondaggio selezionato",
                          // One row per voter and poll: only the pairs selected go.
                          {"ID_USER", "ID_POLL"},
                          "Seleziona almeno un votante",
                          "Sicuro di voler cancellare gli iscritti selezionati che hanno votato",
                          {{"COGN", "Cognome"},
                           {"NOME", "Nome"},
                           {"GRADO", "Grado scolastico"},
                           {"USN", "Username"},
                           {"PSW", "Password", true},
                           {"DATA", "Data votazione"},
                           {"ID_POLL", "ID sondaggio"},
                           {"ID_USER", "ID"}}};

// A single key column, so the deletion condition becomes "ID_LOG IN (?, ?, ...)" with one mark per
// selected row.
const PollLogKind kArchiveAccesses{
    "POLLLOG",
    "LabelNumPollLog",
    "Numero iscritti visualizzati in tabella",
    "cbSelPollByTitle6",
    "bCancellaLogSel",
    "Elimina gli iscritti selezionati dall'elenco dei log",
    " 6.5.1 Elenco degli iscritti che hanno visionato i risultati dall'archivio sondaggi",
    {"ID_LOG"},
    "Seleziona almeno un iscritto",
    "Sicuro di voler cancellare i log selezionati?",
    {{"COGN", "Cognome"},
     {"NOME", "Nome"},
     {"GRADO", "Grado scolastico"},
     {"USN", "Username"},
     {"PSW", "Password", true},
     {"DATA", "Data accesso"},
     {"TOTACC", "Tot. accessi"},
     {"ID_POLL", "ID sondaggio"},
     {"ID_LOG", "ID"}}};

} // namespace

// m_kind binds to one of the namespace-scope kinds, which live for the whole program, and m_log
// binds to the data module's dataset of the same table. These reference members tie the page to
// that log for its lifetime.
PollLogPage::PollLogPage(AppContext& context, CurrentPoll& poll, Log log, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::PollLogPage>()), m_context(context), m_poll(poll),
      m_kind(log == Log::Voters ? kVoters : kArchiveAccesses),
      m_log(log == Log::Voters ? context.dm.POLLUSER : context.dm.POLLLOG) {
    // setupUi must come first: name(), the navigator, the grid and connectHandlers all reach
    // widgets that it creates.
    m_ui->setupUi(this);
    name();
    m_ui->NavLog->setDataset(&m_log);
    m_ui->NavLog->setVisibleButtons(Navigator::browseActions());
    m_ui->DBGridLog->setDataset(m_log, m_kind.columns);
    makeSplitButton(m_ui->cbSelPollByTitle);
    connectHandlers();
}

PollLogPage::~PollLogPage() = default;

void PollLogPage::name() {
    const QString table = QString::fromLatin1(m_kind.table);
    // For the voters log the page becomes "PollLogPagePOLLUSER", its navigator
    // "DBNavigatorPOLLUSER" and its grid "DBGridPOLLUSER".
    setObjectName(QStringLiteral("PollLogPage") + table);
    m_ui->LabelNum->setObjectName(QString::fromLatin1(m_kind.counter));
    m_ui->LabelNum->setToolTip(QString::fromUtf8(m_kind.counterHint));
    m_ui->NavLog->setObjectName(QStringLiteral("DBNavigator") + table);
    m_ui->bAutoSizeLog->setObjectName(QStringLiteral("bAutoSizeDBGrid") + table);
    m_ui->cbSelPollByTitle->setObjectName(QString::fromLatin1(m_kind.titleButton));
    m_ui->bCancellaSel->setObjectName(QString::fromLatin1(m_kind.deleteButton));
    m_ui->bCancellaSel->setToolTip(QString::fromUtf8(m_kind.deleteHint));
    m_ui->LabelCaption->setText(QString::fromUtf8(m_kind.caption));
    m_ui->DBGridLog->setObjectName(QStringLiteral("DBGrid") + table);
}

void PollLogPage::connectHandlers() {
    Ui::PollLogPage& ui = *m_ui;
    connect(ui.bAutoSizeLog, &QToolButton::clicked, this,
            Guard::slot([this] { AutoSizeDBGrid(m_ui->DBGridLog); }));
    connect(ui.cbSelPollByTitle, &QToolButton::clicked, this,
            Guard::slot([this] { cbSelPollByTitleClick(); }));
    // The title signal carries the field name, so it goes through Guard::run inside a capturing
    // lambda instead of Guard::slot.
    connect(ui.DBGridLog, &DataGrid::titleClicked, this,
            [this](const QString& field) { Guard::run([&] { DBGridTitleClick(field); }); });
    connect(ui.bCancellaSel, &QToolButton::clicked, this,
            Guard::slot([this] { bCancellaSelClick(); }));
}

void PollLogPage::fitAndCount() {
    AutoSizeDBGrid(m_ui->DBGridLog);
    ContaPollLog();
}

void PollLogPage::TabPollShow() {
    // The first visit opens the table through the data module; later visits only re-read the
    // dataset that is already open.
    if (m_log.isActive())
        m_log.refresh();
    else
        m_context.dm.openBase(m_log);
    fitAndCount();
}

void PollLogPage::cbSelPollByTitleClick() {
    // When chooseTitle gives no entry, the log is left as it was.
    if (const auto entry = m_poll.chooseTitle(m_ui->cbSelPollByTitle, true))
        OnClickSelPollByTitleHandler(*entry);
}

void PollLogPage::OnClickSelPollByTitleHandler(const QString& entry) {
    const QString table = QString::fromLatin1(m_kind.table);
    const QString order = QStringLiteral(" ORDER BY ID_POLL, COGN, NOME, DATA");
    runThenFinish(
        [&] {
            // The all-polls entry skips selectByTitle, so the current poll stays unchanged and the
            // whole table is read.
            if (entry == CurrentPoll::kAllPolls) {
                m_log.open(QStringLiteral("SELECT * FROM ") + table + order);
                return;
            }
            // The :ID parameter is read from the polls dataset after this call, so selecting the
            // poll must come first.
            m_poll.selectByTitle(entry);
            m_log.open(
                QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ID_POLL = :ID") +
                    order,
                QVariantMap{{QStringLiteral("ID"), m_poll.polls().value(QStringLiteral("ID"))}});
        },
        [this] { fitAndCount(); });
}

void PollLogPage::ContaPollLog() {
    // An inactive or empty dataset shows "0" directly instead of going to countListedRows.
    if (!m_log.isActive() || m_log.isEmpty()) {
        m_ui->LabelNum->setText(QStringLiteral("0"));
        return;
    }
    countListedRows(m_log, m_ui->LabelNum);
}

void PollLogPage::DBGridTitleClick(const QString& field) {
    m_ui->DBGridLog->sortByField(field);
    AutoSizeDBGrid(m_ui->DBGridLog);
}

void PollLogPage::bCancellaSelClick() {
    const RowsById::Keys keys = RowsById::selectedKeys(m_log, m_kind.keys);
    // An empty selection warns and stops before any confirmation is asked.
    if (keys.isEmpty()) {
        m_context.prompter.warning(QStringLiteral("Zelva: controllo selezione"),
                                   QString::fromUtf8(m_kind.noSelection));
        return;
    }
    if (!m_context.prompter.question(QStringLiteral("Zelva: richiesta di conferma"),
                                     QString::fromUtf8(m_kind.question)))
        return;
    // There are no leading values, so the keys are the statement's only parameters. For two
    // selected voters the SQL becomes "DELETE FROM POLLUSER WHERE (ID_USER = ? AND ID_POLL = ?) OR
    // (ID_USER = ? AND ID_POLL = ?)" with four values.
    RowsById::run(m_context.dm.Conn,
                  QStringLiteral("DELETE FROM ") + QString::fromLatin1(m_kind.table) +
                      QStringLiteral(" WHERE %1"),
                  {}, keys);
    // The re-read drops the deleted rows from the grid. The selection is then emptied because the
    // rows it named are gone, and the counter follows the new row count.
    m_log.refresh();
    m_log.selection().clear();
    ContaPollLog();
}

void PollLogPage::applyProfile(bool administrator) {
    m_ui->bCancellaSel->setVisible(administrator);
}
