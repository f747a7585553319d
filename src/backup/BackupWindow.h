#pragma once

#include <QDialog>
#include <memory>

class Installation;
class LocalCopyDownload;
class Prompter;

namespace Ui {
class BackupWindow;
}

// The backup window: downloads the main database into the local copy with the backup tool,
// showing the tool's output as it comes, and shows or empties the folder "GBAK_Data". A
// download replaces an earlier local copy only once the new one is whole; it can be stopped
// ("Interrompi", or closing the window), after a question.
class BackupWindow : public QDialog {
    Q_OBJECT
public:
    BackupWindow(const Installation& installation, Prompter& prompter, QWidget* parent = nullptr);
    ~BackupWindow() override;

    // Creates the window and shows it modally until it is closed; does nothing while one is
    // already open.
    static void openOnce(const Installation& installation, Prompter& prompter, QWidget* parent);
    // The window openOnce is showing, or nullptr.
    static BackupWindow* current();

    void bBackupRestoreRemotoClick();
    void bInterrompiClick();
    void bMostraFileClick();
    void bEliminaFileClick();
    // Closing: stops a running tool and empties the output.
    void FormClose();

    Ui::BackupWindow& ui() { return *m_ui; }

    // Closing by the title bar's button and by Escape both end here; during a download the
    // window asks first.
    void done(int result) override;

private:
    bool prepareFolder();
    // During a refresh: whether the earlier local copy may be replaced.
    bool replaceLocalCopy();
    void download(const QString& tool);
    void setStatus(const QString& text);
    // A status for a download that did not finish: text, and that an earlier local copy has
    // stayed as it was.
    void setUnfinishedStatus(const QString& text);
    void showToolError();
    void stopTool();

    std::unique_ptr<Ui::BackupWindow> m_ui;
    const Installation& m_installation;
    Prompter& m_prompter;
    LocalCopyDownload* m_download = nullptr; // while a download runs
};
