/*
 * Reads the mail settings of the installation section of the ini file, and each setting falls back
 * to a built-in default when its key is empty or absent. The CA file path is resolved against the
 * application path. Implicit TLS is decided by looking the port up in a comma-separated list.
 */
#include "MailInstallation.h"

#include "appbase/Installation.h"
#include "common/IniFile.h"

#include <QDir>

MailInstallation::MailInstallation(const IniFile& ini, QString appPath)
    : m_ini(ini), m_appPath(std::move(appPath)) {}

QString MailInstallation::value(const char* key, const QString& defaultValue) const {
    const QString v = m_ini.readString(QLatin1String(Installation::kSection), QLatin1String(key));
    return v.isEmpty() ? defaultValue : v;
}

QString MailInstallation::signatureRole() const {
    return value(kSignatureRole, QStringLiteral("Segreteria provinciale"));
}

QString MailInstallation::signaturePhone() const {
    return value(kSignaturePhone, QStringLiteral("000 0000000"));
}

QString MailInstallation::exampleSmtpHost() const {
    return value(kExampleSmtpHost, QStringLiteral("smtps.esempio.it"));
}

QString MailInstallation::smtpCaFile() const {
    const QString path = value(kSmtpCaFile, QString());
    // No separator is inserted: with application path "/app/" and setting "certs/ca.pem" the
    // result is "/app/certs/ca.pem", while an empty or absolute setting is returned unchanged.
    return path.isEmpty() || QDir::isAbsolutePath(path) ? path : m_appPath + path;
}

bool MailInstallation::implicitTls(const QString& port) const {
    const QString ports = value(kImplicitTlsPorts, QStringLiteral("465"));
    // Both sides are trimmed, so with the list "465, 587" port "587" gives true and port "25"
    // gives false.
    for (const QString& listed : ports.split(u',', Qt::SkipEmptyParts)) {
        if (listed.trimmed() == port.trimmed())
            return true;
    }
    return false;
}
