// The composer's two sends, their resumption, the archive registration and the end of a
// send.
#include "BulkSend.h"
#include "MailArchive.h"
#include "MailInstallation.h"
#include "RecipientList.h"
#include "SendReport.h"
#include "TfMail.h"
#include "appbase/AppContext.h"
#include "appbase/Settings.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "common/Windows1252.h"
#include "data/DataModule.h"
#include "ui_TfMail.h"
#include "widgets/Guard.h"
#include "widgets/WaitCursor.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

const QString kRequiredCaption = QStringLiteral("Zelva: verifica campi obbligatori");
const QString kSendCaption = QStringLiteral("Zelva: verifica invio e-mail");
// Subjects longer than the archive's column cannot be registered.
constexpr int kSubjectLimit = 100;
// Refused recipients named one by one in the quick send's error box; the others counted.
constexpr int kRefusalsShown = 10;

// The archive keeps texts in Windows-1252: the first character it cannot hold, if any.
std::optional<QString> firstUnarchivable(const QString& text) {
    // When the whole text survives a Windows-1252 round trip, nothing needs reporting. Otherwise
    // each character is tried alone, to name the first one that changes on the way.
    if (decodeWindows1252(encodeWindows1252(text)) == text)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate is taken together with the unit after it, so a character outside the
        // BMP is reported whole rather than as half a pair. A high surrogate at the very end is
        // taken alone.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, length);
        if (decodeWindows1252(encodeWindows1252(c)) != c)
            return c;
        // Skips the low surrogate already checked with its pair.
        i += length - 1;
    }
    return std::nullopt;
}

// Only U+2019, the typographic apostrophe, becomes an ASCII apostrophe; all other characters stay
// as they are.
QString straightQuotes(QString text) {
    return text.replace(QChar(0x2019), u'\'');
}

// With 13 refusals, the first 10 are listed as "address: reply", then "... e altri 3." follows,
// and the heading counts all 13.
QString refusalList(const QList<SmtpTranscript::Refusal>& refused) {
    QStringList lines;
    for (qsizetype i = 0; i < refused.size() && i < kRefusalsShown; ++i)
        lines << refused[i].address + QStringLiteral(": ") + refused[i].reply;
    if (refused.size() > kRefusalsShown)
        lines << QStringLiteral("... e altri %1.").arg(refused.size() - kRefusalsShown);
    return QStringLiteral("Il server ha rifiutato %1 destinatari:\n").arg(refused.size()) +
           lines.join(u'\n');
}

} // namespace

// ---------------------------------------------------------------- the common start

bool TfMail::checkCredentials() {
    // Both the user and the password must be non-empty; otherwise a warning is shown and the
    // caller stops before anything is sent.
    const MailAccount account = m_account();
    if (!account.user.isEmpty() && !account.password.isEmpty())
        return true;
    m_context.prompter.warning(
        QStringLiteral("Zelva: verifica account"),
        QStringLiteral("Impossibile procedere all'invio: mancano le credenziali dell'account."));
    return false;
}

bool TfMail::commonStart() {
    // The elapsed time is reset before any check, so it reads 0 even when the send does not start.
    m_ui->LabelTempoTrascorso->setText(QStringLiteral("0"));
    if (!checkCredentials())
        return false;
    const QString subject = m_ui->eOggetto->text();
    QString problem;
    // The checks run in this order and only the first problem is reported. The subject's length is
    // counted in UTF-16 units. The Windows-1252 check covers the subject, the message and the
    // recipient memo together.
    if (subject.isEmpty())
        problem = QStringLiteral("manca l'oggetto del messaggio.");
    else if (m_ui->Msg->toPlainText().isEmpty())
        problem = QStringLiteral("manca il messaggio.");
    else if (recipientLines().isEmpty())
        problem = QStringLiteral("la lista delle e-mail da inviare è vuota.");
    else if (subject.size() > kSubjectLimit)
        problem = QStringLiteral("l'oggetto supera i %1 caratteri che l'archivio può registrare.")
                      .arg(kSubjectLimit);
    else if (const auto c =
                 firstUnarchivable(subject + messageText() + m_ui->MemoMailList->toPlainText()))
        problem = QStringLiteral("il carattere \"%1\" non può essere registrato nell'archivio "
                                 "delle e-mail.")
                      .arg(*c);
    if (!problem.isEmpty()) {
        m_context.prompter.warning(kRequiredCaption,
                                   QStringLiteral("Impossibile procedere all'invio: ") + problem);
        return false;
    }
    // LabelSel's text is used as shown: exactly "1" picks the singular question, and any other
    // text, "0" included, the plural one. A "no" answer aborts just like a failed check.
    const QString count = m_ui->LabelSel->text();
    return m_context.prompter.question(
        QStringLiteral("Zelva: richiesta di conferma"),
        count == QLatin1String("1")
            ? QStringLiteral("Inviare l'e-mail all'iscritto selezionato?")
            : QStringLiteral("Inviare l'e-mail ai %1 iscritti selezionati?").arg(count));
}

// ---------------------------------------------------------------- the three sends

void TfMail::bInviaClick() {
    if (!commonStart())
        return;
    runSend([this] {
        const MailContent content = currentContent();
        const QStringList addresses = RecipientList::addresses(recipientLines());
        const MailAccount account = m_account();
        // A 0..0 range shows a busy bar while BulkSend::quick blocks; the pumpEvents callback
        // keeps the window responsive meanwhile.
        m_ui->ProgressInvio->setRange(0, 0);
        const SmtpDelivery delivery = BulkSend::quick(server(account), sender(account), content,
                                                      addresses, [this] { pumpEvents(); });
        m_ui->ProgressInvio->setRange(0, 1);
        m_ui->ProgressInvio->setValue(1);
        // Walking addresses instead of delivery.accepted keeps the recipient list's order in
        // MemoInviate; the set only makes each lookup cheap.
        const QSet<QString> accepted(delivery.accepted.cbegin(), delivery.accepted.cend());
        for (const QString& address : addresses) {
            if (accepted.contains(address))
                m_ui->MemoInviate->appendPlainText(address);
        }
        for (const SmtpTranscript::Refusal& refusal : delivery.refused)
            m_ui->MemoNonInviate->appendPlainText(refusal.address);
        // One error box sums up every refusal at once, unlike the one-by-one send, which opens one
        // box per failure.
        if (!delivery.refused.isEmpty())
            announceRefused(refusalList(delivery.refused));
        // A message that reached nobody is not a sent message.
        if (!delivery.accepted.isEmpty())
            registerInArchive(content);
    });
}

void TfMail::bInviaLentoClick() {
    if (!commonStart())
        return;
    // The quotes are straightened in the fields themselves before the send, so currentContent and
    // the archive both see the changed text.
    m_ui->eOggetto->setText(straightQuotes(m_ui->eOggetto->text()));
    m_ui->Msg->setPlainText(straightQuotes(m_ui->Msg->toPlainText()));
    runSend([this] {
        const MailContent content = currentContent();
        // Here the archive entry comes first, before any message goes out; its id names the
        // journal and is what a later resume reloads the content from.
        const int id = registerInArchive(content);
        // The journal's name is the timestamp label followed by "_ID=" and the id, for example
        // "<timestamp>_ID=42". The label is read after enterSending has run.
        m_journal = SendJournal::start(
            SendReport::folder(m_context.settings.dataFolder().path()),
            m_ui->LabTimeStamp->text() + QStringLiteral("_ID=") + QString::number(id), id,
            content.subject, RecipientList::addresses(recipientLines()));
        sendJournal(content);
    });
}

void TfMail::bRiprendiInvioClick() {
    // Without a journal, or with nobody left untried, the button does nothing. Only the
    // credentials are checked, since the content comes from the archive and not from the fields.
    if (!m_journal || m_journal->untried().isEmpty())
        return;
    if (!checkCredentials())
        return;
    if (!m_context.prompter.question(
            QStringLiteral("Zelva: richiesta di conferma"),
            QStringLiteral("Riprendere l'invio dell'e-mail \"%1\" ai %2 iscritti non ancora "
                           "raggiunti?")
                .arg(m_journal->subject())
                .arg(m_journal->untried().size())))
        return;
    runSend([this] {
        // The content is reloaded from the archive by the journal's id and then shown in the
        // fields, so the window shows what is actually sent.
        const MailContent content = MailArchive(m_context.dm).message(m_journal->archiveId());
        m_ui->eOggetto->setText(content.subject);
        setMessageText(content.html);
        m_ui->LabelID->setText(QString::number(m_journal->archiveId()));
        // enterSending has just cleared both memos; the journal's past outcomes are shown again
        // before the remaining recipients are tried.
        showJournalLists();
        sendJournal(content);
    });
}

// Sends to the journal's untried recipients; the lists end up as the journal says.
void TfMail::sendJournal(const MailContent& content) {
    // Every failed recipient opens its own error box through announceRefused, and sending waits
    // until the box is closed.
    SendHooks hooks;
    hooks.beforeMessage = [this](int place, int total) { showProgress(place, total); };
    hooks.sent = [this](const QString& address) { m_ui->MemoInviate->appendPlainText(address); };
    hooks.failed = [this](const QString& address, const QString& reason) {
        m_ui->MemoNonInviate->appendPlainText(address);
        announceRefused(address + QStringLiteral(": ") + reason);
    };
    // m_stopRequested is reset to false by enterSending, so only a request made during this send
    // can stop it.
    hooks.stopRequested = [this] { return m_stopRequested; };
    hooks.whileWaiting = [this] { pumpEvents(); };
    const MailAccount account = m_account();
    try {
        BulkSend::oneByOne(server(account), sender(account), content, *m_journal, hooks);
    } catch (...) {
        showJournalLists();
        throw;
    }
    showJournalLists();
    // The journal is dropped only when nobody is left untried; otherwise it stays for
    // bRiprendiInvioClick.
    m_journal->closeIfDone();
    if (m_journal->untried().isEmpty())
        m_journal.reset();
}

void TfMail::showJournalLists() {
    m_ui->MemoInviate->setPlainText(m_journal->addresses(SendJournal::Outcome::Sent).join(u'\n'));
    m_ui->MemoNonInviate->setPlainText(
        m_journal->addresses(SendJournal::Outcome::Failed).join(u'\n'));
}

// ---------------------------------------------------------------- sending state

void TfMail::runSend(const std::function<void()>& work) {
    enterSending();
    // endSending runs even when work throws. The exception is held until the window has left the
    // sending state and is then rethrown.
    std::exception_ptr failure;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    endSending();
    if (m_closeWhenIdle)
        QTimer::singleShot(0, this, &QWidget::close);
    if (failure)
        std::rethrow_exception(failure);
}

void TfMail::enterSending() {
    // The cursor is owned here; announceRefused drops it and creates it again around each error
    // box.
    m_waitCursor = std::make_unique<WaitCursor>();
    m_sending = true;
    m_stopRequested = false;
    // Every send, a resume included, starts with empty memos and a reset progress bar.
    m_ui->MemoInviate->clear();
    m_ui->MemoNonInviate->clear();
    m_ui->MemoResoconto->clear();
    m_ui->ProgressInvio->reset();
    CreaTimeStamp();
    m_timerMail.start();
    setSendingControlsEnabled(false);
}

void TfMail::endSending() {
    m_sending = false;
    setSendingControlsEnabled(true);
    m_ui->LabelResoconto->setText(
        QString::number(m_ui->MemoInviate->toPlainText().split(u'\n', Qt::SkipEmptyParts).size()));
    m_timerMail.stop();
    bool reported = false;
    // Guard keeps a failure while writing the report from stopping the rest of endSending.
    // LabelInvio is changed only when the report says it was written.
    Guard::run([this, &reported] { reported = bCreaResocontoClick(); });
    m_waitCursor.reset();
    if (reported)
        m_ui->LabelInvio->setText(QStringLiteral("Invio terminato, vedi dettagli nel resoconto."));
    updateResumeButton();
}

void TfMail::setSendingControlsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_ui->bBold, m_ui->cbFontSize, m_ui->bNewMsg, m_ui->bAllega, m_ui->bAggiungiFirma,
             m_ui->bInvia, m_ui->bInviaLento, m_ui->bEliminaAllegato, m_ui->bStampaMailInviate,
             m_ui->bClearMemoResoconto, m_ui->bHTML, m_ui->bRiprendiInvio})
        control->setEnabled(enabled);
}

// Events are pumped first, so a stop request can be seen before the next message goes out.
void TfMail::showProgress(int place, int total) {
    pumpEvents();
    m_ui->LabelInvio->setText(QStringLiteral("Invio in corso %1|%2").arg(place).arg(total));
    m_ui->LabelInvio->repaint();
    m_ui->ProgressInvio->setRange(0, total);
    // The value counts the messages finished so far: place 3 of 10 shows 2 of 10.
    m_ui->ProgressInvio->setValue(place - 1);
}

void TfMail::pumpEvents() {
    QCoreApplication::processEvents();
}

// The error box of a refused message; the send goes on once it is closed.
void TfMail::announceRefused(const QString& detail) {
    // The wait cursor is removed so the error box has a normal cursor. It comes back only if a
    // send is still running, so a call outside a send leaves none behind.
    m_waitCursor.reset();
    m_context.prompter.error(kSendCaption, QStringLiteral("Errore d invio: \n") + detail);
    if (m_sending)
        m_waitCursor = std::make_unique<WaitCursor>();
}

// ---------------------------------------------------------------- what is sent

MailContent TfMail::currentContent() const {
    // With no attachment path, the content is just the subject and the HTML.
    MailContent content;
    content.subject = m_ui->eOggetto->text();
    content.html = messageText();
    const QString path = m_ui->LabelAllegato->text();
    if (path.isEmpty())
        return content;
    QFile file(path);
    // A missing or unreadable attachment throws FileError, which runSend rethrows after ending the
    // send; the whole file is read into memory.
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Impossibile leggere l'allegato \"%1\": il file non esiste "
                                       "più o non è leggibile.")
                            .arg(path));
    content.attachment = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Impossibile leggere l'allegato \"%1\".").arg(path));
    content.attachmentName = QFileInfo(path).fileName();
    return content;
}

SmtpServer TfMail::server(const MailAccount& account) const {
    // MailInstallation is built anew on each call, from the settings, to find the CA file for the
    // SMTP connection.
    const MailInstallation installation(m_context.settings.ini(), m_context.settings.dataFolder().path());
    return {account.host, account.port, account.user, account.password, installation.smtpCaFile()};
}

MailSender TfMail::sender(const MailAccount& account) const {
    return {account.fromAddress, account.fromName};
}

int TfMail::registerInArchive(const MailContent& content) {
    pumpEvents();
    m_ui->LabelInvio->setText(QStringLiteral("Registrazione e-mail..."));
    m_ui->LabelInvio->repaint();
    QDateTime when = Clock::now();
    // The milliseconds are dropped, so the archive gets whole seconds: 10:15:30.742 becomes
    // 10:15:30.
    when.setTime(QTime(when.time().hour(), when.time().minute(), when.time().second()));
    const int id =
        MailArchive(m_context.dm)
            .registerMessage(content, recipientLines().join(QStringLiteral("\r\n")), when);
    m_ui->LabelID->setText(QString::number(id));
    return id;
}
