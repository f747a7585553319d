#pragma once

#include "DataFolder.h"
#include "common/IniFile.h"
#include "common/Scrambler.h"
#include "data/DatabaseTarget.h"

#include <QString>

// The values that describe one installation, kept in section "INSTALLAZIONE" of the settings
// file. The program only reads them; zelvano-admin writes them when it prepares an
// installation. Database passwords are stored scrambled.
class Installation {
public:
    static constexpr const char* kSection = "INSTALLAZIONE";
    static constexpr const char* kHomeProvince = "ProvinciaSede";
    static constexpr const char* kHomeCity = "CittaSede";
    static constexpr const char* kDatabaseServer = "ServerDatabase";
    static constexpr const char* kDatabasePort = "PortaDatabase";
    static constexpr const char* kDatabasePath = "PercorsoDatabase";
    static constexpr const char* kTestDatabasePath = "PercorsoDatabaseTest";
    static constexpr const char* kBackupServer = "ServerBackup";
    static constexpr const char* kBackupPort = "PortaBackup";
    static constexpr const char* kRemoteUser = "UtenteDatabase";
    static constexpr const char* kRemotePassword = "PasswordDatabase";
    static constexpr const char* kLocalUser = "UtenteDatabaseLocale";
    static constexpr const char* kLocalPassword = "PasswordDatabaseLocale";
    static constexpr const char* kPortalHost = "PortaleWeb";
    static constexpr const char* kTestPortalHost = "PortaleWebTest";
    static constexpr const char* kHomePage = "HomePage";
    static constexpr const char* kSupportAddress = "IndirizzoAssistenza";
    static constexpr const char* kMakerMailAccount = "AccountMailProduttore";
    static constexpr const char* kScrambleKey = "ChiaveCodifica";
    // The installation's own scrambling key, drawn and stored at its first use.
    static ScrambleKey scrambleKey(IniFile& ini);

    static constexpr int kDefaultFirebirdPort = 3050;

    // folder: the installation's folder, from which local database files are named.
    Installation(IniFile& ini, const QString& folder);

    const DataFolder& folder() const { return m_folder; }

    QString homeProvince() const;
    QString homeCity() const;
    QString databaseServer() const; // empty: the database is a local file (embedded engine)
    int databasePort() const;       // 0 when not set
    // Default "/var/db/ZELVANO.FDB"; without a server, a relative path is taken from the
    // installation's folder.
    QString databasePath() const;
    QString testDatabasePath() const; // empty when the installation has no test database
    QString backupServer() const;   // defaults to the database server
    // Defaults to the database's port when the backup server is the database server, to the
    // server's default port (0) otherwise.
    int backupPort() const;
    QString remoteUser() const;
    QString remotePassword() const; // unscrambled
    QString localUser() const;
    QString localPassword() const;  // unscrambled
    QString portalHost() const;
    QString testPortalHost() const;
    QString homePage() const;
    QString supportAddress() const;
    QString makerMailAccount() const;

    // The three login targets.
    DatabaseTarget productionTarget() const;
    DatabaseTarget testTarget() const;
    DatabaseTarget localCopyTarget() const; // "GBAK_Data/DBLOCALE_ZELVANO.FDB" of the folder
    // The production database as the backup tool reaches it: on the backup server and port.
    DatabaseTarget backupSource() const;
    DatabaseTarget comuniTarget() const;    // "Zelvano_Data/COMUNI.FDB" of the folder
    QString localCopyPath() const;
    QString comuniPath() const;

private:
    QString value(const char* key, const QString& defaultValue = {}) const;
    QString secret(const char* key) const;
    DatabaseTarget remoteTarget(const QString& path) const;

    IniFile& m_ini;
    DataFolder m_folder;
};
