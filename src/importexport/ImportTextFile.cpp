#include "ImportTextFile.h"

#include "common/AppError.h"
#include "common/TextFile.h"

#include <QFile>

namespace {

// Far beyond any national file; keeps a wrong choice of file from filling the memory.
constexpr qint64 kMaxTextFileBytes = qint64(512) * 1024 * 1024;

[[noreturn]] void tooLarge(const QString& path) {
    throw FileError(QStringLiteral("Il file \"%1\" è troppo grande per la tabella di "
                                   "importazione (più di 512 MB).")
                        .arg(path));
}

[[noreturn]] void unreadable(const QFile& file) {
    throw FileError(QStringLiteral("Impossibile leggere il file \"%1\": %2")
                        .arg(file.fileName(), file.errorString()));
}

} // namespace

void withImportFileBytes(const QString& path, const std::function<void(QByteArrayView)>& use) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        unreadable(file);
    if (file.size() > kMaxTextFileBytes)
        tooLarge(path);
    if (file.size() > 0) {
        if (const uchar* mapped = file.map(0, file.size())) {
            use(QByteArrayView(mapped, file.size()));
            return;
        }
    }
    // Not mappable (empty, or a special file): read as it comes.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        unreadable(file);
    use(bytes);
}

QString readImportTextFile(const QString& path) {
    QString text;
    withImportFileBytes(path, [&](QByteArrayView bytes) {
        text = decodeTextFile(QByteArray::fromRawData(bytes.data(), bytes.size()));
    });
    return text;
}

bool isWindows1252Text(QByteArrayView bytes) {
    return !bytes.startsWith("\xEF\xBB\xBF") && !bytes.startsWith("\xFF\xFE") &&
           !bytes.startsWith("\xFE\xFF");
}
