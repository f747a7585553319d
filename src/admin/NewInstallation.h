#pragma once

#include "appbase/DataFolder.h"
#include "appbase/Installation.h"
#include "common/IniFile.h"

#include <QString>
#include <QStringList>

// An installation folder being set up by zelvano-admin. The folders come first and the
// settings file last (written aside, renamed into place by finish()), so a setup that fails
// half-way leaves no installation behind and can simply be run again.
class NewInstallation {
public:
    // Refuses a folder that already holds an installation; creates the program's folders.
    explicit NewInstallation(const QString& dir);

    const DataFolder& folder() const { return m_folder; }
    // The installation as written so far.
    const Installation& installation() const { return m_installation; }

    // One value of the installation section; a secret is stored scrambled with the
    // installation's own key.
    void setValue(const char* key, const QString& value);
    void setSecret(const char* key, const QString& value);
    // A first window of a comfortable size: without it a first start shows the minimal one.
    void placeWindow();
    // The municipalities database of the folder; returns the number of municipalities.
    int createComuniDatabase();
    // The sample report templates in the report folder, so that an office starts from them;
    // a file already there of the same name is left as it is.
    struct SampleReports {
        QStringList copied;
        QStringList kept;
    };
    SampleReports copySampleReports();
    // Puts the settings file in place: from now on the folder holds an installation.
    void finish();

private:
    DataFolder m_folder;
    IniFile m_ini;
    Installation m_installation;
};
