#pragma once

#include "appbase/AppContext.h"

#include "appbase/ShellModule.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <vector>

class ConnectionAdmin;
class DataModule;
class IdleClock;
class LoginController;
class QLabel;
class UsersSection;

namespace Ui {
class TfMain;
}

// The main window TfMain: the login panel and the work area, the main menu, the status bar,
// the tab structure, window size and scaling, the application-wide exception handler and
// the ways of leaving the program. The tabs' contents belong to their modules.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kStatusPanels = 5;

    // FormCreate: reads the window position, the report folder, creates the sent-mail
    // folder. The data module does not exist yet.
    MainWindow(Settings& settings, Installation& installation, Prompter& prompter,
               Desktop& desktop, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The data module, created after the window: builds the tabs' contents and the
    // login, connection and timer machinery on it.
    void attachDataModule(DataModule& dm);

    Ui::TfMain& ui() { return *m_ui; }
    AppContext& context() { return *m_context; }
    LoginController& login() { return *m_login; }
    IdleClock& idleClock() { return *m_idleClock; }
    const std::vector<ShellModule*>& modules() const { return m_modules; }

    void setStatusText(int panel, const QString& text);
    QString statusText(int panel) const;
    // The connection's state in the first panel: closed, or open on the local copy or the
    // main database, followed by " su <where>" when where is given.
    static constexpr const char* kConnectionClosed = "Stato della connessione: CHIUSA";
    void showConnectionClosed();
    void showConnectionOpen(bool local, const QString& where = {});

    // True after telling the operator, with the reason a module gives, that what (the
    // logout, the closing) cannot happen now; false when no module is busy.
    bool refuseWhileBusy(const QString& what);

    // The handler of every failure no operation caught.
    void ApplicationEventsException(const std::exception& error);

    void FormShow();
    void FormResize();
    void FormClose();
    void Esci1Click();
    void Forzachiusuraprogramma1Click();
    void Ridimensionaallamassimadimensione1Click();
    void Ridimensiona1280x860Click();
    void EsploraCartelleClick(int tag);
    void ZelvadiMorlengoHomePageClick();
    void ZelvaModuloWebClick();
    void ZelvaCredenzialiClick();
    // Opens the backup window, unless it is open already.
    void BackupToLocalClick();
    // Ctrl with the keypad "+" or "-": scales the window and its fonts.
    void scaleBy(int numerator, int denominator);

    // Ends the process at once (the forced exit); tests replace it.
    std::function<void()> terminate;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildStatusBar();
    void connectMenu();
    void FormCreate();

    std::unique_ptr<Ui::TfMain> m_ui;
    Settings& m_settings;
    Installation& m_installation;
    Prompter& m_prompter;
    Desktop& m_desktop;
    std::unique_ptr<AppContext> m_context;
    QLabel* m_statusPanels[kStatusPanels] = {};
    bool m_shown = false;

    std::unique_ptr<LoginController> m_login;
    std::unique_ptr<ConnectionAdmin> m_connectionAdmin;
    std::unique_ptr<IdleClock> m_idleClock;
    UsersSection* m_usersSection = nullptr;
    std::vector<std::unique_ptr<ShellModule>> m_ownedModules;
    std::vector<ShellModule*> m_modules;
};
