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
// showing the tool's output as it comes, and shows or empties the folder "GBAK_Data".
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
    void bMostraFileClick();
    void bEliminaFileClick();
    // Closing: stops a running tool and empties the output.
    void FormClose();

    Ui::BackupWindow& ui() { return *m_ui; }

    // Closing by the title bar's button and by Escape both end here.
    void done(int result) override;

private:
    void download(const QString& tool);
    void setStatus(const QString& text);
    void showToolError();
    void stopTool();

    std::unique_ptr<Ui::BackupWindow> m_ui;
    const Installation& m_installation;
    Prompter& m_prompter;
    LocalCopyDownload* m_download = nullptr; // while a download runs
};
