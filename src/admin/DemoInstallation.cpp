#include "DemoInstallation.h"

#include "DatabaseSetup.h"
#include "DemoNationalFile.h"
#include "SyntheticRegister.h"
#include "appbase/Installation.h"
#include "common/AppError.h"
#include "common/IniFile.h"
#include "common/Scrambler.h"
#include "common/TextFile.h"
#include "data/QibaseDatabase.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

namespace {

const char* const kFolders[] = {"Zelvano_Data",   "Zelvano_Mail-Inviate",
                                "Zelvano_Report", "ZelvaTempData",
                                "GBAK_Data",      "Zelvano_Allegati"};

QString randomPassword(int length) {
    static const QString alphabet =
        QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString p;
    for (int i = 0; i < length; ++i)
        p += alphabet[QRandomGenerator::system()->bounded(int(alphabet.size()))];
    return p;
}

void writeInstallation(IniFile& ini, const QString& databasePassword) {
    const QString s = QLatin1String(Installation::kSection);
    const ScrambleKey key =
        ScrambleKey::loadOrCreate(ini, s, QLatin1String(Installation::kScrambleKey));
    const auto put = [&](const char* k, const QString& v) {
        ini.writeString(s, QLatin1String(k), v);
    };
    put(Installation::kHomeProvince, QStringLiteral("MO"));
    put(Installation::kHomeCity, QStringLiteral("MODENA"));
    put(Installation::kDatabaseServer, QString());
    put(Installation::kDatabasePath, QStringLiteral("Zelvano_Data/ZELVANO_DEMO.FDB"));
    put(Installation::kRemoteUser, QStringLiteral("SYSDBA"));
    put(Installation::kRemotePassword, EncryptStr(databasePassword, key));
    put(Installation::kLocalUser, QStringLiteral("SYSDBA"));
    put(Installation::kLocalPassword, EncryptStr(databasePassword, key));
    put(Installation::kPortalHost, QStringLiteral("https://portale.zelva-morlengo.example"));
    put(Installation::kTestPortalHost, QStringLiteral("https://test.zelva-morlengo.example"));
    put(Installation::kHomePage, QStringLiteral("https://www.zelva-morlengo.example"));
    put(Installation::kSupportAddress, QStringLiteral("assistenza@zelvano.example"));
    put(Installation::kMakerMailAccount, QStringLiteral("assistenza@zelvano.example"));
    // The demo opens at a comfortable size (a real first start shows the minimal window).
    const QString setup = QStringLiteral("SETUP");
    ini.writeInteger(setup, QStringLiteral("Top"), 40);
    ini.writeInteger(setup, QStringLiteral("Left"), 40);
    ini.writeInteger(setup, QStringLiteral("Width"), 1280);
    ini.writeInteger(setup, QStringLiteral("Height"), 860);
}

void fillDemoDatabase(const DatabaseTarget& target, int memberCount, const DemoCredentials& admin) {
    DatabaseSetup::createMainDatabase(target);
    QibaseDatabase db(target);
    SyntheticRegister(db.handle(), 20260808)
        .fill(memberCount, SyntheticRegister::Contents::WithPollsAndMessages);
    DatabaseSetup::addUser(db.handle(), admin.user, admin.password, QStringLiteral("A"));
    DatabaseSetup::addUser(db.handle(), QStringLiteral("collab"), randomPassword(8),
                           QStringLiteral("C"));
}

void copyDemoReports(const QString& appPath) {
    for (const DemoInstallation::DemoReport& report : DemoInstallation::kDemoReports) {
        writeFileAtomically(appPath + QStringLiteral("Zelvano_Report/") +
                                QString::fromUtf8(report.fileName),
                            DatabaseSetup::readResource(QLatin1String(report.resource)));
    }
}

} // namespace

namespace DemoInstallation {

const DemoReport kDemoReports[4] = {
    {":/reports/elenco-iscritti.zrep", "Elenco iscritti.zrep"},
    {":/reports/etichette-indirizzi.zrep", "Etichette indirizzi.zrep"},
    {":/reports/registro-scuole.zrep", "Registro scuole per comune.zrep"},
    {":/reports/risultati-sondaggi.zrep", "Risultati sondaggi.zrep"}};

DemoCredentials create(const QString& dirPath, int memberCount) {
    QDir dir(dirPath);
    if (dir.exists(QStringLiteral("ZelvaConf.ini"))) {
        throw AppError(
            QStringLiteral("La cartella \"%1\" contiene già un'installazione.").arg(dirPath));
    }
    for (const char* folder : kFolders) {
        if (!dir.mkpath(QLatin1String(folder)))
            throw FileError(QStringLiteral("Impossibile creare la cartella \"%1\".").arg(folder));
    }
    const QString appPath = dir.absolutePath() + u'/';
    const DemoCredentials admin{QStringLiteral("admin"), randomPassword(8)};

    IniFile ini(appPath + QStringLiteral("ZelvaConf.ini.nuovo"));
    QFile::remove(ini.path());
    writeInstallation(ini, randomPassword(12));
    const Installation installation(ini, appPath);

    DatabaseTarget main = installation.productionTarget();
    QFile::remove(main.path);
    fillDemoDatabase(main, memberCount, admin);
    writeDemoNationalFile(main,
                          appPath + QStringLiteral("Zelvano_Data/Esempio_database_nazionale.csv"));
    QFile::remove(installation.comuniPath());
    DatabaseSetup::createComuniDatabase(installation.comuniTarget());

    writeTextFile(appPath + QStringLiteral("Zelvano_Allegati/ZelvaUfficio.txt"),
                  SyntheticRegister::officeNames().join(QStringLiteral("\r\n")) +
                      QStringLiteral("\r\n"),
                  TextEncoding::Windows1252);
    copyDemoReports(appPath);
    const QString credentials = appPath + QLatin1String(kCredentialsFile);
    writeTextFile(credentials,
                  QStringLiteral("Utente: %1\nPassword: %2\n").arg(admin.user, admin.password),
                  TextEncoding::Utf8);
    QFile::setPermissions(credentials, QFile::ReadOwner | QFile::WriteOwner);
    // The settings file appears last, so a failed creation can simply be run again.
    if (!QFile::rename(ini.path(), appPath + QStringLiteral("ZelvaConf.ini")))
        throw FileError(QStringLiteral("Impossibile creare il file \"ZelvaConf.ini\"."));
    return admin;
}

} // namespace DemoInstallation
