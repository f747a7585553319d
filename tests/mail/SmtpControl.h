#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

// Steers the SMTP test server through its control file (scripts/servers/README.md): what is
// set holds until it is set again or the object goes, which removes the file.
class SmtpControl {
public:
    explicit SmtpControl(QString path) : m_path(std::move(path)) { QFile::remove(m_path); }
    ~SmtpControl() { QFile::remove(m_path); }
    SmtpControl(const SmtpControl&) = delete;
    SmtpControl& operator=(const SmtpControl&) = delete;

    // Written whole, by rename: the server never reads half a file.
    void set(const QJsonObject& settings) {
        const QString temporary = m_path + ".tmp";
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(settings).toJson()) < 0)
            qFatal("cannot write the SMTP control file %s", qPrintable(temporary));
        file.close();
        if (std::rename(QFile::encodeName(temporary).constData(),
                        QFile::encodeName(m_path).constData()) != 0)
            qFatal("cannot put the SMTP control file in place");
    }
    void clear() { QFile::remove(m_path); }

private:
    QString m_path;
};
