#pragma once

#include "FtpConnection.h"
#include "FtpSettings.h"

#include <QWidget>
#include <memory>

class Prompter;
class QPushButton;

namespace Ui {
class TfMain;
}

// The FTP client's one window: the top-level folders of the server in a tree on the left,
// the entries of one folder in a list on the right, and the buttons that upload, download,
// rename and delete files and create, rename and delete folders.
class TfMain : public QWidget {
    Q_OBJECT

public:
    TfMain(const FtpSettings& settings, Prompter& prompter, QWidget* parent = nullptr);
    ~TfMain() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Handler = void (TfMain::*)();

    void connectHandlers();
    void onClick(QPushButton* button, Handler handler);
    // Runs one handler; whatever it could not handle shows in the standard error box.
    void handle(Handler handler);

    void bConnettiClick();
    void bHomeClick();
    void TVFolderMouseUp();
    void TVFolderKeyUp();
    void TVFolderDblClick();
    void LbFilesMouseUp();
    void LbFilesKeyUp();
    void bNuovaCartellaClick();
    void bRinominaCartellaClick();
    void bEliminaCartellaClick();
    void bCopiaNomeCartellaClick();
    void bCaricaFileClick();
    void bScaricaFileClick();
    void bRinominaFileClick();
    void bEliminaFileClick();
    void bCopiaNomeFileClick();

    void DisplayFTP();
    // Fills the list with the current folder's entries and returns their names.
    QStringList DisplayFiles();
    void CambioFTPDir();
    void ChangeFTPDir(const QString& folder);
    void AttivaPulsantiFolder();
    void DisattivaPulsantiFolder();
    void AttivaPulsantiFile();
    void DisattivaPulsantiFile();

    bool openConnection();
    void closeConnection();
    void showFolderEntries();
    void showSelectedFile();
    // False when the server refuses to remove the folder.
    bool removeFolder(const QString& name);
    bool isFolder(const QString& name);
    QString selectedNodeName() const;
    QString selectedEntryName() const;
    void resetSelectionLabels();

    std::unique_ptr<Ui::TfMain> ui;
    FtpSettings m_settings;
    Prompter& m_prompter;
    FtpConnection m_ftp;
};
