/*
 * Runs a private copy of the Python SMTP test server as a child process, with its own certificate
 * and key made by openssl in a temporary folder. start makes the certificate only when it is
 * missing, launches the server with the credentials in its environment and takes the port from the
 * file the server writes. The port is kept, so a later start after kill reuses it. The destructor
 * kills the process.
 */
#include "PrivateSmtpServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

PrivateSmtpServer::PrivateSmtpServer(QString user, QString password)
    : m_user(std::move(user)), m_password(std::move(password)) {}

PrivateSmtpServer::~PrivateSmtpServer() {
    kill();
}

bool PrivateSmtpServer::start() {
    // The certificate is made only once per object, so clients that trust caFile() keep working
    // after a restart.
    if (!QFile::exists(caFile())) {
        QProcess openssl;
        openssl.setStandardOutputFile(QProcess::nullDevice());
        openssl.setStandardErrorFile(QProcess::nullDevice());
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                       "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                       "-keyout", m_dir.filePath("key.pem"), "-out", caFile()});
        // If openssl does not finish within 60 s or exits with a non-zero code, start returns
        // false without launching the server.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return false;
    }
    const QString portFile = m_dir.filePath("port");
    // Removing the old port file makes the loop below wait for this run's write rather than
    // reading the previous one.
    QFile::remove(portFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZELVANO_TEST_SMTP_USER", m_user);
    env.insert("ZELVANO_TEST_SMTP_PASSWORD", m_password);
    m_process.setProcessEnvironment(env);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    // The log is appended to, so output from earlier runs survives a restart.
    m_process.setStandardErrorFile(m_dir.filePath("smtp.log"), QIODevice::Append);
    m_process.start("/usr/bin/python3",
                    {qEnvironmentVariable("ZELVANO_SOURCE_DIR") + "/scripts/servers/smtp_server.py",
                     "--host", "127.0.0.1", "--port", QString::number(m_port), "--port-file",
                     portFile, "--maildir", mailDir(), "--cert", caFile(), "--key",
                     m_dir.filePath("key.pem")});
    const QDeadlineTimer deadline(30000);
    // Polls every 50 ms for up to 30 s and gives up early if the server exits. Checking for a
    // non-empty file avoids reading it before the port has been written.
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly) && file.size() > 0) {
            m_port = file.readAll().trimmed().toInt();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

// Does nothing when the process is not running, so the destructor can call it after an earlier
// kill.
void PrivateSmtpServer::kill() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}
