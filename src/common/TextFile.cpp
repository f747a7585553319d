/*
 * Reads and writes the text files exchanged with the outside: decoding picks UTF-8, UTF-16 or
 * Windows-1252 from a leading byte-order mark, and encoding produces one of five byte layouts.
 * Writes go through QSaveFile, so the bytes land in a temporary file that replaces the target only
 * on commit. readTextFile and writeFileAtomically raise FileError, while copyFileAtomically
 * reports failure through its return value.
 */
#include "TextFile.h"

#include "AppError.h"
#include "Windows1252.h"

#include <QFile>
#include <QSaveFile>

QString decodeTextFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // The two mark bytes are skipped and each later pair forms one UTF-16 unit, so a lone last
    // byte of an odd-sized file is dropped; for example FF FE 41 00 and FE FF 00 41 both give
    // 0x0041.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        QString out;
        out.reserve((bytes.size() - 2) / 2);
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes[i]);
            const auto b = static_cast<unsigned char>(bytes[i + 1]);
            out += QChar(little ? char16_t(a | (b << 8)) : char16_t((a << 8) | b));
        }
        return out;
    }
    return decodeWindows1252(bytes);
}

QString readTextFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        throw FileError(
            QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(path, f.errorString()));
    }
    return decodeTextFile(f.readAll());
}

// UTF-16 output writes each QChar's low byte, then its high byte, so U+00E8 becomes E8 00, with FF
// FE in front only for the BOM variant; the final empty return is reached only by a value outside
// the enum.
QByteArray encodeText(const QString& text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Windows1252:
        return encodeWindows1252(text);
    case TextEncoding::Utf8:
        return text.toUtf8();
    case TextEncoding::Utf8WithBom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16LEWithBom: {
        QByteArray out;
        if (encoding == TextEncoding::Utf16LEWithBom)
            out = "\xFF\xFE";
        out.reserve(out.size() + text.size() * 2);
        for (const QChar c : text) {
            out += static_cast<char>(c.unicode() & 0xFF);
            out += static_cast<char>(c.unicode() >> 8);
        }
        return out;
    }
    }
    return {};
}

// Unbuffered: a buffered write that the disk cuts short (full disk, size limit) fails only
// in the flush at commit, which QSaveFile does not check, and the cut file would replace the
// good one.
constexpr QIODevice::OpenMode kCheckedWrite = QIODevice::WriteOnly | QIODevice::Unbuffered;

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    // The checks run in order and stop at the first failure, so after a failed open or a short
    // write commit is never called and the previous file stays in place.
    if (!f.open(kCheckedWrite) || f.write(bytes) != bytes.size() || !f.commit()) {
        throw FileError(
            QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(path, f.errorString()));
    }
}

void writeTextFile(const QString& path, const QString& text, TextEncoding encoding) {
    writeFileAtomically(path, encodeText(text, encoding));
}

// reason must not be null, because every failure path writes to it.
bool copyFileAtomically(const QString& from, const QString& path, QString* reason) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        *reason = source.errorString();
        return false;
    }
    QSaveFile target(path);
    if (!target.open(kCheckedWrite)) {
        *reason = target.errorString();
        return false;
    }
    constexpr qint64 kChunk = 1 << 20;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(kChunk);
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
            *reason = chunk.isEmpty() ? source.errorString() : target.errorString();
            return false; // the save file is discarded
        }
    }
    if (!target.commit()) {
        *reason = target.errorString();
        return false;
    }
    return true;
}
