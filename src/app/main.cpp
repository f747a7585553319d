#include "MainWindow.h"
#include "appbase/DataFolder.h"
#include "appbase/Installation.h"
#include "appbase/Settings.h"
#include "common/AppError.h"
#include "common/StartOptions.h"
#include "data/DataModule.h"
#include "widgets/Desktop.h"
#include "widgets/Guard.h"
#include "widgets/ItalianTranslation.h"
#include "widgets/QtPrompter.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

#include <memory>

namespace {

const char* const kUsage =
    "Uso: zelvano [--installazione CARTELLA] [--verifica-avvio]\n"
    "     zelvano --version\n"
    "\n"
    "  --installazione CARTELLA  la cartella dell'installazione condivisa dall'ufficio\n"
    "                            (oppure la variabile ZELVANO_INSTALLAZIONE)\n"
    "  --verifica-avvio          avvia il programma fino al pannello di accesso, poi esce\n"
    "  --version                 mostra la versione\n";

const QString kStartCheck = QStringLiteral("--verifica-avvio");

// A failure thrown from an event handler that no guard caught still reaches the
// application-wide handler instead of ending the program.
class ZelvanoApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        bool handled = true;
        Guard::run([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

void printLine(FILE* stream, const QString& text) {
    std::fputs((text + u'\n').toLocal8Bit().constData(), stream);
}

// The administrator's check after an installation: the program reached its login panel.
int reportStartCheck(const MainWindow& window, const DataFolder& folder) {
    const auto* loginPanel = window.findChild<QWidget*>(QStringLiteral("PanelLogin"));
    if (!loginPanel || !loginPanel->isVisible()) {
        printLine(stderr,
                  QStringLiteral("Avvio non riuscito: il pannello di accesso non è visibile."));
        return 1;
    }
    printLine(stdout,
              QStringLiteral("Avvio riuscito: pannello di accesso pronto. Installazione: %1")
                  .arg(folder.path()));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const StartOptions options = StartOptions::read(argc, argv);
    if (const std::optional<int> exitCode =
            options.answer(QStringLiteral("Zelvano"), QString::fromUtf8(kUsage)))
        return *exitCode;

    ZelvanoApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Zelvano"));
    installItalianTranslation(app);
    const bool startCheck = app.arguments().contains(kStartCheck);
    QtPrompter prompter;

    std::optional<DataFolder> folder;
    try {
        folder = DataFolder::forRunningProgram(options.dataFolder);
    } catch (const AppError& e) {
        printLine(stderr, e.message());
        if (!startCheck)
            prompter.error(QStringLiteral("Zelva: avvio del programma"), e.message());
        return 1;
    }
    Settings settings(folder->path());
    Installation installation(settings.ini(), folder->path());
    SystemDesktop desktop;

    std::unique_ptr<MainWindow> window;
    std::unique_ptr<DataModule> dm;
    try {
        window = std::make_unique<MainWindow>(settings, installation, prompter, desktop);
        prompter.setParent(window.get());
        dm = std::make_unique<DataModule>(prompter);
        window->attachDataModule(*dm);
    } catch (const AppError& e) {
        // The settings file exists but cannot be read: nothing can start without the
        // installation's values, and nothing is written over them.
        prompter.setParent(nullptr); // the window may be half-built
        prompter.error(QStringLiteral("Zelvano"), e.message());
        return 1;
    }
    window->show();
    if (startCheck)
        QTimer::singleShot(0, &app, [&] { app.exit(reportStartCheck(*window, *folder)); });
    return app.exec();
}
