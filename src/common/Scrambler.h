#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class IniFile;

// The three 16-bit constants of the reversible scrambler of stored secrets. They belong to
// the installation (kept in its settings file), so no key is built into the program.
struct ScrambleKey {
    quint16 key = 0;
    quint16 multiplier = 0;
    quint16 addend = 0;

    // "key,multiplier,addend" in decimal.
    QString toText() const;
    static std::optional<ScrambleKey> fromText(const QString& text);
    // A fresh random set drawn from the system's secure generator.
    static ScrambleKey generate();
    // Reads the set kept under section/key; when it is missing, generates one and stores it.
    // Throws ConversionError when the stored value is malformed.
    static ScrambleKey loadOrCreate(IniFile& ini, const QString& section, const QString& key);
};

// Scrambles the UTF-8 bytes of the text into upper-case hexadecimal, two digits per byte.
QString EncryptStr(const QString& text, const ScrambleKey& key);
// Reverses EncryptStr. Lower-case digits are accepted and an odd last character ignored;
// a pair that is not hexadecimal throws ConversionError.
QString DecryptStr(const QString& text, const ScrambleKey& key);
