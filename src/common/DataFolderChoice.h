#pragma once

#include <QString>

// Where a program of the office keeps the files it writes (settings, databases, send reports,
// backups...). Run from its build folder or from a demo folder, a program keeps them beside
// itself. Installed on the system, its own folder is read-only, so it uses the user's data
// folder instead. A folder named on the command line or in the environment wins over both:
// that is how an office shares one installation among its users.
namespace DataFolderChoice {

inline const QString kOption = QStringLiteral("--installazione");
inline constexpr char kVariable[] = "ZELVANO_INSTALLAZIONE";
// Beside an installed program's folder (".../bin"): the files the package shares.
inline const QString kSharedFiles = QStringLiteral("../share/zelvano");

struct Choice {
    QString path;              // absolute, with a trailing separator
    bool besideProgram = true; // the program's own folder, the layout of builds and demos
};

// named: the folder given on the command line or in the environment, empty when none.
Choice choose(const QString& named, const QString& programFolder, const QString& userDataFolder);

// A program installed on the system finds the package's shared files beside its folder.
bool isInstalled(const QString& programFolder);

// The choice for the running program: the folder named on its command line, else the one in
// ZELVANO_INSTALLAZIONE, else "zelvano" in the user's data folder (XDG) for an installed
// program, else the program's own folder.
Choice forRunningProgram(const QString& namedOnCommandLine);

} // namespace DataFolderChoice
