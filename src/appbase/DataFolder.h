#pragma once

#include <QString>

// The folder of one installation, where the program keeps every file it writes: the settings
// file, the municipalities database and the folders below. Beside the program when it runs
// from a build or demo folder, elsewhere when it is installed (see DataFolderChoice).
class DataFolder {
public:
    static constexpr const char* kData = "Zelvano_Data";
    static constexpr const char* kSentMail = "Zelvano_Mail-Inviate";
    static constexpr const char* kReports = "Zelvano_Report";
    static constexpr const char* kTemp = "ZelvaTempData";
    static constexpr const char* kBackup = "GBAK_Data";
    static constexpr const char* kAttachments = "Zelvano_Allegati";
    static constexpr const char* kSettingsFile = "ZelvaConf.ini";

    // The running program's folder, from its command line (empty when not named), the
    // environment and where the program lies. A folder other than the program's own must
    // already hold an installation: otherwise throws AppError with the operator's message.
    static DataFolder forRunningProgram(const QString& namedOnCommandLine);

    explicit DataFolder(const QString& path);

    const QString& path() const { return m_path; } // with a trailing separator
    QString filePath(const QString& relative) const { return m_path + relative; }
    QString settingsFile() const { return m_path + QLatin1String(kSettingsFile); }
    QString data() const { return m_path + QLatin1String(kData); }
    QString sentMail() const { return m_path + QLatin1String(kSentMail); }
    QString reports() const { return m_path + QLatin1String(kReports); }
    QString temp() const { return m_path + QLatin1String(kTemp); }
    QString backup() const { return m_path + QLatin1String(kBackup); }
    QString attachments() const { return m_path + QLatin1String(kAttachments); }
    QString comuniDatabase() const { return data() + QStringLiteral("/COMUNI.FDB"); }

    // Creates the folder with every folder above; throws FileError naming the one that failed.
    void createAll() const;

private:
    QString m_path;
};
