#pragma once

#include "FtpConnection.h"
#include "FtpSettings.h"

#include <QSet>
#include <QTimer>
#include <QWidget>
#include <memory>

class Prompter;
class QPushButton;

namespace Ui {
class FtpWindow;
}

// The FTP client's one window: the top-level folders of the server in a tree on the left,
// the entries of one folder in a list on the right, and the buttons that upload, download,
// rename and delete files and create, rename and delete folders.
class FtpWindow : public QWidget {
    Q_OBJECT

public:
    FtpWindow(const FtpSettings& settings, Prompter& prompter, QWidget* parent = nullptr);
    ~FtpWindow() override;

    void setTimeouts(const FtpConnection::Timeouts& timeouts) { m_ftp.setTimeouts(timeouts); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Handler = void (FtpWindow::*)();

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

    void openConnection();
    void reportConnectionFailure(const std::exception& e);
    void closeConnection();
    // The session as it is now: open (encrypted or not), lost, or none.
    void showSession();
    void showFolderEntries();
    void showSelectedFile();
    // False when the server refuses to remove the folder.
    bool removeFolder(const QString& name);
    bool isFolder(const QString& name);
    // False, after a warning, for a typed name that is not a plain name ("/", "\\", "." or
    // "..", control characters): nothing is sent for it.
    bool acceptTypedName(const QString& name);
    // False, after a warning, for a listed name that no command can carry.
    bool acceptListedName(const QString& name);
    // True when newName is not listed in the current folder (or is the old name itself),
    // or the operator answers Yes to the question about replacing what has that name.
    bool confirmReplacing(const QString& oldName, const QString& newName, const QString& question);
    // What a replacement left on the server, when it left something (see FtpConnection).
    void showReplacementNote(const QString& note);
    QString selectedNodeName() const;
    QString selectedEntryName() const;
    void resetSelectionLabels();

    std::unique_ptr<Ui::FtpWindow> ui;
    FtpSettings m_settings;
    Prompter& m_prompter;
    FtpConnection m_ftp;
    QSet<QString> m_unaddressable; // listed names that no command can carry
    QTimer m_sessionWatch;         // the server may close an idle session at any moment
};
