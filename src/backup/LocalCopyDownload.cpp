#include "LocalCopyDownload.h"

#include "ConsoleCapture.h"
#include "GbakCommand.h"
#include "appbase/Installation.h"

#include <QFile>
#include <cstdio>

namespace {

// Where a run writes; the file takes its final name only when the run succeeded.
QString partOf(const QString& file) {
    return file + QStringLiteral(".part");
}

// Replaces to with from in one step, so an earlier file stays until the new one is whole.
bool replaceFile(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

QString LocalCopyDownload::folder(const Installation& installation) {
    return installation.folder().backup();
}

QString LocalCopyDownload::backupFile(const Installation& installation) {
    return folder(installation) + QStringLiteral("/DbBackup_ZELVANO.fbk");
}

LocalCopyDownload::LocalCopyDownload(const Installation& installation, QString tool)
    : m_tool(std::move(tool)), m_source(installation.backupSource()),
      m_localCopy(installation.localCopyTarget()), m_backupFile(backupFile(installation)) {}

bool LocalCopyDownload::run(const std::function<void(Phase)>& phase,
                            const std::function<void(const QString&)>& line) {
    m_stopped = false;
    phase(Phase::Backup);
    // A failed backup ends the download: a restore would only find an old backup file or
    // none at all.
    if (!backUp(line) || m_stopped)
        return false;
    phase(Phase::Restore);
    return restore(line);
}

bool LocalCopyDownload::backUp(const std::function<void(const QString&)>& line) {
    const QString part = partOf(m_backupFile);
    QFile::remove(part);
    const ConsoleRun run = CaptureConsoleOutput(Gbak::backup(m_tool, m_source, part), line);
    if (run.succeeded() && !m_stopped && replaceFile(part, m_backupFile))
        return true;
    QFile::remove(part);
    return false;
}

bool LocalCopyDownload::restore(const std::function<void(const QString&)>& line) {
    const QString part = partOf(m_localCopy.path);
    QFile::remove(part); // left by an earlier run that was killed; the tool will not overwrite it
    DatabaseTarget into = m_localCopy;
    into.path = part;
    const ConsoleRun run = CaptureConsoleOutput(Gbak::restore(m_tool, m_backupFile, into), line);
    // The earlier local copy, if any, is in use until the new one is whole.
    if (run.succeeded() && !m_stopped && replaceFile(part, m_localCopy.path))
        return true;
    QFile::remove(part);
    return false;
}

void LocalCopyDownload::stop() {
    m_stopped = true;
    StopProcess(m_tool);
}
