/*
 * Reads one installation's values from a single INI section, using a default when a key is empty,
 * and assembles them into DatabaseTarget records for production, test, backup, the local copy and
 * the municipalities database. Passwords go through secret, which unscrambles them with a key kept
 * in the same file. The remote targets are built by remoteTarget and the local ones start from
 * localCopyTarget.
 */
#include "Installation.h"

#include "common/Scrambler.h"

#include <QDir>

Installation::Installation(IniFile& ini, const QString& folder) : m_ini(ini), m_folder(folder) {}

QString Installation::value(const char* key, const QString& defaultValue) const {
    const QString v = m_ini.readString(QLatin1String(kSection), QLatin1String(key));
    // A missing key and a key set to an empty string both give the default.
    return v.isEmpty() ? defaultValue : v;
}

QString Installation::secret(const char* key) const {
    const QString stored = value(key);
    // An empty stored password returns empty without loading or creating the scramble key.
    if (stored.isEmpty())
        return {};
    return DecryptStr(stored, scrambleKey(m_ini));
}

ScrambleKey Installation::scrambleKey(IniFile& ini) {
    return ScrambleKey::loadOrCreate(ini, QLatin1String(kSection), QLatin1String(kScrambleKey));
}

QString Installation::homeProvince() const { return value(kHomeProvince).toUpper(); }
QString Installation::homeCity() const { return value(kHomeCity).toUpper(); }
QString Installation::databaseServer() const { return value(kDatabaseServer); }
// toInt gives 0 for a value that is missing or not numeric.
int Installation::databasePort() const { return value(kDatabasePort).toInt(); }
QString Installation::databasePath() const {
    return value(kDatabasePath, QStringLiteral("/var/db/ZELVANO.FDB"));
}
QString Installation::testDatabasePath() const { return value(kTestDatabasePath); }
QString Installation::backupServer() const { return value(kBackupServer, databaseServer()); }
int Installation::backupPort() const {
    const QString port = value(kBackupPort);
    if (!port.isEmpty())
        return port.toInt();
    // The database's port belongs to the database's server.
    return backupServer().compare(databaseServer(), Qt::CaseInsensitive) == 0 ? databasePort() : 0;
}
QString Installation::remoteUser() const { return value(kRemoteUser); }
QString Installation::remotePassword() const { return secret(kRemotePassword); }
QString Installation::localUser() const { return value(kLocalUser); }
QString Installation::localPassword() const { return secret(kLocalPassword); }
QString Installation::portalHost() const { return value(kPortalHost); }
QString Installation::testPortalHost() const { return value(kTestPortalHost); }
QString Installation::homePage() const { return value(kHomePage); }
QString Installation::supportAddress() const { return value(kSupportAddress); }
QString Installation::makerMailAccount() const { return value(kMakerMailAccount); }

DatabaseTarget Installation::remoteTarget(const QString& path) const {
    DatabaseTarget t;
    t.host = databaseServer();
    t.port = databasePort();
    // A local file may be named relative to the installation's folder.
    t.path = t.host.isEmpty() && QDir::isRelativePath(path) ? m_folder.filePath(path) : path;
    t.user = remoteUser();
    t.password = remotePassword();
    return t;
}

DatabaseTarget Installation::productionTarget() const { return remoteTarget(databasePath()); }
DatabaseTarget Installation::testTarget() const { return remoteTarget(testDatabasePath()); }

DatabaseTarget Installation::backupSource() const {
    // Keeps the production path and credentials and changes only the host and port.
    DatabaseTarget t = productionTarget();
    t.host = backupServer();
    t.port = backupPort();
    return t;
}

QString Installation::localCopyPath() const {
    return m_folder.backup() + QStringLiteral("/DBLOCALE_ZELVANO.FDB");
}

QString Installation::comuniPath() const {
    return m_folder.comuniDatabase();
}

// Host and port keep DatabaseTarget's defaults; only the file path and the local credentials are
// set.
DatabaseTarget Installation::localCopyTarget() const {
    DatabaseTarget t;
    t.path = localCopyPath();
    t.user = localUser();
    t.password = localPassword();
    return t;
}

DatabaseTarget Installation::comuniTarget() const {
    // Uses the local copy's credentials with the municipalities database's path.
    DatabaseTarget t = localCopyTarget();
    t.path = comuniPath();
    return t;
}
