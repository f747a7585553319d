#pragma once

#include <QString>

// A self-contained demo installation: settings file with its installation section, an
// embedded main database full of synthetic data, the municipalities database and the
// folders the program uses.
struct DemoCredentials {
    QString user;
    QString password;
};

namespace DemoInstallation {

constexpr const char* kCredentialsFile = "CREDENZIALI-DEMO.txt";

// Creates the installation in dir (which must not hold a settings file yet) and returns the
// administrator's credentials, also written to kCredentialsFile (readable by the owner only).
DemoCredentials create(const QString& dir, int memberCount);

} // namespace DemoInstallation
