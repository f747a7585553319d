/*
 * Sets up an installation folder with its settings written to a side file named after the settings
 * file plus ".nuovo". The Installation member reads the same IniFile, so values written so far are
 * visible through installation(). finish() renames the side file into place, the last step that
 * makes the folder an installation. The members are initialised in their declaration order,
 * folder, ini, installation, each from the one before.
 */
#include "NewInstallation.h"

#include "DatabaseSetup.h"
#include "common/AppError.h"
#include "common/Scrambler.h"
#include "common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The existing-installation check comes before createAll, so a refused folder gains no new
// subfolders.
QString folderOf(const QString& dir) {
    const DataFolder folder(QDir(dir).absolutePath());
    if (QFileInfo::exists(folder.settingsFile())) {
        throw AppError(
            QStringLiteral("La cartella \"%1\" contiene già un'installazione.").arg(dir));
    }
    folder.createAll();
    return folder.path();
}

} // namespace

NewInstallation::NewInstallation(const QString& dir)
    : m_folder(folderOf(dir)), m_ini(m_folder.settingsFile() + QStringLiteral(".nuovo")),
      m_installation(m_ini, m_folder.path()) {
    // What an earlier, failed run left behind.
    QFile::remove(m_ini.path());
}

void NewInstallation::setValue(const char* key, const QString& value) {
    m_ini.writeString(QLatin1String(Installation::kSection), QLatin1String(key), value);
}

void NewInstallation::setSecret(const char* key, const QString& value) {
    // The scramble key comes from Installation::scrambleKey of this same ini file.
    setValue(key, EncryptStr(value, Installation::scrambleKey(m_ini)));
}

void NewInstallation::placeWindow() {
    const QString setup = QStringLiteral("SETUP");
    m_ini.writeStrings(setup, {{QStringLiteral("Top"), QStringLiteral("40")},
                               {QStringLiteral("Left"), QStringLiteral("40")},
                               {QStringLiteral("Width"), QStringLiteral("1280")},
                               {QStringLiteral("Height"), QStringLiteral("860")}});
}

int NewInstallation::createComuniDatabase() {
    // A database left from an earlier run is removed so it is created anew.
    QFile::remove(m_installation.comuniPath());
    return DatabaseSetup::createComuniDatabase(m_installation.comuniTarget());
}

NewInstallation::SampleReports NewInstallation::copySampleReports() {
    static const std::pair<const char*, const char*> samples[] = {
        {":/reports/elenco-iscritti.zrep", "Elenco iscritti.zrep"},
        {":/reports/etichette-indirizzi.zrep", "Etichette indirizzi.zrep"},
        {":/reports/registro-scuole.zrep", "Registro scuole per comune.zrep"},
        {":/reports/risultati-sondaggi.zrep", "Risultati sondaggi.zrep"}};
    SampleReports result;
    for (const auto& [resource, name] : samples) {
        const QString fileName = QString::fromUtf8(name);
        const QString path = m_folder.reports() + u'/' + fileName;
        // An existing file of the same name is listed as kept and never overwritten.
        if (QFileInfo::exists(path)) {
            result.kept << fileName;
            continue;
        }
        writeFileAtomically(path, DatabaseSetup::readResource(QLatin1String(resource)));
        result.copied << fileName;
    }
    return result;
}

void NewInstallation::finish() {
    // QFile::rename does not overwrite an existing file, so a settings file created meanwhile
    // makes finish() fail instead of being replaced.
    if (!QFile::rename(m_ini.path(), m_folder.settingsFile())) {
        throw FileError(QStringLiteral("Impossibile creare il file \"%1\".")
                            .arg(QLatin1String(DataFolder::kSettingsFile)));
    }
}
