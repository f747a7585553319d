#include "appbase/Installation.h"
#include "MainWindow.h"
#include "appbase/Settings.h"
#include "common/AppError.h"
#include "data/DataModule.h"
#include "widgets/Desktop.h"
#include "widgets/Guard.h"
#include "widgets/ItalianTranslation.h"
#include "widgets/QtPrompter.h"

#include <QApplication>
#include <QDir>

#include <memory>

namespace {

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

} // namespace

int main(int argc, char* argv[]) {
    ZelvanoApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Zelvano"));
    installItalianTranslation(app);

    const QString appPath = QDir(QCoreApplication::applicationDirPath()).absolutePath() + u'/';
    Settings settings(appPath);
    Installation installation(settings.ini(), appPath);
    QtPrompter prompter;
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
    return app.exec();
}
