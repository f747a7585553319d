/*
 * Runs a top-level composing window for one mass e-mail: it fills the recipient list from the
 * members selected in the data module, edits the subject and text with hand-typed HTML tags,
 * previews them, writes a report of the sent and failed lists, and offers to resume a send left in
 * an interrupted journal. Every button handler goes through runOwned, so it runs inside Guard::run
 * with a DialogOwner tying the prompter to this window. The flags m_sending, m_stopRequested and
 * m_closeWhenIdle decide whether a close goes through. The account is read through the m_account
 * callback at each use, so the user label and the signature follow the account fields as they are
 * at that moment.
 */
#include "MailComposer.h"

#include "HtmlView.h"
#include "MailArchive.h"
#include "RecipientList.h"
#include "SelectedMembers.h"
#include "SendReport.h"
#include "appbase/AppContext.h"
#include "appbase/Settings.h"
#include "common/Clock.h"
#include "common/EmailAddress.h"
#include "common/Prompter.h"
#include "common/TextFile.h"
#include "data/DataModule.h"
#include "ui_MailComposer.h"
#include "widgets/Desktop.h"
#include "widgets/FocusColors.h"
#include "widgets/Guard.h"
#include "widgets/WaitCursor.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScreen>

namespace {

const QString kIdle = QStringLiteral("...");

} // namespace

MailComposer::MailComposer(AppContext& context, std::function<MailAccount()> account,
                           QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), m_context(context),
      m_account(std::move(account)), m_ui(std::make_unique<Ui::MailComposer>()) {
    // FormCreate
    m_ui->setupUi(this);
    // The window deletes itself once closed, so no pointer to it may be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    m_timerMail.setObjectName(QStringLiteral("TimerMail"));
    // One tick a minute: TimerMailTimer adds one to the elapsed label on each tick.
    m_timerMail.setInterval(60000);
    m_ui->LabelMailUserName->setText(m_account().user);
    m_ui->cbFontSize->setCurrentIndex(0);
    m_ui->SplitterMessaggio->setSizes({400, 300});
    // Resume stays disabled until a journal is loaded; updateResumeButton enables it.
    m_ui->bRiprendiInvio->setEnabled(false);
    for (QWidget* field : {static_cast<QWidget*>(m_ui->eOggetto), static_cast<QWidget*>(m_ui->Msg)})
        FocusColors::bind(field);
    for (QPlainTextEdit* list : {m_ui->MemoMailList, m_ui->MemoInviate, m_ui->MemoNonInviate})
        FocusColors::bind(list);
    connectControls();
    // Centres the window on the available area of its screen; a window without a screen keeps its
    // position.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

MailComposer::~MailComposer() = default;

void MailComposer::runOwned(const std::function<void()>& work) {
    // The owner lasts exactly as long as the handler runs.
    const DialogOwner owner(m_context.prompter, this);
    Guard::run(work);
}

void MailComposer::connectControls() {
    // Binds a button to a void member handler through runOwned.
    const auto on = [this](QAbstractButton* button, void (MailComposer::*handler)()) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { runOwned([this, handler] { (this->*handler)(); }); });
    };
    on(m_ui->bNewMsg, &MailComposer::bNewMsgClick);
    on(m_ui->bRicaricaUltimaMail, &MailComposer::bRicaricaUltimaMailClick);
    on(m_ui->bAllega, &MailComposer::bAllegaClick);
    on(m_ui->bEliminaAllegato, &MailComposer::bEliminaAllegatoClick);
    on(m_ui->bBold, &MailComposer::bBoldClick);
    on(m_ui->bAggiungiFirma, &MailComposer::bAggiungiFirmaClick);
    on(m_ui->bInviaLento, &MailComposer::bInviaLentoClick);
    on(m_ui->bInvia, &MailComposer::bInviaClick);
    on(m_ui->bRiprendiInvio, &MailComposer::bRiprendiInvioClick);
    on(m_ui->bHTML, &MailComposer::bHTMLClick);
    on(m_ui->bAggiornaConteggioEmailDaInviare,
       &MailComposer::bAggiornaConteggioEmailDaInviareClick);
    on(m_ui->bClearMemoMailList, &MailComposer::bClearMemoMailListClick);
    on(m_ui->bClearMemoInviate, &MailComposer::bClearMemoInviateClick);
    on(m_ui->bClearMemoNonInviate, &MailComposer::bClearMemoNonInviateClick);
    on(m_ui->bClearMemoResoconto, &MailComposer::bClearMemoResocontoClick);
    on(m_ui->bStampaMailInviate, &MailComposer::bStampaMailInviateClick);
    // bCreaResocontoClick returns bool, so it does not fit the helper's handler type and is
    // wrapped by hand.
    connect(m_ui->bCreaResoconto, &QAbstractButton::clicked, this,
            [this] { runOwned([this] { bCreaResocontoClick(); }); });
    connect(m_ui->cbFontSize, &QComboBox::currentIndexChanged, this,
            Guard::slot([this] { cbFontSizeChange(); }));
    connect(&m_timerMail, &QTimer::timeout, this, Guard::slot([this] { TimerMailTimer(); }));
    // Key releases reach the editor itself and mouse releases its viewport, so both are watched.
    m_ui->Msg->installEventFilter(this);
    m_ui->Msg->viewport()->installEventFilter(this);
}

// ---------------------------------------------------------------- opening and closing

void MailComposer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show runs FormShow; showing the window again after a hide does not refill the
    // list.
    if (!m_shown) {
        m_shown = true;
        runOwned([this] { FormShow(); });
    }
}

void MailComposer::FormShow() {
    // The counts and labels are set also when reading the selection failed.
    std::exception_ptr failure;
    // The failure is held so the counts, the labels and the clearing of the selection still
    // happen, then rethrown; offerInterruptedSend runs only when reading succeeded.
    try {
        fillRecipientsFromSelection();
    } catch (...) {
        failure = std::current_exception();
    }
    showCounts();
    resetLabels();
    m_context.dm.ISC.selection().clear();
    if (failure)
        std::rethrow_exception(failure);
    offerInterruptedSend();
}

// The valid addresses of the selected members, in selection order, and the members table
// narrowed to those members (also the ones whose address was left out). Only rows the
// operator can see count as selected: the count, the question and the list are theirs.
void MailComposer::fillRecipientsFromSelection() {
    Dataset& members = m_context.dm.ISC;
    SelectedMembers::dropHidden(members);
    // With nothing selected the list keeps whatever it held.
    if (members.selection().isEmpty())
        return;
    m_ui->MemoMailList->clear();
    QStringList lines;
    const int email = members.fieldIndex(QStringLiteral("EMAIL"));
    for (const RowId row : members.selection().ids()) {
        const QVariant value = members.rowValue(row, email);
        // A null address is checked as the text "NULL" instead of being passed on as a null value.
        const QString address = value.isNull() ? QStringLiteral("NULL") : value.toString();
        if (IsValidEmail(address))
            lines << RecipientList::lineFor(address);
    }
    m_ui->MemoMailList->setPlainText(lines.join(u'\n'));
    // Both context callbacks are optional and are called only when set.
    if (m_context.SelectFromDBGridISC)
        m_context.SelectFromDBGridISC();
    if (m_context.ContaIscritti)
        m_context.ContaIscritti();
}

void MailComposer::showCounts() {
    const int count = int(recipientLines().size());
    m_ui->LabelSel->setText(QString::number(count));
    // The estimate depends only on the number of recipient lines.
    m_ui->LabelTempoStimato->setText(QString::number(RecipientList::estimatedMinutes(count)));
}

void MailComposer::resetLabels() {
    // Stops the elapsed-time timer; the elapsed label goes back to 0 below.
    m_timerMail.stop();
    m_ui->eOggetto->setFocus();
    m_ui->LabelAllegato->clear();
    for (QLabel* label :
         {m_ui->LabelInvio, m_ui->LabelResoconto, m_ui->LabelCharsCount, m_ui->LabelID})
        label->setText(kIdle);
    m_ui->LabelTempoTrascorso->setText(QStringLiteral("0"));
    m_ui->MemoResoconto->clear();
    m_ui->ProgressInvio->reset();
    m_ui->WebBrowser->clear();
}

void MailComposer::closeEvent(QCloseEvent* event) {
    // While sending, a close is always refused at first; a yes only passes the request on through
    // stopAndClose.
    if (m_sending) {
        event->ignore();
        const DialogOwner owner(m_context.prompter, this);
        const bool stop = m_context.prompter.question(
            QStringLiteral("Zelva: invio in corso"),
            QStringLiteral("Interrompere l'invio in corso? Gli iscritti non ancora raggiunti "
                           "potranno ricevere l'e-mail con \"Riprendi invio\"."));
        if (stop)
            stopAndClose();
        return;
    }
    // FormClose
    m_context.dm.ISC.selection().clear();
    QWidget::closeEvent(event);
}

void MailComposer::stopAndClose() {
    // With no send running it closes at once; otherwise it only sets the stop and close flags and
    // the window stays open here.
    if (!m_sending) {
        close();
        return;
    }
    m_stopRequested = true;
    m_closeWhenIdle = true;
}

// ---------------------------------------------------------------- the lists

QStringList MailComposer::recipientLines() const {
    return RecipientList::lines(m_ui->MemoMailList->toPlainText());
}

void MailComposer::bAggiornaConteggioEmailDaInviareClick() {
    // Updates only the count, not the time estimate that showCounts also sets.
    m_ui->LabelSel->setText(QString::number(recipientLines().size()));
}

void MailComposer::bClearMemoMailListClick() {
    m_ui->MemoMailList->clear();
}

void MailComposer::bClearMemoInviateClick() {
    m_ui->MemoInviate->clear();
}

void MailComposer::bClearMemoNonInviateClick() {
    m_ui->MemoNonInviate->clear();
}

void MailComposer::bClearMemoResocontoClick() {
    m_ui->MemoResoconto->clear();
}

// ---------------------------------------------------------------- the message

// The editor's lines, each ended by CR LF: the text sent and archived.
QString MailComposer::messageText() const {
    const QString text = m_ui->Msg->toPlainText();
    if (text.isEmpty())
        return {};
    // Example: "a\nb" becomes "a\r\nb\r\n"; an empty editor gives an empty string, not a lone CR
    // LF.
    return text.split(u'\n').join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void MailComposer::setMessageText(const QString& text) {
    QString lines = text;
    // Undoes messageText: "a\r\nb\r\n" becomes "a\nb", so reloading adds no blank last line.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (lines.endsWith(u'\n'))
        lines.chop(1);
    m_ui->Msg->setPlainText(lines);
}

void MailComposer::bNewMsgClick() {
    // With an empty recipient list the button does nothing at all.
    if (recipientLines().isEmpty())
        return;
    showCounts();
    // Refreshes the sender from the current account.
    m_ui->LabelMailUserName->setText(m_account().user);
    m_ui->eOggetto->clear();
    resetLabels();
    m_ui->Msg->clear();
    m_ui->MemoInviate->clear();
    m_ui->MemoNonInviate->clear();
}

void MailComposer::bRicaricaUltimaMailClick() {
    Dataset& archive = m_context.dm.MSG;
    // The last message is the one with the highest number, whatever the database's order.
    MailArchive(m_context.dm).openByNumber();
    archive.last();
    // last() runs before the emptiness check; an empty archive leaves the subject and text
    // unchanged.
    if (archive.isEmpty())
        return;
    // A NULL column leaves the current subject or text in place.
    if (!archive.isNull(QStringLiteral("OGG")))
        m_ui->eOggetto->setText(archive.text(QStringLiteral("OGG")));
    if (!archive.isNull(QStringLiteral("MSG")))
        setMessageText(archive.text(QStringLiteral("MSG")));
}

void MailComposer::bAllegaClick() {
    const std::optional<QString> path =
        m_context.prompter.openFile(QStringLiteral("Seleziona allegato"), QString(), QString());
    if (path)
        m_ui->LabelAllegato->setText(*path);
}

void MailComposer::bEliminaAllegatoClick() {
    m_ui->LabelAllegato->clear();
}

void MailComposer::bBoldClick() {
    QTextCursor cursor = m_ui->Msg->textCursor();
    // selectedText marks line breaks with U+2029, turned back into '\n' before the tags wrap the
    // text.
    const QString selected = cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
    // A selection with '<' or '>' is refused, so an existing tag is never wrapped inside <B>.
    if (selected.isEmpty() || selected.contains(u'<') || selected.contains(u'>')) {
        m_context.prompter.information(
            QStringLiteral("Zelva: grassetto"),
            QStringLiteral("Seleziona il testo da mettere in grassetto e/o non selezionare testo "
                           "comprendente tag HTML."));
        return;
    }
    // insertText replaces the selection with the wrapped text.
    cursor.insertText(QStringLiteral("<B>") + selected + QStringLiteral("</B>"));
}

void MailComposer::cbFontSizeChange() {
    QFont font = m_ui->Msg->font();
    font.setPointSize(m_ui->cbFontSize->currentText().toInt());
    m_ui->Msg->setFont(font);
}

void MailComposer::bAggiungiFirmaClick() {
    const QStringList signature = m_account().signature;
    // An account with no signature lines gets a warning and the text is left alone.
    if (signature.isEmpty()) {
        m_context.prompter.warning(
            QStringLiteral("Zelva: verifica campo firma"),
            QStringLiteral("Il campo per il messaggio in firma risulta vuoto."));
        return;
    }
    // Each appendPlainText adds its own line: first the "<br><br>" spacer, then every signature
    // line.
    m_ui->Msg->appendPlainText(QStringLiteral("<br><br>"));
    for (const QString& line : signature)
        m_ui->Msg->appendPlainText(line);
    // Refreshes the character count after the append.
    MsgMouseUp();
}

// Enter has already broken the line: "<br>" goes at the start of the new line and the caret
// to the end of the text.
void MailComposer::MsgKeyUp(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QTextCursor cursor = m_ui->Msg->textCursor();
        cursor.insertText(QStringLiteral("<br>"));
        // The caret goes to the very end even when Enter was pressed in the middle of the text.
        cursor.movePosition(QTextCursor::End);
        m_ui->Msg->setTextCursor(cursor);
    }
    MsgMouseUp();
}

void MailComposer::MsgMouseUp() {
    // The count is of plain characters, tags and line breaks included.
    m_ui->LabelCharsCount->setText(QString::number(m_ui->Msg->toPlainText().size()));
}

bool MailComposer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_ui->Msg && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        runOwned([this, key] { MsgKeyUp(key); });
    } else if (watched == m_ui->Msg->viewport() && event->type() == QEvent::MouseButtonRelease) {
        runOwned([this] { MsgMouseUp(); });
    }
    // Returning the base result lets the editor handle every event; the handlers only observe.
    return QWidget::eventFilter(watched, event);
}

void MailComposer::bHTMLClick() {
    // The preview gets the CR LF text exactly as messageText builds it for sending.
    LoadStream(m_ui->WebBrowser, messageText());
}

// ---------------------------------------------------------------- reports

void MailComposer::CreaTimeStamp() {
    m_ui->LabTimeStamp->setText(SendReport::stamp(Clock::now()));
}

bool MailComposer::bCreaResocontoClick() {
    // Empty lines are skipped, so blank lines in the lists are not counted.
    const QStringList sent = m_ui->MemoInviate->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    const QStringList failed = m_ui->MemoNonInviate->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    // A send that reached nobody is reported too: the report names who was refused.
    if (sent.isEmpty() && failed.isEmpty()) {
        m_context.prompter.warning(QStringLiteral("Zelva: verifica e-mail inviate"),
                                   QStringLiteral("Non ci sono e-mail inviate."));
        return false;
    }
    // The stamp must be set first: its label text is passed to write below.
    CreaTimeStamp();
    const QStringList lines = SendReport::lines(Clock::now(), m_ui->eOggetto->text(), sent, failed,
                                                SendReport::memberNames(m_context.dm.ISC));
    const QString path =
        SendReport::write(SendReport::folder(m_context.settings.dataFolder().path()),
                          m_ui->LabTimeStamp->text(), int(sent.size()), lines);
    // The report is shown as read back from its file, with CR LF turned to LF and the final line
    // break dropped.
    QString text = readTextFile(path).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(u'\n'))
        text.chop(1);
    m_ui->MemoResoconto->setPlainText(text);
    // true tells a caller that a report was written; false means both lists were empty.
    return true;
}

void MailComposer::bStampaMailInviateClick() {
    const QString folder = SendReport::folder(m_context.settings.dataFolder().path());
    // The folder is checked first; a missing one gets an error and no dialog.
    if (!QFileInfo(folder).isDir()) {
        m_context.prompter.error(QStringLiteral("Zelva: esplora cartella"),
                                 QStringLiteral("La cartella \"%1\" non è stata trovata.")
                                     .arg(QDir::toNativeSeparators(folder)));
        return;
    }
    const std::optional<QString> file = m_context.prompter.openFile(
        QStringLiteral("Contenuto della cartella Zelvano_Mail-Inviate"), folder, QString());
    // A cancelled dialog opens nothing.
    if (file)
        m_context.desktop.openFile(*file);
}

void MailComposer::TimerMailTimer() {
    // The label itself holds the counter: its number is read, increased by one and written back.
    m_ui->LabelTempoTrascorso->setText(
        QString::number(m_ui->LabelTempoTrascorso->text().toInt() + 1));
    QCoreApplication::processEvents();
    m_ui->LabelTempoTrascorso->repaint();
}

// ---------------------------------------------------------------- interrupted sends

// A one-by-one send left with recipients not yet tried (the program was closed or ended
// during it) is offered for resuming, the newest first; it can also be dropped.
void MailComposer::offerInterruptedSend() {
    const QStringList interrupted =
        SendJournal::interrupted(SendReport::folder(m_context.settings.dataFolder().path()));
    // With no interrupted journal there is no prompt.
    if (interrupted.isEmpty())
        return;
    // Only the first path, the newest, is offered; older ones wait for a later opening.
    const SendJournal journal = SendJournal::read(interrupted.first());
    const QString caption = QStringLiteral("Zelva: invio interrotto");
    if (m_context.prompter.question(
            caption, QStringLiteral("L'invio dell'e-mail \"%1\" (n. %2 dell'archivio) si è "
                                    "interrotto: %3 iscritti non l'hanno ancora ricevuta. "
                                    "Preparare la ripresa dell'invio?")
                         .arg(journal.subject())
                         .arg(journal.archiveId())
                         .arg(journal.untried().size()))) {
        // A yes loads it for resuming, and the discard question is not asked.
        loadJournal(interrupted.first());
        return;
    }
    // Declining both questions leaves the journal for the next time the window opens; discarding
    // claims it first.
    if (m_context.prompter.question(
            caption, QStringLiteral("Abbandonare definitivamente l'invio interrotto? Gli iscritti "
                                    "non ancora raggiunti non riceveranno l'e-mail.")))
        SendJournal::claim(interrupted.first()).discard();
}

// The journal stays locked while this window holds it: no other copy of the program can
// resume the same send meanwhile.
void MailComposer::loadJournal(const QString& path) {
    // Claimed before the archive read, so the lock is held even when the message is no longer in
    // the archive and message throws.
    m_journal = SendJournal::claim(path);
    const MailContent content = MailArchive(m_context.dm).message(m_journal->archiveId());
    m_ui->eOggetto->setText(content.subject);
    setMessageText(content.html);
    // LabelID shows the archive number of the message being resumed.
    m_ui->LabelID->setText(QString::number(m_journal->archiveId()));
    showJournalLists();
    updateResumeButton();
}

void MailComposer::updateResumeButton() {
    // No journal counts as nothing left.
    const int left = m_journal ? int(m_journal->untried().size()) : 0;
    m_ui->bRiprendiInvio->setEnabled(left > 0 && !m_sending);
    // The label changes only while the button is enabled; otherwise LabelInvio keeps its text.
    if (left > 0 && !m_sending)
        m_ui->LabelInvio->setText(QStringLiteral("Invio interrotto: %1 iscritti da raggiungere "
                                                 "con \"Riprendi invio\".")
                                      .arg(left));
}
