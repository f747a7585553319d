/*
 * Builds a complete main window for tests on a temporary application folder with its own test
 * database, a fake prompter for dialogs and a fake desktop for opened links. The constructor
 * prepares the folder and settings and, unless told otherwise, writes the installation section
 * pointing at the test database before Installation reads it. start() then creates the window and
 * the data module. addUser inserts rows straight into the database, and login fills the login box
 * and clicks its button as an operator would.
 */
#pragma once

#include "app/IdleClock.h"
#include "appbase/Installation.h"
#include "app/LoginController.h"
#include "app/MainWindow.h"
#include "appbase/Settings.h"
#include "common/Scrambler.h"
#include "data/DataModule.h"
#include "support/FakeDesktop.h"
#include "support/FakePrompter.h"
#include "support/TestDatabase.h"
#include "ui_MainWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A whole main window on a private installation folder and a fresh database, with fake
// dialogs and desktop.
class ShellRig {
public:
    // server: a database on the Firebird test server instead of an embedded file.
    explicit ShellRig(const std::optional<TestServers::Firebird>& server = std::nullopt,
                      bool withInstallation = true)
        : db(server ? TestDatabase(*server) : TestDatabase()) {
        // The trailing slash lets tests append relative paths directly, as in appPath +
        // "GBAK_Data/...".
        appPath = dir.path() + u'/';
        QDir(appPath).mkpath("ZelvaTempData");
        QDir(appPath).mkpath("GBAK_Data");
        settings = std::make_unique<Settings>(appPath);
        // These values are written before Installation is built from the same ini; without them
        // the folder has no installation values at all.
        if (withInstallation)
            writeInstallation(db.target());
        installation = std::make_unique<Installation>(settings->ini(), appPath);
    }

    void writeInstallation(const DatabaseTarget& target) {
        IniFile& ini = settings->ini();
        const ScrambleKey key = settings->scrambleKey();
        ini.writeString("INSTALLAZIONE", "ProvinciaSede", "MO");
        ini.writeString("INSTALLAZIONE", "ServerDatabase", target.host);
        // A port of 0 is stored as an empty string.
        ini.writeString("INSTALLAZIONE", "PortaDatabase", target.port ? QString::number(target.port) : "");
        ini.writeString("INSTALLAZIONE", "PercorsoDatabase", target.path);
        ini.writeString("INSTALLAZIONE", "UtenteDatabase", target.user);
        // The password is stored scrambled with the key taken from the settings.
        ini.writeString("INSTALLAZIONE", "PasswordDatabase", EncryptStr(target.password, key));
        ini.writeString("INSTALLAZIONE", "UtenteDatabaseLocale", "SYSDBA");
        ini.writeString("INSTALLAZIONE", "PortaleWeb", "https://portale.example");
        ini.writeString("INSTALLAZIONE", "PortaleWebTest", "https://test.example");
        ini.writeString("INSTALLAZIONE", "HomePage", "https://www.example");
    }

    // Creates the window and the data module in the program's order and shows the window.
    void start() {
        window = std::make_unique<MainWindow>(*settings, *installation, prompter, desktop);
        // The window's terminate action is replaced with a flag, so tests read from terminated
        // whether it was called.
        window->terminate = [this] { terminated = true; };
        dm = std::make_unique<DataModule>(prompter);
        window->attachDataModule(*dm);
        window->show();
    }

    void addUser(const QString& usn, const QString& psw, const QString& level) {
        // Uses its own connection, separate from the data module, so users can be added before
        // start().
        Connection conn("rig");
        conn.setTarget(db.target());
        conn.connect();
        conn.execute("INSERT INTO UTN (USN, PSW, LEV) VALUES (?, ?, ?)", {usn, psw, level});
    }

    void login(const QString& usn, const QString& psw) {
        ui().eUSN->setText(usn);
        ui().ePSW->setText(psw);
        ui().bAccedi->click();
    }

    Ui::TfMain& ui() { return window->ui(); }
    QString status(int panel) { return window->statusText(panel); }
    bool tabVisible(QWidget* tab) {
        return ui().PageControl->isTabVisible(ui().PageControl->indexOf(tab));
    }

    // Members are destroyed in reverse order, so the data module and window go before the
    // settings, installation and fakes they were given; the database and the temporary folder go
    // last.
    QTemporaryDir dir;
    QString appPath;
    TestDatabase db;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<Installation> installation;
    FakePrompter prompter;
    FakeDesktop desktop;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<DataModule> dm;
    bool terminated = false;
};
