#include "appbase/Installation.h"
#include "MainWindow.h"
#include "appbase/Settings.h"
#include "data/DataModule.h"
#include "widgets/Desktop.h"
#include "widgets/Guard.h"
#include "widgets/ItalianTranslation.h"
#include "widgets/QtPrompter.h"

#include <QApplication>
#include <QDir>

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

    MainWindow window(settings, installation, prompter, desktop);
    prompter.setParent(&window);
    DataModule dm(prompter);
    window.attachDataModule(dm);
    window.show();
    return app.exec();
}
