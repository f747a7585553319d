#pragma once

#include "appbase/ShellModule.h"

#include <QObject>
#include <QPointer>

struct AppContext;
class ArchiveTab;
class MailAccountsSection;
class QPushButton;
class MailComposer;

// The e-mail subsystem in the main window: the accounts section of tab 7, the archive tab
// "5. Archivio e-mail", and the composer opened by "E-mail..." on the members tab and by the
// menu item "Apri E-MAIL client...".
class MailModule : public QObject, public ShellModule {
    Q_OBJECT
public:
    explicit MailModule(AppContext& context);
    ~MailModule() override;

    void onLogin() override;
    void applyProfile(const QString& level) override;
    void onLogout() override;
    QString busyReason() const override;

    // Opens the composer on the members selected in the members table.
    void bApriFormMailClick();

    // The open composer (fMail); null while none is open.
    MailComposer* composer() const;
    MailAccountsSection* accounts() const { return m_accounts; }
    ArchiveTab* archive() const { return m_archive; }

private:
    void placeMailButton();
    void watchArchiveTab();

    AppContext& m_context;
    MailAccountsSection* m_accounts = nullptr;
    ArchiveTab* m_archive = nullptr;
    QPointer<QPushButton> m_mailButton;
    QPointer<MailComposer> m_composer;
};
