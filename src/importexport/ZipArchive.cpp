/*
 * Opens a zip file with libzip and hands out its entries as read-only QIODevice streams held to
 * the archive's limits. open checks an entry's declared sizes before anything is inflated, and
 * refuses a failing entry by throwing FileError with an Italian message. The returned EntryDevice
 * then counts the inflated bytes. It stops the stream when they pass the entry's declared size or
 * when the archive's running total passes its cap. Every EntryDevice adds to the archive's
 * m_totalRead through a reference, so the archive must outlive the entries it opened.
 */
#include "ZipArchive.h"

#include "common/AppError.h"

#include <QFile>
#include <zip.h>

namespace {

QString refusal(const QString& name, const QString& why) {
    return QStringLiteral("Il file non è una cartella di lavoro leggibile: la parte \"%1\" %2.")
        .arg(name, why);
}

FileError refused(const QString& name, const QString& why) {
    return FileError(refusal(name, why));
}

} // namespace

// 1 GiB per entry and 2 GiB over all entries read. The compression ratio is capped at 200, and
// entries of up to 1 MiB are not held to it.
const ZipArchive::Limits ZipArchive::kDefaultLimits{
    qint64(1) << 30, // 1 GiB: a full-width sheet of a million rows stays well below
    qint64(2) << 30, 200.0, qint64(1) << 20};

// Reads an entry while counting what it inflates to, so that an archive whose declared
// sizes lie cannot make it grow beyond them.
class ZipArchive::EntryDevice : public ZipArchive::Entry {
public:
    EntryDevice(zip_file* file, QString name, qint64 declared, qint64& totalRead, qint64 maxTotal)
        : m_file(file), m_name(std::move(name)), m_declared(declared), m_totalRead(totalRead),
          m_maxTotal(maxTotal) {
        // Opened here so the caller can read at once; writes always fail.
        QIODevice::open(QIODevice::ReadOnly);
    }
    ~EntryDevice() override { zip_fclose(m_file); }
    bool isSequential() const override { return true; }
    QString failure() const override { return m_failure; }
    qint64 declaredSize() const override { return m_declared; }

protected:
    // Failures end the stream (-1) instead of throwing through the XML reader.
    qint64 readData(char* data, qint64 maxSize) override {
        if (!m_failure.isEmpty())
            return -1;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (n < 0)
            return fail(QStringLiteral("è danneggiata"));
        // Counted before the checks, so the chunk that crosses a limit is the one refused: with
        // 100 declared, reads of 60 then 50 make 110 and fail.
        m_read += n;
        m_totalRead += n;
        if (m_read > m_declared)
            return fail(QStringLiteral("è più lunga di quanto dichiara"));
        if (m_totalRead > m_maxTotal)
            return fail(QStringLiteral("supera la dimensione massima ammessa"));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 fail(const QString& why) {
        m_failure = refusal(m_name, why);
        return -1;
    }

    QString m_failure;
    zip_file* m_file;
    QString m_name;
    qint64 m_declared;
    qint64 m_read = 0;
    qint64& m_totalRead;
    qint64 m_maxTotal;
};

ZipArchive::ZipArchive(const QString& path, const QString& message, const Limits& limits)
    : m_limits(limits) {
    int error = 0;
    // ZIP_CHECKCONS asks libzip to check the archive's consistency on open. libzip's error code is
    // dropped and the caller's message is thrown instead.
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_zip)
        throw FileError(message);
}

ZipArchive::~ZipArchive() {
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipArchive::contains(const QString& name) const {
    return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
}

std::unique_ptr<ZipArchive::Entry> ZipArchive::open(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(m_zip, utf8.constData(), 0, &st) != 0)
        throw refused(name, QStringLiteral("manca"));
    const bool sized = (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_COMP_SIZE);
    // An entry whose sizes the archive does not give is refused like an oversized one.
    if (!sized || st.size > zip_uint64_t(m_limits.maxEntryBytes))
        throw refused(name, QStringLiteral("supera la dimensione massima ammessa"));
    // A 2 MiB entry stored in 5 KiB gives 2097152 > 200 × 5120 = 1024000, so it is refused. A
    // compressed size of zero counts as 1.
    if (st.size > zip_uint64_t(m_limits.ratioFloorBytes) &&
        double(st.size) > m_limits.maxRatio * double(std::max<zip_uint64_t>(st.comp_size, 1)))
        throw refused(name, QStringLiteral("è compressa in modo anomalo (possibile bomba zip)"));
    zip_file* file = zip_fopen_index(m_zip, st.index, 0);
    if (!file)
        throw refused(name, QStringLiteral("non si può aprire (cifrata o danneggiata)"));
    return std::make_unique<EntryDevice>(file, name, qint64(st.size), m_totalRead,
                                         m_limits.maxTotalBytes);
}
