#pragma once

#include "ftpclient/FtpSettings.h"
#include "support/TestServers.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The folder the FTP test server serves, seen from the test's side of the disk: tests
// build their fixtures here and check what the server did (files, contents, modes).
class FtpTestFolder {
public:
    explicit FtpTestFolder(const TestServers::Ftp& server) : m_root(server.root) {}

    // Empties the served folder, for tests that look at the server's root.
    void clear() const;
    // A fresh folder at the root whose name holds a space and an accent; returns its name.
    QString makeUniqueFolder(const QString& prefix) const;

    QString path(const QString& relative) const;
    void makeFolder(const QString& relative) const;
    void writeFile(const QString& relative, const QByteArray& bytes,
                   const QDateTime& modified = {}) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;
    // Permission bits as the server's disk holds them (e.g. 0757).
    int mode(const QString& relative) const;
    void setMode(const QString& relative, int mode) const;

private:
    QString m_root;
};

// Settings for the TLS-capable listener (tls = true, trusting the test certificate) or
// for the plain one.
FtpSettings ftpSettings(const TestServers::Ftp& server, bool tls);

// Every byte value, twice, in a scrambled order.
QByteArray everyByteValue();
