/*
 * Drives the login box on the shared form. bAccediClick checks reachability and credentials,
 * attaches to the chosen target and looks the user up in UTN. Only then does it open the work
 * datasets, tell each module and show the work area. bCloseConnClick undoes this. The Locale and
 * Test boxes exclude each other, and with neither ticked the production target is used. Saved
 * credentials are scrambled with the settings key and go back through the same login path.
 */
#include "LoginController.h"

#include "BusyModules.h"
#include "ConnectionStatus.h"
#include "ServerProbe.h"
#include "appbase/AppContext.h"
#include "appbase/Installation.h"
#include "appbase/Settings.h"
#include "appbase/ShellModule.h"
#include "common/FolderCleaner.h"
#include "common/Prompter.h"
#include "common/Scrambler.h"
#include "data/DataModule.h"
#include "ui_MainWindow.h"
#include "widgets/Guard.h"
#include "widgets/WaitCursor.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kConnectionCaption = QStringLiteral("Zelva: connessione al database");

} // namespace

LoginController::LoginController(AppContext& context, Ui::TfMain& ui,
                                 const std::vector<ShellModule*>& modules, ConnectionStatus& status)
    : m_context(context), m_ui(ui), m_modules(modules), m_status(status) {
    connect(ui.bAccedi, &QPushButton::clicked, this, Guard::slot([this] { bAccediClick(); }));
    // Return in the password field logs in as the button does.
    connect(ui.ePSW, &QLineEdit::returnPressed, this, Guard::slot([this] { bAccediClick(); }));
    connect(ui.bReimposta, &QPushButton::clicked, this, Guard::slot([this] { bReimpostaClick(); }));
    connect(ui.bCloseConn, &QPushButton::clicked, this, Guard::slot([this] { bCloseConnClick(); }));
    connect(ui.Chiudiconnessione1, &QAction::triggered, this,
            Guard::slot([this] { bCloseConnClick(); }));
    connect(ui.bSalvaCredenziali, &QPushButton::clicked, this,
            Guard::slot([this] { bSalvaCredenzialiClick(); }));
    connect(ui.bCancellaCredenzialSalvate, &QPushButton::clicked, this,
            Guard::slot([this] { bCancellaCredenzialSalvateClick(); }));
    connect(ui.bLoginAutomatico, &QPushButton::clicked, this,
            Guard::slot([this] { bLoginAutomaticoClick(); }));
    connect(ui.cbLocale, &QCheckBox::clicked, this, Guard::slot([this] { cbLocaleClick(); }));
    connect(ui.cboxDbTest, &QCheckBox::clicked, this, Guard::slot([this] { cboxDbTestClick(); }));
    // Evaluated only at construction, so the boxes reflect the files and settings of that moment.
    offerTargets();
}

// "Locale" appears when the local copy exists or can be downloaded from a database server;
// "Test" when the installation names a test database.
void LoginController::offerTargets() {
    const Installation& inst = m_context.installation;
    m_ui.cbLocale->setVisible(QFile::exists(inst.localCopyPath()) ||
                              !inst.databaseServer().isEmpty());
    m_ui.cboxDbTest->setVisible(!inst.testDatabasePath().isEmpty());
}

void LoginController::cbLocaleClick() {
    // Ticking one target box disables the other, so clicks cannot tick both.
    m_ui.cboxDbTest->setEnabled(!m_ui.cbLocale->isChecked());
}

void LoginController::cboxDbTestClick() {
    m_ui.cbLocale->setEnabled(!m_ui.cboxDbTest->isChecked());
}

bool LoginController::IsConnectedToInternet() const {
    const Installation& inst = m_context.installation;
    // No server configured means a local database file, which needs no network.
    if (inst.databaseServer().isEmpty())
        return true;
    const int port =
        inst.databasePort() > 0 ? inst.databasePort() : Installation::kDefaultFirebirdPort;
    return isServerReachable(inst.databaseServer(), port);
}

DatabaseTarget LoginController::chosenTarget() const {
    const Installation& inst = m_context.installation;
    if (m_ui.cbLocale->isChecked())
        return inst.localCopyTarget();
    // Locale wins over Test, and Test wins over production.
    return m_ui.cboxDbTest->isChecked() ? inst.testTarget() : inst.productionTarget();
}

bool LoginController::localCopyReady() {
    const QString path = m_context.installation.localCopyPath();
    if (!QFile::exists(path)) {
        if (!m_context.prompter.question(
                QStringLiteral("Zelva: richiesta di conferma"),
                QStringLiteral(
                    "Il database locale non è ancora stato scaricato, vuoi scaricarlo adesso?")))
            return false;
        // The backup window opens modally, so the file is checked again once it closes, whether or
        // not a download happened.
        if (openBackupWindow)
            openBackupWindow();
    }
    if (QFile::exists(path))
        return true;
    m_context.prompter.information(QStringLiteral("Zelva: verifica database locale"),
                                   QStringLiteral("Il database locale non è stato scaricato."));
    return false;
}

void LoginController::bAccediClick() {
    const bool local = m_ui.cbLocale->isChecked();
    // The local copy needs no server, so only remote targets are probed first.
    if (!local && !IsConnectedToInternet()) {
        m_context.prompter.warning(QStringLiteral("Zelva: controllo connessione internet"),
                                   QStringLiteral("Impossibile accedere al database remoto: la "
                                                  "connessione internet non è disponibile."));
        return;
    }
    if (m_ui.eUSN->text().isEmpty() || m_ui.ePSW->text().isEmpty()) {
        m_context.prompter.warning(
            kConnectionCaption,
            QStringLiteral("Inserisci le tue credenziali in entrambi i campi."));
        return;
    }
    // Asked only after both fields are filled, so the download offer never interrupts an
    // incomplete login.
    if (local && !localCopyReady())
        return;

    // The wait cursor lasts until this method returns, whichever return is taken.
    WaitCursor wait;
    DataModule& dm = m_context.dm;
    const DatabaseTarget target = chosenTarget();
    dm.Conn.setTarget(target);
    dm.Conn.connect();
    dm.UTN.open(QStringLiteral("SELECT * FROM UTN WHERE USN = :USN AND PSW = :PSW"),
                QVariantMap{{"USN", m_ui.eUSN->text()}, {"PSW", m_ui.ePSW->text()}});
    // A failed attachment and an unknown user give the same message, and the fields are cleared
    // either way.
    if (!dm.Conn.isConnected() || dm.UTN.isEmpty()) {
        m_context.prompter.warning(
            kConnectionCaption,
            QStringLiteral("Impossibile accedere al database: credenziali errate"));
        m_status.showClosed();
        bReimpostaClick();
        return;
    }
    // Fail closed: whatever happens from here on, the user works with the collaborator's
    // rights until the last step grants the administrator's.
    applyProfile(false);
    openWorkDatasets();
    // Modules hear of the login in the order of m_modules, after the work datasets are open.
    for (ShellModule* module : m_modules)
        module->onLogin();
    showWorkArea(true);
    showConnectionStatus(target);
    // On the local copy the level is forced to C, so the administrator's profile is never granted
    // there.
    const QString level = local ? QStringLiteral("C") : dm.UTN.text(QStringLiteral("LEV"));
    m_context.setStatusText(1, level);
    loadMailAccount();
    loadTimerSettings();
    // Only level A grants the administrator's profile; any other value keeps the collaborator's
    // profile set above.
    if (level == QLatin1String("A"))
        applyProfile(true);
}

void LoginController::openWorkDatasets() {
    DataModule& dm = m_context.dm;
    for (Dataset* ds : {&dm.ISC, &dm.SCU, &dm.CLA, &dm.LISTEDES, &dm.POLL, &dm.POLLRIS,
                        &dm.POLLUSER, &dm.POLLLOG, &dm.QUA})
        dm.openBase(*ds);
}

void LoginController::showWorkArea(bool logged) {
    m_ui.PanelLogin->setVisible(!logged);
    m_ui.PageControl->setVisible(logged);
    m_ui.PanelSQL->setVisible(logged);
    m_ui.PanelConn->setVisible(logged);
}

void LoginController::showConnectionStatus(const DatabaseTarget& target) {
    if (m_ui.cbLocale->isChecked()) {
        m_status.showOpen(QFileInfo(target.path).fileName());
        return;
    }
    // The path on the server: the database text after its last colon or backslash.
    const QString text = target.databaseText();
    // Example: for host:C:\dati\z.fdb the last colon is at 6 and the last backslash at 12, so
    // z.fdb shows. With neither, cut is -1 and the whole text shows.
    const qsizetype cut = std::max(text.lastIndexOf(u':'), text.lastIndexOf(u'\\'));
    m_status.showOpen(text.mid(cut + 1));
}

void LoginController::loadMailAccount() {
    const QString account = m_context.settings.LoadDefaultAccount();
    m_ui.eDefAccount->setText(account);
    m_ui.eMailMemoFirma->clear();
    // Account "1" reads the first account's values; any other text, empty included, reads the
    // second's.
    const int n = account == QLatin1String("1") ? 1 : 2;
    m_ui.eMailSMPT->setText(m_context.settings.readAccountValue(n, 1));
    m_ui.eMailPort->setText(m_context.settings.readAccountValue(n, 2));
    m_ui.eMailUsn->setText(m_context.settings.readAccountValue(n, 3));
    // The password is stored scrambled with the settings key and shown in clear.
    m_ui.eMailPsw->setText(
        DecryptStr(m_context.settings.readAccountValue(n, 4), m_context.settings.scrambleKey()));
    m_ui.eMailFromAddress->setText(m_context.settings.readAccountValue(n, 5));
    m_ui.eMailFromName->setText(m_context.settings.readAccountValue(n, 6));
    const QString signature = m_context.settings.readAccountValue(n, 7);
    if (!signature.isEmpty())
        m_ui.eMailMemoFirma->setPlainText(Settings::splitSignature(signature).join(u'\n'));
}

void LoginController::loadTimerSettings() {
    bool ok = false;
    const int seconds = m_context.settings.LoadTimer().toInt(&ok);
    if (ok) {
        // Blocked so that setValue does not reach SpinEditTimerChange and write the value just
        // read back to the settings.
        const QSignalBlocker quiet(m_ui.SpinEditTimer);
        m_ui.SpinEditTimer->setValue(seconds);
    }
    const QString active = m_context.settings.LoadTimerActive();
    // An empty setting leaves the box as it is, and setChecked does not emit clicked, so nothing
    // is saved.
    if (!active.isEmpty())
        m_ui.cbAttivaTimer->setChecked(active.toInt() != 0);
    // The main window connects this to IdleClock::CheckTimerAttivo, which refreshes panels 3 and
    // 4.
    emit timerSettingsLoaded();
}

void LoginController::applyProfile(bool admin) {
    const QString level = admin ? QStringLiteral("A") : QStringLiteral("C");
    // Tab6 is shown for both profiles; Tab5, Tab7, Tab8 and the two menu commands only for the
    // administrator.
    m_ui.PageControl->setTabVisible(m_ui.PageControl->indexOf(m_ui.Tab5), admin);
    m_ui.PageControl->setTabVisible(m_ui.PageControl->indexOf(m_ui.Tab6), true);
    m_ui.PageControl->setTabVisible(m_ui.PageControl->indexOf(m_ui.Tab7), admin);
    m_ui.PageControl->setTabVisible(m_ui.PageControl->indexOf(m_ui.Tab8), admin);
    m_ui.ApriEMAILclient1->setEnabled(admin);
    m_ui.Scaricaaggiornadatabase1->setEnabled(admin);
    // Modules receive the level as the letter A or C.
    for (ShellModule* module : m_modules)
        module->applyProfile(level);
}

void LoginController::bReimpostaClick() {
    m_ui.eUSN->clear();
    m_ui.ePSW->clear();
}

void LoginController::bCloseConnClick() {
    // A busy module cancels the whole logout before anything is changed.
    if (refuseWhileBusy(m_modules, m_context.prompter, QStringLiteral("chiudere la connessione")))
        return;
    bReimpostaClick();
    m_context.dm.Conn.disconnect();
    showWorkArea(false);
    m_ui.PageControl->setCurrentIndex(0);
    m_status.showClosed();
    m_ui.ApriEMAILclient1->setEnabled(false);
    DelFilesFromDir(m_context.settings.dataFolder().temp(), QStringLiteral("*"), false);
    for (ShellModule* module : m_modules)
        module->onLogout();
    // The main window reacts by switching off the idle clock and placing the login box again.
    emit loggedOut();
}

void LoginController::bSalvaCredenzialiClick() {
    if (m_ui.eUSN->text().isEmpty() || m_ui.ePSW->text().isEmpty()) {
        m_context.prompter.warning(QStringLiteral("ZelvaNext: verifica credenziali"),
                                   QStringLiteral("Le credenziali sono incomplete."));
        return;
    }
    const ScrambleKey key = m_context.settings.scrambleKey();
    // Both fields are scrambled with the settings key, which bLoginAutomaticoClick reverses.
    m_context.settings.SaveLogin(EncryptStr(m_ui.eUSN->text(), key),
                                 EncryptStr(m_ui.ePSW->text(), key));
    m_context.prompter.information(
        QStringLiteral("ZelvaNext: salvataggio credenziali"),
        QStringLiteral("Le credenziali sono state memorizzate con successo."));
}

void LoginController::bCancellaCredenzialSalvateClick() {
    // Empty strings overwrite the saved pair.
    m_context.settings.SaveLogin(QString(), QString());
    m_context.prompter.information(QStringLiteral("ZelvaNext informa"),
                                   QStringLiteral("Le credenziali sono state cancellate."));
}

void LoginController::bLoginAutomaticoClick() {
    const ScrambleKey key = m_context.settings.scrambleKey();
    m_ui.eUSN->setText(DecryptStr(m_context.settings.LoadUsername(), key));
    m_ui.ePSW->setText(DecryptStr(m_context.settings.LoadPassword(), key));
    // Fills the fields and logs in through the same checks as the button.
    bAccediClick();
}
