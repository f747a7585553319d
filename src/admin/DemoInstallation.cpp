/*
 * Builds a complete demo installation through NewInstallation: settings values first, then a main
 * database filled with synthetic members, a sample national file drawn from that database, the
 * municipalities database, a list of office names, the sample reports and an owner-only
 * credentials file. The settings file reaches its final name only in the closing finish() call, so
 * an exception thrown earlier leaves the folder without an installation. The main database has to
 * be created and filled before writeDemoNationalFile reads its first members.
 */
#include "DemoInstallation.h"

#include "DatabaseSetup.h"
#include "DemoNationalFile.h"
#include "NewInstallation.h"
#include "SyntheticRegister.h"
#include "common/TextFile.h"
#include "data/QibaseDatabase.h"

#include <QFile>
#include <QRandomGenerator>

namespace {

// Each character is drawn on its own from the system generator over the 56 characters of the
// alphabet, which has no l, o, I, O, 0 or 1.
QString randomPassword(int length) {
    static const QString alphabet =
        QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString p;
    for (int i = 0; i < length; ++i)
        p += alphabet[QRandomGenerator::system()->bounded(int(alphabet.size()))];
    return p;
}

// One random password is stored, scrambled, for both the remote and the local account; the server
// is left empty, so the main database is the local file at the path below.
void writeInstallation(NewInstallation& setup, const QString& databasePassword) {
    setup.setValue(Installation::kHomeProvince, QStringLiteral("MO"));
    setup.setValue(Installation::kHomeCity, QStringLiteral("MODENA"));
    setup.setValue(Installation::kDatabaseServer, QString());
    setup.setValue(Installation::kDatabasePath, QStringLiteral("Zelvano_Data/ZELVANO_DEMO.FDB"));
    setup.setValue(Installation::kRemoteUser, QStringLiteral("SYSDBA"));
    setup.setSecret(Installation::kRemotePassword, databasePassword);
    setup.setValue(Installation::kLocalUser, QStringLiteral("SYSDBA"));
    setup.setSecret(Installation::kLocalPassword, databasePassword);
    setup.setValue(Installation::kPortalHost,
                   QStringLiteral("https://portale.zelva-morlengo.example"));
    setup.setValue(Installation::kTestPortalHost,
                   QStringLiteral("https://test.zelva-morlengo.example"));
    setup.setValue(Installation::kHomePage, QStringLiteral("https://www.zelva-morlengo.example"));
    setup.setValue(Installation::kSupportAddress, QStringLiteral("assistenza@zelvano.example"));
    setup.setValue(Installation::kMakerMailAccount, QStringLiteral("assistenza@zelvano.example"));
    // The demo opens at a comfortable size (a real first start shows the minimal window).
    setup.placeWindow();
}

// The main database is created with the default forced writes, and the register is filled from a
// fixed seed rather than a random one.
void fillDemoDatabase(const DatabaseTarget& target, int memberCount, const DemoCredentials& admin) {
    DatabaseSetup::createMainDatabase(target);
    QibaseDatabase db(target);
    SyntheticRegister(db.handle(), 20260808)
        .fill(memberCount, SyntheticRegister::Contents::WithPollsAndMessages);
    // The administrator gets level "A"; the collaborator gets level "C" and a random password that
    // is neither returned nor written to the credentials file.
    DatabaseSetup::addUser(db.handle(), admin.user, admin.password, QStringLiteral("A"));
    DatabaseSetup::addUser(db.handle(), QStringLiteral("collab"), randomPassword(8),
                           QStringLiteral("C"));
}

} // namespace

namespace DemoInstallation {

DemoCredentials create(const QString& dirPath, int memberCount) {
    NewInstallation setup(dirPath);
    const DemoCredentials admin{QStringLiteral("admin"), randomPassword(8)};
    writeInstallation(setup, randomPassword(12));

    DatabaseTarget main = setup.installation().productionTarget();
    // Clears a database file left by an earlier run, so that createMainDatabase starts from no
    // file.
    QFile::remove(main.path);
    fillDemoDatabase(main, memberCount, admin);
    // Runs only after fillDemoDatabase, because the file takes its first rows from members already
    // in the register.
    writeDemoNationalFile(main, setup.folder().data() +
                                    QStringLiteral("/Esempio_database_nazionale.csv"));
    setup.createComuniDatabase();

    const DataFolder& folder = setup.folder();
    // Office names one per line, CRLF-separated with a CRLF after the last, in Windows-1252.
    writeTextFile(folder.attachments() + QStringLiteral("/ZelvaUfficio.txt"),
                  SyntheticRegister::officeNames().join(QStringLiteral("\r\n")) +
                      QStringLiteral("\r\n"),
                  TextEncoding::Windows1252);
    setup.copySampleReports();
    const QString credentials = folder.filePath(QLatin1String(kCredentialsFile));
    writeTextFile(credentials,
                  QStringLiteral("Utente: %1\nPassword: %2\n").arg(admin.user, admin.password),
                  TextEncoding::Utf8);
    // Only the owner may read or write the file holding the administrator's password.
    QFile::setPermissions(credentials, QFile::ReadOwner | QFile::WriteOwner);
    setup.finish();
    return admin;
}

} // namespace DemoInstallation
