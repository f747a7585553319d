#pragma once

#include <QProcess>
#include <QTemporaryDir>

// An instance of the SMTP test server of its own, with a certificate of its own made for
// it, that a test can kill in the middle of a send and start again on the same port. Needs
// the same Debian packages as the shared test server.
class PrivateSmtpServer {
public:
    PrivateSmtpServer(QString user, QString password);
    ~PrivateSmtpServer();

    // Starts on a free port the first time, on the same port afterwards; false on failure.
    bool start();
    // Kills the process and waits until it is gone (the port refuses connections).
    void kill();

    int port() const { return m_port; }
    QString caFile() const { return m_dir.filePath("cert.pem"); }
    QString mailDir() const { return m_dir.filePath("mail"); }

private:
    QTemporaryDir m_dir;
    QString m_user;
    QString m_password;
    QProcess m_process;
    int m_port = 0;
};
