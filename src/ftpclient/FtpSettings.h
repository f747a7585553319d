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
    // True: log in only under TLS, refusing a server that does not offer it. False: TLS
    // whenever the server offers it, plain FTP otherwise.
    bool requireTls = false;

    bool isComplete() const { return !host.trimmed().isEmpty() && !user.isEmpty(); }
};
