#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

struct zip;
struct zip_file;

// A zip file opened for reading with the limits a file from outside needs: each entry is
// read as a stream, refused before inflating when its declared size or compression ratio
// is beyond the limits, and stopped as soon as it inflates to more than it declared.
class ZipArchive {
public:
    struct Limits {
        qint64 maxEntryBytes;   // uncompressed size of one entry
        qint64 maxTotalBytes;   // uncompressed size of all entries read
        double maxRatio;        // uncompressed / compressed size of one entry
        qint64 ratioFloorBytes; // entries smaller than this are not held to the ratio
    };
    static const Limits kDefaultLimits;

    // Throws FileError with message when the file is no zip archive.
    ZipArchive(const QString& path, const QString& message, const Limits& limits = kDefaultLimits);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool contains(const QString& name) const;
    // A stream over one entry. Reading stops (an error to the reader) when the entry turns
    // out damaged or larger than allowed; failure() then tells why.
    class Entry : public QIODevice {
    public:
        virtual QString failure() const = 0;
        // The uncompressed size the archive declares (and reading holds it to).
        virtual qint64 declaredSize() const = 0;
    };
    // Throws FileError when the entry is missing or refused before reading.
    std::unique_ptr<Entry> open(const QString& name);

private:
    class EntryDevice;

    zip* m_zip = nullptr;
    Limits m_limits;
    qint64 m_totalRead = 0;
};
