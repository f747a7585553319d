#pragma once

#include "ftpclient/FtpSettings.h"
#include "support/TestServers.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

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
    // A file whose name is the given bytes (not necessarily UTF-8) in a folder.
    void writeRawNamedFile(const QString& folder, const QByteArray& name) const;
    // Names of a folder's entries, hidden ones included, sorted.
    QStringList entries(const QString& folder) const;

private:
    QString m_root;
};

// What the test server is told to do (its control file) and what it was sent (its command
// log); see scripts/servers/README.md.
class FtpServerControl {
public:
    FtpServerControl();
    ~FtpServerControl(); // back to the server's defaults

    // The next upload's data connection is closed by the server after this many bytes.
    void dropNextUploadAfter(qint64 bytes) const;
    // The reply to SIZE on a folder, instead of 550.
    void replyToFolderSize(const QString& reply) const;
    // Sessions that begin from now on are closed by the server after this many idle seconds.
    void closeIdleSessionsAfter(double seconds) const;
    // RNTO onto an existing name is refused, as some servers do.
    void refuseRenameOver() const;
    // After skip more commands with this verb pass, the next times ones get the reply.
    void refuseNext(const QString& verb, int skip, int times, const QString& reply) const;

    // Marks the end of the command log; commandsSinceMark() lists what came after it.
    void markCommands();
    QStringList commandsSinceMark() const;

private:
    void write(const QString& key, const QJsonValue& value) const;
    QJsonObject settings() const;
    QString m_controlFile;
    QString m_commandLog;
    qint64 m_mark = 0;
};

// Settings for the TLS-capable listener (tls = true, trusting the test certificate) or
// for the plain one.
FtpSettings ftpSettings(const TestServers::Ftp& server, bool tls);

// Every byte value, twice, in a scrambled order.
QByteArray everyByteValue();

// Files on this side of the connection.
void writeLocal(const QString& path, const QByteArray& bytes);
QByteArray readLocal(const QString& path); // empty when missing
