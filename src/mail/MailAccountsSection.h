#pragma once

#include "MailAccount.h"

#include <QWidget>
#include <memory>

struct AppContext;
class QLineEdit;
class QPlainTextEdit;

namespace Ui {
class MailAccountsSection;
}

// Section " 7.4 Impostazioni account per invio e-mail" of tab 7. Its seven fields belong to
// the main window (the shell fills them with the default account at login) and always hold
// the active account, the one the composer sends from. The section adds the account
// chooser, storing, clearing, revealing the password and the default signature.
class MailAccountsSection : public QWidget {
    Q_OBJECT
public:
    // The most characters each field takes when typed: enough for real providers (whole
    // addresses as user names, long host names, generated passwords).
    static constexpr int kHostLimit = 255;
    static constexpr int kPortLimit = 8;
    static constexpr int kUserLimit = 254;
    static constexpr int kPasswordLimit = 256;
    static constexpr int kFromAddressLimit = 254;
    static constexpr int kFromNameLimit = 128;
    static constexpr int kSignatureLimit = 500;

    // Takes the fields of group, the frame's "GroupAccount", into its own layout.
    MailAccountsSection(AppContext& context, QWidget* group);
    ~MailAccountsSection() override;

    // The account in the fields now.
    MailAccount activeAccount() const;
    // Masks the password again (login and logout).
    void maskPassword();

    void cbMailAccountClick(int entry);
    void bSalvaAccountClick(int account);
    void SalvaAccount1() { bSalvaAccountClick(1); }
    void SalvaAccount2() { bSalvaAccountClick(2); }
    void bPulisciCampiAccountClick();
    void bMostraPswClick();
    void bMsgFirmaDefaultClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void adoptFields(QWidget* group);
    void connectControls();
    void showAccount(const MailAccount& account);
    void limitSignature();
    QStringList signatureTemplate() const;

    AppContext& m_context;
    std::unique_ptr<Ui::MailAccountsSection> m_ui;
    QLineEdit* m_defAccount = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_fromAddress = nullptr;
    QLineEdit* m_fromName = nullptr;
    QPlainTextEdit* m_signature = nullptr;
};
