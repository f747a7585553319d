#pragma once

#include "data/DatabaseTarget.h"

#include <QObject>
#include <functional>
#include <vector>

struct AppContext;
class ConnectionStatus;
class ShellModule;

namespace Ui {
class TfMain;
}

// The login box: login to the chosen database (remote production, remote test or the local
// copy) with a user of UTN, the administrator or collaborator profile, logout, and the
// credentials saved (scrambled) for an automatic login. It works on the main window's form
// and tells the window what it has to follow through its signals.
class LoginController : public QObject {
    Q_OBJECT
public:
    // modules: the tabs' modules, in the order in which they take part in login and logout.
    LoginController(AppContext& context, Ui::TfMain& ui, const std::vector<ShellModule*>& modules,
                    ConnectionStatus& status);

    void bAccediClick();
    void bReimpostaClick();
    void bCloseConnClick();
    void bSalvaCredenzialiClick();
    void bCancellaCredenzialSalvateClick();
    void bLoginAutomaticoClick();
    void cbLocaleClick();
    void cboxDbTestClick();

    // Whether the remote database server answers (in place of an Internet probe); always
    // true when the database is a local file.
    bool IsConnectedToInternet() const;

    // Opens the backup window modally to download the local copy; the main window sets it.
    std::function<void()> openBackupWindow;

signals:
    // The keep-alive switch and interval were set from the settings file.
    void timerSettingsLoaded();
    // The connection is closed and the login box shown again.
    void loggedOut();

private:
    void offerTargets();
    bool localCopyReady();
    DatabaseTarget chosenTarget() const;
    void openWorkDatasets();
    void showWorkArea(bool logged);
    void showConnectionStatus(const DatabaseTarget& target);
    void loadMailAccount();
    void loadTimerSettings();
    // The administrator's profile, or the collaborator's (also for any level but "A").
    void applyProfile(bool admin);

    AppContext& m_context;
    Ui::TfMain& m_ui;
    const std::vector<ShellModule*>& m_modules;
    ConnectionStatus& m_status;
};
