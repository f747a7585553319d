/*
 * Starts the FTP client. It first lets the command-line options answer for themselves, with the
 * usage text, before any window exists. It then finds the data folder, loads the saved FTP
 * settings, asks for them in a dialog when they are incomplete and saves what is accepted, and
 * runs the FTP window. An AppError on the way shows in an error box and ends the program with 1.
 */
#include "FtpSettingsDialog.h"
#include "FtpSettingsFile.h"
#include "FtpWindow.h"
#include "common/AppError.h"
#include "common/DataFolderChoice.h"
#include "common/StartOptions.h"
#include "widgets/ItalianTranslation.h"
#include "widgets/QtPrompter.h"

#include <QApplication>
#include <QDir>

namespace {

const char* const kUsage =
    "Uso: zelvano_ftpclient [--installazione CARTELLA]\n"
    "     zelvano_ftpclient --version\n"
    "\n"
    "  --installazione CARTELLA  la cartella dell'installazione condivisa dall'ufficio\n"
    "                            (oppure la variabile ZELVANO_INSTALLAZIONE)\n"
    "  --version                 mostra la versione\n";

} // namespace

int main(int argc, char* argv[]) {
    const StartOptions options = StartOptions::read(argc, argv);
    // When answer gives an exit code, the program ends with it before the QApplication is built.
    if (const std::optional<int> exitCode =
            options.answer(QStringLiteral("Zelvano_FtpClient"), QString::fromUtf8(kUsage)))
        return *exitCode;

    QApplication app(argc, argv);
    installItalianTranslation(app);
    app.setApplicationName(QStringLiteral("Zelvano_FtpClient"));
    QtPrompter prompter;
    try {
        const QString folder = DataFolderChoice::forRunningProgram(options.dataFolder).path;
        // The user's data folder of an installed program appears on first use.
        QDir().mkpath(folder);
        FtpSettingsFile file(folder);
        FtpSettings settings = file.load();
        if (!settings.isComplete()) {
            FtpSettingsDialog dialog(settings);
            // Cancelling the dialog ends the program with 0, and nothing is saved.
            if (dialog.exec() != QDialog::Accepted)
                return 0;
            settings = dialog.settings();
            file.save(settings);
        }
        FtpWindow window(settings, prompter);
        prompter.setParent(&window);
        window.show();
        return app.exec();
    } catch (const AppError& e) {
        prompter.error(QStringLiteral("Zelvano: errore"), e.message());
        return 1;
    }
}
