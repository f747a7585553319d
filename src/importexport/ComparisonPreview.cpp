#include "ComparisonPreview.h"

#include "WorkbookExport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <optional>

namespace {

const QString kPrefix = QStringLiteral("TabellaRisultati");
// A preview just handed to the spreadsheet program may not be open yet while it starts.
constexpr qint64 kGraceSeconds = 5 * 60;

// The lock files spreadsheet programs keep beside a document they have open: LibreOffice's
// ".~lock.NAME#" and Microsoft Office's "~$NAME".
bool markedOpen(const QFileInfo& file) {
    const QDir folder = file.dir();
    return QFileInfo::exists(folder.filePath(QStringLiteral(".~lock.%1#").arg(file.fileName()))) ||
           QFileInfo::exists(folder.filePath(QStringLiteral("~$%1").arg(file.fileName())));
}

// Every file that a process of this user has open, by its full path.
QSet<QString> filesOpenAnywhere() {
    QSet<QString> open;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
            open.insert(fd.symLinkTarget());
    }
    return open;
}

} // namespace

namespace ComparisonPreview {

QString newPath(const QString& folder) {
    const QDir dir(folder);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    // The workbook number follows the final underscore: "TabellaRisultati_<stamp>_1.xlsx".
    QString path = dir.filePath(QStringLiteral("%1_%2_.xlsx").arg(kPrefix, stamp));
    for (int n = 2; QFileInfo::exists(numberedWorkbookPath(path, 1)); ++n)
        path = dir.filePath(QStringLiteral("%1_%2-%3_.xlsx").arg(kPrefix, stamp).arg(n));
    return path;
}

void removeOldPreviews(const QString& folder) {
    const QDateTime written = QDateTime::currentDateTime().addSecs(-kGraceSeconds);
    const QFileInfoList previews =
        QDir(folder).entryInfoList({kPrefix + QStringLiteral("*.xlsx")}, QDir::Files);
    std::optional<QSet<QString>> openFiles; // read once, when a preview is old enough
    for (const QFileInfo& preview : previews) {
        if (preview.lastModified() > written || markedOpen(preview))
            continue;
        if (!openFiles)
            openFiles = filesOpenAnywhere();
        if (!openFiles->contains(preview.canonicalFilePath()))
            QFile::remove(preview.absoluteFilePath());
    }
}

} // namespace ComparisonPreview
