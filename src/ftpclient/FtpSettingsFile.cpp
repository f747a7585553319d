/*
 * Reads and writes the [FTP] section of an INI file in a given folder through IniFile, turning it
 * into FtpSettings and back. The password is not stored as typed: save scrambles it with
 * EncryptStr under a key that ScrambleKey::loadOrCreate keeps in the same section, and load
 * reverses that with DecryptStr.
 */
#include "FtpSettingsFile.h"

#include "common/Scrambler.h"

#include <QDir>

namespace {

const QString kSection = QStringLiteral("FTP");
const QString kServer = QStringLiteral("Server");
const QString kPort = QStringLiteral("Porta");
const QString kUser = QStringLiteral("Utente");
const QString kPassword = QStringLiteral("Password");
const QString kCaFile = QStringLiteral("FileCA");
const QString kRequireTls = QStringLiteral("RichiediTLS");
const QString kScrambleKey = QStringLiteral("ChiaveCodifica");

} // namespace

FtpSettingsFile::FtpSettingsFile(const QString& folder)
    : m_ini(QDir(folder).filePath(QLatin1String(kFileName))) {}

FtpSettings FtpSettingsFile::load() {
    FtpSettings s;
    s.host = m_ini.readString(kSection, kServer);
    s.port = m_ini.readInteger(kSection, kPort, FtpSettings::kDefaultPort);
    // A stored port outside 1..65535, for example 0 or 70000, falls back to 21 rather than
    // reaching the connection.
    if (s.port < 1 || s.port > 65535)
        s.port = FtpSettings::kDefaultPort;
    s.user = m_ini.readString(kSection, kUser);
    s.caFile = m_ini.readString(kSection, kCaFile);
    // Anything but 1 keeps the default, TLS when offered.
    s.requireTls = m_ini.readInteger(kSection, kRequireTls, 0) == 1;
    const QString scrambled = m_ini.readString(kSection, kPassword);
    // An empty stored password skips ScrambleKey::loadOrCreate and DecryptStr, and the settings
    // keep an empty password.
    if (!scrambled.isEmpty())
        s.password =
            DecryptStr(scrambled, ScrambleKey::loadOrCreate(m_ini, kSection, kScrambleKey));
    return s;
}

void FtpSettingsFile::save(const FtpSettings& settings) {
    // The key is fetched before anything is written, so the password is scrambled under the same
    // section key that load will read back.
    const ScrambleKey key = ScrambleKey::loadOrCreate(m_ini, kSection, kScrambleKey);
    m_ini.writeString(kSection, kServer, settings.host.trimmed());
    m_ini.writeInteger(kSection, kPort, settings.port);
    m_ini.writeString(kSection, kUser, settings.user);
    m_ini.writeString(kSection, kPassword, EncryptStr(settings.password, key));
    m_ini.writeString(kSection, kCaFile, settings.caFile.trimmed());
    m_ini.writeInteger(kSection, kRequireTls, settings.requireTls ? 1 : 0);
}
