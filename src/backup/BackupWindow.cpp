/*
 * Runs the backup dialog. A click on bBackupRestoreRemoto checks for the tool, creates the
 * GBAK_Data folder, asks before replacing an existing local copy, and then runs a
 * LocalCopyDownload inside the click. The download's phases go to the status panel and its output
 * lines to the report memo. While the run lasts, m_download points at the download held in
 * download's stack frame, which is how Interrompi, Elimina and closing the window reach it.
 * openOnce keeps the dialog on its own stack and records it in openWindow for the length of exec,
 * so current() can find it and a second open is ignored.
 */
#include "BackupWindow.h"

#include "GbakCommand.h"
#include "LocalCopyDownload.h"
#include "appbase/Installation.h"
#include "common/FolderCleaner.h"
#include "common/Prompter.h"
#include "ui_BackupWindow.h"
#include "widgets/Guard.h"
#include "widgets/WaitCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>

namespace {

// Applied with setFixedSize, so the dialog cannot be resized.
constexpr QSize kClientSize(694, 381);
// Set only while openOnce's exec runs; nullptr otherwise.
BackupWindow* openWindow = nullptr;

const QString kFolderCaption = QStringLiteral("Contenuto della cartella * GBAK_Data *");
const QString kStopCaption = QStringLiteral("Zelva: interruzione scaricamento");

} // namespace

BackupWindow::BackupWindow(const Installation& installation, Prompter& prompter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_ui(std::make_unique<Ui::BackupWindow>()), m_installation(installation),
      m_prompter(prompter) {
    m_ui->setupUi(this);
    setFixedSize(kClientSize);
    // A fixed-width system font for the tool's output.
    m_ui->ReportMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(m_ui->bBackupRestoreRemoto, &QPushButton::clicked, this,
            Guard::slot([this] { bBackupRestoreRemotoClick(); }));
    connect(m_ui->bInterrompi, &QPushButton::clicked, this,
            Guard::slot([this] { bInterrompiClick(); }));
    connect(m_ui->bMostraFileRemoto, &QPushButton::clicked, this,
            Guard::slot([this] { bMostraFileClick(); }));
    connect(m_ui->bEliminaFileRemoto, &QPushButton::clicked, this,
            Guard::slot([this] { bEliminaFileClick(); }));
}

BackupWindow::~BackupWindow() = default;

void BackupWindow::openOnce(const Installation& installation, Prompter& prompter, QWidget* parent) {
    if (openWindow)
        return;
    // The dialog lives in this stack frame. exec blocks until it closes, and a call that arrives
    // meanwhile returns at the check above.
    BackupWindow window(installation, prompter, parent);
    openWindow = &window;
    window.exec();
    // Cleared when exec returns, so current() does not hand out the window after it is gone.
    openWindow = nullptr;
}

BackupWindow* BackupWindow::current() {
    return openWindow;
}

void BackupWindow::setStatus(const QString& text) {
    m_ui->PanelInfo->setText(text);
    // repaint paints at once instead of waiting for the event loop, so the text shows before the
    // next step begins.
    m_ui->PanelInfo->repaint();
}

void BackupWindow::setUnfinishedStatus(const QString& text) {
    // The note is added only when a local copy file exists. " Aggiornamento annullato." gets the
    // note, since the question that leads to it is asked only when a copy is present.
    setStatus(QFile::exists(m_installation.localCopyPath())
                  ? text +
                        QStringLiteral(" Il database locale già presente non è stato modificato.")
                  : text);
}

void BackupWindow::bBackupRestoreRemotoClick() {
    m_ui->ReportMemo->clear();
    setStatus(QString()); // no earlier outcome stays on show
    // Beside the program, never in the installation's folder: an office may share that one
    // for writing, and the tool runs with the database account.
    const QString tool = Gbak::toolPath(QCoreApplication::applicationDirPath() + u'/');
    if (tool.isEmpty()) {
        m_prompter.message(
            QStringLiteral("Impossibile proseguire: il file * gbak * non è installato."));
        return;
    }
    // Short-circuits: if the folder cannot be created, the replace question is never asked, and a
    // declined question stops before the download.
    if (!prepareFolder() || !replaceLocalCopy())
        return;
    download(tool);
}

bool BackupWindow::prepareFolder() {
    const QString folder = LocalCopyDownload::folder(m_installation);
    // mkpath also succeeds when the folder already exists.
    if (QDir().mkpath(folder))
        return true;
    m_prompter.error(QStringLiteral("Zelva: errore"),
                     QStringLiteral("Impossibile creare la cartella \"%1\": il database remoto "
                                    "non può essere scaricato.")
                         .arg(QDir::toNativeSeparators(folder)));
    setStatus(QStringLiteral(" Errore: la cartella * GBAK_Data * non può essere creata."));
    return false;
}

bool BackupWindow::replaceLocalCopy() {
    // No earlier copy means nothing to replace and nothing to ask.
    if (!QFile::exists(m_installation.localCopyPath()))
        return true;
    if (m_prompter.question(
            QStringLiteral("Zelva: aggiornamento database locale"),
            QStringLiteral("Nella cartella * GBAK_Data * è già presente un database locale: "
                           "sostituirlo con il database remoto?\nIl database locale attuale resta "
                           "com'è finché il nuovo non è stato scaricato per intero.")))
        return true;
    setUnfinishedStatus(QStringLiteral(" Aggiornamento annullato."));
    return false;
}

void BackupWindow::download(const QString& tool) {
    LocalCopyDownload download(m_installation, tool);
    // download lives only in this call. m_download exposes it to stopTool until it is cleared
    // below, before the object goes out of scope.
    m_download = &download;
    m_ui->bBackupRestoreRemoto->setEnabled(false); // one download at a time
    m_ui->bInterrompi->setEnabled(true);
    bool done = false;
    {
        // The inner block ends the wait cursor before the status and any error box are shown.
        WaitCursor wait;
        done = download.run(
            [this](LocalCopyDownload::Phase phase) {
                setStatus(phase == LocalCopyDownload::Phase::Backup
                              ? QStringLiteral(" Backup del database in corso, attendere...")
                              : QStringLiteral(" Ripristino del database in corso, attendere..."));
            },
            [this](const QString& line) { m_ui->ReportMemo->appendPlainText(line); });
    }
    m_download = nullptr;
    m_ui->bBackupRestoreRemoto->setEnabled(true);
    m_ui->bInterrompi->setEnabled(false);
    if (download.stopped())
        return; // "Interrompi", "Elimina" or closing the window has said what happened
    // The outcome, not the phase that failed, shows behind the error box.
    if (done)
        setStatus(QStringLiteral(" Il database è stato salvato in: ") +
                  m_installation.localCopyPath());
    else
        setUnfinishedStatus(
            QStringLiteral(" Errore: i processi di backup e ripristino si sono interrotti."));
    // Runs after either outcome, and speaks only when the memo holds "gbak: ERROR".
    showToolError();
}

void BackupWindow::bInterrompiClick() {
    // Does nothing when no download is running or when the question is declined.
    if (!m_download ||
        !m_prompter.question(kStopCaption,
                             QStringLiteral("Interrompere lo scaricamento del database remoto?")))
        return;
    stopTool();
    setUnfinishedStatus(QStringLiteral(" Scaricamento interrotto."));
}

void BackupWindow::showToolError() {
    // The trigger is the tool's own error text in the output, not the download's result.
    if (!m_ui->ReportMemo->toPlainText().contains(QLatin1String("gbak: ERROR")))
        return;
    m_prompter.error(QStringLiteral("Zelva: errore"),
                     QStringLiteral("Si è verificato un errore: controllare il nome del database o "
                                    "il log dei processi, ed eventualmente, segnalare a ") +
                         m_installation.supportAddress());
}

void BackupWindow::bMostraFileClick() {
    const QString folder = LocalCopyDownload::folder(m_installation);
    if (QDir(folder).exists()) {
        m_prompter.openFile(kFolderCaption, folder, QString()); // for looking only
        return;
    }
    m_prompter.message(QStringLiteral("La cartella: *") + folder +
                       QStringLiteral("* non è stata trovata."));
}

void BackupWindow::bEliminaFileClick() {
    if (!m_prompter.question(QStringLiteral("Zelva: conferma eliminazione file"),
                             QStringLiteral("Eliminare tutti i file contenuti nella cartella * "
                                            "GBAK_Data *?")))
        return;
    // The tool goes first, so that it writes nothing more into the folder.
    stopTool();
    // The result tells whether every file matching "*" was removed, and picks the message below.
    const bool allDeleted =
        DelFilesFromDir(LocalCopyDownload::folder(m_installation), QStringLiteral("*"), false);
    // The memo is emptied along with the folder.
    m_ui->ReportMemo->clear();
    setStatus(allDeleted
                  ? QStringLiteral(" Tutti i file presenti nella cartella * GBAK_Data * sono stati "
                                   "eliminati.")
                  : QStringLiteral(" Attenzione: alcuni file della cartella * GBAK_Data * non sono "
                                   "stati eliminati."));
}

void BackupWindow::stopTool() {
    // Does nothing when no download is running.
    if (m_download)
        m_download->stop();
}

void BackupWindow::FormClose() {
    stopTool();
    m_ui->ReportMemo->clear();
}

void BackupWindow::done(int result) {
    // Asks only while a download runs. Declining returns without calling QDialog::done, so the
    // window stays open and the download goes on.
    if (m_download &&
        !m_prompter.question(kStopCaption, QStringLiteral("Lo scaricamento del database remoto è "
                                                          "in corso: interromperlo e chiudere la "
                                                          "finestra?")))
        return;
    FormClose();
    // Ends exec, which returns control to openOnce.
    QDialog::done(result);
}
