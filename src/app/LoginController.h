#pragma once

#include "data/DatabaseTarget.h"

#include <QObject>

#include <functional>

class MainWindow;

// The login box: login to the chosen database (remote production, remote test or the local
// copy) with a user of UTN, the administrator or collaborator profile, logout, and the
// credentials saved (scrambled) for an automatic login.
class LoginController : public QObject {
    Q_OBJECT
public:
    explicit LoginController(MainWindow& window);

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

    MainWindow& m_window;
};
