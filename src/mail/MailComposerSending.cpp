// The composer's two sends, their resumption, the archive registration and the end of a
// send.
#include "BulkSend.h"
#include "MailArchive.h"
#include "MailComposer.h"
#include "MailInstallation.h"
#include "RecipientList.h"
#include "SendReport.h"
#include "SendSummary.h"
#include "appbase/AppContext.h"
#include "appbase/Settings.h"
#include "common/Clock.h"
#include "common/Prompter.h"
#include "data/DataModule.h"
#include "ui_MailComposer.h"
#include "widgets/Guard.h"
#include "widgets/WaitCursor.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

namespace {

// kConfirmCaption heads the question before a resume, and kSendCaption heads the single box that
// announceEnd raises after a send.
const QString kConfirmCaption = QStringLiteral("Zelva: richiesta di conferma");
const QString kSendCaption = QStringLiteral("Zelva: verifica invio e-mail");

// A send stopped before anything went out, for a reason the operator is told at its end.
class SendStopped : public AppError {
public:
    using AppError::AppError;
};

// Turns each U+2019 right single quotation mark into an ASCII apostrophe, so "l’invio" becomes
// "l'invio"; only the one-by-one send applies it.
QString straightQuotes(QString text) {
    return text.replace(QChar(0x2019), u'\'');
}

// Divides by 1,048,576 and formats with one decimal in the current locale, so 5,242,880 bytes
// gives "5,0 MB" under an Italian locale.
QString megabytes(qint64 bytes) {
    return QLocale().toString(double(bytes) / (1024 * 1024), 'f', 1) + QStringLiteral(" MB");
}

// Refuses a message larger than the server takes (0: the server states no limit).
void checkMessageSize(qint64 size, const std::optional<qint64>& limit) {
    // With a limit of 25 MB, a 30 MB message throws SendStopped; runSend turns that into the stop
    // reason shown in the end box.
    if (!limit || *limit == 0 || size <= *limit)
        return;
    throw SendStopped(QStringLiteral("Invio non eseguito: il messaggio, con l'allegato, misura %1 "
                                     "e supera i %2 che il server accetta. Nessuna e-mail è "
                                     "stata inviata.")
                          .arg(megabytes(size), megabytes(*limit)));
}

} // namespace

// ---------------------------------------------------------------- the three sends

void MailComposer::bInviaClick() {
    // commonStart runs every check and the confirmation, and nothing connects before both pass.
    if (!commonStart())
        return;
    runSend([this] {
        const MailAccount account = m_account();
        const std::unique_ptr<SmtpSender> smtp = connectedSender(account);
        const MailContent content = currentContent(*smtp);
        const MimeMessage message = composedMessage(account, content, *smtp);
        const QStringList addresses = RecipientList::addresses(recipientLines());
        // A 0..0 range makes the bar a busy indicator, because the single transaction gives no
        // per-recipient progress.
        m_ui->ProgressInvio->setRange(0, 0);
        const SmtpOutcome outcome = BulkSend::quick(*smtp, sender(account), message, addresses);
        m_ui->ProgressInvio->setRange(0, 1);
        m_ui->ProgressInvio->setValue(1);
        // Unlike the one-by-one send, the archive registration waits for the outcome and depends
        // on it.
        showQuickOutcome(outcome, addresses, content);
    });
}

// The lists after a quick send; the message is archived when it may have reached someone.
void MailComposer::showQuickOutcome(const SmtpOutcome& outcome, const QStringList& addresses,
                                    const MailContent& content) {
    using Kind = SmtpOutcome::Kind;
    // Nothing was delivered, so nothing is listed or archived and only the reason reaches the end
    // box.
    if (outcome.kind == Kind::MessageRefused || outcome.kind == Kind::Temporary) {
        m_stopReason = QStringLiteral("Invio non eseguito: %1. Nessuna e-mail è stata inviata.")
                           .arg(outcome.description());
        return;
    }
    // Every address is listed as failed with the unknown marker, and the fingerprint is kept so
    // confirmSend warns before this same subject, text and list are sent again; the message is
    // archived because it may have arrived.
    if (outcome.kind == Kind::OutcomeUnknown) {
        for (const QString& address : addresses)
            m_ui->MemoNonInviate->appendPlainText(SendReport::failedLine(address, true));
        m_unknownOutcomes = int(addresses.size());
        m_uncertainSend = fingerprint();
        registerInArchive(content);
        return;
    }
    // The set is used only for lookup, and the loop keeps the order of the recipient list.
    const QSet<QString> delivered(outcome.delivered.cbegin(), outcome.delivered.cend());
    for (const QString& address : addresses) {
        if (delivered.contains(address))
            m_ui->MemoInviate->appendPlainText(address);
    }
    // Both refused and deferred recipients are reported as failures at the end.
    m_refusals = outcome.refused + outcome.deferred;
    for (const SmtpOutcome::Refusal& refusal : m_refusals)
        m_ui->MemoNonInviate->appendPlainText(refusal.address);
    // A message that reached nobody is not a sent message.
    if (!delivered.isEmpty())
        registerInArchive(content);
}

void MailComposer::bInviaLentoClick() {
    if (!commonStart())
        return;
    // The quotes are straightened after the confirmation but before anything is registered, so the
    // archive and the journal hold the straightened text.
    m_ui->eOggetto->setText(straightQuotes(m_ui->eOggetto->text()));
    m_ui->Msg->setPlainText(straightQuotes(m_ui->Msg->toPlainText()));
    runSend([this] {
        const MailAccount account = m_account();
        const std::unique_ptr<SmtpSender> smtp = connectedSender(account);
        const MailContent content = currentContent(*smtp);
        const MimeMessage message = composedMessage(account, content, *smtp);
        // The message is registered before any message goes out, and its id names the journal:
        // stamp "S" and id 42 give "S_ID=42", where the stamp is the one that enterSending's
        // CreaTimeStamp just set.
        const int id = registerInArchive(content);
        m_journal = SendJournal::start(
            SendReport::folder(m_context.settings.dataFolder().path()),
            m_ui->LabTimeStamp->text() + QStringLiteral("_ID=") + QString::number(id), id,
            content.subject, RecipientList::addresses(recipientLines()));
        sendJournal(*smtp, message);
    });
}

// A resume needs a journal with untried recipients, and it rechecks only the credentials, since
// the text comes from the archive rather than from the editor.
void MailComposer::bRiprendiInvioClick() {
    if (!m_journal || m_journal->untried().isEmpty())
        return;
    if (!checkCredentials())
        return;
    if (!m_context.prompter.question(
            kConfirmCaption,
            QStringLiteral("Riprendere l'invio dell'e-mail \"%1\" ai %2 iscritti non ancora "
                           "raggiunti?")
                .arg(m_journal->subject())
                .arg(m_journal->untried().size())))
        return;
    runSend([this] {
        // The subject and message are reloaded from the archive record of the journal and shown in
        // the editor, so what is resent matches what was registered.
        const MailContent content = MailArchive(m_context.dm).message(m_journal->archiveId());
        m_ui->eOggetto->setText(content.subject);
        setMessageText(content.html);
        m_ui->LabelID->setText(QString::number(m_journal->archiveId()));
        // enterSending emptied the lists, and this call refills them with the outcomes already
        // journaled before the connection is made.
        showJournalLists();
        const MailAccount account = m_account();
        const std::unique_ptr<SmtpSender> smtp = connectedSender(account);
        sendJournal(*smtp, composedMessage(account, content, *smtp));
    });
}

// Sends to the journal's untried recipients; the lists end up as the journal says.
void MailComposer::sendJournal(SmtpSender& smtp, const MimeMessage& message) {
    // The hooks let BulkSend::oneByOne update progress, append each recorded outcome to the lists,
    // and read m_stopRequested, which enterSending clears.
    SendHooks hooks;
    hooks.beforeMessage = [this](int place, int total) { showProgress(place, total); };
    hooks.recorded = [this](const QString& address, SendJournal::Outcome outcome,
                            const QString& reply) {
        if (outcome == SendJournal::Outcome::Sent) {
            m_ui->MemoInviate->appendPlainText(address);
            return;
        }
        // Unknown outcomes are only counted, while refusals keep the server reply for the summary.
        const bool unknown = outcome == SendJournal::Outcome::Unknown;
        m_ui->MemoNonInviate->appendPlainText(SendReport::failedLine(address, unknown));
        if (unknown)
            ++m_unknownOutcomes;
        else
            m_refusals << SmtpOutcome::Refusal{address, reply};
    };
    hooks.stopRequested = [this] { return m_stopRequested; };
    smtp.whileWaiting = [this] { pumpEvents(); };
    std::optional<SmtpOutcome> stop;
    // On any exception the lists are first rebuilt from the journal, so they match what was
    // recorded before the failure moves on to runSend.
    try {
        stop = BulkSend::oneByOne(smtp, sender(m_account()), message, *m_journal, hooks);
    } catch (...) {
        showJournalLists();
        throw;
    }
    // This rebuild replaces the lines that the hooks appended, putting them in the journal's
    // recipient order.
    showJournalLists();
    if (stop)
        m_stopReason = QStringLiteral("Invio interrotto: %1.").arg(stop->description());
    // The fingerprint is kept only when at least one recipient's outcome is unknown.
    if (m_unknownOutcomes > 0)
        m_uncertainSend = fingerprint();
    m_journal->closeIfDone();
    // The journal is dropped once no recipient is untried; otherwise it stays so that "Riprendi
    // invio" can pick it up.
    if (m_journal->untried().isEmpty())
        m_journal.reset();
}

void MailComposer::showJournalLists() {
    QStringList sent, failed;
    // Example: with 10 recipients, 6 sent, 1 failed and 3 untried, the sent list has 6 lines and
    // the failed list 1, and the bar shows 7 of 10; untried recipients appear in neither list.
    for (qsizetype i = 0; i < m_journal->recipients().size(); ++i) {
        const QString& address = m_journal->recipients()[i];
        switch (m_journal->outcome(int(i))) {
        case SendJournal::Outcome::Sent:
            sent << address;
            break;
        case SendJournal::Outcome::Failed:
        case SendJournal::Outcome::Unknown:
            failed << SendReport::failedLine(address, m_journal->outcome(int(i)) ==
                                                          SendJournal::Outcome::Unknown);
            break;
        case SendJournal::Outcome::Untried:
            break;
        }
    }
    m_ui->MemoInviate->setPlainText(sent.join(u'\n'));
    m_ui->MemoNonInviate->setPlainText(failed.join(u'\n'));
    const int total = int(m_journal->recipients().size());
    m_ui->ProgressInvio->setRange(0, total);
    m_ui->ProgressInvio->setValue(total - int(m_journal->untried().size()));
}

// ---------------------------------------------------------------- sending state

// A send stopped by the server or before anything went out is told at its end, with the
// rest; any other failure goes on to the program's handler after the end of the send.
void MailComposer::runSend(const std::function<void()>& work) {
    // SMTP failures and SendStopped become the stop reason told in the end box, while any other
    // exception is held until endSending has restored the controls and cursor, then rethrown.
    enterSending();
    std::exception_ptr failure;
    try {
        work();
    } catch (const SmtpError& e) {
        m_stopReason = e.message();
    } catch (const SendStopped& e) {
        m_stopReason = e.message();
    } catch (...) {
        failure = std::current_exception();
    }
    endSending();
    // The close is queued with a zero delay, so it runs after runSend has returned to the event
    // loop rather than inside the send.
    if (m_closeWhenIdle)
        QTimer::singleShot(0, this, &QWidget::close);
    if (failure)
        std::rethrow_exception(failure);
}

void MailComposer::enterSending() {
    m_waitCursor = std::make_unique<WaitCursor>();
    m_sending = true;
    // All per-send state is reset here, so the end box and the report describe only this send.
    m_stopRequested = false;
    m_stopReason.clear();
    m_refusals.clear();
    m_unknownOutcomes = 0;
    m_ui->MemoInviate->clear();
    m_ui->MemoNonInviate->clear();
    m_ui->MemoResoconto->clear();
    m_ui->ProgressInvio->reset();
    CreaTimeStamp();
    m_timerMail.start();
    setSendingControlsEnabled(false);
}

void MailComposer::endSending() {
    m_sending = false;
    setSendingControlsEnabled(true);
    m_ui->LabelResoconto->setText(
        QString::number(m_ui->MemoInviate->toPlainText().split(u'\n', Qt::SkipEmptyParts).size()));
    m_timerMail.stop();
    bool reported = false;
    Guard::run([this, &reported] { reported = bCreaResocontoClick(); });
    m_waitCursor.reset();
    // A report sets the finished text, a stop reason without a report sets "not executed", and
    // otherwise the label keeps its last text.
    if (reported)
        m_ui->LabelInvio->setText(QStringLiteral("Invio terminato, vedi dettagli nel resoconto."));
    else if (!m_stopReason.isEmpty())
        m_ui->LabelInvio->setText(QStringLiteral("Invio non eseguito."));
    // This runs after the send body, which may have dropped or kept the journal.
    updateResumeButton();
    announceEnd();
}

// One box for the whole send, once it is over: an unattended send never waits on a box
// half-way.
void MailComposer::announceEnd() {
    SendSummary::Facts facts;
    facts.stopReason = m_stopReason;
    facts.refusals = m_refusals;
    facts.unknown = m_unknownOutcomes;
    // A send the operator stopped needs no word on who is left: he was told when he stopped.
    facts.untried = m_journal && !m_stopReason.isEmpty() ? int(m_journal->untried().size()) : 0;
    const QString text = SendSummary::text(facts);
    // A send with nothing to report raises no box.
    if (!text.isEmpty())
        m_context.prompter.error(kSendCaption, text);
}

void MailComposer::setSendingControlsEnabled(bool enabled) {
    // pumpEvents lets clicks through during a send, so every control that could start or change a
    // send, including resume, is disabled until endSending.
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_ui->bBold, m_ui->cbFontSize, m_ui->bNewMsg, m_ui->bAllega, m_ui->bAggiungiFirma,
             m_ui->bInvia, m_ui->bInviaLento, m_ui->bEliminaAllegato, m_ui->bStampaMailInviate,
             m_ui->bClearMemoResoconto, m_ui->bHTML, m_ui->bRiprendiInvio})
        control->setEnabled(enabled);
}

// place counts from 1, so at place 3 of 10 the label reads "Invio in corso 3|10" and the bar shows
// the 2 messages already done; repaint draws the label at once.
void MailComposer::showProgress(int place, int total) {
    pumpEvents();
    m_ui->LabelInvio->setText(QStringLiteral("Invio in corso %1|%2").arg(place).arg(total));
    m_ui->LabelInvio->repaint();
    m_ui->ProgressInvio->setRange(0, total);
    m_ui->ProgressInvio->setValue(place - 1);
}

void MailComposer::pumpEvents() {
    // Pending events are processed inside the send, which keeps the window responsive and lets a
    // stop request be registered while messages are still going out.
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- what is sent

// The account's server, connected and logged in: whether it can be used and how large a
// message it takes are known before anything is read, registered or sent.
std::unique_ptr<SmtpSender> MailComposer::connectedSender(const MailAccount& account) {
    auto smtp = std::make_unique<SmtpSender>(server(account));
    smtp->whileWaiting = [this] { pumpEvents(); };
    m_ui->LabelInvio->setText(QStringLiteral("Connessione al server..."));
    m_ui->LabelInvio->repaint();
    // The connection and login come first, so a server failure throws before anything is read or
    // registered, and announcedSize is known for the size checks.
    smtp->connect();
    return smtp;
}

MailContent MailComposer::currentContent(const SmtpSender& smtp) const {
    MailContent content;
    content.subject = m_ui->eOggetto->text();
    content.html = messageText();
    const QString path = m_ui->LabelAllegato->text();
    if (path.isEmpty())
        return content;
    // A file the server would refuse is not even read.
    checkMessageSize(MimeMessage::base64Size(QFileInfo(path).size()), smtp.announcedSize());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Impossibile leggere l'allegato \"%1\": il file non esiste "
                                       "più o non è leggibile.")
                            .arg(path));
    content.attachment = file.readAll();
    // A read error after readAll throws FileError; runSend does not turn this into a stop reason
    // but rethrows it after the end of the send.
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Impossibile leggere l'allegato \"%1\".").arg(path));
    content.attachmentName = QFileInfo(path).fileName();
    return content;
}

MimeMessage MailComposer::composedMessage(const MailAccount& account, const MailContent& content,
                                          const SmtpSender& smtp) const {
    MimeMessage message(sender(account), content);
    // The second check covers the whole composed message, including headers and text, not just the
    // attachment.
    checkMessageSize(message.size(), smtp.announcedSize());
    return message;
}

SmtpServer MailComposer::server(const MailAccount& account) const {
    const MailInstallation installation(m_context.settings.ini(),
                                        m_context.settings.dataFolder().path());
    // The CA file and implicit TLS come from the installation settings; with the default list,
    // port "465" uses implicit TLS.
    return {account.host,
            account.port,
            account.user,
            account.password,
            installation.smtpCaFile(),
            installation.implicitTls(account.port)};
}

MailSender MailComposer::sender(const MailAccount& account) const {
    return {account.fromAddress, account.fromName};
}

int MailComposer::registerInArchive(const MailContent& content) {
    pumpEvents();
    m_ui->LabelInvio->setText(QStringLiteral("Registrazione e-mail..."));
    m_ui->LabelInvio->repaint();
    QDateTime when = Clock::now();
    // The milliseconds are dropped, so 10:15:42.789 is registered as 10:15:42.
    when.setTime(QTime(when.time().hour(), when.time().minute(), when.time().second()));
    const int id =
        MailArchive(m_context.dm)
            .registerMessage(content, recipientLines().join(QStringLiteral("\r\n")), when);
    m_ui->LabelID->setText(QString::number(id));
    return id;
}
