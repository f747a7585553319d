#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// An INI file with write-through semantics: every read parses the file on disk and every
// write rewrites it at once (atomically), so two running copies of the program see each
// other's last write. Section and key names match without regard to letter case; lines
// that are not touched (comments, other sections, unknown keys) are kept as they are, and
// so are the file's encoding and line ends. The file is UTF-8; one that is not valid UTF-8
// (written in another editor) is Windows-1252. A missing file reads as empty and is created
// by the first write; a file that exists but cannot be read makes reads and writes throw
// FileError, and is never rewritten.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // Reads throw FileError when the file exists but cannot be read.
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = {}) const;
    // A missing key or a value that is not an integer reads as the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList readSection(const QString& section) const; // key names, in file order

    // Throws FileError when the file cannot be written.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    // Several keys of one section in a single rewrite.
    using KeyValue = std::pair<QString, QString>;
    void writeStrings(const QString& section, const QList<KeyValue>& entries);
    void deleteKey(const QString& section, const QString& key);

private:
    struct Text {
        QStringList lines;
        bool windows1252 = false;
        bool bom = false;
        bool crlf = false;
    };
    Text readText() const;
    void writeText(const Text& text);
    static void setEntry(QStringList& lines, const QString& section, const QString& key,
                         const QString& value);

    QString m_path;
};
