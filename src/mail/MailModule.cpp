/*
 * Builds the mail subsystem's widgets into frames that the main window provides by name, then ties
 * them to the shell's login, profile and logout steps. The accounts section, archive tab and mail
 * button are created only when their frames exist, so each may stay null and every handler checks
 * it first. The button and the menu item both lead to bApriFormMailClick, which replaces any
 * composer that is not sending with a new one. The composer reads the active account through a
 * callback, so it sees the account chosen when it needs it. busyReason tells the shell to wait
 * while a composer is sending.
 */
#include "MailModule.h"

#include "ArchiveTab.h"
#include "MailAccountsSection.h"
#include "MailComposer.h"
#include "SelectedMembers.h"
#include "appbase/AppContext.h"
#include "common/Prompter.h"
#include "data/DataModule.h"
#include "widgets/Guard.h"

#include <QAction>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>

// Without the "GroupAccount" frame m_accounts stays null, and the composer's callback then yields
// an empty MailAccount.
MailModule::MailModule(AppContext& context) : m_context(context) {
    if (QWidget* group = context.frameWidget(QStringLiteral("GroupAccount")))
        m_accounts = new MailAccountsSection(context, group);
    if (QWidget* page = context.frameWidget(QStringLiteral("Tab5"))) {
        m_archive = new ArchiveTab(context, page);
        if (page->layout())
            page->layout()->addWidget(m_archive);
    }
    // watchArchiveTab runs after m_archive is set: it returns early when the archive tab was not
    // built.
    placeMailButton();
    watchArchiveTab();
}

// m_composer is a QPointer, so it is already null when the composer was destroyed elsewhere, and
// this deletes only a composer still alive.
MailModule::~MailModule() {
    delete m_composer;
}

MailComposer* MailModule::composer() const {
    return m_composer;
}

// "E-mail..." joins the members tab's action buttons; the menu item does the same.
void MailModule::placeMailButton() {
    QWidget* panel = m_context.frameWidget(QStringLiteral("PanelAzioniIscritti"));
    if (panel && panel->layout()) {
        m_mailButton = new QPushButton(QStringLiteral("E-mail..."), panel);
        m_mailButton->setObjectName(QStringLiteral("bApriFormMail"));
        m_mailButton->setToolTip(QStringLiteral("Invia una e-mail agli iscritti selezionati"));
        // The button stays off until applyProfile sees level "A".
        m_mailButton->setEnabled(false);
        panel->layout()->addWidget(m_mailButton);
        connect(m_mailButton, &QPushButton::clicked, this,
                Guard::slot([this] { bApriFormMailClick(); }));
    }
    QWidget* frame = m_context.frameWidget(QStringLiteral("PageControl"));
    // The menu item is looked up by object name in the top-level window of the page control;
    // without that frame or that action the menu is left unwired.
    if (auto* item = frame
                         ? frame->window()->findChild<QAction*>(QStringLiteral("ApriEMAILclient1"))
                         : nullptr)
        connect(item, &QAction::triggered, this, Guard::slot([this] { bApriFormMailClick(); }));
}

void MailModule::watchArchiveTab() {
    auto* pages = qobject_cast<QTabWidget*>(m_context.frameWidget(QStringLiteral("PageControl")));
    QWidget* page = m_context.frameWidget(QStringLiteral("Tab5"));
    if (!pages || !page || !m_archive)
        return;
    // Tab5Show runs only when the page that becomes current is the archive page; every other tab
    // change is ignored.
    connect(pages, &QTabWidget::currentChanged, this, [this, pages, page](int index) {
        if (pages->widget(index) == page)
            Guard::run([this] { m_archive->Tab5Show(); });
    });
}

void MailModule::onLogin() {
    if (m_accounts)
        m_accounts->maskPassword();
}

// Only an administrator writes to members; any other level is refused.
void MailModule::applyProfile(const QString& level) {
    if (m_mailButton)
        m_mailButton->setEnabled(level == QLatin1String("A"));
}

void MailModule::onLogout() {
    // The composer is stopped first, so no send goes on after the user has logged out.
    if (m_composer)
        m_composer->stopAndClose();
    if (m_mailButton)
        m_mailButton->setEnabled(false);
    if (m_accounts)
        m_accounts->maskPassword();
    if (m_archive)
        m_archive->reset();
}

QString MailModule::busyReason() const {
    // An empty reason means nothing holds the shell back.
    if (!m_composer || !m_composer->isSending())
        return {};
    return QStringLiteral("è in corso un invio di e-mail. Attendi che finisca, o interrompilo "
                          "chiudendo la finestra dell'e-mail: il messaggio deve essere "
                          "registrato nell'archivio.");
}

void MailModule::bApriFormMailClick() {
    // Only selected rows the table shows count: three selected members all hidden by a search give
    // an empty list and this warning.
    if (SelectedMembers::shown(m_context.dm.ISC).empty()) {
        m_context.prompter.warning(
            QStringLiteral("Zelva: controllo iscritti selezionati"),
            QStringLiteral("Seleziona uno o più iscritti a cui vuoi inviare una e-mail."));
        return;
    }
    if (m_composer && m_composer->isSending()) {
        m_context.prompter.information(
            QStringLiteral("Zelva: invio in corso"),
            QStringLiteral("È in corso un invio di e-mail: attendi che finisca prima di aprire un "
                           "nuovo messaggio."));
        return;
    }
    // The open composer gives way without its closing steps: the selection is still needed.
    delete m_composer;
    QWidget* frame = m_context.frameWidget(QStringLiteral("PageControl"));
    // The lambda captures this, so the account is read from the accounts section each time the
    // composer asks for it, not fixed when the composer opens.
    m_composer = new MailComposer(
        m_context, [this] { return m_accounts ? m_accounts->activeAccount() : MailAccount{}; },
        frame ? frame->window() : nullptr);
    m_composer->show();
    m_composer->raise();
    m_composer->activateWindow();
}
