#pragma once

#include <QString>

// Where and how the FTP client connects. The values belong to the installation and are
// kept in "ZelvaFtp.ini" beside the program (see FtpSettingsFile).
struct FtpSettings {
    static constexpr int kDefaultPort = 21;

    QString host;
    int port = kDefaultPort;
    QString user;
    QString password;
    // PEM file of the certificate authority to trust for TLS; empty for the system's store.
    QString caFile;

    bool isComplete() const { return !host.trimmed().isEmpty() && !user.isEmpty(); }
};
