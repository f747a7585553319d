#include "Settings.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLocale>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    app.setApplicationName(QStringLiteral("Zelvano"));
    Settings settings(QDir(QCoreApplication::applicationDirPath()).absolutePath() + u'/');
    QLabel placeholder(QStringLiteral("ZELVA DEGLI INSEGNANTI DI MORLENGO"));
    placeholder.setWindowTitle(QStringLiteral("ZELVA DEGLI INSEGNANTI DI MORLENGO"));
    placeholder.setMinimumSize(80, 40);
    placeholder.show();
    return app.exec();
}
