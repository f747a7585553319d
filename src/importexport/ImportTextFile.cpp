#include "ImportTextFile.h"

#include "common/AppError.h"
#include "common/TextFile.h"

#include <QFile>

namespace {

// Far beyond any national file; keeps a wrong choice of file from filling the memory.
constexpr qint64 kMaxTextFileBytes = qint64(512) * 1024 * 1024;

bool hasByteOrderMark(QByteArrayView bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
           bytes.startsWith("\xFE\xFF");
}

bool isContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The length of the sequence a lead byte starts, with the range its second byte must be
// in (no overlong forms, no surrogates, nothing above U+10FFFF); 0 for no lead byte.
int sequenceLength(unsigned char lead, unsigned char& low, unsigned char& high) {
    low = 0x80;
    high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
        return 4;
    }
    return 0;
}

} // namespace

bool isUtf8Text(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        unsigned char low = 0, high = 0;
        const int length = sequenceLength(*p, low, high);
        if (length == 0 || end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if (!isContinuation(p[i]))
                return false;
        }
        p += length;
    }
    return true;
}

ImportTextEncoding importTextEncoding(QByteArrayView bytes) {
    if (hasByteOrderMark(bytes))
        return ImportTextEncoding::ByteOrderMark;
    return isUtf8Text(bytes) ? ImportTextEncoding::Utf8 : ImportTextEncoding::Windows1252;
}

QString decodeImportText(const QByteArray& bytes) {
    if (importTextEncoding(bytes) == ImportTextEncoding::Utf8)
        return QString::fromUtf8(bytes);
    return decodeTextFile(bytes);
}

QByteArray readImportFileBytes(const QString& path) {
    QFile file(path);
    const auto unreadable = [&] {
        return FileError(
            QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(path, file.errorString()));
    };
    const auto tooLarge = [&] {
        return FileError(QStringLiteral("Il file \"%1\" è troppo grande per la tabella di "
                                        "importazione (più di 512 MB).")
                             .arg(path));
    };
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable();
    if (file.size() > kMaxTextFileBytes)
        throw tooLarge();
    // In pieces up to the end, so that a special file without a size is held to the cap.
    QByteArray bytes;
    bytes.reserve(qsizetype(file.size()));
    for (;;) {
        const QByteArray piece = file.read(qint64(1) << 20);
        if (piece.isEmpty())
            break;
        bytes += piece;
        if (bytes.size() > kMaxTextFileBytes)
            throw tooLarge();
    }
    if (file.error() != QFileDevice::NoError)
        throw unreadable();
    return bytes;
}

QString readImportTextFile(const QString& path) {
    return decodeImportText(readImportFileBytes(path));
}
