#pragma once

#include "MailAccount.h"
#include "MimeMessage.h"
#include "SendJournal.h"
#include "SmtpSender.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

struct AppContext;
class WaitCursor;

namespace Ui {
class MailComposer;
}

// The mail composer "INVIA E-MAIL AGLI ISCRITTI SELEZIONATI": one message to the members
// selected in the members table, sent one by one ("Invia", a message of its own to each
// recipient) or at once in blind copy ("Invia rapido"), over one authenticated connection,
// registered in the archive, with a report of who got it. A one-by-one send keeps a journal,
// so that an interrupted send can be resumed for the recipients not yet tried ("Riprendi
// invio"). Created when opened and destroyed when closed; it stays on top of the other
// windows and owns the dialogs it raises.
class MailComposer : public QWidget {
    Q_OBJECT
public:
    // account: the active account as the main window's fields hold it at this moment.
    MailComposer(AppContext& context, std::function<MailAccount()> account,
                 QWidget* parent = nullptr);
    ~MailComposer() override;

    Ui::MailComposer& ui() { return *m_ui; }
    bool isSending() const { return m_sending; }
    // Ends a one-by-one send after the message under way and closes the window then.
    void stopAndClose();

    void FormShow();
    void bNewMsgClick();
    void bRicaricaUltimaMailClick();
    void bAllegaClick();
    void bEliminaAllegatoClick();
    void bBoldClick();
    void cbFontSizeChange();
    void bAggiungiFirmaClick();
    void bInviaLentoClick();
    void bInviaClick();
    void bRiprendiInvioClick();
    void MsgKeyUp(int key);
    void MsgMouseUp();
    void bHTMLClick();
    void bAggiornaConteggioEmailDaInviareClick();
    void bClearMemoMailListClick();
    void bClearMemoInviateClick();
    void bClearMemoNonInviateClick();
    void bClearMemoResocontoClick();
    // The send report; false when there is nothing to report.
    bool bCreaResocontoClick();
    void bStampaMailInviateClick();
    void TimerMailTimer();
    void CreaTimeStamp();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // --- window and editing (MailComposer.cpp)
    // Runs a handler with this window owning its dialogs; failures go to the program's
    // handler, their box owned by this window too.
    void runOwned(const std::function<void()>& work);
    void connectControls();
    void fillRecipientsFromSelection();
    void showCounts();
    void resetLabels();
    QStringList recipientLines() const;
    QString messageText() const;
    void setMessageText(const QString& text);
    void offerInterruptedSend();
    void loadJournal(const QString& path);
    void updateResumeButton();

    // --- checks before a send (MailComposerChecks.cpp)
    bool checkCredentials();
    bool commonStart();
    QString missingOrUnusable() const;
    QString attachmentProblem() const;
    bool confirmSend();
    QString fingerprint() const;

    // --- sending (MailComposerSending.cpp)
    void runSend(const std::function<void()>& work);
    void enterSending();
    void endSending();
    void announceEnd();
    void setSendingControlsEnabled(bool enabled);
    std::unique_ptr<SmtpSender> connectedSender(const MailAccount& account);
    MailContent currentContent(const SmtpSender& smtp) const;
    MimeMessage composedMessage(const MailAccount& account, const MailContent& content,
                                const SmtpSender& smtp) const;
    SmtpServer server(const MailAccount& account) const;
    MailSender sender(const MailAccount& account) const;
    int registerInArchive(const MailContent& content);
    void showQuickOutcome(const SmtpOutcome& outcome, const QStringList& addresses,
                          const MailContent& content);
    void sendJournal(SmtpSender& smtp, const MimeMessage& message);
    void showJournalLists();
    void pumpEvents();
    void showProgress(int place, int total);

    AppContext& m_context;
    std::function<MailAccount()> m_account;
    std::unique_ptr<Ui::MailComposer> m_ui;
    QTimer m_timerMail;
    bool m_shown = false;
    bool m_sending = false;
    bool m_stopRequested = false;
    bool m_closeWhenIdle = false;
    std::unique_ptr<WaitCursor> m_waitCursor;
    std::optional<SendJournal> m_journal; // a one-by-one send that can be resumed
    // What the last send has to tell at its end, in one box.
    QString m_stopReason;
    QList<SmtpOutcome::Refusal> m_refusals;
    int m_unknownOutcomes = 0;
    // The message, subject and recipients of a send that may have arrived although the
    // server never said so: sending them again asks first.
    QString m_uncertainSend;
};
