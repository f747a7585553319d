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

constexpr QSize kClientSize(694, 381);
BackupWindow* openWindow = nullptr;

const QString kFolderCaption = QStringLiteral("Contenuto della cartella * GBAK_Data *");

} // namespace

BackupWindow::BackupWindow(const Installation& installation, Prompter& prompter, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_ui(std::make_unique<Ui::BackupWindow>()), m_installation(installation),
      m_prompter(prompter) {
    m_ui->setupUi(this);
    setFixedSize(kClientSize);
    m_ui->ReportMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(m_ui->bBackupRestoreRemoto, &QPushButton::clicked, this,
            Guard::slot([this] { bBackupRestoreRemotoClick(); }));
    connect(m_ui->bMostraFileRemoto, &QPushButton::clicked, this,
            Guard::slot([this] { bMostraFileClick(); }));
    connect(m_ui->bEliminaFileRemoto, &QPushButton::clicked, this,
            Guard::slot([this] { bEliminaFileClick(); }));
}

BackupWindow::~BackupWindow() = default;

void BackupWindow::openOnce(const Installation& installation, Prompter& prompter, QWidget* parent) {
    if (openWindow)
        return;
    BackupWindow window(installation, prompter, parent);
    openWindow = &window;
    window.exec();
    openWindow = nullptr;
}

BackupWindow* BackupWindow::current() {
    return openWindow;
}

void BackupWindow::setStatus(const QString& text) {
    m_ui->PanelInfo->setText(text);
    m_ui->PanelInfo->repaint();
}

void BackupWindow::bBackupRestoreRemotoClick() {
    m_ui->ReportMemo->clear();
    // Beside the program, never in the installation's folder: an office may share that one
    // for writing, and the tool runs with the database account.
    const QString tool = Gbak::toolPath(QCoreApplication::applicationDirPath() + u'/');
    if (tool.isEmpty()) {
        m_prompter.message(
            QStringLiteral("Impossibile proseguire: il file * gbak * non è installato."));
        return;
    }
    QDir().mkpath(LocalCopyDownload::folder(m_installation));
    if (QFile::exists(m_installation.localCopyPath())) {
        m_prompter.message(QStringLiteral(
            "Attenzione, un database con lo stesso nome è già presente nella cartella * GBAK_Data "
            "*.\n\rPer proseguire rinomina il database o cancella tutti i file della cartella * "
            "GBAK_Data * tramite il pulsante * Elimina *."));
        return;
    }
    download(tool);
}

void BackupWindow::download(const QString& tool) {
    LocalCopyDownload download(m_installation, tool);
    m_download = &download;
    m_ui->bBackupRestoreRemoto->setEnabled(false); // one download at a time
    bool done = false;
    {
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
    if (download.stopped())
        return; // "Elimina" or closing the window has said what happened
    // The outcome, not the phase that failed, shows behind the error box.
    setStatus(
        done ? QStringLiteral(" Il database è stato salvato in: ") + m_installation.localCopyPath()
             : QStringLiteral(" Errore: i processi di backup e ripristino si sono interrotti."));
    showToolError();
}

void BackupWindow::showToolError() {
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
    const bool allDeleted =
        DelFilesFromDir(LocalCopyDownload::folder(m_installation), QStringLiteral("*"), false);
    m_ui->ReportMemo->clear();
    setStatus(allDeleted
                  ? QStringLiteral(" Tutti i file presenti nella cartella * GBAK_Data * sono stati "
                                   "eliminati.")
                  : QStringLiteral(" Attenzione: alcuni file della cartella * GBAK_Data * non sono "
                                   "stati eliminati."));
}

void BackupWindow::stopTool() {
    if (m_download)
        m_download->stop();
}

void BackupWindow::FormClose() {
    stopTool();
    m_ui->ReportMemo->clear();
}

void BackupWindow::done(int result) {
    FormClose();
    QDialog::done(result);
}
