#pragma once

#include "data/DatabaseTarget.h"

#include <QString>
#include <functional>

class Installation;

// The local copy of the main database, made by the backup tool in two runs: a backup of the
// database on the server into the backup file, then a restore of that file into the local
// copy. Each run writes beside its final file and the file takes its name, replacing the
// earlier one, only when the run succeeded: a failed or stopped run never leaves a broken
// local copy for the login, and an earlier copy stays until a new one is whole.
class LocalCopyDownload {
public:
    enum class Phase { Backup, Restore };

    // The folder "GBAK_Data" of the installation.
    static QString folder(const Installation& installation);
    static QString backupFile(const Installation& installation);

    LocalCopyDownload(const Installation& installation, QString tool);

    // Runs both phases; phase is told when one begins, line gets the tool's output. True
    // when the local copy is in place.
    bool run(const std::function<void(Phase)>& phase,
             const std::function<void(const QString&)>& line);
    // Ends the running phase and skips the next one.
    void stop();
    bool stopped() const { return m_stopped; }

private:
    bool backUp(const std::function<void(const QString&)>& line);
    bool restore(const std::function<void(const QString&)>& line);

    QString m_tool;
    DatabaseTarget m_source;
    DatabaseTarget m_localCopy;
    QString m_backupFile;
    bool m_stopped = false;
};
