#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The options every program of the office reads before its window system starts, so that
// "--version" and "--help" answer on a machine without a display: --version, --help and
// --installazione CARTELLA. Other arguments (Qt's own, a program's own) are left alone.
struct StartOptions {
    bool version = false;
    bool help = false;
    QString dataFolder; // named with --installazione
    QString error;      // a command line that cannot be read

    // args: the command line without the program's name.
    static StartOptions read(const QStringList& args);
    static StartOptions read(int argc, char* argv[]);

    // For --version, --help or a bad command line: prints the answer ("program version", the
    // usage text, or the error with the usage text) and returns the exit code. Nothing when
    // the program is to start.
    std::optional<int> answer(const QString& program, const QString& usage) const;
};
