/*
 * The constructor builds the form and status bar and connects the menu commands. The login,
 * connection and idle parts exist only after attachDataModule, which creates the shared AppContext
 * and each helper around the data module in dependency order. Commands that close the program
 * first ask the modules through refuseWhileBusy. Exceptions passed to Guard's handler end in
 * ApplicationEventsException, which handles a lost connection apart by advising a rerun and trying
 * one reattachment.
 */
#include "MainWindow.h"

#include "BusyModules.h"
#include "ConnectionAdmin.h"
#include "ConnectionStatus.h"
#include "ConnectionWatch.h"
#include "IdleClock.h"
#include "LoginController.h"
#include "Modules.h"
#include "UsersSection.h"
#include "ZelvanoVersion.h"
#include "appbase/Installation.h"
#include "appbase/Settings.h"
#include "appbase/ShellModule.h"
#include "backup/BackupWindow.h"
#include "common/Prompter.h"
#include "data/Connection.h"
#include "data/DataModule.h"
#include "ui_MainWindow.h"
#include "widgets/Desktop.h"
#include "widgets/FocusColors.h"
#include "widgets/Guard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <cstdlib>

namespace {

// Panel 0 holds the connection state, 1 the user level, 3 the idle clock and 4 the keep-alive
// address; panels 3 and 4 start as off.
constexpr int kPanelWidths[MainWindow::kStatusPanels] = {500, 200, 200, 50, 50};
const QString kPanelTexts[MainWindow::kStatusPanels] = {
    ConnectionStatus::kClosed, {}, {}, QStringLiteral("off"), QStringLiteral("off")};
constexpr int kLoginBoxWidth = 360;

void showWaitCursor(bool busy) {
    busy ? QApplication::setOverrideCursor(QCursor(Qt::WaitCursor))
         : QApplication::restoreOverrideCursor();
}

} // namespace

MainWindow::MainWindow(Settings& settings, Installation& installation, Prompter& prompter,
                       Desktop& desktop, QWidget* parent)
    : QMainWindow(parent), m_ui(std::make_unique<Ui::TfMain>()), m_settings(settings),
      m_installation(installation), m_prompter(prompter), m_desktop(desktop) {
    m_ui->setupUi(this);
    m_ui->LabelTitoloLogin->setText(
        QStringLiteral(" ZELVA NEXT | v.%1 del %2")
            .arg(QStringLiteral(ZELVANO_VERSION), QStringLiteral(ZELVANO_BUILD_DATE)));
    // std::_Exit ends the process at once, without running destructors or atexit handlers.
    terminate = [] { std::_Exit(0); };
    m_ui->PageControl->setStyleSheet(QStringLiteral("QTabBar::tab { height: 40px; }"));
    QPalette loginColours = m_ui->FloatPanel->palette();
    loginColours.setColor(QPalette::Window, FocusColors::kEnterColor);
    m_ui->FloatPanel->setPalette(loginColours);
    m_ui->FloatPanel->setAutoFillBackground(true);
    m_ui->PanelTitoloLogin->setStyleSheet(QStringLiteral(
        "#PanelTitoloLogin { background: #1f4e79; } #LabelTitoloLogin { color: white; "
        "font-weight: bold; }"));
    buildStatusBar();
    m_ui->PanelConn->hide();
    m_ui->PanelSQL->hide();
    m_ui->PageControl->hide();
    FormCreate();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildStatusBar() {
    for (int i = 0; i < kStatusPanels; ++i) {
        // Parented to the window, which deletes the labels along with itself.
        auto* panel = new QLabel(kPanelTexts[i], this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The idle clock needs "00:00:00" to fit whatever the font.
        const int width =
            std::max(kPanelWidths[i],
                     panel->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 12);
        panel->setFrameShape(QFrame::StyledPanel);
        // The connection panel may grow with the window, so a long database path shows.
        if (i == 0) {
            panel->setMinimumWidth(width);
            statusBar()->addWidget(panel, 1);
        } else {
            panel->setFixedWidth(width);
            statusBar()->addWidget(panel);
        }
        m_statusPanels[i] = panel;
    }
}

void MainWindow::setStatusText(int panel, const QString& text) {
    // An out-of-range panel number is ignored, and statusText returns an empty string for it.
    if (panel >= 0 && panel < kStatusPanels)
        m_statusPanels[panel]->setText(text);
}

QString MainWindow::statusText(int panel) const {
    return panel >= 0 && panel < kStatusPanels ? m_statusPanels[panel]->text() : QString();
}

void MainWindow::FormCreate() {
    m_settings.LoadFormPos(0, this);
    m_ui->eReportPath->setText(m_settings.LoadReportPath());
    // mkdir just returns false when the sent-mail folder already exists.
    QDir().mkdir(m_settings.dataFolder().sentMail());
    connectMenu();
}

void MainWindow::connectMenu() {
    connect(m_ui->Esci1, &QAction::triggered, this, Guard::slot([this] { Esci1Click(); }));
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(m_ui->bCloseConn2),
                               static_cast<QAbstractButton*>(m_ui->bCloseConn3)})
        connect(b, &QAbstractButton::clicked, this, Guard::slot([this] { Esci1Click(); }));
    connect(m_ui->Forzachiusuraprogramma1, &QAction::triggered, this,
            Guard::slot([this] { Forzachiusuraprogramma1Click(); }));
    connect(m_ui->Ridimensionaallamassimadimensione1, &QAction::triggered, this,
            Guard::slot([this] { Ridimensionaallamassimadimensione1Click(); }));
    connect(m_ui->Ridimensiona1280x860, &QAction::triggered, this,
            Guard::slot([this] { Ridimensiona1280x860Click(); }));
    const QAction* explore[] = {m_ui->EsploraCartellaPrincipale, m_ui->EsploraReportLocali,
                                m_ui->EsploraReportCondivisi, m_ui->EsploraMailInviate};
    // The tag is the index in explore and matches the cases of EsploraCartelleClick.
    for (int tag = 0; tag < 4; ++tag) {
        connect(explore[tag], &QAction::triggered, this,
                Guard::slot([this, tag] { EsploraCartelleClick(tag); }));
    }
    connect(m_ui->ZelvadiMorlengoHomePage, &QAction::triggered, this,
            Guard::slot([this] { ZelvadiMorlengoHomePageClick(); }));
    connect(m_ui->ZelvaModuloWeb, &QAction::triggered, this,
            Guard::slot([this] { ZelvaModuloWebClick(); }));
    connect(m_ui->ZelvaCredenziali, &QAction::triggered, this,
            Guard::slot([this] { ZelvaCredenzialiClick(); }));
    connect(m_ui->Scaricaaggiornadatabase1, &QAction::triggered, this,
            Guard::slot([this] { BackupToLocalClick(); }));
    // "Gestione area riservata..." has no action: the FTP client is a program of its own.
}

void MainWindow::attachDataModule(DataModule& dm) {
    // The status callbacks capture this, so the context must not outlive the window; the last two
    // members stay empty here.
    m_context = std::make_unique<AppContext>(
        AppContext{dm,
                   m_settings,
                   m_installation,
                   m_prompter,
                   m_desktop,
                   [this](int panel, const QString& text) { setStatusText(panel, text); },
                   [this](int panel) { return statusText(panel); },
                   [this](const QString& name) { return findChild<QWidget*>(name); },
                   {},
                   {}});
    dm.setHomeProvince(m_installation.homeProvince());
    // Made before onBusy below, whose lambda calls it.
    m_connectionWatch = std::make_unique<ConnectionWatch>(dm.Conn);
    // Each busy notice of the main connection both shows the wait cursor and pauses the watch's
    // checks.
    dm.Conn.onBusy = [this](bool busy) {
        showWaitCursor(busy);
        m_connectionWatch->setBusy(busy);
    };
    // The municipalities connection only shows the cursor; the watch follows the main connection
    // alone.
    dm.ConnComuni.onBusy = showWaitCursor;
    Guard::setHandler([this](const std::exception& e) { ApplicationEventsException(e); });

    m_usersSection = new UsersSection(dm, m_ui->GroupUtenti);
    m_ui->layoutGroupUtenti->addWidget(m_usersSection);
    // The window owns the modules, and m_modules holds plain pointers in creation order.
    // LoginController keeps a reference to that vector.
    m_ownedModules = createModules(*m_context);
    for (const auto& module : m_ownedModules)
        m_modules.push_back(module.get());

    m_connectionStatus = std::make_unique<ConnectionStatus>(
        dm.Conn, [this](const QString& text) { setStatusText(0, text); },
        [this] { return m_ui->cbLocale->isChecked(); });
    // Made after the status and before the login controller, whose timerSettingsLoaded signal it
    // follows.
    m_idleClock = std::make_unique<IdleClock>(*m_context, *m_connectionStatus, *m_ui->cbAttivaTimer,
                                              *m_ui->SpinEditTimer);
    m_connectionAdmin = std::make_unique<ConnectionAdmin>(*m_context, *m_ui, *m_connectionStatus);
    m_login = std::make_unique<LoginController>(*m_context, *m_ui, m_modules, *m_connectionStatus);
    m_login->openBackupWindow = [this] { BackupToLocalClick(); };
    connect(m_login.get(), &LoginController::timerSettingsLoaded, m_idleClock.get(),
            &IdleClock::CheckTimerAttivo);
    // After a logout the idle clock stops, and the login box, shown again, is placed in the
    // middle.
    connect(m_login.get(), &LoginController::loggedOut, this, [this] {
        m_idleClock->switchOff();
        FormResize();
    });
}

// ---------------------------------------------------------------- window events

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show runs FormShow; later shows, such as after a minimize, change nothing.
    if (!m_shown) {
        m_shown = true;
        Guard::run([this] { FormShow(); });
    }
}

void MainWindow::FormShow() {
    // m_context is empty until attachDataModule, so no connection is closed before then.
    if (m_context)
        m_context->dm.disconnectAll();
    m_ui->PanelLogin->show();
    m_ui->PageControl->setCurrentIndex(0);
    m_ui->eUSN->setFocus();
    FormResize();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FormResize();
}

void MainWindow::FormResize() {
    // The box is placed only while it is shown, so resizing during work leaves it alone.
    if (!m_ui->FloatPanel->isVisibleTo(this))
        return;
    const int top = height() / 5;
    // Example: a 1280x860 window puts the 360-wide box at left 640 - 180 - 8 = 452 and top 172.
    const int left = width() / 2 - kLoginBoxWidth / 2 - 8;
    m_ui->FloatPanel->move(left, top);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    // Control must be the only modifier apart from the keypad flag that numeric keypad keys carry.
    const bool ctrlOnly = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (keypad && ctrlOnly && event->key() == Qt::Key_Plus) {
        // Grows only while the window is shorter than the screen's free area, and shrinks only
        // above 800 pixels.
        if (height() < screen()->availableGeometry().height())
            scaleBy(110, 100);
        return;
    }
    if (keypad && ctrlOnly && event->key() == Qt::Key_Minus) {
        if (height() > 800)
            scaleBy(90, 100);
        return;
    }
    QMainWindow::keyReleaseEvent(event);
}

void MainWindow::scaleBy(int numerator, int denominator) {
    QFont f = font();
    // Font and window change by the same ratio; for example, with 110/100 a 10 pt font and 1000
    // pixels of height become 11 pt and 1100.
    f.setPointSizeF(f.pointSizeF() * numerator / denominator);
    setFont(f);
    resize(width() * numerator / denominator, height() * numerator / denominator);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A busy module cancels the close event, and the geometry is saved only for a close that goes
    // ahead.
    if (refuseWhileBusy(m_modules, m_prompter, QStringLiteral("chiudere il programma"))) {
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

void MainWindow::FormClose() {
    Guard::run([this] { m_settings.SaveFormRect(geometry()); });
}

// ---------------------------------------------------------------- commands

void MainWindow::Esci1Click() {
    if (refuseWhileBusy(m_modules, m_prompter, QStringLiteral("chiudere il programma")))
        return;
    // Logs out first, which asks the modules again and runs their logout; close then goes through
    // closeEvent with its own check.
    if (m_login)
        m_login->bCloseConnClick();
    close();
}

void MainWindow::Forzachiusuraprogramma1Click() {
    if (!m_prompter.question(QStringLiteral("Zelva: conferma chiusura programma"),
                             QStringLiteral("Forzare la chiusura del programma?")))
        return;
    // Hidden first so the window goes away at once; the default terminate does not return.
    hide();
    terminate();
}

void MainWindow::Ridimensionaallamassimadimensione1Click() {
    showMaximized();
}

void MainWindow::Ridimensiona1280x860Click() {
    // showNormal first, so a maximized window can take the new geometry.
    showNormal();
    const QRect screenArea = screen()->geometry();
    // Centred on the screen and 20 pixels lower; on a 1920x1080 screen this gives x = 320 and y =
    // 110 + 20 = 130.
    setGeometry((screenArea.width() - 1280) / 2, (screenArea.height() - 860) / 2 + 20, 1280, 860);
}

void MainWindow::EsploraCartelleClick(int tag) {
    QString folder;
    QString title;
    switch (tag) {
    case 0:
        folder = m_settings.dataFolder().path();
        title = QStringLiteral("Contenuto della cartella principale");
        break;
    case 1:
        folder = m_settings.dataFolder().reports();
        title = QStringLiteral("Contenuto della cartella Zelvano_Report");
        break;
    case 2:
        folder = m_settings.LoadReportPath();
        // With no shared folder set, this placeholder text fails the existence test below, so the
        // error names it as the folder.
        if (folder.isEmpty())
            folder = QStringLiteral("Cartella condivisa dei report non ancora creata");
        title = QStringLiteral("Contenuto della cartella condivisa Zelvano_Report");
        break;
    case 3:
        folder = m_settings.dataFolder().sentMail();
        title = QStringLiteral("Contenuto della cartella Zelvano_Mail-Inviate");
        break;
    default:
        return;
    }
    if (QDir(folder).exists()) {
        m_prompter.openFile(title, folder, QString()); // for looking only
        return;
    }
    m_prompter.error(QStringLiteral("Zelva: esplora cartella"),
                     QStringLiteral("La cartella \"%1\" non è stata trovata.").arg(folder));
}

void MainWindow::ZelvadiMorlengoHomePageClick() {
    m_desktop.openUrl(QUrl(m_installation.homePage()));
}

void MainWindow::ZelvaModuloWebClick() {
    // The web module follows the Test box, while ZelvaCredenzialiClick always uses the production
    // host.
    const QString host = m_ui->cboxDbTest->isChecked() ? m_installation.testPortalHost()
                                                       : m_installation.portalHost();
    m_desktop.openUrl(QUrl(host + QStringLiteral("/login/login.php")));
}

void MainWindow::ZelvaCredenzialiClick() {
    m_desktop.openUrl(QUrl(m_installation.portalHost() + QStringLiteral("/login/credenziali.php")));
}

void MainWindow::BackupToLocalClick() {
    BackupWindow::openOnce(m_installation, m_prompter, this);
}

// ---------------------------------------------------------------- failures

void MainWindow::ApplicationEventsException(const std::exception& error) {
    const QString message = messageOf(error);
    // Messages carrying the connection's lost text are handled apart, but only once the data
    // module is attached.
    if (message.contains(Connection::kLostMessage) && m_context) {
        QString text = QStringLiteral("Esegui nuovamente l'interrogazione al database.");
        if (const auto* abandoned = dynamic_cast<const ConnectionAbandonedError*>(&error);
            abandoned && !abandoned->consequence().isEmpty())
            text = abandoned->consequence() + u'\n' + text;
        m_prompter.message(text);
        // The operator has just answered about this loss: attach again without asking twice.
        // Should the server still be away, the connection stays detached and says so.
        Connection& conn = m_context->dm.Conn;
        // One reattachment is tried, without a question, only when ping returns false.
        if (!conn.ping())
            conn.tryReattach();
        return;
    }
    // Any other exception shows its message as an error.
    m_prompter.error(QStringLiteral("Zelvano"), message);
}
