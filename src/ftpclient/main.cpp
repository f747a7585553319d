#include "FtpSettingsDialog.h"
#include "FtpSettingsFile.h"
#include "TfMain.h"
#include "common/AppError.h"
#include "widgets/ItalianTranslation.h"
#include "widgets/QtPrompter.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    installItalianTranslation(app);
    app.setApplicationName(QStringLiteral("Zelvano_FtpClient"));
    QtPrompter prompter;
    try {
        FtpSettingsFile file(QCoreApplication::applicationDirPath());
        FtpSettings settings = file.load();
        if (!settings.isComplete()) {
            FtpSettingsDialog dialog(settings);
            if (dialog.exec() != QDialog::Accepted)
                return 0;
            settings = dialog.settings();
            file.save(settings);
        }
        TfMain window(settings, prompter);
        prompter.setParent(&window);
        window.show();
        return app.exec();
    } catch (const AppError& e) {
        prompter.error(QStringLiteral("Zelvano: errore"), e.message());
        return 1;
    }
}
