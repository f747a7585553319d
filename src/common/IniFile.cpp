/*
 * Edits an INI file as a list of lines. Every public call reads the whole file through readText,
 * finds the section and key by line index with findSection and findKey, and writes any change back
 * through writeText. A section runs from its header to the next header, so lines before the first
 * header belong to no section. The Text record carries the encoding, byte-order mark and line-end
 * style from the read to the write, so a rewrite keeps them.
 */
#include "IniFile.h"

#include "AppError.h"
#include "TextFile.h"
#include "Windows1252.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace {

struct KeyLine {
    QString key;
    QString value;
};

std::optional<QString> sectionName(const QString& line) {
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(u'[') && t.endsWith(u']'))
        return t.mid(1, t.size() - 2).trimmed();
    return std::nullopt;
}

std::optional<KeyLine> keyLine(const QString& line) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#'))
        return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    // eq <= 0 rejects lines without "=" and lines whose key would be empty, such as "=x".
    if (eq <= 0)
        return std::nullopt;
    return KeyLine{t.left(eq).trimmed(), t.mid(eq + 1).trimmed()};
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index range [begin, end) of the body lines of a section; begin = -1 when missing.
struct SectionRange {
    qsizetype header = -1;
    qsizetype end = -1;
};

// Only the first section with the name is found: the scan returns at the next header after it, so
// a later duplicate is never read or written.
SectionRange findSection(const QStringList& lines, const QString& section) {
    SectionRange r;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i]);
        if (!name)
            continue;
        if (r.header >= 0) {
            r.end = i;
            return r;
        }
        if (sameName(*name, section))
            r.header = i;
    }
    // The last section runs to the end of the file.
    if (r.header >= 0)
        r.end = lines.size();
    return r;
}

qsizetype findKey(const QStringList& lines, const SectionRange& r, const QString& key) {
    for (qsizetype i = r.header + 1; i < r.end; ++i) {
        const auto kl = keyLine(lines[i]);
        if (kl && sameName(kl->key, key))
            return i;
    }
    return -1;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

IniFile::Text IniFile::readText() const {
    QFile f(m_path);
    if (!f.exists())
        return {};
    const auto failure = [&] {
        return FileError(QStringLiteral("Impossibile leggere il file delle impostazioni \"%1\": %2")
                             .arg(m_path, f.errorString()));
    };
    // A file that cannot be read whole is an error, never an empty file: a write after it
    // would replace every setting (and the installation's key to the stored passwords).
    if (!f.open(QIODevice::ReadOnly))
        throw failure();
    const QByteArray bytes = f.readAll();
    // A read shorter than the file's size also counts as a failure.
    if (f.error() != QFileDevice::NoError || bytes.size() != f.size())
        throw failure();
    Text text;
    QString content;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text.bom = true;
        content = QString::fromUtf8(bytes.mid(3));
    } else {
        QStringDecoder utf8(QStringConverter::Utf8);
        content = utf8.decode(bytes);
        // Typed in another editor: read as the Windows code page and written back in it.
        if (utf8.hasError()) {
            text.windows1252 = true;
            content = decodeWindows1252(bytes);
        }
    }
    // An editor that adds its byte-order mark to a file that has one leaves several: the
    // extra ones go, or a rewrite would keep them before the first section's name.
    qsizetype marks = 0;
    while (marks < content.size() && content[marks] == QChar(0xFEFF))
        ++marks;
    content.remove(0, marks);
    text.bom = text.bom || marks > 0;
    // One CRLF anywhere makes the whole rewrite use CRLF; a lone carriage return stays inside its
    // line.
    text.crlf = content.contains(QLatin1String("\r\n"));
    content.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.lines = content.split(u'\n');
    // The final newline yields an empty last element; it is dropped here and writeText appends the
    // line end again, so "a\nb\n" reads as two lines and writes back unchanged.
    if (!text.lines.isEmpty() && text.lines.last().isEmpty())
        text.lines.removeLast();
    return text;
}

void IniFile::writeText(const Text& text) {
    const QString eol = text.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const QString content = text.lines.join(eol) + eol;
    if (text.windows1252) {
        const QByteArray bytes = encodeWindows1252(content);
        // A value the code page cannot hold turns the file into UTF-8 rather than lose it.
        if (decodeWindows1252(bytes) == content) {
            writeFileAtomically(m_path, bytes);
            return;
        }
    }
    writeFileAtomically(m_path,
                        (text.bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + content.toUtf8());
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const QStringList lines = readText().lines;
    const SectionRange r = findSection(lines, section);
    if (r.header < 0)
        return defaultValue;
    const qsizetype i = findKey(lines, r, key);
    // The value is trimmed, so spaces around it are not kept.
    return i < 0 ? defaultValue : keyLine(lines[i])->value;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    bool ok = false;
    // readString's empty default fails toInt, so a missing key also gives defaultValue.
    const int v = readString(section, key).toInt(&ok);
    return ok ? v : defaultValue;
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    const QStringList lines = readText().lines;
    const SectionRange r = findSection(lines, section);
    return r.header >= 0 && findKey(lines, r, key) >= 0;
}

QStringList IniFile::readSection(const QString& section) const {
    const QStringList lines = readText().lines;
    const SectionRange r = findSection(lines, section);
    QStringList keys;
    for (qsizetype i = r.header + 1; r.header >= 0 && i < r.end; ++i) {
        if (const auto kl = keyLine(lines[i]))
            keys << kl->key;
    }
    return keys;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    writeStrings(section, {{key, value}});
}

void IniFile::writeStrings(const QString& section, const QList<KeyValue>& entries) {
    Text text = readText();
    // Each entry edits the lines as the entries before it left them, so a key given twice ends
    // with its last value.
    for (const auto& [key, value] : entries)
        setEntry(text.lines, section, key, value);
    writeText(text);
}

void IniFile::setEntry(QStringList& lines, const QString& section, const QString& key,
                       const QString& value) {
    const QString entry = key + u'=' + value;
    const SectionRange r = findSection(lines, section);
    if (r.header < 0) {
        // A new section is set off by a blank line unless the file is empty or already ends with a
        // blank line.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << u'[' + section + u']' << entry;
    } else if (const qsizetype i = findKey(lines, r, key); i >= 0) {
        lines[i] = entry;
    } else {
        // Append after the last non-blank line of the section.
        qsizetype at = r.end;
        // Example: header at 2, "a=1" at 3, a blank at 4 and the next header at 5: end is 5, at
        // steps back to 4, and the entry goes in before the blank.
        while (at > r.header + 1 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, entry);
    }
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::deleteKey(const QString& section, const QString& key) {
    Text text = readText();
    const SectionRange r = findSection(text.lines, section);
    if (r.header < 0)
        return;
    // Only the first matching key is removed, and nothing is written when the section or the key
    // is missing.
    if (const qsizetype i = findKey(text.lines, r, key); i >= 0) {
        text.lines.removeAt(i);
        writeText(text);
    }
}
