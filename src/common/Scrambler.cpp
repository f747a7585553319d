/*
 * A reversible scrambler: each UTF-8 byte is XORed with the high byte of a 16-bit running value,
 * and each scrambled byte then moves that value on. The key's three constants are kept as text in
 * the settings file.
 */
#include "Scrambler.h"

#include "AppError.h"
#include "IniFile.h"

#include <QRandomGenerator>
#include <QStringList>

namespace {

quint16 nextRunningValue(quint16 running, quint8 scrambledByte, const ScrambleKey& k) {
    // The next value depends on the scrambled byte, which both directions see, so DecryptStr
    // rebuilds the same sequence; the result keeps only its low 16 bits.
    return static_cast<quint16>((scrambledByte + running) * k.multiplier + k.addend);
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

QString ScrambleKey::toText() const {
    return QStringLiteral("%1,%2,%3").arg(key).arg(multiplier).arg(addend);
}

std::optional<ScrambleKey> ScrambleKey::fromText(const QString& text) {
    const QStringList parts = text.split(u',');
    // Exactly three parts: "1,2" and "1,2,3,4" are rejected, and each part must be a decimal that
    // fits in 16 bits.
    if (parts.size() != 3)
        return std::nullopt;
    quint16 values[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const uint v = parts[i].trimmed().toUInt(&ok);
        if (!ok || v > 0xFFFF)
            return std::nullopt;
        values[i] = static_cast<quint16>(v);
    }
    return ScrambleKey{values[0], values[1], values[2]};
}

ScrambleKey ScrambleKey::generate() {
    auto* rng = QRandomGenerator::system();
    // An odd multiplier keeps the running value from collapsing towards zero.
    return ScrambleKey{static_cast<quint16>(rng->bounded(1, 0x10000)),
                       static_cast<quint16>(rng->bounded(0x1000, 0x10000) | 1),
                       static_cast<quint16>(rng->bounded(1, 0x10000))};
}

ScrambleKey ScrambleKey::loadOrCreate(IniFile& ini, const QString& section, const QString& key) {
    const QString stored = ini.readString(section, key);
    if (stored.isEmpty()) {
        const ScrambleKey fresh = generate();
        ini.writeString(section, key, fresh.toText());
        return fresh;
    }
    if (const auto parsed = fromText(stored))
        return *parsed;
    // A malformed value is not replaced by a new key, because values scrambled with the old one
    // could no longer be read.
    throw ConversionError(
        QStringLiteral("Il valore \"%1\" della chiave %2 non è valido.").arg(stored, key));
}

QString EncryptStr(const QString& text, const ScrambleKey& key) {
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 2);
    quint16 running = key.key;
    for (const char c : bytes) {
        // Example: with key 0x1234 the first byte is XORed with 0x12, so 'A' (0x41) becomes 0x53,
        // written "53".
        const auto scrambled = static_cast<quint8>(static_cast<quint8>(c) ^ (running >> 8));
        running = nextRunningValue(running, scrambled, key);
        out += QStringLiteral("%1").arg(scrambled, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString DecryptStr(const QString& text, const ScrambleKey& key) {
    const QString upper = text.toUpper();
    QByteArray out;
    out.reserve(upper.size() / 2);
    quint16 running = key.key;
    for (qsizetype i = 0; i + 1 < upper.size(); i += 2) {
        const int hi = hexDigit(upper[i]);
        const int lo = hexDigit(upper[i + 1]);
        if (hi < 0 || lo < 0) {
            throw ConversionError(QStringLiteral("'%1' non è un valore esadecimale valido")
                                      .arg(upper.mid(i, 2)));
        }
        const auto scrambled = static_cast<quint8>(hi * 16 + lo);
        out += static_cast<char>(scrambled ^ (running >> 8));
        running = nextRunningValue(running, scrambled, key);
    }
    // A wrong key gives wrong bytes, not an error; any invalid UTF-8 among them decodes to
    // replacement characters.
    return QString::fromUtf8(out);
}
