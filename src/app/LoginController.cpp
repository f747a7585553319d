#include "LoginController.h"

#include "IdleClock.h"
#include "appbase/Installation.h"
#include "MainWindow.h"
#include "ServerProbe.h"
#include "appbase/Settings.h"
#include "appbase/ShellModule.h"
#include "ui_MainWindow.h"

#include "common/FolderCleaner.h"
#include "common/Scrambler.h"
#include "data/DataModule.h"
#include "widgets/Guard.h"
#include "common/Prompter.h"
#include "widgets/WaitCursor.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kConnectionCaption = QStringLiteral("Zelva: connessione al database");

} // namespace

LoginController::LoginController(MainWindow& window) : m_window(window) {
    Ui::TfMain& ui = window.ui();
    connect(ui.bAccedi, &QPushButton::clicked, this, Guard::slot([this] { bAccediClick(); }));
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
    offerTargets();
}

// "Locale" appears when the local copy exists or can be downloaded from a database server;
// "Test" when the installation names a test database.
void LoginController::offerTargets() {
    const Installation& inst = m_window.context().installation;
    m_window.ui().cbLocale->setVisible(QFile::exists(inst.localCopyPath()) ||
                                       !inst.databaseServer().isEmpty());
    m_window.ui().cboxDbTest->setVisible(!inst.testDatabasePath().isEmpty());
}

void LoginController::cbLocaleClick() {
    m_window.ui().cboxDbTest->setEnabled(!m_window.ui().cbLocale->isChecked());
}

void LoginController::cboxDbTestClick() {
    m_window.ui().cbLocale->setEnabled(!m_window.ui().cboxDbTest->isChecked());
}

bool LoginController::IsConnectedToInternet() const {
    const Installation& inst = m_window.context().installation;
    if (inst.databaseServer().isEmpty())
        return true;
    const int port = inst.databasePort() > 0 ? inst.databasePort() : Installation::kDefaultFirebirdPort;
    return isServerReachable(inst.databaseServer(), port);
}

DatabaseTarget LoginController::chosenTarget() const {
    const Installation& inst = m_window.context().installation;
    if (m_window.ui().cbLocale->isChecked())
        return inst.localCopyTarget();
    return m_window.ui().cboxDbTest->isChecked() ? inst.testTarget() : inst.productionTarget();
}

bool LoginController::localCopyReady() {
    AppContext& ctx = m_window.context();
    const QString path = ctx.installation.localCopyPath();
    if (!QFile::exists(path)) {
        if (!ctx.prompter.question(
                QStringLiteral("Zelva: richiesta di conferma"),
                QStringLiteral("Il database locale non è ancora stato scaricato, vuoi scaricarlo adesso?")))
            return false;
        if (openBackupWindow)
            openBackupWindow();
    }
    if (QFile::exists(path))
        return true;
    ctx.prompter.information(QStringLiteral("Zelva: verifica database locale"),
                             QStringLiteral("Il database locale non è stato scaricato."));
    return false;
}

void LoginController::bAccediClick() {
    AppContext& ctx = m_window.context();
    Ui::TfMain& ui = m_window.ui();
    const bool local = ui.cbLocale->isChecked();
    if (!local && !IsConnectedToInternet()) {
        ctx.prompter.warning(QStringLiteral("Zelva: controllo connessione internet"),
                             QStringLiteral("Impossibile accedere al database remoto: la "
                                            "connessione internet non è disponibile."));
        return;
    }
    if (ui.eUSN->text().isEmpty() || ui.ePSW->text().isEmpty()) {
        ctx.prompter.warning(kConnectionCaption,
                             QStringLiteral("Inserisci le tue credenziali in entrambi i campi."));
        return;
    }
    if (local && !localCopyReady())
        return;

    WaitCursor wait;
    DataModule& dm = ctx.dm;
    const DatabaseTarget target = chosenTarget();
    dm.Conn.setTarget(target);
    dm.Conn.connect();
    dm.UTN.open(QStringLiteral("SELECT * FROM UTN WHERE USN = :USN AND PSW = :PSW"),
                QVariantMap{{"USN", ui.eUSN->text()}, {"PSW", ui.ePSW->text()}});
    if (!dm.Conn.isConnected() || dm.UTN.isEmpty()) {
        ctx.prompter.warning(kConnectionCaption,
                             QStringLiteral("Impossibile accedere al database: credenziali errate"));
        m_window.showConnectionClosed();
        bReimpostaClick();
        return;
    }
    // Fail closed: whatever happens from here on, the user works with the collaborator's
    // rights until the last step grants the administrator's.
    applyProfile(false);
    openWorkDatasets();
    for (ShellModule* module : m_window.modules())
        module->onLogin();
    showWorkArea(true);
    showConnectionStatus(target);
    const QString level = local ? QStringLiteral("C") : dm.UTN.text(QStringLiteral("LEV"));
    m_window.setStatusText(1, level);
    loadMailAccount();
    loadTimerSettings();
    if (level == QLatin1String("A"))
        applyProfile(true);
}

void LoginController::openWorkDatasets() {
    DataModule& dm = m_window.context().dm;
    for (Dataset* ds : {&dm.ISC, &dm.SCU, &dm.CLA, &dm.LISTEDES, &dm.POLL, &dm.POLLRIS,
                        &dm.POLLUSER, &dm.POLLLOG, &dm.QUA})
        dm.openBase(*ds);
}

void LoginController::showWorkArea(bool logged) {
    Ui::TfMain& ui = m_window.ui();
    ui.PanelLogin->setVisible(!logged);
    ui.PageControl->setVisible(logged);
    ui.PanelSQL->setVisible(logged);
    ui.PanelConn->setVisible(logged);
}

void LoginController::showConnectionStatus(const DatabaseTarget& target) {
    if (m_window.ui().cbLocale->isChecked()) {
        m_window.showConnectionOpen(true, QFileInfo(target.path).fileName());
        return;
    }
    // The path on the server: the database text after its last colon or backslash.
    const QString text = target.databaseText();
    const qsizetype cut = std::max(text.lastIndexOf(u':'), text.lastIndexOf(u'\\'));
    m_window.showConnectionOpen(false, text.mid(cut + 1));
}

void LoginController::loadMailAccount() {
    AppContext& ctx = m_window.context();
    Ui::TfMain& ui = m_window.ui();
    const QString account = ctx.settings.LoadDefaultAccount();
    ui.eDefAccount->setText(account);
    ui.eMailMemoFirma->clear();
    const int n = account == QLatin1String("1") ? 1 : 2;
    ui.eMailSMPT->setText(ctx.settings.readAccountValue(n, 1));
    ui.eMailPort->setText(ctx.settings.readAccountValue(n, 2));
    ui.eMailUsn->setText(ctx.settings.readAccountValue(n, 3));
    ui.eMailPsw->setText(DecryptStr(ctx.settings.readAccountValue(n, 4), ctx.settings.scrambleKey()));
    ui.eMailFromAddress->setText(ctx.settings.readAccountValue(n, 5));
    ui.eMailFromName->setText(ctx.settings.readAccountValue(n, 6));
    const QString signature = ctx.settings.readAccountValue(n, 7);
    if (!signature.isEmpty())
        ui.eMailMemoFirma->setPlainText(Settings::splitSignature(signature).join(u'\n'));
}

void LoginController::loadTimerSettings() {
    AppContext& ctx = m_window.context();
    Ui::TfMain& ui = m_window.ui();
    bool ok = false;
    const int seconds = ctx.settings.LoadTimer().toInt(&ok);
    if (ok) {
        const QSignalBlocker quiet(ui.SpinEditTimer);
        ui.SpinEditTimer->setValue(seconds);
    }
    const QString active = ctx.settings.LoadTimerActive();
    if (!active.isEmpty())
        ui.cbAttivaTimer->setChecked(active.toInt() != 0);
    m_window.idleClock().CheckTimerAttivo();
}

void LoginController::applyProfile(bool admin) {
    const QString level = admin ? QStringLiteral("A") : QStringLiteral("C");
    Ui::TfMain& ui = m_window.ui();
    ui.PageControl->setTabVisible(ui.PageControl->indexOf(ui.Tab5), admin);
    ui.PageControl->setTabVisible(ui.PageControl->indexOf(ui.Tab6), true);
    ui.PageControl->setTabVisible(ui.PageControl->indexOf(ui.Tab7), admin);
    ui.PageControl->setTabVisible(ui.PageControl->indexOf(ui.Tab8), admin);
    ui.ApriEMAILclient1->setEnabled(admin);
    ui.Scaricaaggiornadatabase1->setEnabled(admin);
    for (ShellModule* module : m_window.modules())
        module->applyProfile(level);
}

void LoginController::bReimpostaClick() {
    m_window.ui().eUSN->clear();
    m_window.ui().ePSW->clear();
}

void LoginController::bCloseConnClick() {
    if (m_window.refuseWhileBusy(QStringLiteral("chiudere la connessione")))
        return;
    AppContext& ctx = m_window.context();
    Ui::TfMain& ui = m_window.ui();
    bReimpostaClick();
    ctx.dm.Conn.disconnect();
    showWorkArea(false);
    ui.PageControl->setCurrentIndex(0);
    m_window.showConnectionClosed();
    m_window.idleClock().switchOff();
    ui.ApriEMAILclient1->setEnabled(false);
    DelFilesFromDir(ctx.settings.dataFolder().temp(), QStringLiteral("*"), false);
    for (ShellModule* module : m_window.modules())
        module->onLogout();
    m_window.FormResize();
}

void LoginController::bSalvaCredenzialiClick() {
    AppContext& ctx = m_window.context();
    Ui::TfMain& ui = m_window.ui();
    if (ui.eUSN->text().isEmpty() || ui.ePSW->text().isEmpty()) {
        ctx.prompter.warning(QStringLiteral("ZelvaNext: verifica credenziali"),
                             QStringLiteral("Le credenziali sono incomplete."));
        return;
    }
    const ScrambleKey key = ctx.settings.scrambleKey();
    ctx.settings.SaveLogin(EncryptStr(ui.eUSN->text(), key), EncryptStr(ui.ePSW->text(), key));
    ctx.prompter.information(QStringLiteral("ZelvaNext: salvataggio credenziali"),
                             QStringLiteral("Le credenziali sono state memorizzate con successo."));
}

void LoginController::bCancellaCredenzialSalvateClick() {
    AppContext& ctx = m_window.context();
    ctx.settings.SaveLogin(QString(), QString());
    ctx.prompter.information(QStringLiteral("ZelvaNext informa"),
                             QStringLiteral("Le credenziali sono state cancellate."));
}

void LoginController::bLoginAutomaticoClick() {
    AppContext& ctx = m_window.context();
    const ScrambleKey key = ctx.settings.scrambleKey();
    m_window.ui().eUSN->setText(DecryptStr(ctx.settings.LoadUsername(), key));
    m_window.ui().ePSW->setText(DecryptStr(ctx.settings.LoadPassword(), key));
    bAccediClick();
}
