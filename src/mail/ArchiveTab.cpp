/*
 * Shows the sent messages of the data module's MSG dataset in a grid, with a subject search, a day
 * picker, views of the current message, and save and delete actions. The constructor binds the
 * grid and the read-only source memo to that dataset, and connectControls wires every button and
 * field through Guard. Key releases in the search box re-filter the rows, while key releases on
 * the grid and mouse releases on its viewport refresh the views. All handlers share the dataset's
 * position, filter and selection, and those that change which rows are listed end by recounting
 * them and refitting the columns.
 */
#include "ArchiveTab.h"

#include "HtmlView.h"
#include "MailArchive.h"
#include "appbase/AppContext.h"
#include "common/Clock.h"
#include "common/DateText.h"
#include "common/Prompter.h"
#include "common/TextFile.h"
#include "data/DataModule.h"
#include "datawidgets/DataGrid.h"
#include "datawidgets/FieldLink.h"
#include "datawidgets/ListCount.h"
#include "ui_ArchiveTab.h"
#include "widgets/Guard.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>

namespace {

// Field name and header of each grid column, in display order.
const QVector<GridColumn> kColumns = {{"DATA", "Data/ora invio"},
                                      {"OGG", "Oggetto della e-mail inviata"},
                                      {"FILENAME", "Nome del file allegato"},
                                      {"ID", "ID"}};

} // namespace

ArchiveTab::ArchiveTab(AppContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_ui(std::make_unique<Ui::ArchiveTab>()) {
    m_ui->setupUi(this);
    m_ui->DBGridMSG->setDataset(archive(), kColumns);
    m_ui->cbCercaMail->setCurrentIndex(0);
    m_ui->MailData->setNullableDate(Clock::today());
    m_ui->SplitterArchivio->setSizes({560, 440});
    // The plain source of the current message follows the row and cannot be edited here; the
    // plain-text box shows or hides it.
    FieldLink::bind(m_ui->MemoMes, archive(), QStringLiteral("MSG"), FieldLink::ReadOnly);
    connectControls();
}

ArchiveTab::~ArchiveTab() = default;

Dataset& ArchiveTab::archive() {
    return m_context.dm.MSG;
}

void ArchiveTab::connectControls() {
    // Adapts a member handler with no arguments to a clicked connection wrapped by Guard::slot.
    const auto on = [this](QAbstractButton* button, void (ArchiveTab::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                Guard::slot([this, handler] { (this->*handler)(); }));
    };
    on(m_ui->bOpenMsg, &ArchiveTab::bOpenMsgClick);
    on(m_ui->bMailMostraTutte, &ArchiveTab::bMailMostraTutteClick);
    on(m_ui->bSelAllMail, &ArchiveTab::bSelAllMailClick);
    on(m_ui->cbMostraMsg, &ArchiveTab::cbMostraMsgClick);
    on(m_ui->cbMostraMail, &ArchiveTab::cbMostraMailClick);
    on(m_ui->cbMostraPlainText, &ArchiveTab::cbMostraPlainTextClick);
    on(m_ui->bDownLoadAllegato, &ArchiveTab::bDownLoadAllegatoClick);
    on(m_ui->bEliminaMsg, &ArchiveTab::bEliminaMsgClick);
    on(m_ui->bAutoSizeDBGridMSG, &ArchiveTab::fitColumns);
    connect(m_ui->MailData, &DateField::dateEdited, this,
            Guard::slot([this] { MailDataChange(); }));
    connect(m_ui->cbCercaMail, &QComboBox::activated, this,
            Guard::slot([this] { eCercaMailKeyUp(); }));
    // The clicked column's field name is passed on so the grid sorts by that field.
    connect(m_ui->DBGridMSG, &DataGrid::titleClicked, this, [this](const QString& field) {
        Guard::run([this, &field] { DBGridMSGTitleClick(field); });
    });
    // The viewport is watched as well as the grid, since the mouse releases of a scroll area
    // arrive at its viewport and not at the grid itself.
    m_ui->eCercaMail->installEventFilter(this);
    m_ui->DBGridMSG->installEventFilter(this);
    m_ui->DBGridMSG->viewport()->installEventFilter(this);
}

bool ArchiveTab::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_ui->eCercaMail && type == QEvent::KeyRelease)
        Guard::run([this] { eCercaMailKeyUp(); });
    else if ((watched == m_ui->DBGridMSG && type == QEvent::KeyRelease) ||
             (watched == m_ui->DBGridMSG->viewport() && type == QEvent::MouseButtonRelease))
        Guard::run([this] { showCurrentRow(); });
    // Nothing is consumed here: the event goes on to the base filter, so the widgets still handle
    // it.
    return QWidget::eventFilter(watched, event);
}

void ArchiveTab::fitColumns() {
    AutoSizeDBGrid(m_ui->DBGridMSG);
}

void ArchiveTab::Tab5Show() {
    // Opens the archive if it is closed before refreshing it, then puts the day picker back to
    // today.
    OpenMsg();
    archive().refresh();
    ContaMessaggi();
    m_ui->MailData->setNullableDate(Clock::today());
    fitColumns();
}

void ArchiveTab::OpenMsg() {
    MailArchive(m_context.dm).openIfClosed();
}

void ArchiveTab::ContaMessaggi() {
    countListedRows(archive(), m_ui->LabelNumMsg);
}

void ArchiveTab::bOpenMsgClick() {
    MailArchive(m_context.dm).openByDate();
    // Drops any subject search so the archive just opened is listed in full.
    archive().setFiltered(false);
    ContaMessaggi();
    fitColumns();
}

void ArchiveTab::MailDataChange() {
    const QDate day = m_ui->MailData->nullableDate();
    // Only a day whose short text IsDate accepts reopens the archive for that day.
    if (!IsDate(formatShortDate(day)))
        return;
    MailArchive(m_context.dm).openDay(day);
    ContaMessaggi();
    fitColumns();
}

void ArchiveTab::eCercaMailKeyUp() {
    // Only the first search mode filters as the user types.
    if (m_ui->cbCercaMail->currentIndex() != 0)
        return;
    Dataset& messages = archive();
    const QString text = m_ui->eCercaMail->text();
    const int subject = messages.fieldIndex(QStringLiteral("OGG"));
    // Case-sensitive prefix match on the subject, and a null subject never matches. Typing
    // "Avviso" keeps "Avviso scadenza" but drops "avviso" and empty subjects.
    messages.setFilter([text, subject](const Dataset& ds, RowId row) {
        const QVariant value = ds.rowValue(row, subject);
        return !value.isNull() && value.toString().startsWith(text);
    });
    // An empty box turns the filter off and goes back to the first row.
    messages.setFiltered(!text.isEmpty());
    if (text.isEmpty())
        messages.first();
    ContaMessaggi();
    fitColumns();
}

void ArchiveTab::bMailMostraTutteClick() {
    m_ui->eCercaMail->clear();
    archive().setFiltered(false);
    ContaMessaggi();
    fitColumns();
}

void ArchiveTab::bSelAllMailClick() {
    Dataset& messages = archive();
    // quiet lives to the end of the method, across both the toggle and the move to the last row.
    const ControlsDisabled quiet(messages);
    toggleSelectAll(messages);
    messages.last();
}

void ArchiveTab::showCurrentRow() {
    if (m_ui->cbMostraMail->isChecked())
        showRecipients();
    if (m_ui->cbMostraMsg->isChecked())
        showMessage();
    const Dataset& messages = archive();
    // Enabled only when a row is current and its attachment flag is non-zero;
    // bDownLoadAllegatoClick repeats this check.
    m_ui->bDownLoadAllegato->setEnabled(
        messages.isActive() && !messages.isEmpty() &&
        messages.value(QLatin1String(MailArchive::kHasAttachment)).toInt() != 0);
}

void ArchiveTab::showMessage() {
    const Dataset& messages = archive();
    // An inactive or empty archive clears the view with an empty page.
    LoadStream(m_ui->WebBrowserMain, messages.isActive() && !messages.isEmpty()
                                         ? messages.text(QStringLiteral("MSG"))
                                         : QString());
}

void ArchiveTab::showRecipients() {
    const Dataset& messages = archive();
    // Any CRLF line ends become LF for the memo.
    m_ui->MemoMail->setPlainText(messages.isActive() && !messages.isEmpty()
                                     ? messages.text(QStringLiteral("EMAIL"))
                                           .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                     : QString());
}

void ArchiveTab::DBGridMSGTitleClick(const QString& field) {
    m_ui->DBGridMSG->sortByField(field);
}

void ArchiveTab::cbMostraMsgClick() {
    if (m_ui->cbMostraMsg->isChecked())
        showMessage();
    else
        m_ui->WebBrowserMain->clear();
}

void ArchiveTab::cbMostraMailClick() {
    if (m_ui->cbMostraMail->isChecked())
        showRecipients();
    else
        m_ui->MemoMail->clear();
}

void ArchiveTab::cbMostraPlainTextClick() {
    m_ui->MemoMes->setVisible(m_ui->cbMostraPlainText->isChecked());
}

void ArchiveTab::bDownLoadAllegatoClick() {
    const Dataset& messages = archive();
    // The checks from showCurrentRow are repeated, together with a stored file name, before the
    // user is asked for a path.
    if (!messages.isActive() || messages.isEmpty() ||
        messages.value(QLatin1String(MailArchive::kHasAttachment)).toInt() == 0 ||
        messages.isNull(QStringLiteral("FILENAME"))) {
        m_context.prompter.warning(
            QStringLiteral("Zelva: verifica allegato"),
            QStringLiteral("Il messaggio selezionato non contiene alcun allegato."));
        return;
    }
    // The stored name is outside data: only its last part is proposed.
    const QString name = QFileInfo(messages.text(QStringLiteral("FILENAME"))).fileName();
    // The name is proposed in the home folder, so a stored "../../x.pdf" is offered as "x.pdf". An
    // empty result ends without writing anything.
    const std::optional<QString> path = m_context.prompter.saveFile(
        QStringLiteral("Scarica allegato"), QDir::home().filePath(name), QString());
    if (!path)
        return;
    const int id = messages.value(QStringLiteral("ID")).toInt();
    writeFileAtomically(*path, MailArchive(m_context.dm).attachment(id));
}

void ArchiveTab::bEliminaMsgClick() {
    Dataset& messages = archive();
    if (messages.selection().isEmpty()) {
        m_context.prompter.information(QStringLiteral("Zelva: controllo righe selezionate"),
                                       QStringLiteral("Seleziona almeno una riga da eliminare."));
        return;
    }
    if (!m_context.prompter.question(QStringLiteral("Zelva: richiesta di conferma"),
                                     QStringLiteral("Eliminare il messaggio selezionato?")))
        return;
    // The rows deleted before a failure stay deleted; the clean-up runs in any case.
    std::exception_ptr failure;
    try {
        // The ids are copied before any row is deleted, and a row that gotoBookmark no longer
        // finds is skipped.
        const std::vector<RowId> rows = messages.selection().ids();
        for (const RowId row : rows) {
            if (messages.gotoBookmark(row))
                messages.deleteRow();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Clearing the search lists all rows again. The selection is emptied because its rows are
    // gone.
    bMailMostraTutteClick();
    messages.selection().clear();
    ContaMessaggi();
    // A failure is thrown only after the search, the selection and the count are set right again.
    if (failure)
        std::rethrow_exception(failure);
}

void ArchiveTab::reset() {
    // setChecked does not emit clicked, so the view handlers do not run; the views are cleared
    // directly below.
    for (QCheckBox* view : {m_ui->cbMostraMsg, m_ui->cbMostraMail, m_ui->cbMostraPlainText})
        view->setChecked(false);
    m_ui->MemoMes->hide();
    m_ui->WebBrowserMain->clear();
    m_ui->MemoMail->clear();
    m_ui->eCercaMail->clear();
    m_ui->cbCercaMail->setCurrentIndex(0);
    archive().setFiltered(false);
    // The count label is set to 0 directly instead of being recounted.
    m_ui->LabelNumMsg->setText(QStringLiteral("0"));
    m_ui->bDownLoadAllegato->setEnabled(false);
}
