#pragma once

#include "FtpSettings.h"
#include "common/IniFile.h"

// The FTP client's settings file: section [FTP] with Server, Porta, Utente, Password
// (scrambled with the installation's own key, kept in ChiaveCodifica), FileCA and
// RichiediTLS (1: TLS required).
class FtpSettingsFile {
public:
    static constexpr const char* kFileName = "ZelvaFtp.ini";

    // folder: where the file lives (the program's own folder in production).
    explicit FtpSettingsFile(const QString& folder);

    // Throws ConversionError when the stored password or key is malformed.
    FtpSettings load();
    // Throws FileError when the file cannot be written.
    void save(const FtpSettings& settings);

private:
    IniFile m_ini;
};
