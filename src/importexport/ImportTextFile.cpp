#include "ImportTextFile.h"

#include "common/AppError.h"
#include "common/TextFile.h"

#include <QFileInfo>

namespace {

// Far beyond any national file; keeps a wrong choice of file from filling the memory.
constexpr qint64 kMaxTextFileBytes = qint64(512) * 1024 * 1024;

} // namespace

QString readImportTextFile(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && info.size() > kMaxTextFileBytes) {
        throw FileError(QStringLiteral("Il file \"%1\" è troppo grande per la tabella di "
                                       "importazione (più di 512 MB).")
                            .arg(path));
    }
    return readTextFile(path);
}
