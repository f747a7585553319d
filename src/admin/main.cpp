// zelvano-admin: the installer's tool. Creates the main and municipalities databases,
// adds program users, prepares the demo installation and prints reports.
#include "AdminCommands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstring>
#include <memory>

int main(int argc, char* argv[]) {
    // Reports draw text and pictures, which needs the GUI library: without a display, as a
    // scheduled job runs.
    const bool drawing = argc > 1 && std::strcmp(argv[1], "report") == 0;
    if (drawing)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto app = drawing ? std::make_unique<QGuiApplication>(argc, argv)
                             : std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return runAdminCommand(args);
}
