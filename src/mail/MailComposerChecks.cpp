// What the composer checks before a send: the account, the subject, the message, the
// recipient lines and the attachment, then the operator's confirmation. Nothing is sent or
// registered before all of it holds.
#include "MailComposer.h"
#include "RecipientList.h"
#include "appbase/AppContext.h"
#include "common/Prompter.h"
#include "common/Windows1252.h"
#include "ui_MailComposer.h"

#include <QFileInfo>

namespace {

const QString kRequiredCaption = QStringLiteral("Zelva: verifica campi obbligatori");
const QString kConfirmCaption = QStringLiteral("Zelva: richiesta di conferma");
// Subjects and attachment names longer than the archive's columns cannot be registered.
constexpr int kSubjectLimit = 100;
constexpr int kAttachmentNameLimit = 150;
// Invalid recipient lines named one by one in the warning; the others counted.
constexpr int kInvalidLinesShown = 10;

// The archive keeps texts in Windows-1252: the first character it cannot hold, if any.
std::optional<QString> firstUnarchivable(const QString& text) {
    if (decodeWindows1252(encodeWindows1252(text)) == text)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, length);
        if (decodeWindows1252(encodeWindows1252(c)) != c)
            return c;
        i += length - 1;
    }
    return std::nullopt;
}

QString invalidLinesText(const QStringList& invalid) {
    QStringList shown = invalid.mid(0, kInvalidLinesShown);
    if (invalid.size() > kInvalidLinesShown)
        shown << QStringLiteral("... e altre %1.").arg(invalid.size() - kInvalidLinesShown);
    return QStringLiteral("queste righe della lista non sono indirizzi e-mail validi "
                          "(correggile o eliminale):\n") +
           shown.join(u'\n');
}

} // namespace

bool MailComposer::checkCredentials() {
    const MailAccount account = m_account();
    if (!account.user.isEmpty() && !account.password.isEmpty())
        return true;
    m_context.prompter.warning(
        QStringLiteral("Zelva: verifica account"),
        QStringLiteral("Impossibile procedere all'invio: mancano le credenziali dell'account."));
    return false;
}

// Everything is checked before anything is sent or registered.
bool MailComposer::commonStart() {
    m_ui->LabelTempoTrascorso->setText(QStringLiteral("0"));
    if (!checkCredentials())
        return false;
    QString problem = missingOrUnusable();
    if (problem.isEmpty())
        problem = attachmentProblem();
    if (!problem.isEmpty()) {
        m_context.prompter.warning(kRequiredCaption,
                                   QStringLiteral("Impossibile procedere all'invio: ") + problem);
        return false;
    }
    return confirmSend();
}

// What the subject, the message and the recipient list lack, or hold that cannot be sent
// or archived; empty when nothing.
QString MailComposer::missingOrUnusable() const {
    const QString subject = m_ui->eOggetto->text();
    if (subject.isEmpty())
        return QStringLiteral("manca l'oggetto del messaggio.");
    if (m_ui->Msg->toPlainText().isEmpty())
        return QStringLiteral("manca il messaggio.");
    if (recipientLines().isEmpty())
        return QStringLiteral("la lista delle e-mail da inviare è vuota.");
    if (subject.size() > kSubjectLimit)
        return QStringLiteral("l'oggetto supera i %1 caratteri che l'archivio può registrare.")
            .arg(kSubjectLimit);
    if (const auto c =
            firstUnarchivable(subject + messageText() + m_ui->MemoMailList->toPlainText()))
        return QStringLiteral("il carattere \"%1\" non può essere registrato nell'archivio delle "
                              "e-mail.")
            .arg(*c);
    if (const QStringList invalid = RecipientList::invalidLines(recipientLines());
        !invalid.isEmpty())
        return invalidLinesText(invalid);
    return {};
}

// An attachment the archive cannot register, or that cannot be read; empty when none.
QString MailComposer::attachmentProblem() const {
    const QString path = m_ui->LabelAllegato->text();
    if (path.isEmpty())
        return {};
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable())
        return QStringLiteral("l'allegato \"%1\" non esiste più o non è leggibile.").arg(path);
    const QString name = file.fileName();
    if (name.size() > kAttachmentNameLimit)
        return QStringLiteral("il nome dell'allegato supera i %1 caratteri che l'archivio può "
                              "registrare.")
            .arg(kAttachmentNameLimit);
    if (const auto c = firstUnarchivable(name))
        return QStringLiteral("il nome dell'allegato contiene il carattere \"%1\", che l'archivio "
                              "delle e-mail non può registrare.")
            .arg(*c);
    return {};
}

// The question before a send; a message that may already have arrived by a send whose
// outcome is unknown is not sent again without saying so.
bool MailComposer::confirmSend() {
    if (!m_uncertainSend.isEmpty() && m_uncertainSend == fingerprint())
        return m_context.prompter.question(
            kConfirmCaption,
            QStringLiteral("Questa e-mail potrebbe essere già arrivata ai destinatari: l'ultimo "
                           "invio si è interrotto dopo la consegna del testo al server, senza "
                           "la sua risposta. Inviarla di nuovo a tutta la lista?"));
    const QString count = m_ui->LabelSel->text();
    return m_context.prompter.question(
        kConfirmCaption,
        count == QLatin1String("1")
            ? QStringLiteral("Inviare l'e-mail all'iscritto selezionato?")
            : QStringLiteral("Inviare l'e-mail ai %1 iscritti selezionati?").arg(count));
}

QString MailComposer::fingerprint() const {
    return m_ui->eOggetto->text() + u'\x1f' + messageText() + u'\x1f' +
           recipientLines().join(u'\n');
}
