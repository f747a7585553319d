// zelvano-admin: the installer's tool. Creates the main and municipalities databases,
// adds program users and prepares the demo installation.
#include "AdminCommands.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return runAdminCommand(args);
}
